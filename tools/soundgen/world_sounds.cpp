#include "world_sounds.h"

namespace soundgen {
namespace {

// A loop rendered `fade` too long and cross-faded: its noise joins as smoothly as its tones,
// which are kept to frequencies that fit whole cycles into the loop.
template <typename Sample>
Buffer RenderLoop(double seconds, double fadeSeconds, Sample sample) {
    const std::size_t fade = Frames(fadeSeconds);
    Buffer b(Frames(seconds) + fade);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = sample(TimeOf(i));
    return LoopByCrossfade(b, fade);
}

// A short burst of band-passed noise: a track link, a grain of sand, a far shot.
Buffer Tick(Noise& noise, double hz, double bandwidthHz, double tau) {
    // Long enough to die away (e^-8), so it never ends on a cut.
    Buffer b(Frames(8 * tau));
    Resonator band;
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = band(noise.White(), hz, bandwidthHz) * Decay(TimeOf(i), 0.0005, tau);
    return b;
}

}  // namespace

Buffer TankEngineLoop() {
    Noise noise(1601);
    // Twelve cylinders at idle: 36 firings a second, started mid-cycle off the loop point.
    Oscillator firing(0.5), crank(0.25);
    LowPass exhaust1, exhaust2, rumble;
    Buffer b = RenderLoop(1.0, 0.05, [&](double) {
        const float pulse = firing.Square(36, 0.22) + 0.5f * crank.Sine(18);
        return 1.4f * exhaust2(exhaust1(pulse, 380), 380) + 0.5f * rumble(noise.White(), 110);
    });
    // The tracks: eight links a second meet the sprocket, each a little differently.
    Noise links(1602);
    for (int k = 0; k < 8; ++k) {
        // Drawn one statement at a time: the order a call's arguments are evaluated in is each
        // compiler's own, and the same design must sound the same from every build.
        const double hz = 1500 + 500 * links.Unit();
        const Buffer tick = Tick(links, hz, 700, 0.006);
        const double at = 0.125 * k + 0.01 * links.Unit();
        const float gain = 0.12f + 0.06f * links.Unit();
        MixAt(b, tick, at, gain, true);
    }
    Normalize(b, 0.6f);
    return b;
}

Buffer TurretWhineLoop() {
    Noise noise(1701);
    Oscillator motor, second, third, gears(0.3), wobble;
    LowPass gearFilter;
    HighPass hiss;
    Buffer b = RenderLoop(1.0, 0.05, [&](double) {
        const float tone = motor.Sine(420) + 0.4f * second.Sine(840) + 0.15f * third.Sine(1260);
        // Gear teeth meshing a quarter of the motor's rate, and the load wavering.
        const float teeth = gearFilter(gears.Square(105, 0.4), 900);
        const float waver = 0.85f + 0.15f * wobble.Sine(6);
        return (0.5f * tone + 0.35f * teeth) * waver + 0.06f * hiss(noise.White(), 3000);
    });
    Normalize(b, 0.5f);
    return b;
}

Buffer WindLoop() {
    Noise noise(1801);
    LowPass body1, body2;
    Resonator whistle;
    Buffer b = RenderLoop(8.0, 0.5, [&](double t) {
        // Two gusts over the loop, the second weaker: both periods divide its eight seconds.
        const double slow = 0.5 + 0.5 * std::sin(2 * kPi * t / 8.0);
        const double quick = 0.5 + 0.5 * std::sin(2 * kPi * 3 * t / 8.0 + 1.0);
        const double gust = 0.45 + 0.4 * slow + 0.15 * quick;
        const float air = body2(body1(noise.White(), 250 + 350 * gust), 250 + 350 * gust);
        // A thin whistle only at the height of a gust.
        const float edge = whistle(noise.White(), 700 + 250 * gust, 60);
        return static_cast<float>(gust) * 2.5f * air + static_cast<float>(gust * gust * gust) * 1.2f * edge;
    });
    Normalize(b, 0.5f);
    return b;
}

Buffer DistantBattleLoop() {
    constexpr double kSeconds = 12.0;
    Noise noise(1901);
    LowPass bed1, bed2;
    Oscillator swell;
    Buffer b = RenderLoop(kSeconds, 0.5, [&](double) {
        return 0.6f * (0.8f + 0.2f * swell.Sine(1.0 / kSeconds)) * bed2(bed1(noise.White(), 90), 90);
    });
    Noise events(1902);
    // Far blasts: the air has kept only their low boom, and the land gives a late echo.
    for (int k = 0; k < 5; ++k) {
        Buffer boom(Frames(2.5));
        LowPass l1, l2, l3;
        Oscillator body;
        const double hz = 34 + 14 * events.Unit();
        for (std::size_t i = 0; i < boom.size(); ++i) {
            const double t = TimeOf(i);
            const float low = l3(l2(l1(events.White(), 180), 180), 180) * Decay(t, 0.04, 0.7);
            boom[i] = 4.0f * low + 0.5f * body.Sine(hz) * Decay(t, 0.02, 0.5);
        }
        const double at = kSeconds * (k + 0.6 * events.Unit()) / 5;
        const float level = 0.5f + 0.5f * events.Unit();
        MixAt(b, boom, at, level, true);
        MixAt(b, boom, at + 0.6 + 0.3 * events.Unit(), 0.25f * level, true);
    }
    // Bursts of fire, dulled by the distance.
    for (int k = 0; k < 4; ++k) {
        const double at = kSeconds * (k + events.Unit()) / 4;
        const int shots = 4 + static_cast<int>(6 * events.Unit());
        for (int s = 0; s < shots; ++s) {
            Buffer shot = Tick(events, 500 + 200 * events.Unit(), 400, 0.02);
            LowPass dull1, dull2;
            for (float& x : shot) x = 2.0f * dull2(dull1(x, 1200), 1200);
            MixAt(b, shot, at + 0.09 * s + 0.01 * events.Unit(), 0.35f, true);
        }
    }
    Normalize(b, 0.5f);
    return b;
}

Buffer SandFootstepsLoop() {
    Buffer b(Frames(2.0));
    Noise noise(2001);
    for (int step = 0; step < 4; ++step) {
        Buffer s(Frames(0.45));
        LowPass thud;
        Resonator grains, body, hushBand;
        for (std::size_t i = 0; i < s.size(); ++i) {
            const double t = TimeOf(i);
            // The heel sinks in; from 40 ms the toe rolls and the grains slip, densely at first.
            const float heel = 2.4f * thud(noise.White(), 140) * Decay(t, 0.006, 0.04);
            const double slip = t < 0.04 ? 0.0 : 0.25 * Decay(t - 0.04, 0.01, 0.05);
            const float grain = noise.Unit() < slip ? noise.White() : 0.0f;
            const float crunch = 1.6f * grains(grain, 3200, 2600) + 0.8f * body(grain, 900, 700);
            const float hush = 0.25f * hushBand(noise.White(), 2400, 3000) * Decay(t - 0.04, 0.01, 0.06);
            s[i] = heel + crunch + hush;
        }
        const float weight = step % 2 == 0 ? 1.0f : 0.85f;
        MixAt(b, s, 0.05 + 0.5 * step, weight, true);
    }
    Normalize(b, 0.5f);
    return b;
}

}  // namespace soundgen
