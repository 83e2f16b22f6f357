// Data assets of every registered type, as the game loads them by path.
#include "fuzz/sandbox.h"
#include "fuzz/seed_files.h"
#include "fuzz/targets/targets.h"

#include "engine/data/asset.h"

#include <nlohmann/json.hpp>

namespace crosswire_fuzz {

void LoadDataAsset(Sandbox& sandbox, std::span<const uint8_t> bytes) {
    sandbox.engine();
    // The file's own path is "Fuzzed", so an input can wire listeners back to itself.
    sandbox.WriteAndLoad<engine::Asset>("Fuzzed", bytes);
}

void DataAssetSeeds(const std::filesystem::path& content, const SeedSink& sink) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(content, ec)) {
        if (entry.path().extension() != ".json") continue;
        const nlohmann::json j = ReadJson(entry.path());
        if (j.is_object() && j.contains("type") && j.contains("fields")) SendJson(entry.path().filename().string(), j, sink);
    }
}

}  // namespace crosswire_fuzz
