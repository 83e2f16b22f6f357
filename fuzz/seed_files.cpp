/*
 * Turns content files into seeds of at most kMaxInputBytes. Plain files are taken whole or left
 * out; JSON goes through SendJson, whose false result tells SendObjectTree to try again one level
 * further down.
 */
#include "fuzz/seed_files.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace crosswire_fuzz {

// A file that cannot be opened gives an empty string, which ReadJson then turns into a discarded
// value.
std::string ReadWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void CopyFiles(const std::filesystem::path& content, std::string_view folder, std::string_view extension,
               const SeedSink& sink) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(content / folder, ec)) {
        const std::string name = entry.path().filename().string();
        // The ending is compared with the whole file name, which lets the build list pass
        // "build.json" here.
        if (entry.is_regular_file() && name.size() >= extension.size() && name.ends_with(extension)) files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting gives the same seed order on every machine.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        const std::string text = ReadWhole(file);
        if (text.size() <= kMaxInputBytes) sink(file.filename().string(), text);
    }
}

nlohmann::json ReadJson(const std::filesystem::path& file) { return nlohmann::json::parse(ReadWhole(file), nullptr, false); }

bool SendJson(const std::string& name, const nlohmann::json& value, const SeedSink& sink) {
    // Dumped without indentation, so a file above the limit on disk may still fit.
    std::string text = value.dump();
    if (text.size() > kMaxInputBytes) return false;
    sink(name, text);
    return true;
}


// The wrapper counts towards the size. If "Level" is too big, its children go out as "Level-0",
// "Level-1" and so on, and a child still too big continues as "Level-1-0". The cut object's own
// components are not sent, and one without a children array gives no seed.
void SendObjectTree(const std::string& name, const nlohmann::json& object,
                    nlohmann::json (*wrap)(const nlohmann::json& object), const SeedSink& sink) {
    if (SendJson(name, wrap(object), sink)) return;
    const auto children = object.find("children");
    if (children == object.end() || !children->is_array()) return;
    for (size_t i = 0; i < children->size(); ++i) SendObjectTree(name + "-" + std::to_string(i), (*children)[i], wrap, sink);
}

}  // namespace crosswire_fuzz
