/*
 * Maps property names to the functions that write keyed numbers onto an object, in one table for
 * the whole process. The first call to Register, Find or Names builds the table with the engine's
 * own entries, so a later Register can replace one of those. Find hands out pointers to the
 * entries, so nothing here removes an entry or moves it.
 */
#include "engine/anim/animated_property.h"

#include "engine/core/error.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

#include <fmt/format.h>

#include <map>
#include <memory>

namespace engine {
namespace {

// Reads three numbers unchecked, so it suits only setters registered with arity 3.
Vec3 AsVec3(std::span<const float> v) { return {v[0], v[1], v[2]}; }

// Node-based, so entries never move once made.
std::map<std::string, std::unique_ptr<AnimatedProperty>, std::less<>>& Table() {
    // Allocated once and never deleted, so pointers from Find hold even while other statics are
    // being destroyed.
    static auto* table = [] {
        auto* t = new std::map<std::string, std::unique_ptr<AnimatedProperty>, std::less<>>();
        auto add = [t](const char* name, int arity, bool step, auto set) {
            (*t)[name] = std::make_unique<AnimatedProperty>(AnimatedProperty{arity, step, set});
        };
        add("position", 3, false,
            [](GameObject& o, std::span<const float> v) { o.transform()->set_localPosition(AsVec3(v)); });
        add("rotation", 3, false,
            [](GameObject& o, std::span<const float> v) { o.transform()->set_localEulerAngles(AsVec3(v)); });
        add("scale", 3, false,
            [](GameObject& o, std::span<const float> v) { o.transform()->set_localScale(AsVec3(v)); });
        add("active", 1, true, [](GameObject& o, std::span<const float> v) {
            // Exactly 0.5 counts as off.
            const bool on = v[0] > 0.5f;
            // Only a change runs the activation walk.
            if (o.activeSelf() != on) o.SetActive(on);
        });
        return t;
    }();
    return *table;
}

}  // namespace

void AnimatedProperties::Register(std::string name, AnimatedProperty property) {
    // A Keyframe has room for four numbers, so a larger arity could not be filled.
    if (property.arity < 1 || property.arity > 4)
        throw Error(fmt::format("animated property '{}' has {} values (1 to 4 allowed)", name, property.arity));
    auto& table = Table();
    auto it = table.find(name);
    // A replacement is assigned into the existing entry, so pointers already handed out see the
    // new setter.
    if (it == table.end()) table.emplace(std::move(name), std::make_unique<AnimatedProperty>(std::move(property)));
    else *it->second = std::move(property);
}

const AnimatedProperty* AnimatedProperties::Find(std::string_view name) {
    auto& table = Table();
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second.get();
}

std::vector<std::string> AnimatedProperties::Names() {
    std::vector<std::string> names;
    for (const auto& [name, property] : Table()) names.push_back(name);
    return names;
}

}  // namespace engine
