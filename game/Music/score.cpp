/*
 * Turns a JSON description of a piece into a checked Score and throws at the first fault.
 * ParseScore drives the small readers above it, handing each a `where` string that grows from the
 * score's to the instrument's, pattern's or section's, so the error names the spot. Instruments
 * are read first, then patterns, then sections, because each stage checks its names against the
 * one before. The renderer later looks those names up without checks of its own.
 */
#include "game/Music/score.h"

#include "engine/core/error.h"
#include "engine/data/json.h"

#include <cmath>
#include <set>

namespace Varnelo::Music {
namespace {

using Json = engine::Json;

[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw engine::Error(where + ": " + what); }

// An absent key gives the fallback as it stands, without the range check; a key that is present
// must hold a finite number no smaller than `least`. A JSON null counts as present and is refused.
double Number(const Json& j, const char* key, double fallback, double least, const std::string& where) {
    const auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_number()) Fail(where, std::string("'") + key + "' must be a number");
    const double v = it->get<double>();
    if (!std::isfinite(v) || v < least) Fail(where, std::string("'") + key + "' must be at least " + std::to_string(least));
    return v;
}

std::string Text(const Json& j, const char* key, const std::string& where) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_string()) Fail(where, std::string("missing text '") + key + "'");
    return it->get<std::string>();
}

// Returns a reference into `j`, so the caller must keep `j` alive while using it. `array` picks
// which of the two container types is accepted; an empty one passes.
const Json& Member(const Json& j, const char* key, bool array, const std::string& where) {
    const auto it = j.find(key);
    if (it == j.end() || (array ? !it->is_array() : !it->is_object()))
        Fail(where, std::string("missing ") + (array ? "list '" : "object '") + key + "'");
    return *it;
}

Instrument::Kind KindOf(const std::string& name, const std::string& where) {
    using K = Instrument::Kind;
    // Built once, on the first call, and shared by later ones. Lookup is exact, so "Pad" is
    // refused.
    static const std::map<std::string, K> kinds = {{"pad", K::Pad},         {"pluck", K::Pluck}, {"bass", K::Bass},
                                                   {"lead", K::Lead},       {"strings", K::Strings},
                                                   {"kick", K::Kick},       {"snare", K::Snare}, {"hat", K::Hat},
                                                   {"boom", K::Boom}};
    const auto it = kinds.find(name);
    if (it == kinds.end()) Fail(where, "unknown instrument kind '" + name + "'");
    return it->second;
}

Instrument ReadInstrument(const Json& j, const std::string& where) {
    if (!j.is_object()) Fail(where, "an instrument is an object");
    Instrument i;
    i.kind = KindOf(Text(j, "kind", where), where);
    i.gain = static_cast<float>(Number(j, "gain", i.gain, 0, where));
    // The floors on attack, release and decay stay above zero because the synth divides by these
    // values.
    i.attack = static_cast<float>(Number(j, "attack", i.attack, 0.0005, where));
    i.release = static_cast<float>(Number(j, "release", i.release, 0.001, where));
    i.cutoff = static_cast<float>(Number(j, "cutoff", i.cutoff, 20, where));
    i.detune = static_cast<float>(Number(j, "detune", i.detune, 0, where));
    i.decay = static_cast<float>(Number(j, "decay", i.decay, 0.001, where));
    i.vibrato = static_cast<float>(Number(j, "vibrato", i.vibrato, 0, where));
    i.tremolo = static_cast<float>(Number(j, "tremolo", i.tremolo, 0, where));
    return i;
}

// Reads a note array: [4, [60, 64], 2] becomes a two-note chord at beat 4, two beats long, with
// velocity left at its default 1.
Note ReadNote(const Json& j, const std::string& where) {
    // [beat, pitch or [pitches], beats, velocity]
    if (!j.is_array() || j.size() < 3 || j.size() > 4 || !j[0].is_number() || !j[2].is_number())
        Fail(where, "a note is [beat, pitch or [pitches], beats, velocity]");
    Note n;
    n.beat = j[0].get<double>();
    n.beats = j[2].get<double>();
    if (!(n.beat >= 0) || !(n.beats > 0) || !std::isfinite(n.beat) || !std::isfinite(n.beats))
        Fail(where, "a note's beat must be at least 0 and its length above 0");
    const auto pitch = [&](const Json& p) {
        if (!p.is_number_integer() || p.get<int>() < 0 || p.get<int>() > 127) Fail(where, "a pitch is a MIDI note 0..127");
        n.pitches.push_back(p.get<int>());
    };
    // A single pitch and a list end up in the same vector, so the renderer has one case.
    if (j[1].is_array()) {
        for (const Json& p : j[1]) pitch(p);
    } else {
        pitch(j[1]);
    }
    if (j.size() == 4) {
        if (!j[3].is_number() || !(j[3].get<double>() >= 0)) Fail(where, "a note's velocity is a number from 0");
        n.velocity = j[3].get<float>();
    }
    return n;
}

}  // namespace

int Score::bars() const {
    int n = 0;
    for (const Section& s : sections) n += s.bars;
    return n;
}

// The set drops repeats and sorts: patterns in "drive", "base" and "drive" give base, drive.
std::vector<std::string> Score::layers() const {
    std::set<std::string> names;
    for (const auto& [name, p] : patterns) names.insert(p.layer);
    return {names.begin(), names.end()};
}

Score ParseScore(const Json& j, const std::string& where) {
    if (!j.is_object()) Fail(where, "a score is an object");
    Score s;
    s.rate = static_cast<int>(Number(j, "rate", s.rate, 8000, where));
    s.tempo = Number(j, "tempo", s.tempo, 20, where);
    // The cast drops any fraction after the range check, so 4.7 is read as 4.
    s.beatsPerBar = static_cast<int>(Number(j, "beatsPerBar", s.beatsPerBar, 1, where));
    s.gain = static_cast<float>(Number(j, "gain", s.gain, 0, where));
    if (const auto it = j.find("seed"); it != j.end()) {
        // Accepts only non-negative JSON integers, so -1 and 2.0 are refused and the full 64-bit
        // range is kept.
        if (!it->is_number_unsigned()) Fail(where, "'seed' must be a whole number from 0");
        s.seed = it->get<uint64_t>();
    }
    for (const auto& [name, value] : Member(j, "instruments", false, where).items())
        s.instruments[name] = ReadInstrument(value, where + " instrument '" + name + "'");
    for (const auto& [name, value] : Member(j, "patterns", false, where).items()) {
        const std::string at = where + " pattern '" + name + "'";
        if (!value.is_object()) Fail(at, "a pattern is an object");
        Pattern p;
        p.instrument = Text(value, "instrument", at);
        if (!s.instruments.contains(p.instrument)) Fail(at, "no instrument '" + p.instrument + "'");
        if (value.contains("layer")) p.layer = Text(value, "layer", at);
        // At least 1, since the renderer repeats a pattern while rep * bars is below the section's
        // bars, and 0 would never get there.
        p.bars = static_cast<int>(Number(value, "bars", 1, 1, at));
        for (const Json& n : Member(value, "notes", true, at)) p.notes.push_back(ReadNote(n, at));
        s.patterns[name] = std::move(p);
    }
    for (const Json& value : Member(j, "sections", true, where)) {
        // Taken before the section is appended, so the first is section 0.
        const std::string at = where + " section " + std::to_string(s.sections.size());
        if (!value.is_object()) Fail(at, "a section is an object");
        Section sec;
        if (value.contains("name")) sec.name = Text(value, "name", at);
        sec.bars = static_cast<int>(Number(value, "bars", 1, 1, at));
        if (const auto it = value.find("transpose"); it != value.end()) {
            if (!it->is_number_integer()) Fail(at, "'transpose' is a whole number of semitones");
            sec.transpose = it->get<int>();
        }
        for (const Json& p : Member(value, "patterns", true, at)) {
            // The type test comes first, so get<std::string>() runs only on strings.
            if (!p.is_string() || !s.patterns.contains(p.get<std::string>())) Fail(at, "names a pattern that is not there");
            sec.patterns.push_back(p.get<std::string>());
        }
        s.sections.push_back(std::move(sec));
    }
    if (s.sections.empty()) Fail(where, "a score needs a section");
    return s;
}

}  // namespace Varnelo::Music
