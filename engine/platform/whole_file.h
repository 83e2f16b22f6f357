#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Replaces `file` with `data` whole or not at all: the data goes to `file` + ".tmp" beside it,
// is synced, and is renamed over the file, and the folder is synced so the rename lasts. A crash
// at any point leaves the old file or the new one, never half of either (a temporary left
// behind is the caller's to clear). Only a regular file is ever replaced: a link, a device, a
// FIFO or a folder in the file's place (or the temporary's) is left as it is and refused.
// Returns what failed ("writing X: reason" or "replacing X: reason"), or nothing.
[[nodiscard]] std::string WriteFileWhole(const std::filesystem::path& file, std::string_view data);

// The whole of `file`, read only when it is a regular file of at most maxBytes, `kind` saying
// what it is for messages ("a scene file"). Anything else throws engine::Error naming the file
// before anything is read or reserved: a folder, a FIFO or a device ("not a regular file"), a
// file beyond the bound ("2000000000 bytes, more than the 64 MiB a scene file may be"), one
// that cannot be opened. A file that grows while it is read is cut at the bound and refused.
[[nodiscard]] std::string ReadFileWhole(const std::filesystem::path& file, std::uintmax_t maxBytes, std::string_view kind);

// The same checks without reading, for a library that opens the file itself (a picture, a sound).
void CheckFileWithin(const std::filesystem::path& file, std::uintmax_t maxBytes, std::string_view kind);

// Why WriteFileWhole could not replace `file`, found out before anything is written (for an
// option checked before a run): "X is a FIFO, not a regular file", "cannot write X: reason" when
// its temporary cannot be made; or nothing.
[[nodiscard]] std::string CheckReplaceable(const std::filesystem::path& file);

// What is at `path` when it is there and not a regular file ("a symbolic link", "a FIFO", "a
// folder", ...), without following a link; empty for a regular file or nothing at all.
[[nodiscard]] std::string NotARegularFile(const std::filesystem::path& path);

// The temporary WriteFileWhole writes first.
[[nodiscard]] std::filesystem::path WholeFileTemporary(const std::filesystem::path& file);

}  // namespace engine
