// Preference files: opened as at start-up, then saved and opened again, which must give back
// every value the first opening read, plus the one written in between.
#include "fuzz/sandbox.h"
#include "fuzz/seed_files.h"
#include "fuzz/targets/targets.h"

#include "engine/platform/preference_store.h"

#include <nlohmann/json.hpp>

#include <bit>
#include <cstring>
#include <fstream>

namespace crosswire_fuzz {
namespace {

constexpr std::string_view kMarker = "fuzz.saved";

bool SameFloat(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

}  // namespace

void LoadPreferences(Sandbox& sandbox, std::span<const uint8_t> bytes) {
    const std::filesystem::path dir = sandbox.scratch() / "prefs";
    std::filesystem::create_directories(dir);
    {
        std::ofstream out(dir / engine::PreferenceStore::kFileName, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    engine::PreferenceStore first;
    first.Open(dir);
    first.SetInt(kMarker, 1);
    if (!first.Flush()) throw Finding("a store opened from the file could not be saved");
    engine::PreferenceStore second;
    second.Open(dir);
    if (second.GetInt(kMarker) != 1) throw Finding("the value written after opening was lost by the save");

    // The keys the file names, as far as it is JSON at all.
    const nlohmann::json doc = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!doc.is_object()) return;
    for (const auto& [key, value] : doc.items()) {
        const bool had = first.HasKey(key);
        if (had != second.HasKey(key)) throw Finding("key \"" + key + "\" was " + (had ? "lost" : "invented") + " by the save");
        if (!had) continue;
        if (first.GetInt(key, -7) != second.GetInt(key, -7) || !SameFloat(first.GetFloat(key, -7.5f), second.GetFloat(key, -7.5f)) ||
            first.GetString(key, "-") != second.GetString(key, "-"))
            throw Finding("key \"" + key + "\" changed its value through the save");
    }
}

void PreferenceSeeds(const std::filesystem::path&, const SeedSink& sink) {
    // The file a store writes, with a value of each type and text that needs escaping.
    sink("typical.json",
         R"({"tutorial": {"int": 1}, "sensitivity": {"float": 0.75}, "selectedLanguage": {"string": "Russian"},)"
         R"( "name": {"string": "line\n\"quoted\" \u00e9"}, "tiny": {"float": 1e-40}, "most": {"int": 2147483647}})");
    sink("empty.json", "{}");
}

}  // namespace crosswire_fuzz
