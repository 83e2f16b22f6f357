#pragma once

// An animator's states and clips, read from a data asset (content/animations/<name>.json).
//
// The file format:
//
//   {
//     "parameters": { "isReloading": false },   // optional: bool parameters, start values
//     "default": "Idle",                        // optional: the state at start; else the first
//     "states": [                               // in order; names unique
//       { "name": "Idle", "clip": "idle", "loop": true },
//       { "name": "Reload", "clip": "reload", "next": "Idle",
//         "enterOnBool": { "param": "isReloading", "value": true } }
//     ],
//     "clips": {
//       "reload": {
//         "length": 1.5,                        // optional: else the time of its last key/event
//         "tracks": [
//           { "path": "Tube", "property": "position",
//             "keys": [ { "time": 0, "value": [0, 0, 0] }, { "time": 1.5, "value": [0, 1, 0] } ] },
//           { "path": "Tube", "property": "active", "keys": [ { "time": 0.4, "value": false } ] },
//           { "path": "", "property": "Image.color", "interpolation": "step",
//             "keys": [ { "time": 0, "value": [1, 1, 1, 0.5] } ] }
//         ],
//         "events": [
//           { "time": 0.2, "function": "ReloadStarted" },
//           { "time": 0.9, "function": "OnEvent", "argument": "door" }
//         ]
//       }
//     }
//   }
//
// States: "clip" names an entry of "clips" (a state without one lasts no time); at the end of
// its clip a state loops ("loop": true), goes on to "next", or holds its last pose. A state
// with "enterOnBool" is entered when SetBool changes that parameter to that value (and it is
// not already the running state). Tracks: "path" leads from the animated object to the target
// by child names, "" being the object itself; "property" is a registered animated property
// ("position", "rotation" in Euler degrees, "scale", "active", and what other modules add);
// "interpolation" is "linear" (the default, except for flags) or "step"; a key's "value" is a
// number, a bool or an array of up to four numbers, the same count in every key. Events call
// the entry point "function" on the components of the animated object, with "argument" as
// their string argument when given, once each time their time is passed.
//
// Broken data (unknown clip or state names, mixed key sizes, negative lengths) raises
// engine::Error naming the file and the place.

#include "engine/anim/animation_clip.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct AnimatorState {
    std::string name;
    int clip = -1;  // index in clips, -1 for none
    bool loop = false;
    int next = -1;  // index in states, -1 for none
    // Entered when the bool parameter `enterParam` changes to `enterValue`.
    int enterParam = -1;
    bool enterValue = true;
};

struct AnimatorParameter {
    std::string name;
    bool value = false;
};

// Immutable once read; animators share one controller.
class AnimatorController {
public:
    // Throws engine::Error naming `source` and what is wrong.
    [[nodiscard]] static std::shared_ptr<const AnimatorController> Parse(std::string_view json, std::string source);
    [[nodiscard]] static std::shared_ptr<const AnimatorController> FromJson(const nlohmann::json& json,
                                                                            std::string source);
    // Reads a file; throws engine::Error when it cannot be read or is broken.
    [[nodiscard]] static std::shared_ptr<const AnimatorController> LoadFile(const std::filesystem::path& file);
    // By content path ("animations/eyes"), confined to the content roots; nullptr (with an error
    // logged) when there is no such file.
    [[nodiscard]] static std::shared_ptr<const AnimatorController> Load(std::string_view logical);

    [[nodiscard]] const std::string& source() const { return _source; }
    [[nodiscard]] const std::vector<AnimatorState>& states() const { return _states; }
    [[nodiscard]] const std::vector<AnimationClip>& clips() const { return _clips; }
    [[nodiscard]] const std::vector<AnimatorParameter>& parameters() const { return _parameters; }
    [[nodiscard]] int defaultState() const { return _default; }
    // Tracks over all clips (each clip's start is its firstTrack).
    [[nodiscard]] std::size_t trackCount() const { return _trackCount; }

    [[nodiscard]] int FindState(std::string_view name) const;
    [[nodiscard]] int FindParameter(std::string_view name) const;

private:
    std::string _source;
    std::vector<AnimatorState> _states;
    std::vector<AnimationClip> _clips;
    std::vector<AnimatorParameter> _parameters;
    int _default = -1;
    std::size_t _trackCount = 0;
};

}  // namespace engine
