#include "tests/game/game_fixture.h"

#include "game/Mediation/ads.h"
#include "game/Scripts/Enemy/tank_enemy.h"
#include "game/Scripts/Settings/settings.h"

#include "engine/data/asset.h"
#include "engine/platform/analytics_sink.h"
#include "engine/platform/application.h"
#include "engine/platform/content_path.h"
#include "engine/platform/preference_store.h"
#include "engine/platform/render_scale.h"

#include <atomic>
#include <unistd.h>

namespace testing_support {
namespace {

// What the game keeps for the whole run, back as a fresh run has it.
void ForgetRunState() {
    Ads::current = 0;
    TankEnemy::HoldFire(false);
}

// Settings keeps the asset it loaded; destroying it makes the next read load from the new root.
void ForgetSettings() {
    if (auto settings = engine::Assets::Load<Settings>(Settings::kAssetPath)) settings->Destroy();
}

std::filesystem::path MakeDataDir() {
    static std::atomic<int> counter = 0;
    // The process id separates parallel runs and the counter separates tests within one process:
    // in process 4321 the first two folders end in 4321-0 and 4321-1.
    auto dir = std::filesystem::temp_directory_path() /
               ("crosswire-game-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    return dir;
}

}  // namespace

std::filesystem::path FixtureRoot() { return std::filesystem::path(CROSSWIRE_TESTS_DIR) / "game/fixtures"; }

GameFixture::GameFixture() : dataDir(MakeDataDir()) {
    engine::PreferenceStore::Main().Open(dataDir);
    UseContent(FixtureRoot());
    engine::RenderScale::SetTarget({});
    engine::RenderScale::Set(1);
    engine::AnalyticsSink::Reset();
    ForgetRunState();
}

GameFixture::~GameFixture() {
    engine.reset();
    ForgetRunState();
    UseContent({});
    engine::RenderScale::SetTarget({});
    engine::RenderScale::Set(1);
    engine::AnalyticsSink::Reset();
    engine::Application::SetUrlOpener({});
    engine::PreferenceStore::Main().Flush();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
}

void GameFixture::UseContent(const std::filesystem::path& root) {
    try {
        // Must come before SetRoots, because this may have to load Settings, and that load should
        // use the old root.
        ForgetSettings();
    } catch (const std::exception&) {
        // A broken Settings file under the old root is that test's business.
    }
    if (root.empty()) engine::Assets::SetRoots(engine::ContentPath::DefaultRoots());
    else engine::Assets::SetRoots({root});
}

void GameFixture::Restart() {
    // Flush first, or Open would read the folder without the latest writes.
    engine::PreferenceStore::Main().Flush();
    engine::AnalyticsSink::Reset();
    engine::PreferenceStore::Main().Open(dataDir);
}

}  // namespace testing_support
