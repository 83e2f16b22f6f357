#pragma once

#include "engine/core/component.h"
#include "engine/core/error.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Transform;

// A named object in the scene: a tag, a layer, an active flag, a transform and an ordered list
// of components. The engine owns every object; everyone else holds a Ref.
class GameObject : public Object {
public:
    ~GameObject() override;

    // Makes an empty, active, root object with a transform, in the current engine.
    static GameObject* Create(std::string name = "GameObject");

    std::string name;
    std::string tag = "Untagged";

    [[nodiscard]] int layer() const { return _layer; }
    void set_layer(int layer);

    [[nodiscard]] Transform* transform() const { return _transform; }
    [[nodiscard]] bool activeSelf() const { return _activeSelf; }
    [[nodiscard]] bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool value);
    [[nodiscard]] bool CompareTag(const std::string& t) const { return tag == t; }
    // Marked by Destroy and waiting for the end of the frame.
    [[nodiscard]] bool destroyPending() const { return _destroyPending; }

    // Adds a component; on an active object it is created (and activated) before this returns.
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* p = c.get();
        Attach(std::move(c), TypeOf<T>());
        return p;
    }
    // Removes a component at the end of the frame, or now.
    void RemoveComponent(Component* component);
    void RemoveComponentImmediate(Component* component);

    // Adds a component made elsewhere (the registry's factories).
    Component* AddComponent(std::unique_ptr<Component> component, const TypeInfo& type);

    // The first component that is a T (subclasses and interfaces included), or nullptr.
    template <typename T>
    T* GetComponent() const {
        for (const auto& c : _components)
            if (!c->_destroyed)
                if (T* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : _components)
            if (!c->_destroyed)
                if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Itself first, then the descendants depth-first in child order; only active objects unless
    // includeInactive.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // Itself, then its ancestors.
    template <typename T>
    T* GetComponentInParent() const;

    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

    // The first active object with this tag, in creation order.
    static GameObject* FindWithTag(const std::string& tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);
    // The first active object with this name, in creation order.
    static GameObject* Find(const std::string& name);

private:
    friend class Engine;
    friend class Transform;
    friend class Component;
    explicit GameObject(std::string n);
    void Attach(std::unique_ptr<Component> c, const TypeInfo& type);

    std::vector<std::unique_ptr<Component>> _components;
    Transform* _transform = nullptr;
    Engine* _engine = nullptr;
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    // Set while a copy or a scene is being built: no lifecycle runs until it is finished.
    bool _constructing = false;
    bool _destroyPending = false;
    bool _dead = false;
};

template <typename T>
T* Component::GetComponent() const {
    return _owner ? _owner->GetComponent<T>() : nullptr;
}

}  // namespace engine

#include "engine/core/transform.h"

namespace engine {

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : _transform->children())
        if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    auto walk = [&](auto& self, const GameObject* o) -> void {
        if (!includeInactive && !o->_activeInHierarchy) return;
        for (T* t : o->GetComponents<T>()) out.push_back(t);
        for (Transform* child : o->_transform->children()) self(self, child->gameObject());
    };
    walk(walk, this);
    return out;
}

template <typename T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = _transform; t; t = t->parent())
        if (T* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}

}  // namespace engine
