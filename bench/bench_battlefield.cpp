// The first map played by the scripted operator, timed frame by frame.
//
//   bench_battlefield            headless: map load, mean and 99th-percentile frame cost during
//                                the operator's play, and where the frames' time went
//   bench_battlefield --window   in a 1280x720 window (run it under xvfb-run): draw calls per
//                                frame and frames per second while the operator plays
#include "app/autopilot.h"
#include "app/outcome_watch.h"
#include "bench/bench_support.h"

#include "engine/core/engine.h"
#include "engine/data/scene_manager.h"
#include "engine/platform/application.h"
#include "engine/platform/preference_store.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/runtime/runtime.h"
#include "engine/text/font_family.h"
#include "engine/ui_draw/ui_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Game time advances by this fixed step however long a frame really takes, so a slow machine plays
// the same steps as a fast one.
constexpr float kDt = 1.0f / 60.0f;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The battlefield's build index (the menu comes first).
int BattlefieldIndex(engine::SceneManager& scenes) {
    const auto& list = scenes.buildList();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == "Scenes/Battlefield") return static_cast<int>(i);
    // Without a matching entry the first scene of the list is used.
    return 0;
}

// A fresh preference folder with the first-run tutorial marked done, so the map is won by its
// enemies alone.
void OpenFreshPreferences() {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "crosswire-bench-battlefield";
    // The folder has a fixed name, so whatever an earlier run stored there must go before the
    // store opens it.
    std::filesystem::remove_all(dir);
    engine::PreferenceStore& prefs = engine::PreferenceStore::Main();
    prefs.Open(dir);
    prefs.SetInt("tutorial", 1);
}

// Counts the scene load and the first step as load time, then lets the operator play until the map
// ends or the frame cap is reached. The clock runs around each Step alone, and the figures come
// from those samples and the engine's own profile.
int Headless() {
    engine::Engine e;
    engine::RuntimeOptions runtime;
    runtime.headless = true;
    engine::SceneManager& scenes = *engine::Runtime::Install(e, runtime).scenes;
    const int map = BattlefieldIndex(scenes);
    const auto loadStart = Clock::now();
    engine::SceneManager::LoadSceneNow(map);
    e.Step(kDt);  // the first frame: creation and starts of everything in the map
    const double loadMs = Ms(Clock::now() - loadStart);
    app::OutcomeWatch ending;
    // The loop below never calls Frame, so this one call, made once the map is loaded, is what
    // connects the watch to the map's controllers.
    ending.Attach();

    app::Autopilot pilot(app::Autopilot::Mode::Play);
    // A cap for a map that is never decided: 36000 frames of 1/60 s are ten minutes of game time.
    constexpr int kMaxFrames = 36000;
    std::vector<double> frames;
    frames.reserve(kMaxFrames);
    // Switched on after the load step, so the shares describe play and not the loading.
    e.set_profiling(true);
    while (!ending.decided() && frames.size() < kMaxFrames) {
        // The operator acts before the clock is read, which keeps its own cost out of the frame
        // figures.
        pilot.BeforeFrame(kDt);
        const auto t0 = Clock::now();
        e.Step(kDt);
        frames.push_back(Ms(Clock::now() - t0));
    }
    const engine::FrameProfile profile = e.profile();
    double sum = 0;
    for (double f : frames) sum += f;
    const double mean = frames.empty() ? 0 : sum / static_cast<double>(frames.size());
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    // Picks the sample by rank: with 1000 frames the index is 1000 * 99 / 100 = 990, the 991st
    // smallest time; with a single frame it is 0, that frame itself.
    const double p99 = sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    // The shares are taken of this sum and not of the measured wall time, so the six of them add
    // up to 100%.
    const double total = profile.physics + profile.frameSteps + profile.routines + profile.lateSteps + profile.render + profile.other;
    auto share = [&](double part) { return total > 0 ? 100.0 * part / total : 0.0; };

    std::printf("frames played: %zu (%s)\n", frames.size(), ending.decided() ? "the map ended" : "frame limit");
    bench::Figure("map_load_ms", loadMs, "ms");
    bench::Figure("frame_mean_ms", mean, "ms");
    bench::Figure("frame_p99_ms", p99, "ms");
    bench::Figure("share_physics", share(profile.physics), "%");
    bench::Figure("share_frame_steps", share(profile.frameSteps), "%");
    bench::Figure("share_routines", share(profile.routines), "%");
    bench::Figure("share_late_steps", share(profile.lateSteps), "%");
    bench::Figure("share_render", share(profile.render), "%");
    bench::Figure("share_other", share(profile.other), "%");
    // Cleared while the outcome watch still exists, because the listeners it added to the
    // controllers point back to it.
    e.ClearScene();
    return 0;
}

// The battle in the window at a picture quality; the figures' names end in `suffix`.
int Windowed(int quality, const char* suffix) {
    engine::WindowSettings settings;
    settings.width = 1280;
    settings.height = 720;
    settings.vsync = false;
    engine::Runtime::PrepareWindow();
    engine::Window window(settings);
    engine::Renderer renderer(window);
    engine::Engine e;
    engine::RuntimeOptions runtime;
    runtime.headless = false;
    runtime.window = &window;
    runtime.renderer = &renderer;
    const engine::RuntimeModules modules = engine::Runtime::Install(e, runtime);
    engine::FontFamily fonts = engine::FontFamily::LoadGameFonts();
    engine::UiRenderer ui(renderer, fonts);
    ui.Install(*modules.render, window);
    modules.render->SetQuality(quality);
    engine::SceneManager::LoadSceneNow(BattlefieldIndex(*modules.scenes));
    app::OutcomeWatch ending;
    ending.Attach();

    app::Autopilot pilot(app::Autopilot::Mode::Play);
    constexpr int kWarmUp = 60;
    constexpr int kFrames = 900;
    long drawCalls = 0;
    Clock::time_point start{};
    for (int i = 0; i < kWarmUp + kFrames && !ending.decided(); ++i) {
        if (i == kWarmUp) start = Clock::now();
        SDL_Event event;
        while (SDL_PollEvent(&event)) engine::Runtime::HandleSdlEvent(event);
        pilot.BeforeFrame(kDt);
        e.Step(kDt);
        window.Swap();
        if (i >= kWarmUp) drawCalls += renderer.stats().drawCalls + renderer.stats().shadowDrawCalls + renderer.stats().billboardDrawCalls + renderer.stats().overlayDrawCalls;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    bench::Figure((std::string("draw_calls") + suffix).c_str(), static_cast<double>(drawCalls) / kFrames, "per frame");
    bench::Figure((std::string("fps_window") + suffix).c_str(), seconds > 0 ? kFrames / seconds : 0, "fps");
    e.ClearScene();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool window = argc > 1 && std::strcmp(argv[1], "--window") == 0;
    engine::Application::set_isHeadless(!window);
    OpenFreshPreferences();
    // The cheapest picture first, then the finest, in one run so both see the same machine.
    int status = 0;
    if (window) {
        status = Windowed(engine::RenderSystem::kQualityLow, "_low");
        if (status == 0) status = Windowed(engine::RenderSystem::kQualityHigh, "");
    } else {
        status = Headless();
    }
    SDL_Quit();
    return status;
}
