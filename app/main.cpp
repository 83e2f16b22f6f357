#include "app/version.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <optional>

namespace {

struct Options {
    bool headless = false;
    std::optional<long> frames;
    float fixedDt = 1.0f / 60.0f;
    std::optional<uint64_t> seed;
};

// Runs frames back to back with a fixed frame time: no pacing, so a run with a seed repeats
// exactly and goes as fast as the machine allows.
int RunHeadless(engine::Engine& e, const Options& o) {
    // Until the game has an ending of its own, a run without a frame limit stops after ten
    // seconds of game time.
    const long frames = o.frames.value_or(static_cast<long>(10.0f / o.fixedDt));
    for (long i = 0; i < frames; ++i) e.Step(o.fixedDt);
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
    CLI11_PARSE(app, argc, argv);

    try {
        if (o.seed) engine::Random::Seed(*o.seed);
        engine::Engine e;
        if (!o.headless) engine::Log::Info("this build has no window yet; running headless");
        return RunHeadless(e, o);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "crosswire: %s\n", ex.what());
        return 1;
    }
}
