// Prefabs: the template is built, then one copy is made from it, as a spawner would.
#include "fuzz/sandbox.h"
#include "fuzz/seed_files.h"
#include "fuzz/targets/targets.h"

#include "engine/core/error.h"
#include "engine/data/asset.h"
#include "engine/data/scene_file.h"

#include <nlohmann/json.hpp>

namespace crosswire_fuzz {

void LoadPrefab(Sandbox& sandbox, std::span<const uint8_t> bytes) {
    sandbox.engine();
    std::shared_ptr<engine::Prefab> prefab;
    try {
        prefab = sandbox.WriteAndLoad<engine::Prefab>("Prefabs/Fuzzed", bytes);
        prefab->Template();
    } catch (const engine::Error&) {
        sandbox.ExpectOnlyTemplatesLeft("prefab");
        throw;
    }
    engine::Instantiate(*prefab);

    // Templates run no lifecycle, so what one writes must read back as a template that writes
    // the same: a value the loader takes but the writer cannot give back is lost data.
    const nlohmann::json once = engine::SceneFile::SaveTree(*prefab->Template());
    sandbox.Write("Prefabs/Again.json", once.dump());
    nlohmann::json twice;
    try {
        twice = engine::SceneFile::SaveTree(*engine::Assets::Load<engine::Prefab>("Prefabs/Again")->Template());
    } catch (const engine::Error& e) {
        throw Finding(std::string("the prefab as written back does not load: ") + e.what() + "\nwritten: " + once.dump());
    }
    if (once != twice) throw Finding("the prefab written back reads as another:\n" + once.dump() + "\n" + twice.dump());
}

void PrefabSeeds(const std::filesystem::path& content, const SeedSink& sink) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(content / "Prefabs", ec)) {
        if (entry.path().extension() != ".json") continue;
        const nlohmann::json prefab = ReadJson(entry.path());
        if (!prefab.is_object() || !prefab.contains("root")) continue;
        SendObjectTree(entry.path().stem().string(), prefab["root"],
                       [](const nlohmann::json& o) { return nlohmann::json{{"root", o}}; }, sink);
    }
}

}  // namespace crosswire_fuzz
