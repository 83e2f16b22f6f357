#include "app/autopilot.h"
#include "app/desktop_look.h"
#include "app/outcome_watch.h"
#include "app/quality_probe.h"
#include "app/replay_session.h"
#include "app/run_state.h"
#include "app/version.h"
#include "engine/core/engine.h"
#include "engine/core/float_chars.h"
#include "engine/core/log.h"
#include "engine/core/printable.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/data/scene_manager.h"
#include "engine/platform/application.h"
#include "engine/platform/frame_pacer.h"
#include "engine/platform/interstitial_ad.h"
#include "engine/platform/preference_store.h"
#include "engine/platform/whole_file.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/runtime/runtime.h"
#include "engine/text/font_family.h"
#include "engine/ui/event_system.h"
#include "engine/ui_draw/ui_renderer.h"
#include "game/Mediation/analytics.h"
#include "game/Scripts/Enemy/enemy_counter.h"
#include "game/Scripts/Settings/settings.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <SDL.h>
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <type_traits>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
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
    // The screenshot drawn by the camera on this object instead of the player's eyes.
    std::string screenshotFrom;
    int width = 1280;
    int height = 720;
    // --width or --height given: the window is that size, nothing stored or fitted.
    bool sizeGiven = false;
    bool autopilot = false;
    std::string autopilotMode;
    std::string autopilotInput;
    // Soak runs: the map's ending does not end the run, and the resident size is printed every
    // so many seconds of game time.
    bool keepRunning = false;
    float markEvery = 0;
    std::string recordFile, replayFile;
    // Headless: the mean wall-clock cost of a frame (step and operator) is printed at the end.
    bool frameStats = false;
    bool replayUnfinished = false;
    // A window's run that advances by the fixed frame time draws one frame in this many.
    int framesPerDraw = 1;
};

// The process's resident size in KiB, or -1 where the system does not say.
long ResidentKiB() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1) break;
    std::fclose(f);
    return kib;
}

void PrintOutcome(const engine::Engine& e, const std::string& result, long frames) {
    std::printf("enemies left: %d\n", EnemyCounter::total());
    std::printf("state: %s\n", app::RunStateHash(e).c_str());
    std::printf("outcome: %s after %ld frames, %.1f s of game time\n", result.empty() ? "none" : result.c_str(), frames,
                engine::Time::time());
}

// "KEY=VALUE" split at the first '='; a missing '=' or an empty key is a bad option.
std::pair<std::string, std::string> SplitAssignment(const std::string& text, const char* option) {
    const size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0) throw CLI::ValidationError(option, "expected KEY=VALUE, got '" + text + "'");
    return {text.substr(0, eq), text.substr(eq + 1)};
}

// The whole of text as a decimal number of type T within [low, high] (a float must be finite),
// or a bad-option error naming what was expected.
template <typename T>
T ParseNumber(const std::string& text, const char* option, const char* expected, T low = std::numeric_limits<T>::lowest(),
              T high = std::numeric_limits<T>::max()) {
    T v{};
    const auto r = engine::FromChars(text.data(), text.data() + text.size(), v);
    bool ok = r.ec == std::errc() && r.ptr == text.data() + text.size() && !text.empty();
    if constexpr (std::is_floating_point_v<T>) ok = ok && std::isfinite(v);
    if (!ok || v < low || v > high) {
        std::string range;
        if (low != std::numeric_limits<T>::lowest() || high != std::numeric_limits<T>::max())
            range = fmt::format(" from {} to {}", low, high);
        throw CLI::ValidationError(option, fmt::format("{}{}, got '{}'", expected, range, text));
    }
    return v;
}

// One line on stderr for a command line that cannot run, and the status that says so.
int BadOption(const std::string& message) {
    // The message may quote a file's text or an option's value: shown with its controls escaped.
    std::fprintf(stderr, "crosswire: %s\n", engine::Printable(message).c_str());
    return 2;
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

// The controller's look settings, as the player left them, for the frame about to run.
void ApplyPadLook(engine::EventSystem& events) {
    constexpr float kFullPushPixelsPerSecond = 700.0f;
    events.padLookSpeed = kFullPushPixelsPerSecond * Settings::padLookSensitive();
    events.padLookCurve = Settings::padLookCurve();
}

// Runs frames back to back with a fixed frame time: no pacing, so a run with a seed repeats
// exactly and goes as fast as the machine allows.
int RunHeadless(const Options& o, app::ReplaySession* session) {
    engine::Engine e;
    // Every module but the drawing and the sound device; visibility (and its events) works the
    // same without a window: frustum tests, no drawing.
    engine::RuntimeOptions runtime;
    runtime.headless = true;
    engine::EventSystem& events = *engine::Runtime::Install(e, runtime).events;
    if (session) session->Attach(events);
    engine::SceneManager::LoadSceneNow(0);
    app::OutcomeWatch outcome;
    std::optional<app::Autopilot> pilot;
    if (o.autopilot) pilot.emplace(app::Autopilot::ParseMode(o.autopilotMode), app::Autopilot::ParseInput(o.autopilotInput));
    // Without an operator a run is a short look at the map; with one, the map's ending (or a
    // quarter of an hour of game time) ends it.
    // A replay lasts as long as its recording.
    const long frames = o.frames.value_or(session && session->replaying() ? static_cast<long>(session->frames())
                                                                          : static_cast<long>((pilot ? 900.0f : 10.0f) / o.fixedDt));
    long frame = 0;
    double nextMark = o.markEvery;
    const auto loopStart = std::chrono::steady_clock::now();
    while (frame < frames && (o.keepRunning || !outcome.decided()) && !engine::Application::quitRequested()) {
        ApplyPadLook(events);
        if (session) session->BeforeFrame(events);
        if (pilot) pilot->BeforeFrame(o.fixedDt);
        e.Step(o.fixedDt);
        outcome.Frame();
        ++frame;
        if (o.markEvery > 0 && e.time() >= nextMark) {
            std::printf("mark: %.0f s of game time, resident %ld KiB\n", e.time(), ResidentKiB());
            std::fflush(stdout);
            nextMark += o.markEvery;
        }
    }
    if (o.frameStats && frame > 0) {
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - loopStart;
        std::printf("frame mean: %.4f ms over %ld frames\n", spent.count() / static_cast<double>(frame), frame);
    }
    if (session) session->Finish(&events, static_cast<uint64_t>(frame));
    if (pilot) std::printf("return fire: %s\n", pilot->returnFireSeen() ? "seen" : "none");
    PrintOutcome(e, outcome.result(), frame);
    e.ClearScene();
    // The promise of a headless run, checked where it is made: nothing above may have brought
    // up SDL's video side (and with it a window or a GL context).
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "crosswire: the headless run started the video subsystem\n");
        return 1;
    }
    return 0;
}

// Where a person's window is kept between runs (the size in the display's units while not full
// screen, and whether it was full screen).
constexpr const char* kWindowWidth = "windowWidth";
constexpr const char* kWindowHeight = "windowHeight";
constexpr const char* kWindowFullscreen = "windowFullscreen";

// The window a person's run opens: the one kept from the last run, else the display's whole
// usable area. A stored size is outside input: one that no display could have is not used.
void PlaceWindow(engine::WindowSettings& settings, const engine::PreferenceStore& prefs) {
    const int w = prefs.GetInt(kWindowWidth, 0);
    const int h = prefs.GetInt(kWindowHeight, 0);
    if (w >= 320 && h >= 240 && w <= 16384 && h <= 16384) {
        settings.width = w;
        settings.height = h;
    } else {
        settings.fitDisplay = true;
    }
    settings.fullscreen = prefs.GetInt(kWindowFullscreen, 0) == 1;
}

void KeepWindow(const engine::Window& window, engine::PreferenceStore& prefs) {
    prefs.SetInt(kWindowFullscreen, window.fullscreen() ? 1 : 0);
    if (window.fullscreen()) return;  // the windowed size is the one to come back to
    int w = 0, h = 0;
    window.WindowSize(w, h);
    if (w <= 0 || h <= 0) return;
    prefs.SetInt(kWindowWidth, w);
    prefs.SetInt(kWindowHeight, h);
}

// Frames a second at most in a person's window, a preference: 0 (the default) as many as the
// display shows, 30 or 60, below 0 as many as the machine can draw.
constexpr const char* kFrameLimit = "frameLimit";

// The frame-rate preference as the pacer takes it.
engine::FramePacer::Settings PaceFor(const engine::Window& window) {
    const float setting = engine::PreferenceStore::Main().GetFloat(kFrameLimit, 0);
    const float display = window.refreshRate();
    const float limit = setting < 0 ? 0 : setting == 0 ? display : std::clamp(setting, 10.0f, 1000.0f);
    return {limit, display, window.vsync()};
}

// The window loop: frames paced by vertical sync and timed by the clock, or, when a screenshot
// is asked for, advanced by the fixed frame time so the picture is the same on every run. One
// frame per call, so a browser can drive it as well as a loop can.
class WindowedRun {
public:
    WindowedRun(const Options& o, app::ReplaySession* session)
        : _o(o), _session(session), _capture(!o.screenshot.empty()), _replaying(session && session->replaying()),
          // A person's run: the window they had (or the display's room) and frames held to the
          // display's rate. Screenshots, the operator, recordings and replays advance by the fixed
          // frame time as fast as they can, in the size the command line or the recording gives.
          _person(!_capture && !o.autopilot && !session), _keepWindow(_person && !o.sizeGiven),
          _window(Settings(o, _person)), _renderer(_window) {
        engine::RuntimeOptions runtime;
        runtime.headless = false;
        runtime.window = &_window;
        runtime.renderer = &_renderer;
        // A player's own controller mappings, beside the preferences.
        runtime.controllerMappings = (engine::PreferenceStore::Main().dataDir() / "gamecontrollerdb.txt").string();
        _modules = engine::Runtime::Install(_e, runtime);
        if (_session) _session->Attach(*_modules.events);
        _ui.Install(*_modules.render, _window);
        engine::SceneManager::LoadSceneNow(0);
        _quality.emplace(engine::PreferenceStore::Main(), *_modules.render);
        Settings::ApplyStoredRenderScale();
        if (o.autopilot) _pilot.emplace(app::Autopilot::ParseMode(o.autopilotMode), app::Autopilot::ParseInput(o.autopilotInput));
        // A replay stops where its recording did (a window has no "no frames at all").
        _frameLimit = o.frames.value_or(_capture ? 1 : _replaying ? std::max(1L, static_cast<long>(_session->frames())) : -1);
        _last = SDL_GetPerformanceCounter();
        _lastSwap = _last;
        if (_person) _pacer.emplace(PaceFor(_window));
    }

    // One frame: events, a step, the picture. False once the run is over.
    bool Frame() {
        if (!_running || engine::Application::quitRequested()) return false;
        engine::PreferenceStore& prefs = engine::PreferenceStore::Main();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) {
                _running = false;
            } else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F11 && event.key.repeat == 0) {
                _window.ToggleFullscreen();
                engine::Runtime::WindowResized();
                if (_keepWindow) KeepWindow(_window, prefs);
            } else if (_keepWindow && event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                KeepWindow(_window, prefs);
            }
            app::HandleDesktopLook(event);
            // Resizes reach the window and the interface's screen; input goes to the interface.
            engine::Runtime::HandleSdlEvent(event);
        }
        if (!_running) return false;
        if (_window.WatchSize()) engine::Runtime::WindowResized();
        const double tick = static_cast<double>(SDL_GetPerformanceFrequency());
        const Uint64 now = SDL_GetPerformanceCounter();
        const float measured = static_cast<float>(static_cast<double>(now - _last) / tick);
        _last = now;
        // An operator's run, a recorded or replayed one and a screenshot advance by the fixed
        // frame time, so they repeat.
        const float dt = _capture || _pilot || _session ? _o.fixedDt : measured;
        // Frames between the drawn ones are simulated all the same; an end held for watching is
        // drawn throughout.
        _drawn = _holding || _o.framesPerDraw <= 1 || (_frame + 1) % _o.framesPerDraw == 0;
        _modules.render->set_drawing(_drawn);
        if (_session) _session->BeforeFrame(*_modules.events);
        ApplyPadLook(*_modules.events);
        if (_pilot && !_holding) _pilot->BeforeFrame(dt);
        if (_capture && !_o.screenshotFrom.empty() && _frameLimit > 0 && _frame + 1 >= _frameLimit) PictureCamera();
        const Uint64 stepStart = SDL_GetPerformanceCounter();
        _e.Step(dt);
        if (_drawn && _quality->timing()) {
            _renderer.Finish();
            _quality->Frame(static_cast<float>(static_cast<double>(SDL_GetPerformanceCounter() - stepStart) / tick));
        }
        if (!_holding) {
            _outcome.Frame();
            ++_frame;
        }
        bool last = (_frameLimit > 0 && _frame >= _frameLimit) || ((_pilot || _replaying) && _outcome.decided());
        // An operator's run that a person watches ends on its outcome's panel for a while, so the
        // end can be seen. Its figures are the ones of the deciding frame, printed at once.
        if (last && _pilot && !_capture && !_session && _outcome.decided()) {
            if (!_holding) {
                PrintOutcome(_e, _outcome.result(), _frame);
                _holding = true;
                _holdUntil = now + static_cast<Uint64>(kEndHoldSeconds * tick);
            }
            last = now >= _holdUntil;
        }
        // Read before the swap: the back buffer holds the frame just drawn.
        if (_capture && last && _status == 0 && !engine::WritePng(_renderer.ReadPixels(), _o.screenshot)) {
            std::fprintf(stderr, "crosswire: cannot write the screenshot to %s\n", _o.screenshot.c_str());
            _status = 1;
        }
        if (_drawn) _window.Swap();
        if (last) _running = false;
#if !defined(__EMSCRIPTEN__)
        // The held end is watched, not measured: about the display's pace is enough.
        if (_holding && _running) std::this_thread::sleep_for(std::chrono::duration<float>(_o.fixedDt));
#endif
        if (_pacer) {
            const Uint64 swapped = SDL_GetPerformanceCounter();
            const float since = static_cast<float>(static_cast<double>(swapped - _lastSwap) / tick);
            _lastSwap = swapped;
            // The setting may have changed in the pause menu.
            _pacer->Configure(PaceFor(_window));
            const bool trusted = !_pacer->vsyncIgnored();
            const float sleep = _pacer->FramePresented(since);
            if (trusted && _pacer->vsyncIgnored())
                engine::Log::Info("vertical sync does not pace the frames here; holding them to {:.0f} a second",
                                  _pacer->interval() > 0 ? 1.0f / _pacer->interval() : 0.0f);
#if !defined(__EMSCRIPTEN__)
            // (The browser paces its own frames.)
            if (sleep > 0) std::this_thread::sleep_for(std::chrono::duration<float>(sleep));
#else
            (void)sleep;
#endif
        }
        return _running;
    }

    // Whether the last frame was drawn.
    [[nodiscard]] bool drawn() const { return _drawn; }

    // The run's end: its outcome printed, its scene gone; the exit status.
    int Finish() {
        if (_keepWindow) KeepWindow(_window, engine::PreferenceStore::Main());
        if (_session) _session->Finish(_modules.events, static_cast<uint64_t>(_frame));
        if (_status == 0 && !_holding) PrintOutcome(_e, _outcome.result(), _frame);
        _e.ClearScene();
        return _status;
    }

private:
    // The last frame of a screenshot drawn from the named object's camera. A name that is not
    // there fails the run, so a picture never silently shows the wrong place.
    void PictureCamera() {
        engine::GameObject* object = engine::GameObject::Find(_o.screenshotFrom);
        engine::Camera* camera = object ? object->GetComponent<engine::Camera>() : nullptr;
        if (!camera) {
            std::fprintf(stderr, "crosswire: --screenshot-from: no camera on an object named '%s' in the scene\n",
                         engine::Printable(_o.screenshotFrom).c_str());
            _status = 1;
            return;
        }
        _modules.render->SetPictureCamera(camera);
    }

    static engine::WindowSettings Settings(const Options& o, bool person) {
        engine::WindowSettings settings;
        settings.width = o.width;
        settings.height = o.height;
        settings.vsync = true;
        if (person && !o.sizeGiven) PlaceWindow(settings, engine::PreferenceStore::Main());
        engine::Runtime::PrepareWindow();
        return settings;
    }

    Options _o;
    app::ReplaySession* _session;
    const bool _capture;
    const bool _replaying;
    const bool _person;
    const bool _keepWindow;
    engine::Window _window;  // throws with a one-line reason when there is no display
    engine::Renderer _renderer;
    // After the window and the renderer, so the scene and its GPU copies go while the context
    // that holds them still exists.
    engine::Engine _e;
    engine::RuntimeModules _modules{};
    // The user interface over the scene; declared after the renderer so it goes first.
    engine::FontFamily _fonts = engine::FontFamily::LoadGameFonts();
    engine::UiRenderer _ui{_renderer, _fonts};
    std::optional<app::QualityProbe> _quality;
    app::OutcomeWatch _outcome;
    std::optional<app::Autopilot> _pilot;
    std::optional<engine::FramePacer> _pacer;
    long _frameLimit = -1;
    // Wall-clock seconds a watched operator's run stays on its end.
    static constexpr double kEndHoldSeconds = 3.0;
    bool _holding = false;
    Uint64 _holdUntil = 0;
    Uint64 _last = 0;
    Uint64 _lastSwap = 0;
    long _frame = 0;
    bool _running = true;
    bool _drawn = true;
    int _status = 0;
};

#if defined(__EMSCRIPTEN__)
// The browser calls for every frame it shows (the frames between drawn ones go with it); the
// run lives on until its end, after main has returned.
void BrowserFrame(void* arg) {
    auto* run = static_cast<WindowedRun*>(arg);
    bool more = false;
    int status = 1;
    try {
        do {
            more = run->Frame();
        } while (more && !run->drawn());
        static bool first = true;
        if (first) {
            // From the opening of the page (the browser's clock starts there).
            std::printf("first frame: %.0f ms\n", emscripten_get_now());
            std::fflush(stdout);
            first = false;
        }
        if (!more) status = run->Finish();
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "crosswire: %s\n", ex.what());
    }
    if (more) return;
    emscripten_cancel_main_loop();
    engine::PreferenceStore::Main().FlushNow();
    std::printf("exit status: %d\n", status);
    std::fflush(stdout);
    delete run;
}

int RunWindowed(const Options& o, app::ReplaySession* session) {
    emscripten_set_main_loop_arg(BrowserFrame, new WindowedRun(o, session), 0, false);
    return 0;
}
#else
int RunWindowed(const Options& o, app::ReplaySession* session) {
    WindowedRun run(o, session);
    while (run.Frame()) {
    }
    return run.Finish();
}
#endif

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Crosswire: carry the launcher, fly the missile onto the tank."};
    app.set_version_flag("--version", std::string("crosswire ") + CROSSWIRE_VERSION);
    Options o;
    app.add_flag("--headless", o.headless, "run without window or sound, as fast as possible");
    // Numbers and paths are taken as text and checked here, so every bad value gets the same
    // one-line answer and exit status.
    std::string framesText, fixedDtText, seedText;
    CLI::Option* framesOption = app.add_option("--frames", framesText, "stop after this many frames (1 to 1000000000)");
    CLI::Option* fixedDtOption = app.add_option("--fixed-dt", fixedDtText, "seconds each headless frame advances (0.0001 to 1)");
    CLI::Option* seedOption = app.add_option("--seed", seedText, "seed the shared random source for repeatable runs (0 to 2^64-1)");
    app.add_flag("--no-ads", o.noAds, "show no adverts in this run");
    CLI::Option* dataDirOption = app.add_option("--data-dir", o.dataDir, "keep preferences and analytics in this folder");
    app.add_option("--pref-int", o.prefInts, "set an int preference before the first frame (KEY=V)");
    app.add_option("--pref-float", o.prefFloats, "set a float preference before the first frame (KEY=V)");
    app.add_option("--pref-string", o.prefStrings, "set a string preference before the first frame (KEY=V)");
    CLI::Option* screenshotOption =
        app.add_option("--screenshot", o.screenshot, "write a PNG of the window after the frames (--frames, default 1) and quit");
    CLI::Option* screenshotFromOption = app.add_option(
        "--screenshot-from", o.screenshotFrom,
        "with --screenshot: draw its frame alone from the camera on the scene's object of this name (enabled or not), "
        "without the interface; the run plays as it would without");
    CLI::Option* autopilot = app.add_option("--autopilot", o.autopilotMode,
                                             "play with the scripted operator: play (the default), miss (launch past a tank), idle, scope "
                                             "(into the scope, then the aim is the player's), or range (play the training range)")
                                 ->expected(0, 1);
    app.add_option("--autopilot-input", o.autopilotInput,
                   "what the scripted operator plays with: touch (the on-screen controls, the default) or controller "
                   "(a game controller's sticks and buttons, the d-pad and A in menus)");
    app.add_flag("--keep-running", o.keepRunning, "headless: play on after the map's ending until --frames (soak runs)");
    app.add_flag("--frame-stats", o.frameStats, "headless: print the mean wall-clock cost of a frame at the end");
    std::string markEveryText, widthText, heightText, framesPerDrawText;
    CLI::Option* framesPerDrawOption = app.add_option("--frames-per-draw", framesPerDrawText,
        "with --autopilot, --record or --replay: draw one frame in this many (1 to 100), the others only simulated, "
        "so a slow renderer plays the same run faster");
    CLI::Option* markEveryOption =
        app.add_option("--mark-every", markEveryText, "headless: print the resident size every this many seconds of game time");
    CLI::Option* recordOption = app.add_option("--record", o.recordFile,
        "write every input of the run, with its seed, frame time and preferences, to this file for --replay "
        "(the run advances by the fixed frame time)");
    app.add_flag("--unfinished", o.replayUnfinished,
                 "with --replay: play a recording that was never sealed (its run was killed) up to its last whole frame");
    CLI::Option* replayOption = app.add_option("--replay", o.replayFile,
        "play the input recorded in this file instead of the window's or the autopilot's, from the recorded seed, "
        "frame time, adverts and preferences (options that say otherwise are refused)");
    CLI::Option* widthOption = app.add_option("--width", widthText, "window width in pixels, 64 to 16384 (a replay: the recorded size)");
    CLI::Option* heightOption = app.add_option("--height", heightText, "window height in pixels, 64 to 16384 (a replay: the recorded size)");
    widthOption->description(
        "window width in pixels, 64 to 16384 (a replay: the recorded size; without either, the last window or the display's room)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& ex) {
        return app.exit(ex);  // --help, --version
    } catch (const CLI::ParseError& ex) {
        return BadOption(ex.what());
    }
    try {
        if (framesOption->count() > 0) o.frames = ParseNumber<long>(framesText, "--frames", "expected a whole number", 1, 1000000000L);
        if (fixedDtOption->count() > 0) o.fixedDt = ParseNumber<float>(fixedDtText, "--fixed-dt", "expected seconds", 0.0001f, 1.0f);
        if (seedOption->count() > 0) o.seed = ParseNumber<uint64_t>(seedText, "--seed", "expected a whole number");
        if (widthOption->count() > 0) o.width = ParseNumber<int>(widthText, "--width", "expected pixels", 64, 16384);
        if (heightOption->count() > 0) o.height = ParseNumber<int>(heightText, "--height", "expected pixels", 64, 16384);
        if (framesPerDrawOption->count() > 0)
            o.framesPerDraw = ParseNumber<int>(framesPerDrawText, "--frames-per-draw", "expected a whole number", 1, 100);
        if (markEveryOption->count() > 0)
            o.markEvery = ParseNumber<float>(markEveryText, "--mark-every", "expected seconds of game time", 0.01f, 1000000.0f);
        // "--autopilot" alone means play; "--autopilot=" names no mode at all.
        for (int i = 1; i < argc; ++i)
            if (std::string_view(argv[i]) == "--autopilot=")
                throw CLI::ValidationError("--autopilot", "expected play, miss, idle, scope, car or range, got an empty value");
        if (dataDirOption->count() > 0 && !o.dataDir.empty()) {
            std::error_code ec;
            const auto st = std::filesystem::status(o.dataDir, ec);
            if (std::filesystem::exists(st) && !std::filesystem::is_directory(st))
                throw CLI::ValidationError("--data-dir", "expected a folder, got " + o.dataDir + ", which is not one");
        }
        if (dataDirOption->count() > 0 && o.dataDir.empty()) throw CLI::ValidationError("--data-dir", "expected a folder, got an empty path");
        if (screenshotOption->count() > 0 && o.screenshot.empty()) throw CLI::ValidationError("--screenshot", "expected a file, got an empty path");
        if (recordOption->count() > 0 && o.recordFile.empty()) throw CLI::ValidationError("--record", "expected a file, got an empty path");
        if (replayOption->count() > 0 && o.replayFile.empty()) throw CLI::ValidationError("--replay", "expected a file, got an empty path");
        if (!o.recordFile.empty() && !o.replayFile.empty()) throw CLI::ValidationError("--record", "cannot be combined with --replay");
        if (o.replayUnfinished && o.replayFile.empty()) throw CLI::ValidationError("--unfinished", "goes only with --replay FILE");
        // Checked before anything starts, like the rest.
        for (const std::string& a : o.prefInts) (void)ParseNumber<int>(SplitAssignment(a, "--pref-int").second, "--pref-int", "not an integer");
        for (const std::string& a : o.prefFloats) (void)ParseNumber<float>(SplitAssignment(a, "--pref-float").second, "--pref-float", "not a number");
        for (const std::string& a : o.prefStrings) (void)SplitAssignment(a, "--pref-string");
    } catch (const CLI::ParseError& ex) {
        return BadOption(ex.what());
    }
    o.autopilot = autopilot->count() > 0;
    o.sizeGiven = widthOption->count() > 0 || heightOption->count() > 0;
    // Only a run that advances by the fixed frame time plays the same with frames left undrawn; a
    // picture needs its frame drawn.
    if (o.framesPerDraw > 1 && !o.autopilot && o.recordFile.empty() && o.replayFile.empty())
        return BadOption("--frames-per-draw: goes only with --autopilot, --record or --replay");
    if (o.framesPerDraw > 1 && !o.screenshot.empty()) return BadOption("--frames-per-draw: cannot be combined with --screenshot");
    if (o.autopilot) {
        try {
            (void)app::Autopilot::ParseMode(o.autopilotMode);
            (void)app::Autopilot::ParseInput(o.autopilotInput);
        } catch (const std::invalid_argument& ex) {
            return BadOption(ex.what());
        }
    }
    // Found out now, not after the run: the picture replaces the file whole, so both its place
    // and its temporary beside it must be usable.
    if (!o.screenshot.empty()) {
        if (const std::string failure = engine::CheckReplaceable(o.screenshot); !failure.empty())
            return BadOption("--screenshot: " + failure);
    }
    if (screenshotFromOption->count() > 0 && (o.screenshot.empty() || o.screenshotFrom.empty()))
        return BadOption("--screenshot-from: expected an object's name, and --screenshot with it");
    if (o.headless && !o.screenshot.empty()) {
        std::fprintf(stderr, "crosswire: --screenshot needs the window; leave out --headless\n");
        return 2;
    }
#if defined(__EMSCRIPTEN__)
    static  // the browser's frames run after main has returned
#endif
    std::optional<app::ReplaySession> session;
    if (!o.replayFile.empty()) {
        app::RunClaims claims;
        claims.seed = o.seed;
        if (fixedDtOption->count() > 0) claims.fixedDt = o.fixedDt;
        claims.noAds = o.noAds;
        claims.autopilot = o.autopilot;
        engine::PreferenceStore scratch;
        ApplyPreferenceOptions(o, scratch);
        claims.preferences = scratch.values();
        try {
            session.emplace(app::ReplaySession::Replay(o.replayFile, CROSSWIRE_VERSION, claims, o.replayUnfinished));
        } catch (const app::ReplayOptionError& ex) {
            return BadOption(ex.what());
        }
        // The file's start wins; the command line could only have agreed with it.
        o.seed = session->seed();
        o.fixedDt = session->fixedDt();
        o.noAds = !session->ads();
        // The window the recorded screen was, unless asked otherwise (the interface keeps the
        // recorded size either way).
        if (widthOption->count() == 0) o.width = std::max(64, session->screenWidth());
        if (heightOption->count() == 0) o.height = std::max(64, session->screenHeight());
    } else if (!o.recordFile.empty()) {
        // A recording needs a seed to write down: the one given, else one drawn now.
        if (!o.seed) o.seed = (static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
        try {
            session.emplace(app::ReplaySession::Record(o.recordFile, CROSSWIRE_VERSION, *o.seed, o.fixedDt, !o.headless, !o.noAds));
        } catch (const app::ReplayOptionError& ex) {
            return BadOption(ex.what());
        }
    }

    try {
        if (o.seed) engine::Random::Seed(*o.seed);
        engine::Application::SetVersion(CROSSWIRE_VERSION);
        // Adverts close by themselves only where no one could close them; a replay does as its
        // recording did, since the recorded taps close them.
        engine::Application::set_isHeadless(session && session->replaying() ? !session->windowed() : o.headless);
        engine::AdsMediation::set_enabled(!o.noAds);
        engine::PreferenceStore& prefs = engine::PreferenceStore::Main();
        // A replay runs on the recorded preferences in memory: the player's own store (and the
        // analytics beside it) stays exactly as it was.
        if (session && session->replaying()) prefs.OpenScratch();
        else prefs.Open(o.dataDir.empty() ? engine::PreferenceStore::DefaultDataDir() : std::filesystem::path(o.dataDir));
        ApplyPreferenceOptions(o, prefs);
        if (session) session->StartPreferences(prefs);
        // The game's services start once the store is open, before the first scene.
        engine::Runtime::SetStartupHook([] { Analytics::Activate(); });
        app::ReplaySession* replay = session ? &*session : nullptr;
        const int status = o.headless ? RunHeadless(o, replay) : RunWindowed(o, replay);
#if defined(__EMSCRIPTEN__)
        // The browser runs the frames from here on; the store and SDL stay open for them.
        if (!o.headless) return status;
#endif
        prefs.FlushNow();
        SDL_Quit();
        return status;
    } catch (const CLI::Error& ex) {
        return BadOption(ex.what());
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "crosswire: %s\n", engine::Printable(ex.what()).c_str());
        return 1;
    }
}
