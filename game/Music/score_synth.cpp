#include "game/Music/score_synth.h"

#include "engine/math/white_noise.h"

#include <algorithm>
#include <cmath>

namespace Varnelo::Music {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Our own generator, so the music never depends on a standard library's engines.
using Noise = engine::WhiteNoise;

double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// A sine by rotation: two multiplies a sample instead of a library sine, for the slow wobbles.
class Rotor {
public:
    Rotor(double hz, int rate)
        : _c(static_cast<float>(std::cos(2 * kPi * hz / rate))), _s(static_cast<float>(std::sin(2 * kPi * hz / rate))) {}
    float operator()() {
        const float x = _x * _c - _y * _s;
        _y = _x * _s + _y * _c;
        _x = x;
        return _y;
    }

private:
    float _c, _s;
    float _x = 1, _y = 0;
};

// sin(2 pi p) for p in [0, 1), within 0.1 %: enough for a drum's body.
float FastSine(double phase) {
    const float x = static_cast<float>(phase - std::floor(phase)) * 2 - 1;  // [-1, 1): -pi..pi
    const float y = 4 * x * (1 - std::abs(x));
    return -(0.225f * (y * std::abs(y) - y) + y);
}

// One-pole low-pass with a fixed cutoff.
class LowPass {
public:
    LowPass(double hz, int rate) : _a(static_cast<float>(1 - std::exp(-2 * kPi * hz / rate))) {}
    float operator()(float x) { return _y += _a * (x - _y); }

private:
    float _a;
    float _y = 0;
};

// Linear attack, hold for the note, linear release; 0 outside.
float Envelope(double t, double attack, double hold, double release) {
    if (t < 0) return 0;
    if (t < attack) return static_cast<float>(t / attack);
    if (t < hold) return 1;
    const double r = (t - hold) / release;
    return r < 1 ? static_cast<float>(1 - r) : 0.0f;
}

// Writes one voice into the loop from `start`, folding past the end onto the beginning.
class Writer {
public:
    Writer(std::vector<float>& out, std::size_t start) : _out(out), _at(start % out.size()) {}
    void operator()(float v) {
        _out[_at] += v;
        if (++_at == _out.size()) _at = 0;
    }

private:
    std::vector<float>& _out;
    std::size_t _at;
};

void Voice(std::vector<float>& out, std::size_t start, const Instrument& in, double hz, double seconds, float level,
           int rate, uint64_t seed) {
    using K = Instrument::Kind;
    Writer write(out, start);
    const double dt = 1.0 / rate;
    Noise noise(seed);
    switch (in.kind) {
        case K::Pad:
        case K::Strings: {
            // Detuned saws under a low-pass: a pad breathes, strings bow (tremolo).
            const int voices = in.kind == K::Pad ? 2 : 3;
            double phase[3] = {0.13, 0.57, 0.81};
            LowPass lp(in.cutoff, rate), lp2(in.cutoff, rate);
            Rotor bow(in.tremolo, rate);
            const double total = seconds + in.release;
            const auto n = static_cast<std::size_t>(total * rate);
            for (std::size_t i = 0; i < n; ++i) {
                const double t = static_cast<double>(i) * dt;
                float s = 0;
                for (int v = 0; v < voices; ++v) {
                    const double f = hz * (1 + in.detune * (v - 0.5 * (voices - 1)));
                    phase[v] += f * dt;
                    phase[v] -= std::floor(phase[v]);
                    s += static_cast<float>(2 * phase[v] - 1);
                }
                float env = Envelope(t, in.attack, seconds, in.release);
                if (in.tremolo > 0) env *= 0.75f + 0.25f * bow();
                write(level * in.gain * env * lp2(lp(s / static_cast<float>(voices))));
            }
            break;
        }
        case K::Pluck: {
            // A plucked string: a noise burst circulating in a delay line that loses its highs.
            const auto period = std::max<std::size_t>(2, static_cast<std::size_t>(std::lround(rate / hz)));
            std::vector<float> line(period);
            LowPass soften(in.cutoff, rate);
            for (float& x : line) x = soften(noise.White());
            const double total = seconds + in.release;
            const auto n = static_cast<std::size_t>(total * rate);
            const float keep = static_cast<float>(std::exp(-1.0 / (in.decay * hz)));
            std::size_t k = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t next = k + 1 == period ? 0 : k + 1;
                const float y = line[k];
                line[k] = keep * 0.5f * (line[k] + line[next]);
                k = next;
                const double t = static_cast<double>(i) * dt;
                write(level * in.gain * Envelope(t, in.attack, seconds, in.release) * y);
            }
            break;
        }
        case K::Bass:
        case K::Lead: {
            // A bass is a saw whose filter closes after the attack; a lead a triangle with vibrato.
            double phase = 0.25;
            LowPass lp(in.cutoff, rate);
            Rotor wobble(5.5, rate);
            // 2^(v/12) ~ 1 + v ln2 / 12 for the fraction of a semitone a vibrato spans.
            const double depth = in.vibrato * 0.05776;
            const float fade = static_cast<float>(std::exp(-dt / in.decay));
            float bite = 2;
            const double total = seconds + in.release;
            const auto n = static_cast<std::size_t>(total * rate);
            for (std::size_t i = 0; i < n; ++i) {
                const double t = static_cast<double>(i) * dt;
                const float w = wobble();
                const double f = depth > 0 && t > 0.15 ? hz * (1 + depth * w) : hz;
                phase += f * dt;
                phase -= std::floor(phase);
                float s = in.kind == K::Bass ? static_cast<float>(2 * phase - 1) : static_cast<float>(1 - 4 * std::abs(phase - 0.5));
                if (in.kind == K::Bass) {
                    s = 0.6f * s + 0.4f * s * bite;
                    bite *= fade;
                }
                write(level * in.gain * Envelope(t, in.attack, seconds, in.release) * lp(s));
            }
            break;
        }
        case K::Kick:
        case K::Boom: {
            // A falling sine: a kick from 150 Hz, a boom (a struck drum) from its pitch.
            const double from = in.kind == K::Kick ? 150.0 : hz * 2, to = in.kind == K::Kick ? 45.0 : hz;
            double phase = 0;
            LowPass body(in.cutoff, rate);
            const auto n = static_cast<std::size_t>((in.attack + 7 * in.decay) * rate);
            const double sweepFade = std::exp(-dt / 0.04), envFade = std::exp(-dt / in.decay);
            double sweep = 1, tail = 1;
            for (std::size_t i = 0; i < n; ++i) {
                const double t = static_cast<double>(i) * dt;
                phase += (to + (from - to) * sweep) * dt;
                sweep *= sweepFade;
                double env = t / in.attack;
                if (t >= in.attack) {
                    env = tail;
                    tail *= envFade;
                }
                const float thud = in.kind == K::Boom ? 0.4f * body(noise.White()) : 0.0f;
                write(level * in.gain * static_cast<float>(env) * (FastSine(phase) + thud));
            }
            break;
        }
        case K::Snare:
        case K::Hat: {
            // High-passed noise (the input minus its low-passed part); a snare has a short tone too.
            LowPass low(in.cutoff, rate), low2(in.cutoff, rate);
            double phase = 0;
            const auto n = static_cast<std::size_t>((in.attack + 7 * in.decay) * rate);
            const double envFade = std::exp(-dt / in.decay), toneFade = std::exp(-dt / 0.03);
            double tail = 1, tone = 1;
            for (std::size_t i = 0; i < n; ++i) {
                const double t = static_cast<double>(i) * dt;
                const float w = noise.White();
                const float once = w - low(w);
                const float hiss = once - low2(once);
                double env = t / in.attack;
                if (t >= in.attack) {
                    env = tail;
                    tail *= envFade;
                }
                float s = hiss;
                if (in.kind == K::Snare) {
                    phase += 185 * dt;
                    s = 0.8f * hiss + 0.5f * FastSine(phase) * static_cast<float>(tone);
                    tone *= toneFade;
                }
                write(level * in.gain * static_cast<float>(env) * s);
            }
            break;
        }
    }
}

bool Pitched(Instrument::Kind k) {
    using K = Instrument::Kind;
    return k != K::Kick && k != K::Snare && k != K::Hat;
}

}  // namespace

std::vector<int16_t> RenderLayer(const Score& score, std::string_view layer) {
    const double beat = score.secondsPerBeat();
    const auto frames = std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(score.seconds() * score.rate)));
    std::vector<float> mix(frames, 0.0f);
    uint64_t noteIndex = 0;
    int barAt = 0;
    for (const Section& section : score.sections) {
        for (const std::string& name : section.patterns) {
            const Pattern& p = score.patterns.at(name);
            const Instrument& in = score.instruments.at(p.instrument);
            for (int rep = 0; rep * p.bars < section.bars; ++rep) {
                const double patternBeat = static_cast<double>(barAt + rep * p.bars) * score.beatsPerBar;
                const double endBeat = static_cast<double>(barAt + section.bars) * score.beatsPerBar;
                for (const Note& n : p.notes) {
                    const double at = patternBeat + n.beat;
                    // A repetition cut short by the section's end plays only what fits.
                    if (at >= endBeat) continue;
                    for (int pitch : n.pitches) {
                        // Every note draws its own noise, so a change in one part leaves the rest.
                        const uint64_t seed = score.seed * 1000003u + ++noteIndex;
                        if (p.layer != layer) continue;
                        const int heard = Pitched(in.kind) ? std::clamp(pitch + section.transpose, 0, 127) : pitch;
                        Voice(mix, static_cast<std::size_t>(std::lround(at * beat * score.rate)), in, NoteHz(heard),
                              n.beats * beat, n.velocity, score.rate, seed);
                    }
                }
            }
        }
        barAt += section.bars;
    }
    // One gain and one soft limit for every layer, under the headroom line.
    constexpr float kLimit = 0.88f;
    std::vector<int16_t> out(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const float s = kLimit * std::tanh(score.gain * mix[i] / kLimit);
        out[i] = static_cast<int16_t>(std::lrint(s * 32767.0f));
    }
    return out;
}

}  // namespace Varnelo::Music
