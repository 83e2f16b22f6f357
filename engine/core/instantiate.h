#pragma once

#include "engine/core/game_object.h"
#include "engine/math/quat.h"
#include "engine/math/vec3.h"

#include <unordered_map>

namespace engine {

// What a template copy made of what: every copied object and component, keyed by its original.
// References that point inside the copied tree are moved to their copies through it.
class CopyMap {
public:
    void Add(const Object* original, Object* copy) { _map[original] = copy; }
    // The copy of original, or nullptr when original lies outside the copied tree.
    [[nodiscard]] Object* Find(const Object* original) const {
        auto it = _map.find(original);
        return it == _map.end() ? nullptr : it->second;
    }
    // A reference remapped: its copy if it pointed inside the tree, itself otherwise.
    template <typename T>
    [[nodiscard]] T* Remap(T* original) const {
        if (!original) return nullptr;
        const Object* key = detail::AsObject(original);
        Object* copy = key ? Find(key) : nullptr;
        return copy ? dynamic_cast<T*>(copy) : original;
    }

private:
    std::unordered_map<const Object*, Object*> _map;
};

// Copies a hierarchy with everything below it. A copy of an active template is created and
// activated before this returns; a copy of an inactive one waits for its first activation.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent = nullptr);

// Copies the component's object and returns the copy's matching component.
template <typename T>
T* Instantiate(const T& component, Vec3 position, Quat rotation, Transform* parent = nullptr);

// Builds the copy without running any lifecycle (the data layer's scene loader and prefab
// instances use this and finish with Engine::EndConstruction).
GameObject* CopyTree(const GameObject& original, Transform* parent, CopyMap& map);

}  // namespace engine

namespace engine {

template <typename T>
T* Instantiate(const T& component, Vec3 position, Quat rotation, Transform* parent) {
    const GameObject* source = component.gameObject();
    if (!source) return nullptr;
    // Copy the component's own object; the matching component is found by position in the list.
    GameObject* copy = Instantiate(*source, position, rotation, parent);
    const auto& from = source->components();
    const auto& to = copy->components();
    for (size_t i = 0; i < from.size() && i < to.size(); ++i)
        if (from[i].get() == &component) return dynamic_cast<T*>(to[i].get());
    return copy->GetComponent<T>();
}

}  // namespace engine
