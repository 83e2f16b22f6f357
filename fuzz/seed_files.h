#pragma once

// Helpers for the targets' seed functions: content files as they are, and JSON files cut into
// pieces small enough to fuzz.

#include "fuzz/fuzz_target.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <string>
#include <string_view>

namespace crosswire_fuzz {

[[nodiscard]] std::string ReadWhole(const std::filesystem::path& file);

// Every file directly in content/<folder> whose name ends with `extension`, as it is, in name
// order; files above kMaxInputBytes are left out (callers that can cut them do so).
void CopyFiles(const std::filesystem::path& content, std::string_view folder, std::string_view extension,
               const SeedSink& sink);

// The JSON of a content file, or a discarded value when it is not JSON.
[[nodiscard]] nlohmann::json ReadJson(const std::filesystem::path& file);

// Sends the value as text when it fits in kMaxInputBytes; false when it does not.
bool SendJson(const std::string& name, const nlohmann::json& value, const SeedSink& sink);

// An object description as a seed, wrapped by `wrap` into a whole file ({"objects": [o]} or
// {"root": o}); one too big for a seed gives its children as seeds instead, and so on down.
void SendObjectTree(const std::string& name, const nlohmann::json& object,
                    nlohmann::json (*wrap)(const nlohmann::json& object), const SeedSink& sink);

}  // namespace crosswire_fuzz
