#pragma once

// Sounds built from layers whose parameters live in layers.json, so a designer can retune a blast
// or a launch without touching code. Each layer is made alone and mixed; the mix is shaped last.

#include "synth.h"

#include <cstdint>
#include <filesystem>

namespace soundgen {

// A falling sine under a low-passed noise burst whose cutoff falls with it: a boom or a thump.
struct LowHitLayer {
    double gain, fromHz, toHz, sweep, attack, decay;
    double noiseGain, noiseFromHz, noiseToHz, noiseDecay;
};

// High-passed noise, over within milliseconds: the supersonic edge of a blast.
struct CrackLayer {
    double gain, highPassHz, attack, decay;
};

// Sparse band-passed pops over a low settling rumble, thinning out: what falls back to the ground.
struct DebrisLayer {
    double gain, start, length, density, decay, bandHz, bandwidthHz, rumbleGain, rumbleHz;
};

// Filtered noise that lights bright and settles duller and quieter, with the motor's flutter and
// the thin whistle of its nozzle (a tone, so its pitch is heard to fall as the rocket passes).
struct RoarLayer {
    double gain, attack, brightHz, settledHz, settle, settledLevel, flutterHz, flutterDepth, rumbleGain, rumbleHz;
    double whistleHz, whistleGain;
};

struct ExplosionDesign {
    double seconds, drive;
    uint64_t seed;
    CrackLayer crack;
    LowHitLayer boom;
    DebrisLayer debris;
};

struct LaunchDesign {
    double seconds;
    uint64_t seed;
    LowHitLayer thump;
    RoarLayer roar;
};

struct LayeredDesigns {
    ExplosionDesign explosionNear;
    LaunchDesign rocketLaunch;
};

// Reads the designs; throws std::runtime_error naming the file and the bad or missing field.
LayeredDesigns LoadLayeredDesigns(const std::filesystem::path& path);

Buffer MakeExplosion(const ExplosionDesign& d);
Buffer MakeLaunch(const LaunchDesign& d);
// The launch's roar as it has settled, looping: the rocket's sound in flight.
Buffer MakeFlightLoop(const LaunchDesign& d);

}  // namespace soundgen
