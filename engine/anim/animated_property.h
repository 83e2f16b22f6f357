#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

// A property that clips can key: how many numbers it takes, whether it steps (a flag) or
// blends, and how to set it on a target object.
struct AnimatedProperty {
    int arity = 1;  // [1..4]
    bool step = false;
    std::function<void(GameObject& target, std::span<const float> value)> set;
};

// Properties by name. The engine's own are "position", "rotation" (local Euler degrees),
// "scale" (all local) and "active" (the object's own active flag); other modules add theirs
// ("Image.color", a rectangle's position) with Register before the first animator advances.
class AnimatedProperties {
public:
    // Adds or replaces a property. [arity: 1..4]
    static void Register(std::string name, AnimatedProperty property);
    // The property, or nullptr; the pointer stays valid for the process's lifetime (a
    // replacement changes what it points at, not where).
    [[nodiscard]] static const AnimatedProperty* Find(std::string_view name);
    // Every registered name, in name order (the fuzzers' dictionary lists them).
    [[nodiscard]] static std::vector<std::string> Names();
};

}  // namespace engine
