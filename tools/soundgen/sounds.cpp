#include "sounds.h"

#include "layers.h"
#include "world_sounds.h"

namespace soundgen {
namespace {

// A falling sine: the body of thumps, kicks and booms.
Buffer Thump(double seconds, double fromHz, double toHz, double sweepTau, double decayTau) {
    Buffer b(Frames(seconds));
    Oscillator osc;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = TimeOf(i);
        const double hz = toHz + (fromHz - toHz) * std::exp(-t / sweepTau);
        b[i] = osc.Sine(hz) * Decay(t, 0.002, decayTau);
    }
    return b;
}

// Struck metal: a few inharmonic partials, the higher ones dying sooner, over a noise tick.
Buffer Clank(uint64_t seed, double seconds, double baseHz, double decayTau) {
    static constexpr double kRatios[] = {1.0, 2.32, 3.87, 5.43, 7.19};
    Buffer b(Frames(seconds));
    Noise noise(seed);
    Oscillator osc[5];
    HighPass tickFilter;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = TimeOf(i);
        float s = 0;
        for (int k = 0; k < 5; ++k) {
            s += osc[k].Sine(baseHz * kRatios[k]) * Decay(t, 0.0005, decayTau / (1 + 0.6 * k)) / (1 + 0.5f * k);
        }
        s += 0.6f * tickFilter(noise.White(), 2500) * Decay(t, 0.0005, 0.004);
        b[i] = s;
    }
    return b;
}

std::filesystem::path& LayersPath() {
    static std::filesystem::path path = SOUNDGEN_LAYERS;
    return path;
}

// The layered sounds are designed in layers.json, read once.
const LayeredDesigns& Designs() {
    static const LayeredDesigns designs = LoadLayeredDesigns(LayersPath());
    return designs;
}

Buffer RocketLaunch() { return MakeLaunch(Designs().rocketLaunch); }

Buffer RocketFlightLoop() { return MakeFlightLoop(Designs().rocketLaunch); }

Buffer ExplosionNear() { return MakeExplosion(Designs().explosionNear); }

Buffer ExplosionFar() {
    Buffer b(Frames(3.0));
    Noise noise(303);
    LowPass l1, l2, l3;
    const Buffer boom = Thump(2.5, 55, 30, 0.3, 0.7);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = TimeOf(i);
        // Distance takes the highs: three low-pass stages and a softer onset.
        const float rumble = l3(l2(l1(noise.White(), 220), 220), 220) * Decay(t, 0.06, 0.8);
        b[i] = 6.0f * rumble;
    }
    MixAt(b, boom, 0.0, 0.5f, false);
    // A faint echo from the far side.
    Buffer echo(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(Frames(1.5)));
    MixAt(b, echo, 0.45, 0.3f, false);
    FadeEdges(b, 0.01, 0.4);
    Normalize(b, 0.7f);
    return b;
}

Buffer ReloadDrop() {
    Buffer b(Frames(0.5));
    MixAt(b, Clank(401, 0.45, 410, 0.09), 0.0, 1.0f, false);
    // The tube bounces once, lighter.
    MixAt(b, Clank(402, 0.3, 455, 0.06), 0.17, 0.45f, false);
    FadeEdges(b, 0.0005, 0.05);
    Normalize(b, 0.8f);
    return b;
}

Buffer ReloadInsert() {
    Buffer b(Frames(0.7));
    Noise noise(501);
    Resonator scrape;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = TimeOf(i);
        // The tube slides in: a band of noise rising in pitch as it goes deeper.
        const double hz = 900 + 1400 * std::min(t / 0.45, 1.0);
        b[i] = 6.0f * scrape(noise.White(), hz, 500) * Ahr(t, 0.05, 0.3, 0.1);
    }
    MixAt(b, Clank(502, 0.2, 1250, 0.025), 0.5, 0.9f, false);
    MixAt(b, Thump(0.1, 220, 120, 0.02, 0.02), 0.5, 0.5f, false);
    FadeEdges(b, 0.002, 0.05);
    Normalize(b, 0.8f);
    return b;
}

Buffer Death() {
    Buffer b(Frames(2.0));
    Noise noise(701);
    Oscillator voice, wobble;
    Resonator f1, f2;
    LowPass breath;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = TimeOf(i);
        // A groan falling away, voiced through two formants that close from "ah" to "oh".
        const double pitch = 150 * std::exp(-t / 1.2) + 55 + 4 * wobble.Sine(5.5);
        const float src = voice.Saw(pitch);
        const double k = std::min(t / 1.2, 1.0);
        const float formants = f1(src, 700 - 250 * k, 90) + 0.6f * f2(src, 1150 - 350 * k, 120);
        const float air = breath(noise.White(), 900) * Ahr(t, 0.05, 0.2, 1.2);
        b[i] = (6.0f * formants + 0.6f * air) * Ahr(t, 0.06, 0.7, 1.0);
    }
    // The body hits the ground.
    MixAt(b, Thump(0.4, 110, 45, 0.04, 0.09), 1.0, 0.6f, false);
    FadeEdges(b, 0.002, 0.1);
    Normalize(b, 0.8f);
    return b;
}

Buffer DroneHumLoop() {
    // Whole-hertz tones repeat exactly every second; the noise is cross-faded to match.
    const std::size_t fade = Frames(0.05);
    Buffer b(Frames(1.0) + fade);
    Noise noise(801);
    // Started mid-cycle so the loop point does not fall on the saw's reset.
    Oscillator motor(0.4), harmonic(0.6), beat;
    LowPass buzzFilter, windFilter;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float s = motor.Saw(190) + 0.5f * harmonic.Square(381, 0.3);
        const float buzz = buzzFilter(s, 2200);
        // Two props slightly out of step give the hum its beating.
        const float beating = 0.75f + 0.25f * beat.Sine(12);
        b[i] = buzz * beating + 0.5f * windFilter(noise.White(), 700);
    }
    Buffer out = LoopByCrossfade(b, fade);
    Normalize(out, 0.6f);
    return out;
}

Buffer DroneCallout() {
    Buffer b(Frames(1.2));
    // Two radio beeps.
    for (int k = 0; k < 2; ++k) {
        Buffer beep(Frames(0.09));
        Oscillator osc;
        for (std::size_t i = 0; i < beep.size(); ++i) {
            beep[i] = osc.Square(k == 0 ? 1200 : 1600) * Ahr(TimeOf(i), 0.003, 0.075, 0.01);
        }
        MixAt(b, beep, 0.02 + 0.13 * k, 0.25f, false);
    }
    // A voice-like chirp: a pulse train through moving formants.
    Noise noise(901);
    Oscillator glottis;
    Resonator f1, f2, f3;
    Buffer voice(Frames(0.8));
    for (std::size_t i = 0; i < voice.size(); ++i) {
        const double t = TimeOf(i);
        const double pitch = 135 + 35 * std::sin(2 * kPi * 1.6 * t);
        const float src = glottis.Saw(pitch) + 0.1f * noise.White();
        // Glide through three vowels.
        const double k = t / 0.8;
        const double hz1 = k < 0.5 ? 300 + 800 * k * 2 : 700 - 200 * (k - 0.5) * 2;
        const double hz2 = k < 0.5 ? 2200 - 900 * k * 2 : 1300 + 400 * (k - 0.5) * 2;
        const float env = Ahr(t, 0.03, 0.15, 0.05) + Ahr(t - 0.3, 0.03, 0.35, 0.1);
        voice[i] = (f1(src, hz1, 80) + 0.7f * f2(src, hz2, 110) + 0.3f * f3(src, 2900, 160)) * env;
    }
    MixAt(b, voice, 0.32, 5.0f, false);
    // The radio: a narrow band, a little overdrive and static.
    HighPass hp;
    LowPass lp;
    Noise hiss(902);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float band = lp(hp(b[i], 350), 3000);
        b[i] = std::tanh(2.5f * band) + 0.03f * hiss.White();
    }
    // The overdrive of an uneven wave leaves an offset behind; take it out again.
    HighPass dcBlock;
    for (float& s : b) s = dcBlock(s, 40);
    FadeEdges(b, 0.005, 0.05);
    Normalize(b, 0.75f);
    return b;
}

Buffer CarDoorOpen() {
    Buffer b(Frames(0.6));
    // The handle and latch release.
    MixAt(b, Clank(1001, 0.15, 1500, 0.02), 0.0, 0.7f, false);
    MixAt(b, Clank(1002, 0.12, 1800, 0.015), 0.06, 0.5f, false);
    // The door swings out on its hinge.
    Noise noise(1003);
    Resonator hinge;
    Buffer swing(Frames(0.45));
    for (std::size_t i = 0; i < swing.size(); ++i) {
        const double t = TimeOf(i);
        swing[i] = hinge(noise.White(), 500 + 300 * t, 180) * Ahr(t, 0.08, 0.15, 0.2);
    }
    MixAt(b, swing, 0.1, 4.0f, false);
    FadeEdges(b, 0.0005, 0.05);
    Normalize(b, 0.8f);
    return b;
}

Buffer CarDoorClose() {
    Buffer b(Frames(0.5));
    Noise noise(1101);
    LowPass body;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = TimeOf(i);
        b[i] = 2.5f * body(noise.White(), 400) * Decay(t, 0.002, 0.05);
    }
    MixAt(b, Thump(0.45, 120, 60, 0.02, 0.09), 0.0, 1.0f, false);
    MixAt(b, Clank(1102, 0.12, 1300, 0.018), 0.025, 0.5f, false);
    FadeEdges(b, 0.0005, 0.08);
    Normalize(b, 0.88f);
    return b;
}

Buffer CarMotorLoop() {
    const std::size_t fade = Frames(0.05);
    Buffer b(Frames(1.0) + fade);
    Noise noise(1201);
    // Started mid-cycle so the loop point does not fall on a firing pulse's edge.
    Oscillator firing(0.5), crank;
    LowPass exhaust, rumble;
    for (std::size_t i = 0; i < b.size(); ++i) {
        // A narrow pulse per cylinder firing, smoothed into an exhaust note.
        const float pulse = firing.Square(44, 0.18) + 0.4f * crank.Sine(22);
        b[i] = exhaust(pulse, 320) + 0.4f * rumble(noise.White(), 250);
    }
    Buffer out = LoopByCrossfade(b, fade);
    Normalize(out, 0.6f);
    return out;
}

// Three falling alarm beeps, sharp enough to cut through the battle: a tank has turned to fire.
Buffer RocketWarning() {
    Buffer b(Frames(0.9));
    for (int k = 0; k < 3; ++k) {
        Buffer beep(Frames(0.16));
        Oscillator square, overtone;
        const double hz = 1500 - 220 * k;
        for (std::size_t i = 0; i < beep.size(); ++i) {
            const double t = TimeOf(i);
            beep[i] = (0.7f * square.Square(hz - 300 * t) + 0.3f * overtone.Sine(hz * 2)) * Ahr(t, 0.004, 0.13, 0.02);
        }
        MixAt(b, beep, 0.02 + 0.26 * k, 0.45f, false);
    }
    FadeEdges(b, 0.001, 0.02);
    Normalize(b, 0.8f);
    return b;
}

Buffer UiClick() {
    Buffer b(Frames(0.05));
    Noise noise(1301);
    Oscillator osc;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = TimeOf(i);
        b[i] = osc.Sine(2100) * Decay(t, 0.0005, 0.008) + 0.3f * noise.White() * Decay(t, 0.0002, 0.002);
    }
    FadeEdges(b, 0.0002, 0.005);
    Normalize(b, 0.6f);
    return b;
}

// A soft pad note: three detuned saws, low-passed.
}  // namespace

void UseLayers(const std::filesystem::path& path) { LayersPath() = path; }

const std::vector<Sound>& AllSounds() {
    static const std::vector<Sound> sounds = {
        {"rocket_launch", RocketLaunch},
        {"explosion_near", ExplosionNear},
        {"explosion_far", ExplosionFar},
        {"reload_drop", ReloadDrop},
        {"reload_insert", ReloadInsert},
        {"footsteps_loop", SandFootstepsLoop},
        {"death", Death},
        {"drone_hum_loop", DroneHumLoop},
        {"drone_callout", DroneCallout},
        {"car_door_open", CarDoorOpen},
        {"car_door_close", CarDoorClose},
        {"car_motor_loop", CarMotorLoop},
        {"ui_click", UiClick},
        {"rocket_warning", RocketWarning},
        {"rocket_flight_loop", RocketFlightLoop},
        {"tank_engine_loop", TankEngineLoop},
        {"turret_whine_loop", TurretWhineLoop},
        {"wind_loop", WindLoop},
        {"distant_battle_loop", DistantBattleLoop},
    };
    return sounds;
}

}  // namespace soundgen
