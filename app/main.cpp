#include "app/version.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/platform/application.h"
#include "engine/platform/preference_store.h"

#include <CLI/CLI.hpp>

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
    std::optional<long> frames;
    float fixedDt = 1.0f / 60.0f;
    std::optional<uint64_t> seed;
    std::string dataDir;
    std::vector<std::string> prefInts, prefFloats, prefStrings;
};

// "KEY=VALUE" split at the first '='; a missing '=' or an empty key is a bad option.
std::pair<std::string, std::string> SplitAssignment(const std::string& text, const char* option) {
    const size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0) throw CLI::ValidationError(option, "expected KEY=VALUE, got '" + text + "'");
    return {text.substr(0, eq), text.substr(eq + 1)};
}

// Preferences given on the command line land before the first frame, as if stored by a
// previous run.
void ApplyPreferenceOptions(const Options& o, engine::PreferenceStore& prefs) {
    for (const std::string& a : o.prefInts) {
        auto [key, value] = SplitAssignment(a, "--pref-int");
        int v = 0;
        const auto r = std::from_chars(value.data(), value.data() + value.size(), v);
        if (r.ec != std::errc() || r.ptr != value.data() + value.size())
            throw CLI::ValidationError("--pref-int", "not an integer: '" + value + "'");
        prefs.SetInt(key, v);
    }
    for (const std::string& a : o.prefFloats) {
        auto [key, value] = SplitAssignment(a, "--pref-float");
        float v = 0;
        const auto r = std::from_chars(value.data(), value.data() + value.size(), v);
        if (r.ec != std::errc() || r.ptr != value.data() + value.size())
            throw CLI::ValidationError("--pref-float", "not a number: '" + value + "'");
        prefs.SetFloat(key, v);
    }
    for (const std::string& a : o.prefStrings) {
        auto [key, value] = SplitAssignment(a, "--pref-string");
        prefs.SetString(key, value);
    }
}

// Runs frames back to back with a fixed frame time: no pacing, so a run with a seed repeats
// exactly and goes as fast as the machine allows.
int RunHeadless(engine::Engine& e, const Options& o) {
    // Until the game has an ending of its own, a run without a frame limit stops after ten
    // seconds of game time.
    const long frames = o.frames.value_or(static_cast<long>(10.0f / o.fixedDt));
    for (long i = 0; i < frames && !engine::Application::quitRequested(); ++i) {
        e.Step(o.fixedDt);
        engine::PreferenceStore::Main().Flush();
    }
    std::printf("outcome: frame limit after %ld frames\n", frames);
    return 0;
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
    app.add_option("--data-dir", o.dataDir, "keep preferences and analytics in this folder");
    app.add_option("--pref-int", o.prefInts, "set an int preference before the first frame (KEY=V)");
    app.add_option("--pref-float", o.prefFloats, "set a float preference before the first frame (KEY=V)");
    app.add_option("--pref-string", o.prefStrings, "set a string preference before the first frame (KEY=V)");
    CLI11_PARSE(app, argc, argv);

    try {
        if (o.seed) engine::Random::Seed(*o.seed);
        engine::Application::SetVersion(CROSSWIRE_VERSION);
        engine::Application::set_isHeadless(true);
        engine::PreferenceStore& prefs = engine::PreferenceStore::Main();
        prefs.Open(o.dataDir.empty() ? engine::PreferenceStore::DefaultDataDir() : std::filesystem::path(o.dataDir));
        ApplyPreferenceOptions(o, prefs);
        int status = 0;
        {
            engine::Engine e;
            if (!o.headless) engine::Log::Info("this build has no window yet; running headless");
            status = RunHeadless(e, o);
        }
        prefs.Flush();
        return status;
    } catch (const CLI::Error& ex) {
        return app.exit(ex);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "crosswire: %s\n", ex.what());
        return 1;
    }
}
