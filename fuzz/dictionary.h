#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace crosswire_fuzz {

// The words a content file is made of, for libFuzzer's -dict: every registered type name, field,
// entry point and static entry point, the animated properties, the layer names of the physics
// settings, and the keys and short string values the content uses (format keys, enum names,
// asset paths), and numbers at the edges of int, float and double. Sorted, without repeats.
[[nodiscard]] std::vector<std::string> DictionaryWords(const std::filesystem::path& content);

// One word as a dictionary line: "word" with \\, \" and \xNN escapes.
[[nodiscard]] std::string DictionaryLine(const std::string& word);

}  // namespace crosswire_fuzz
