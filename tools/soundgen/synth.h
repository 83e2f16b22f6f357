#pragma once

// Small building blocks for the sound generator: a seeded noise source, oscillators, one-pole
// filters, a resonator and envelopes, all over plain float buffers.

#include "engine/math/white_noise.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace soundgen {

constexpr int kRate = 48000;
// Every clip's peak stays below -1 dBFS (0.891 of full scale), so the mix has headroom and a
// resampler's overshoot never clips; the generator refuses to write a clip that reaches it.
constexpr float kMaxPeak = 0.891f;
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;

inline std::size_t Frames(double seconds) { return static_cast<std::size_t>(seconds * kRate + 0.5); }
inline double TimeOf(std::size_t frame) { return static_cast<double>(frame) / kRate; }

// Our own generator, so the output never depends on the standard library's engines.
using Noise = engine::WhiteNoise;

// Phase accumulator: frequency may change every sample (sweeps, vibrato).
class Oscillator {
public:
    explicit Oscillator(double phase = 0) : _phase(phase) {}
    double Advance(double hz) {
        const double p = _phase;
        _phase += hz / kRate;
        _phase -= std::floor(_phase);
        return p;
    }
    float Sine(double hz) { return static_cast<float>(std::sin(2 * kPi * Advance(hz))); }
    float Saw(double hz) { return static_cast<float>(2 * Advance(hz) - 1); }
    // Centred on zero whatever the duty, so narrow pulses carry no offset.
    float Square(double hz, double duty = 0.5) {
        return static_cast<float>((Advance(hz) < duty ? 1.0 : -1.0) - (2 * duty - 1));
    }
    float Triangle(double hz) { return static_cast<float>(1 - 4 * std::abs(Advance(hz) - 0.5)); }

private:
    double _phase;
};

// One-pole low-pass; the cutoff may move per sample.
class LowPass {
public:
    float operator()(float x, double cutoffHz) {
        const double a = 1 - std::exp(-2 * kPi * cutoffHz / kRate);
        _y += static_cast<float>(a) * (x - _y);
        return _y;
    }

private:
    float _y = 0;
};

// One-pole high-pass as the input minus its low-passed part.
class HighPass {
public:
    float operator()(float x, double cutoffHz) { return x - _low(x, cutoffHz); }

private:
    LowPass _low;
};

// Two-pole band-pass resonator (formants, metal partials, radio band).
class Resonator {
public:
    float operator()(float x, double hz, double bandwidthHz) {
        const double r = std::exp(-kPi * bandwidthHz / kRate);
        const double c = 2 * r * std::cos(2 * kPi * hz / kRate);
        const double y = (1 - r) * x + c * _y1 - r * r * _y2;
        _y2 = _y1;
        _y1 = y;
        return static_cast<float>(y);
    }

private:
    double _y1 = 0, _y2 = 0;
};

// Exponential decay with the given time to fall to 1/e, after an optional linear attack.
inline float Decay(double t, double attack, double tau) {
    if (t < 0) return 0;
    if (t < attack) return static_cast<float>(t / attack);
    return static_cast<float>(std::exp(-(t - attack) / tau));
}

// Linear attack, hold, linear release: 0 outside [0, attack + hold + release].
inline float Ahr(double t, double attack, double hold, double release) {
    if (t < 0) return 0;
    if (t < attack) return static_cast<float>(t / attack);
    if (t < attack + hold) return 1;
    const double r = (t - attack - hold) / release;
    return r < 1 ? static_cast<float>(1 - r) : 0.0f;
}

// Adds src into dst from frame `at` on; with wrap, what runs past the end continues at the start
// (so notes and steps near the end of a loop ring on into its beginning).
inline void MixAt(Buffer& dst, const Buffer& src, double atSeconds, float gain, bool wrap) {
    const std::size_t start = Frames(atSeconds);
    for (std::size_t i = 0; i < src.size(); ++i) {
        std::size_t j = start + i;
        if (j >= dst.size()) {
            if (!wrap) break;
            j %= dst.size();
        }
        dst[j] += gain * src[i];
    }
}

// Makes a buffer rendered `fade` frames too long loop seamlessly: its tail is cross-faded into its
// head, so the last kept sample runs straight on into the first.
inline Buffer LoopByCrossfade(const Buffer& longer, std::size_t fade) {
    const std::size_t n = longer.size() - fade;
    Buffer out(longer.begin(), longer.begin() + static_cast<std::ptrdiff_t>(n));
    for (std::size_t i = 0; i < fade; ++i) {
        const float w = static_cast<float>(i) / static_cast<float>(fade);
        out[i] = w * longer[i] + (1 - w) * longer[n + i];
    }
    return out;
}

// Scales to the given peak so every clip stays clear of clipping.
inline void Normalize(Buffer& b, float peak) {
    float m = 0;
    for (float s : b) m = std::max(m, std::abs(s));
    if (m <= 0) return;
    for (float& s : b) s *= peak / m;
}

// Short fades at the ends of a one-shot so it never starts or stops with a click.
inline void FadeEdges(Buffer& b, double inSeconds, double outSeconds) {
    const std::size_t in = std::min(Frames(inSeconds), b.size());
    const std::size_t out = std::min(Frames(outSeconds), b.size());
    for (std::size_t i = 0; i < in; ++i) b[i] *= static_cast<float>(i) / static_cast<float>(in);
    for (std::size_t i = 0; i < out; ++i) b[b.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
}

inline double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

}  // namespace soundgen
