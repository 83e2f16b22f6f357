#include "app/version.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/data/scene_manager.h"
#include "engine/platform/application.h"
#include "engine/platform/interstitial_ad.h"
#include "engine/platform/preference_store.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/runtime/runtime.h"
#include "engine/text/font_family.h"
#include "engine/ui_draw/ui_renderer.h"
#include "game/Mediation/analytics.h"

#include <CLI/CLI.hpp>
#include <SDL.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Options {
    bool headless = false;
    bool noAds = false;
    std::optional<long> frames;
    float fixedDt = 1.0f / 60.0f;
    std::optional<uint64_t> seed;
    std::string dataDir;
    std::vector<std::string> prefInts, prefFloats, prefStrings;
    std::string screenshot;
    int width = 1280;
    int height = 720;
};

// "KEY=VALUE" split at the first '='; a missing '=' or an empty key is a bad option.
std::pair<std::string, std::string> SplitAssignment(const std::string& text, const char* option) {
    const size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0) throw CLI::ValidationError(option, "expected KEY=VALUE, got '" + text + "'");
    return {text.substr(0, eq), text.substr(eq + 1)};
}

// The whole of text as a number of type T, or a bad-option error naming what was expected.
template <typename T>
T ParseNumber(const std::string& text, const char* option, const char* expected) {
    T v{};
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size())
        throw CLI::ValidationError(option, std::string(expected) + ": '" + text + "'");
    return v;
}

// Preferences given on the command line land before the first frame, as if stored by a
// previous run.
void ApplyPreferenceOptions(const Options& o, engine::PreferenceStore& prefs) {
    for (const std::string& a : o.prefInts) {
        auto [key, value] = SplitAssignment(a, "--pref-int");
        prefs.SetInt(key, ParseNumber<int>(value, "--pref-int", "not an integer"));
    }
    for (const std::string& a : o.prefFloats) {
        auto [key, value] = SplitAssignment(a, "--pref-float");
        prefs.SetFloat(key, ParseNumber<float>(value, "--pref-float", "not a number"));
    }
    for (const std::string& a : o.prefStrings) {
        auto [key, value] = SplitAssignment(a, "--pref-string");
        prefs.SetString(key, value);
    }
}

// Runs frames back to back with a fixed frame time: no pacing, so a run with a seed repeats
// exactly and goes as fast as the machine allows.
int RunHeadless(const Options& o) {
    engine::Engine e;
    // Every module but the drawing and the sound device; visibility (and its events) works the
    // same without a window: frustum tests, no drawing.
    engine::RuntimeOptions runtime;
    runtime.headless = true;
    engine::Runtime::Install(e, runtime);
    engine::SceneManager::LoadSceneNow(0);
    // Until the game has an ending of its own, a run without a frame limit stops after ten
    // seconds of game time.
    const long frames = o.frames.value_or(static_cast<long>(10.0f / o.fixedDt));
    for (long i = 0; i < frames && !engine::Application::quitRequested(); ++i) e.Step(o.fixedDt);
    e.ClearScene();
    std::printf("outcome: frame limit after %ld frames\n", frames);
    // The promise of a headless run, checked where it is made: nothing above may have brought
    // up SDL's video side (and with it a window or a GL context).
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "crosswire: the headless run started the video subsystem\n");
        return 1;
    }
    return 0;
}

// The window loop: frames paced by vertical sync and timed by the clock, or, when a screenshot
// is asked for, advanced by the fixed frame time so the picture is the same on every run.
int RunWindowed(const Options& o) {
    engine::WindowSettings settings;
    settings.width = o.width;
    settings.height = o.height;
    settings.vsync = true;
    engine::Runtime::PrepareWindow();
    engine::Window window(settings);  // throws with a one-line reason when there is no display
    engine::Renderer renderer(window);
    // After the window and the renderer, so the scene and its GPU copies go while the context
    // that holds them still exists.
    engine::Engine e;
    engine::RuntimeOptions runtime;
    runtime.headless = false;
    runtime.window = &window;
    runtime.renderer = &renderer;
    engine::RenderSystem& render = *engine::Runtime::Install(e, runtime).render;
    // The user interface over the scene; declared after the renderer so it goes first.
    engine::FontFamily fonts = engine::FontFamily::LoadGameFonts();
    engine::UiRenderer ui(renderer, fonts);
    ui.Install(render, window);
    engine::SceneManager::LoadSceneNow(0);

    const bool capture = !o.screenshot.empty();
    const long frameLimit = o.frames.value_or(capture ? 1 : -1);
    const double tick = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    long frame = 0;
    bool running = true;
    int status = 0;
    while (running && !engine::Application::quitRequested()) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) {
                running = false;
            } else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F11 && event.key.repeat == 0) {
                window.ToggleFullscreen();
            }
            // Resizes reach the window and the interface's screen; input goes to the interface.
            engine::Runtime::HandleSdlEvent(event);
        }
        if (!running) break;
        const Uint64 now = SDL_GetPerformanceCounter();
        const float measured = static_cast<float>(static_cast<double>(now - last) / tick);
        last = now;
        e.Step(capture ? o.fixedDt : measured);
        ++frame;
        const bool last = frameLimit > 0 && frame >= frameLimit;
        // Read before the swap: the back buffer holds the frame just drawn.
        if (capture && last && !engine::WritePng(renderer.ReadPixels(), o.screenshot)) {
            std::fprintf(stderr, "crosswire: cannot write the screenshot to %s\n", o.screenshot.c_str());
            status = 1;
        }
        window.Swap();
        if (last) running = false;
    }
    e.ClearScene();
    if (status == 0) {
        std::printf("outcome: %s after %ld frames\n", capture ? "screenshot" : (frameLimit > 0 && frame >= frameLimit ? "frame limit" : "quit"), frame);
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Crosswire: carry the launcher, fly the missile onto the tank."};
    app.set_version_flag("--version", std::string("crosswire ") + CROSSWIRE_VERSION);
    Options o;
    app.add_flag("--headless", o.headless, "run without window or sound, as fast as possible");
    app.add_option("--frames", o.frames, "stop after this many frames")->check(CLI::PositiveNumber);
    app.add_option("--fixed-dt", o.fixedDt, "seconds each headless frame advances")
        ->check(CLI::Range(0.0001f, 1.0f));
    app.add_option("--seed", o.seed, "seed the shared random source for repeatable runs");
    app.add_flag("--no-ads", o.noAds, "show no adverts in this run");
    app.add_option("--data-dir", o.dataDir, "keep preferences and analytics in this folder");
    app.add_option("--pref-int", o.prefInts, "set an int preference before the first frame (KEY=V)");
    app.add_option("--pref-float", o.prefFloats, "set a float preference before the first frame (KEY=V)");
    app.add_option("--pref-string", o.prefStrings, "set a string preference before the first frame (KEY=V)");
    app.add_option("--screenshot", o.screenshot, "write a PNG of the window after the frames (--frames, default 1) and quit");
    app.add_option("--width", o.width, "window width in pixels")->check(CLI::Range(64, 16384));
    app.add_option("--height", o.height, "window height in pixels")->check(CLI::Range(64, 16384));
    CLI11_PARSE(app, argc, argv);
    if (o.headless && !o.screenshot.empty()) {
        std::fprintf(stderr, "crosswire: --screenshot needs the window; leave out --headless\n");
        return 2;
    }

    try {
        if (o.seed) engine::Random::Seed(*o.seed);
        engine::Application::SetVersion(CROSSWIRE_VERSION);
        engine::Application::set_isHeadless(o.headless);
        engine::AdsMediation::set_enabled(!o.noAds);
        engine::PreferenceStore& prefs = engine::PreferenceStore::Main();
        prefs.Open(o.dataDir.empty() ? engine::PreferenceStore::DefaultDataDir() : std::filesystem::path(o.dataDir));
        ApplyPreferenceOptions(o, prefs);
        // The game's services start once the store is open, before the first scene.
        engine::Runtime::SetStartupHook([] { Analytics::Activate(); });
        const int status = o.headless ? RunHeadless(o) : RunWindowed(o);
        prefs.Flush();
        SDL_Quit();
        return status;
    } catch (const CLI::Error& ex) {
        return app.exit(ex);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "crosswire: %s\n", ex.what());
        return 1;
    }
}
