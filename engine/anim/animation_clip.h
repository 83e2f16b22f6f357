#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// One key of a track: up to four numbers (a flag is 0 or 1, a colour r, g, b, a).
struct Keyframe {
    float time = 0;
    std::array<float, 4> value{};
};

// Keyed values of one property of one object below the animated one.
struct AnimationTrack {
    // Names from the animated object down to the target, '/'-separated; "" is the object itself.
    std::string path;
    // A name in the AnimatedProperties registry ("position", "Image.color", ...).
    std::string property;
    // Numbers per key, the same for every key [1..4].
    int arity = 1;
    // Holds each key's value until the next key instead of blending toward it.
    bool step = false;
    // Sorted by time.
    std::vector<Keyframe> keys;

    // The value at time t into out[0..arity): the first key's before it, the last key's after.
    void Evaluate(float t, float* out) const;
};

// Calls an entry point by name on the animated object's components when its time is passed.
struct AnimationEvent {
    float time = 0;
    std::string function;
    std::optional<std::string> argument;
};

struct AnimationClip {
    std::string name;
    float length = 0;  // seconds [>= 0]
    std::vector<AnimationTrack> tracks;
    // Sorted by time; events at the same time keep their order in the data.
    std::vector<AnimationEvent> events;
    // Where this clip's tracks start in the controller's flat list of tracks (animators keep one
    // binding per track there).
    std::size_t firstTrack = 0;
};

}  // namespace engine
