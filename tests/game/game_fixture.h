#pragma once

#include "tests/support/engine_fixture.h"
#include "tests/support/scoped_env.h"

#include "engine/core/game_object.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace testing_support {

// The fixture files next to the game's tests.
std::filesystem::path FixtureRoot();

// One engine per test over a fresh data folder and the fixture content, with every static
// service the game keeps (preference store, cached assets, render scale, analytics) put back
// at the end.
class GameFixture : public EngineFixture {
protected:
    GameFixture();
    ~GameFixture() override;

    // Points the asset loader at another content root, forgetting what was loaded.
    void UseContent(const std::filesystem::path& root);
    // Puts the preference store's writes on disk and loads the folder again, as a restart does.
    void Restart();

    // An object that is inactive until the test has set up its components, so their creation
    // runs with the test's fields and listeners in place.
    engine::GameObject* MakeInactive(const std::string& name) { return Make(name, nullptr, false); }

    std::filesystem::path dataDir;
};

}  // namespace testing_support

// The name the game's suites know the shared test support by.
namespace game_testing = testing_support;
