#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Replaces `file` with `data` whole or not at all: the data goes to `file` + ".tmp" beside it,
// is synced, and is renamed over the file, and the folder is synced so the rename lasts. A crash
// at any point leaves the old file or the new one, never half of either (a temporary left
// behind is the caller's to clear). Returns what failed ("writing X: reason" or "replacing X:
// reason"), or nothing.
[[nodiscard]] std::string WriteFileWhole(const std::filesystem::path& file, std::string_view data);

// The temporary WriteFileWhole writes first.
[[nodiscard]] std::filesystem::path WholeFileTemporary(const std::filesystem::path& file);

}  // namespace engine
