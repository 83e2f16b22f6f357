// Scenes, read the way the game reads them: by build index through the scene manager.
#include "fuzz/sandbox.h"
#include "fuzz/seed_files.h"
#include "fuzz/targets/targets.h"

#include "engine/core/error.h"
#include "engine/data/scene_manager.h"

#include <nlohmann/json.hpp>

namespace crosswire_fuzz {

void LoadScene(Sandbox& sandbox, std::span<const uint8_t> bytes) {
    sandbox.Write("Scenes/Fuzzed.json", bytes);
    sandbox.engine();
    sandbox.modules().scenes->SetBuildList({"Scenes/Fuzzed"});
    try {
        engine::SceneManager::LoadSceneNow(0);
    } catch (const engine::Error&) {
        sandbox.ExpectOnlyTemplatesLeft("scene");
        throw;
    }
    // The first frame reads more of the scene's data: the starts (navigation meshes are built
    // there), a physics step, the animators, the interface's layout.
    sandbox.engine().Step(1.0f / 60.0f);
}

void SceneSeeds(const std::filesystem::path& content, const SeedSink& sink) {
    CopyFiles(content, "Scenes", ".json", sink);
    // The big scenes come again as one scene per root object, cut further where a root is big.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(content / "Scenes", ec)) {
        if (entry.path().extension() != ".json") continue;
        const nlohmann::json scene = ReadJson(entry.path());
        if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array()) continue;
        const auto& objects = scene["objects"];
        for (size_t i = 0; i < objects.size(); ++i)
            SendObjectTree(entry.path().stem().string() + "-" + std::to_string(i), objects[i],
                           [](const nlohmann::json& o) { return nlohmann::json{{"objects", nlohmann::json::array({o})}}; }, sink);
    }
}

}  // namespace crosswire_fuzz
