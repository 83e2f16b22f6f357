#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace engine {

class Component;
class CopyMap;

// The lifecycle hooks the engine keeps flat per-hook lists for.
enum HookBits : uint32_t {
    kHookFrame = 1u << 0,
    kHookLateFrame = 1u << 1,
    kHookPhysicsStep = 1u << 2,
};

// What the engine knows about one concrete component type. The data layer's registry fills in
// the name, base and fields; the engine itself needs only the factory and the hook bits.
struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    // True for game logic: every type outside namespace engine (the game's components and its
    // packages'), decided from the type itself so no registration can forget it. Engine
    // components never are. Carried copies are stripped of exactly these.
    bool gameLogic = true;
    // Hooks the type turned out not to override: learnt the first time the engine calls the
    // empty default, so later components of the type never enter that hook's list.
    uint32_t missingHooks = 0;
    std::unique_ptr<Component> (*create)() = nullptr;
    // Copies one component into a fresh one of the same type (used by template copies).
    std::unique_ptr<Component> (*clone)(const Component&) = nullptr;
    // Points references inside a fresh copy at the copies of their targets (filled in by the
    // data layer's registry, which knows the fields).
    void (*remap)(Component& copy, const CopyMap& map) = nullptr;
    // Registry data owned by the data layer (fields, entry points); opaque here.
    void* reflection = nullptr;
};

std::string DemangledName(const std::type_info& info);
// True for the engine's own types (declared in namespace engine or below it).
bool IsEngineType(const std::type_info& info);

// Data assets, records and static holders have a TypeInfo too (the registry names them), but
// only components are made through these factories.
template <typename T>
std::unique_ptr<Component> CreateOf() {
    if constexpr (std::is_base_of_v<Component, T> && std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        return std::make_unique<T>();
    } else {
        return nullptr;
    }
}

// Unregistered types copy through their copy constructor. A type that deletes it copies only
// through the registry's field table: null here, so an unregistered copy is reported, not made
// blank.
template <typename T>
std::unique_ptr<Component> CloneOf(const Component& src) {
    if constexpr (std::is_base_of_v<Component, T> && std::is_copy_constructible_v<T> && !std::is_abstract_v<T>) {
        return std::make_unique<T>(static_cast<const T&>(src));
    } else {
        return nullptr;
    }
}

// The one TypeInfo of T, made on first use.
template <typename T>
TypeInfo& TypeOf() {
    static TypeInfo info = [] {
        TypeInfo t;
        t.name = DemangledName(typeid(T));
        t.create = &CreateOf<T>;
        t.clone = &CloneOf<T>;
        t.gameLogic = !IsEngineType(typeid(T));
        return t;
    }();
    return info;
}

}  // namespace engine
