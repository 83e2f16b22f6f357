// The physics settings: found and read as the runtime does, then a world made with them steps a
// body falling onto the ground, each on a named layer.
#include "fuzz/sandbox.h"
#include "fuzz/seed_files.h"
#include "fuzz/targets/targets.h"

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/platform/content_path.h"

#include <vector>

namespace crosswire_fuzz {

void LoadPhysicsSettings(Sandbox& sandbox, std::span<const uint8_t> bytes) {
    sandbox.Write("Physics.json", bytes);
    static constexpr std::string_view kJson[] = {".json"};
    const std::filesystem::path roots[] = {sandbox.root()};
    const auto file = engine::ContentPath::Find("Physics", roots, kJson);
    if (!file) throw Finding("the settings written to the sandbox were not found");
    const engine::PhysicsWorld::Settings settings = engine::PhysicsWorld::LoadSettings(*file);

    engine::Engine e;
    engine::PhysicsWorld::Install(e, settings);
    engine::GameObject* ground = e.CreateObject("Ground");
    ground->AddComponent<engine::BoxCollider>()->size = engine::Vec3(20, 1, 20);
    engine::GameObject* crate = e.CreateObject("Crate");
    crate->transform()->set_position(engine::Vec3(0, 3, 0));
    crate->AddComponent<engine::RigidBody>();
    crate->AddComponent<engine::BoxCollider>();
    // The first two named layers, so the collision matrix decides whether the crate lands.
    std::vector<int> named;
    for (int layer = 0; layer < engine::PhysicsWorld::kLayerCount; ++layer)
        if (!settings.layerNames[static_cast<size_t>(layer)].empty()) named.push_back(layer);
    if (named.size() > 0) ground->set_layer(named[0]);
    if (named.size() > 1) crate->set_layer(named[1]);
    for (int i = 0; i < 3; ++i) e.Step(0.1f);
}

void PhysicsSettingsSeeds(const std::filesystem::path& content, const SeedSink& sink) {
    CopyFiles(content, "", "Physics.json", sink);
}

}  // namespace crosswire_fuzz
