#include "layers.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string>

namespace soundgen {
namespace {

using nlohmann::json;

double Field(const json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number()) throw std::runtime_error(std::string("missing number '") + key + "'");
    const double v = it->get<double>();
    // Every design number is a level, a frequency or a time: none is negative.
    if (!(v >= 0)) throw std::runtime_error(std::string("'") + key + "' is negative");
    return v;
}

// Time constants divide: zero would fill the clip with NaN.
double Time(const json& j, const char* key) {
    const double v = Field(j, key);
    if (v <= 0) throw std::runtime_error(std::string("'") + key + "' must be above zero");
    return v;
}

const json& Object(const json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_object()) throw std::runtime_error(std::string("missing object '") + key + "'");
    return *it;
}

LowHitLayer ReadLowHit(const json& j) {
    return {Field(j, "gain"),      Field(j, "fromHz"),      Field(j, "toHz"),      Time(j, "sweep"),
            Field(j, "attack"),    Time(j, "decay"),        Field(j, "noiseGain"), Field(j, "noiseFromHz"),
            Field(j, "noiseToHz"), Time(j, "noiseDecay")};
}

uint64_t Seed(const json& j) {
    const auto it = j.find("seed");
    if (it == j.end() || !it->is_number_unsigned()) throw std::runtime_error("missing unsigned 'seed'");
    return it->get<uint64_t>();
}

void Render(Buffer& out, const LowHitLayer& l, Noise& noise) {
    Oscillator osc;
    LowPass lp1, lp2;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = TimeOf(i);
        const double fall = std::exp(-t / l.sweep);
        const float tone = osc.Sine(l.toHz + (l.fromHz - l.toHz) * fall) * Decay(t, l.attack, l.decay);
        const double cutoff = l.noiseToHz + (l.noiseFromHz - l.noiseToHz) * fall;
        const float body = lp2(lp1(noise.White(), cutoff), cutoff) * Decay(t, l.attack, l.noiseDecay);
        out[i] += static_cast<float>(l.gain) * tone + static_cast<float>(l.noiseGain) * body;
    }
}

void Render(Buffer& out, const CrackLayer& l, Noise& noise) {
    HighPass hp1, hp2;
    const std::size_t n = std::min(out.size(), Frames(l.attack + 8 * l.decay));
    for (std::size_t i = 0; i < n; ++i) {
        const float edge = hp2(hp1(noise.White(), l.highPassHz), l.highPassHz);
        out[i] += static_cast<float>(l.gain) * edge * Decay(TimeOf(i), l.attack, l.decay);
    }
}

void Render(Buffer& out, const DebrisLayer& l, Noise& noise) {
    Resonator band;
    LowPass rumble;
    const std::size_t from = Frames(l.start), to = std::min(out.size(), Frames(l.start + l.length));
    for (std::size_t i = from; i < to; ++i) {
        const double t = TimeOf(i) - l.start;
        const float env = Decay(t, 0.05, l.decay) * Ahr(t, 0, l.length * 0.7, l.length * 0.3);
        const float pop = noise.Unit() < l.density * env ? noise.White() : 0.0f;
        const float bits = band(pop, l.bandHz, l.bandwidthHz);
        const float settle = rumble(noise.White(), l.rumbleHz) * env;
        out[i] += static_cast<float>(l.gain) * 8.0f * bits + static_cast<float>(l.rumbleGain) * settle;
    }
}

void Render(Buffer& out, const RoarLayer& l, Noise& noise) {
    LowPass hiss1, hiss2, body;
    Oscillator flutter, whistle;
    LowPass wobble;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = TimeOf(i);
        const double lit = std::exp(-t / l.settle);
        const double cutoff = l.settledHz + (l.brightHz - l.settledHz) * lit;
        const double level = l.settledLevel + (1 - l.settledLevel) * lit;
        // The motor's burn is uneven: a steady flutter roughened by slow noise.
        const double shake = 1 + l.flutterDepth * (0.6 * flutter.Sine(l.flutterHz) + 4 * wobble(noise.White(), 30));
        const float hiss = hiss2(hiss1(noise.White(), cutoff), cutoff);
        const float low = body(noise.White(), l.rumbleHz);
        const double env = (t < l.attack ? t / l.attack : 1.0) * level * shake;
        const float tone = whistle.Sine(std::round(l.whistleHz));
        out[i] += static_cast<float>(env * (l.gain * hiss + l.rumbleGain * low + l.whistleGain * tone));
    }
}

}  // namespace

LayeredDesigns LoadLayeredDesigns(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    try {
        const json doc = json::parse(in);
        const json& blast = Object(doc, "explosion_near");
        const json& launch = Object(doc, "rocket_launch");
        LayeredDesigns d{};
        const double seconds = Time(blast, "seconds"), drive = Field(blast, "drive");
        const uint64_t seed = Seed(blast);
        const json& crack = Object(blast, "crack");
        const json& debris = Object(blast, "debris");
        d.explosionNear = {seconds, drive, seed,
                           {Field(crack, "gain"), Field(crack, "highPassHz"), Field(crack, "attack"), Time(crack, "decay")},
                           ReadLowHit(Object(blast, "boom")),
                           {Field(debris, "gain"), Field(debris, "start"), Field(debris, "length"),
                            Field(debris, "density"), Time(debris, "decay"), Field(debris, "bandHz"),
                            Field(debris, "bandwidthHz"), Field(debris, "rumbleGain"), Field(debris, "rumbleHz")}};
        const json& roar = Object(launch, "roar");
        d.rocketLaunch = {Time(launch, "seconds"), Seed(launch), ReadLowHit(Object(launch, "thump")),
                          {Field(roar, "gain"), Field(roar, "attack"), Field(roar, "brightHz"),
                           Field(roar, "settledHz"), Time(roar, "settle"), Field(roar, "settledLevel"),
                           Field(roar, "flutterHz"), Field(roar, "flutterDepth"), Field(roar, "rumbleGain"),
                           Field(roar, "rumbleHz"), Field(roar, "whistleHz"), Field(roar, "whistleGain")}};
        return d;
    } catch (const std::exception& e) {
        throw std::runtime_error(path.string() + ": " + e.what());
    }
}

Buffer MakeExplosion(const ExplosionDesign& d) {
    Buffer b(Frames(d.seconds));
    // Each layer draws from its own stream, so retuning one leaves the others' noise as it was.
    Noise crack(d.seed), boom(d.seed + 1), debris(d.seed + 2);
    Render(b, d.crack, crack);
    Render(b, d.boom, boom);
    Render(b, d.debris, debris);
    // Driven into a soft limit so it reads as loud without clipping.
    const auto drive = static_cast<float>(d.drive);
    for (float& s : b) s = std::tanh(drive * s);
    FadeEdges(b, 0.0005, 0.2);
    Normalize(b, 0.88f);
    return b;
}

namespace {

constexpr float kLaunchPeak = 0.85f;

Buffer RawLaunch(const LaunchDesign& d) {
    Buffer b(Frames(d.seconds));
    Noise thump(d.seed), roar(d.seed + 1);
    Render(b, d.thump, thump);
    Render(b, d.roar, roar);
    FadeEdges(b, 0.002, 0.1);
    return b;
}

float Peak(const Buffer& b) {
    float m = 0;
    for (float s : b) m = std::max(m, std::abs(s));
    return m;
}

}  // namespace

Buffer MakeLaunch(const LaunchDesign& d) {
    Buffer b = RawLaunch(d);
    Normalize(b, kLaunchPeak);
    return b;
}

Buffer MakeFlightLoop(const LaunchDesign& d) {
    const RoarLayer& l = d.roar;
    // The roar as it has settled, with the flutter whole cycles in a second so the loop joins.
    const double flutterHz = std::max(1.0, std::round(l.flutterHz));
    Noise noise(d.seed + 2);
    LowPass hiss1, hiss2, body, wobble;
    Oscillator flutter, whistle;
    const std::size_t fade = Frames(0.1);
    Buffer b(Frames(1.0) + fade);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double shake = 1 + l.flutterDepth * (0.6 * flutter.Sine(flutterHz) + 4 * wobble(noise.White(), 30));
        const float hiss = hiss2(hiss1(noise.White(), l.settledHz), l.settledHz);
        const float low = body(noise.White(), l.rumbleHz);
        const float tone = whistle.Sine(std::round(l.whistleHz));
        b[i] = static_cast<float>(l.settledLevel * shake * (l.gain * hiss + l.rumbleGain * low + l.whistleGain * tone));
    }
    Buffer out = LoopByCrossfade(b, fade);
    // Scaled as the launch was, so the flight carries on at the level the launch settled to.
    const float launchPeak = Peak(RawLaunch(d));
    if (launchPeak > 0)
        for (float& s : out) s *= kLaunchPeak / launchPeak;
    return out;
}

}  // namespace soundgen
