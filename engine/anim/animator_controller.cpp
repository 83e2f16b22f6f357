/*
 * Turns an animator controller's JSON into an immutable AnimatorController, turning names into
 * indices on the way. Load finds the file by content path, LoadFile reads it, Parse makes JSON of
 * the text and FromJson builds the result: parameters first, then clips, then states, since states
 * refer to both. The Reader checks each value's type and throws an Error naming the source and the
 * place, so bad data yields no half-built controller. ReadClip and ReadTrack also sort keys and
 * events by time.
 */
#include "engine/anim/animator_controller.h"

#include "engine/core/checked_number.h"
#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/data/content_limits.h"
#include "engine/platform/content_path.h"
#include "engine/platform/whole_file.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace engine {
namespace {

using nlohmann::json;

// Type checks that throw with the source and place in front of the message. It keeps a reference
// to the source string, so that string must outlive it and stay where it is.
class Reader {
public:
    explicit Reader(const std::string& source) : _source(source) {}

    [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
        throw Error(fmt::format("{}: {}: {}", _source, where, what));
    }

    // Returns the same reference it was given, so callers can bind the result without a copy.
    const json& Object(const json& j, const std::string& where) const {
        if (!j.is_object()) Fail(where, "must be an object");
        return j;
    }

    // Goes through double so that a number too big for a float, such as 1e39, is reported instead
    // of being narrowed.
    float Number(const json& j, const std::string& where) const {
        if (!j.is_number()) Fail(where, "must be a number");
        const std::optional<float> v = CheckedFloat(j.get<double>());
        if (!v) Fail(where, "must be a finite number within float range");
        return *v;
    }

    std::string String(const json& j, const std::string& where) const {
        if (!j.is_string()) Fail(where, "must be a string");
        return j.get<std::string>();
    }

    bool Bool(const json& j, const std::string& where) const {
        if (!j.is_boolean()) Fail(where, "must be true or false");
        return j.get<bool>();
    }

    // A key's value: a number, a bool, or an array of one to four numbers.
    int Value(const json& j, const std::string& where, std::array<float, 4>& out) const {
        // Returns how many numbers were written. Elements of out past that count are left alone,
        // so they stay at the zeros a Keyframe starts with.
        if (j.is_boolean()) {
            out[0] = j.get<bool>() ? 1.0f : 0.0f;
            return 1;
        }
        if (j.is_number()) {
            out[0] = Number(j, where);
            return 1;
        }
        // The empty array is refused here, so the count returned is at least 1; ReadTrack relies
        // on that.
        if (!j.is_array() || j.empty() || j.size() > 4) Fail(where, "must be a number, a bool or 1 to 4 numbers");
        for (std::size_t i = 0; i < j.size(); ++i) out[i] = Number(j[i], where);
        return static_cast<int>(j.size());
    }

private:
    const std::string& _source;
};

void ReadTrack(const Reader& r, const json& j, const std::string& where, AnimationTrack& track) {
    r.Object(j, where);
    // The json is const, and operator[] on a const object needs the key to exist, so a contains
    // check comes before each lookup.
    track.path = j.contains("path") ? r.String(j["path"], where + ", path") : std::string();
    if (!j.contains("property")) r.Fail(where, "has no property");
    // The name is not looked up in AnimatedProperties here, so loading does not depend on which
    // modules have registered theirs.
    track.property = r.String(j["property"], where + ", property");
    // Flags never blend, whatever the data says.
    track.step = track.property == "active";
    if (j.contains("interpolation")) {
        const std::string mode = r.String(j["interpolation"], where + ", interpolation");
        // "linear" only passes the check and leaves step as it is, so an "active" track that asks
        // for it still steps.
        if (mode == "step") track.step = true;
        else if (mode != "linear") r.Fail(where + ", interpolation", "must be \"linear\" or \"step\"");
    }
    // At least one key is required, which lets ReadClip call keys.back() without a check.
    if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty()) r.Fail(where, "needs a list of keys");
    // 0 means no key has been read yet. The first key sets the count and the others must match it:
    // after [1, 2, 3], a key with the value 5 is an error.
    int arity = 0;
    for (std::size_t k = 0; k < j["keys"].size(); ++k) {
        const json& key = j["keys"][k];
        const std::string at = fmt::format("{}, key {}", where, k);
        r.Object(key, at);
        if (!key.contains("time") || !key.contains("value")) r.Fail(at, "needs a time and a value");
        Keyframe f;
        f.time = r.Number(key["time"], at + ", time");
        const int n = r.Value(key["value"], at + ", value", f.value);
        if (arity == 0) arity = n;
        else if (n != arity) r.Fail(at + ", value", fmt::format("has {} numbers where the first key has {}", n, arity));
        track.keys.push_back(f);
    }
    track.arity = arity;
    // Keys may come in any order in the data. The stable sort keeps keys with equal times in their
    // written order, and leaves the latest key at the back.
    std::stable_sort(track.keys.begin(), track.keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

void ReadClip(const Reader& r, const std::string& name, const json& j, AnimationClip& clip) {
    const std::string where = fmt::format("clip '{}'", name);
    r.Object(j, where);
    clip.name = name;
    // The latest time seen among keys and events, starting from 0, so a clip with neither has
    // length 0 unless the data gives one.
    float last = 0;
    if (j.contains("tracks")) {
        if (!j["tracks"].is_array()) r.Fail(where + ", tracks", "must be a list");
        for (std::size_t t = 0; t < j["tracks"].size(); ++t) {
            AnimationTrack track;
            ReadTrack(r, j["tracks"][t], fmt::format("{}, track {}", where, t), track);
            // Valid only because ReadTrack has already sorted the keys.
            last = std::max(last, track.keys.back().time);
            clip.tracks.push_back(std::move(track));
        }
    }
    if (j.contains("events")) {
        if (!j["events"].is_array()) r.Fail(where + ", events", "must be a list");
        for (std::size_t e = 0; e < j["events"].size(); ++e) {
            const json& ev = j["events"][e];
            const std::string at = fmt::format("{}, event {}", where, e);
            r.Object(ev, at);
            if (!ev.contains("time") || !ev.contains("function")) r.Fail(at, "needs a time and a function");
            AnimationEvent event;
            event.time = r.Number(ev["time"], at + ", time");
            if (event.time < 0) r.Fail(at + ", time", "is negative");
            event.function = r.String(ev["function"], at + ", function");
            if (event.function.empty()) r.Fail(at + ", function", "is empty");
            if (ev.contains("argument")) event.argument = r.String(ev["argument"], at + ", argument");
            last = std::max(last, event.time);
            clip.events.push_back(std::move(event));
        }
    }
    // Without a given length, the clip ends at its latest key or event: keys up to 1.5 and an
    // event at 2 give 2 seconds.
    clip.length = j.contains("length") ? r.Number(j["length"], where + ", length") : last;
    if (clip.length < 0) r.Fail(where + ", length", "is negative");
    // Waits until the length is known. Only a given length can fail this: with length 1, an event
    // at 1.5 is refused, while a key at 1.5 is accepted.
    for (const AnimationEvent& e : clip.events)
        if (e.time > clip.length)
            r.Fail(where, fmt::format("event '{}' at {} s lies after the clip's end ({} s)", e.function, e.time,
                                      clip.length));
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
}

}  // namespace

std::shared_ptr<const AnimatorController> AnimatorController::Parse(std::string_view text, std::string source) {
    json j;
    try {
        j = json::parse(text);
    } catch (const json::exception& e) {
        throw Error(fmt::format("{}: not valid JSON: {}", source, e.what()));
    }
    // The source is moved into FromJson below, so the last handler needs its own copy for the
    // message.
    const std::string named = source;
    try {
        return FromJson(j, std::move(source));
    } catch (const Error&) {
        // The Reader's messages already begin with the source, so they pass through unchanged;
        // other exceptions get it added below.
        throw;
    } catch (const std::exception& e) {
        throw Error(fmt::format("{}: {}", named, e.what()));
    }
}

std::shared_ptr<const AnimatorController> AnimatorController::FromJson(const json& j, std::string source) {
    auto c = std::make_shared<AnimatorController>();
    c->_source = std::move(source);
    // Built only after the source has moved into the controller, because the Reader refers to that
    // stored string.
    const Reader r(c->_source);
    r.Object(j, "the file");

    if (j.contains("parameters")) {
        // nlohmann's json walks an object in key order, so parameter indices follow the sorted
        // names and not the order in the file. The same holds for clips.
        const json& params = r.Object(j["parameters"], "parameters");
        for (auto it = params.begin(); it != params.end(); ++it)
            c->_parameters.push_back({it.key(), r.Bool(it.value(), "parameter '" + it.key() + "'")});
    }

    std::map<std::string, int, std::less<>> clipIndex;
    if (j.contains("clips")) {
        const json& clips = r.Object(j["clips"], "clips");
        for (auto it = clips.begin(); it != clips.end(); ++it) {
            AnimationClip clip;
            ReadClip(r, it.key(), it.value(), clip);
            // Gives each clip its own range in the flat track list: clips with 2 and 3 tracks
            // start at 0 and 2, and the total becomes 5.
            clip.firstTrack = c->_trackCount;
            c->_trackCount += clip.tracks.size();
            // Taken before the push, so the size is the index this clip is about to get.
            clipIndex[it.key()] = static_cast<int>(c->_clips.size());
            c->_clips.push_back(std::move(clip));
        }
    }

    if (!j.contains("states") || !j["states"].is_array() || j["states"].empty())
        r.Fail("states", "needs a list of at least one state");
    const json& states = j["states"];
    // The first of two passes collects only names, so that "next" in the second pass can name a
    // state further down the list, or the state itself.
    for (std::size_t s = 0; s < states.size(); ++s) {
        const std::string where = fmt::format("state {}", s);
        r.Object(states[s], where);
        if (!states[s].contains("name")) r.Fail(where, "has no name");
        AnimatorState state;
        state.name = r.String(states[s]["name"], where + ", name");
        // Only the states before this one are in the list yet, so a match means a repeated name.
        if (c->FindState(state.name) >= 0) r.Fail(where, fmt::format("the name '{}' is used twice", state.name));
        c->_states.push_back(std::move(state));
    }
    for (std::size_t s = 0; s < states.size(); ++s) {
        const json& js = states[s];
        // The reference stays valid because the second pass adds no states.
        AnimatorState& state = c->_states[s];
        const std::string where = fmt::format("state '{}'", state.name);
        if (js.contains("clip")) {
            const std::string name = r.String(js["clip"], where + ", clip");
            auto it = clipIndex.find(name);
            if (it == clipIndex.end()) r.Fail(where, fmt::format("names the clip '{}', which is not in clips", name));
            state.clip = it->second;
        }
        if (js.contains("loop")) state.loop = r.Bool(js["loop"], where + ", loop");
        if (js.contains("next")) {
            const std::string name = r.String(js["next"], where + ", next");
            state.next = c->FindState(name);
            if (state.next < 0) r.Fail(where, fmt::format("goes on to the unknown state '{}'", name));
        }
        if (js.contains("enterOnBool")) {
            const json& cond = r.Object(js["enterOnBool"], where + ", enterOnBool");
            if (!cond.contains("param")) r.Fail(where + ", enterOnBool", "has no param");
            const std::string param = r.String(cond["param"], where + ", enterOnBool, param");
            // Without a value, the state is entered when the parameter becomes true.
            state.enterValue = cond.contains("value") ? r.Bool(cond["value"], where + ", enterOnBool, value") : true;
            state.enterParam = c->FindParameter(param);
            if (state.enterParam < 0) {
                // A parameter only a state mentions starts false.
                state.enterParam = static_cast<int>(c->_parameters.size());
                // Appended, so indices already given out stay right, and a later state naming the
                // same parameter finds this entry. With two parameters declared, the new one gets
                // index 2.
                c->_parameters.push_back({param, false});
            }
        }
    }

    // Without a "default", the first state in the list is used; the check above ensures there is
    // one.
    c->_default = 0;
    if (j.contains("default")) {
        const std::string name = r.String(j["default"], "default");
        c->_default = c->FindState(name);
        if (c->_default < 0) r.Fail("default", fmt::format("names the unknown state '{}'", name));
    }
    return c;
}

// The file's path serves as the source, so it leads the messages of parse errors.
std::shared_ptr<const AnimatorController> AnimatorController::LoadFile(const std::filesystem::path& file) {
    return Parse(ReadFileWhole(file, content_limits::kAssetBytes, "an animator controller"), file.string());
}

// Callers meet two kinds of failure: a name that is not found is logged and gives null, while a
// file that is found but has bad content throws an Error.
std::shared_ptr<const AnimatorController> AnimatorController::Load(std::string_view logical) {
    static constexpr std::array<std::string_view, 1> kExtensions = {".json"};
    const auto roots = ContentPath::DefaultRoots();
    const std::optional<std::filesystem::path> file = ContentPath::Find(logical, roots, kExtensions);
    if (!file) {
        Log::Error("no animation controller '{}' in the content", logical);
        return nullptr;
    }
    return LoadFile(*file);
}

// An exact, case-sensitive match, or -1. FromJson uses the -1 both to accept a new name and to
// reject an unknown one.
int AnimatorController::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < _states.size(); ++i)
        if (_states[i].name == name) return static_cast<int>(i);
    return -1;
}

// Returns -1 for an undeclared name, which FromJson takes as the cue to add the parameter.
int AnimatorController::FindParameter(std::string_view name) const {
    for (std::size_t i = 0; i < _parameters.size(); ++i)
        if (_parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace engine
