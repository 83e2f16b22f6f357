#pragma once

#include "engine/data/registry.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Varnelo::Music {

// How one instrument sounds; which fields matter depends on the kind.
struct Instrument {
    enum class Kind { Pad, Pluck, Bass, Lead, Strings, Kick, Snare, Hat, Boom };
    Kind kind = Kind::Pad;
    float gain = 0.2f;
    float attack = 0.01f;   // seconds
    float release = 0.3f;   // seconds after the note's length
    float cutoff = 2000;    // Hz, of the tone's low-pass
    float detune = 0.004f;  // share of the pitch between a pad's or a string section's voices
    float decay = 0.2f;     // seconds to 1/e, for the struck kinds
    float vibrato = 0;      // semitones
    float tremolo = 0;      // Hz of a string section's bowing
};

struct Note {
    double beat = 0;          // from the pattern's start
    std::vector<int> pitches; // MIDI note numbers; a chord when more than one
    double beats = 1;
    float velocity = 1;
};

// A figure of whole bars that repeats to fill every section naming it.
struct Pattern {
    std::string instrument;
    std::string layer = "base";
    int bars = 1;
    std::vector<Note> notes;
};

struct Section {
    std::string name;
    int bars = 1;
    int transpose = 0;  // semitones for the pitched instruments
    std::vector<std::string> patterns;
};

// A piece of music as data: tempo, instruments, figures and the order of the sections. Played
// from its first section to the end of its last, it loops: what rings past the end goes on at
// the start. Its parts are grouped into layers, each of which can be rendered alone.
struct Score {
    int rate = 24000;
    double tempo = 120;  // beats a minute
    int beatsPerBar = 4;
    uint64_t seed = 1;
    float gain = 0.5f;
    std::map<std::string, Instrument> instruments;
    std::map<std::string, Pattern> patterns;
    std::vector<Section> sections;

    [[nodiscard]] int bars() const;
    [[nodiscard]] double secondsPerBeat() const { return 60.0 / tempo; }
    [[nodiscard]] double seconds() const { return bars() * beatsPerBar * secondsPerBeat(); }
    // The layers that some pattern plays in, in name order.
    [[nodiscard]] std::vector<std::string> layers() const;
};

// Reads a score; broken data raises engine::Error naming `where` and the field.
[[nodiscard]] Score ParseScore(const engine::Json& j, const std::string& where);

}  // namespace Varnelo::Music
