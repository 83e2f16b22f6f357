/*
 * Gives the runtime tests an engine with the runtime installed and content roots that start with
 * the fixtures folder. The asset roots and cache are reached through static calls and outlast a
 * single test, so the constructor sets them before the install and the destructor restores the
 * default roots and empties the cache.
 */
#pragma once

#include "engine/data/asset.h"
#include "engine/data/registry.h"
#include "engine/data/scene_file.h"
#include "engine/platform/content_path.h"
#include "engine/runtime/runtime.h"
#include "tests/support/engine_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace runtime_testing {

inline std::filesystem::path Fixtures() { return std::filesystem::path(CROSSWIRE_TESTS_DIR) / "engine/runtime/fixtures"; }

// Hears what the scene's data calls on it: animation events and the button's wiring.
class RuntimeProbe : public engine::Component {
public:
    // Calls in the order they came, with a prefix for the entry point: OnPressed("go") is kept as
    // "pressed:go".
    std::vector<std::string> heard;
    void OnAnimationEvent(std::string argument) { heard.push_back("event:" + argument); }
    void OnPressed(std::string argument) { heard.push_back("pressed:" + argument); }

    static void Register(engine::TypeBuilder<RuntimeProbe>& t) {
        t.Name("RuntimeProbe")
            .EntryPoint("OnAnimationEvent", &RuntimeProbe::OnAnimationEvent)
            .EntryPoint("OnPressed", &RuntimeProbe::OnPressed);
    }
};

// A headless engine with every module the runtime installs, reading the test's fixtures ahead
// of the game's content (the generated clips included).
class RuntimeFixture : public testing_support::EngineFixture {
protected:
    RuntimeFixture() {
        std::vector<std::filesystem::path> roots{Fixtures()};
        for (const auto& root : engine::ContentPath::DefaultRoots()) roots.push_back(root);
        engine::Assets::SetRoots(std::move(roots));
        engine::Assets::ClearCache();
        modules = engine::Runtime::Install(*engine, {});
    }
    ~RuntimeFixture() override {
        // The engine goes first, while the roots and cache it worked with are still in place.
        engine.reset();
        engine::Assets::SetRoots(engine::ContentPath::DefaultRoots());
        engine::Assets::ClearCache();
    }

    // Looks at the given roots only, not at their children, and returns the first match. A miss
    // records a failure and yields null; it does not end the test.
    engine::GameObject* Root(const std::vector<engine::GameObject*>& roots, const std::string& name) const {
        for (engine::GameObject* r : roots)
            if (r->name == name) return r;
        ADD_FAILURE() << "no root '" << name << "'";
        return nullptr;
    }
    std::vector<engine::GameObject*> LoadYard() { return engine::SceneFile::Load(Fixtures() / "Scenes/Yard.json"); }

    engine::RuntimeModules modules;
};

}  // namespace runtime_testing
