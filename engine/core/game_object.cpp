/*
 * Keeps a scene object's flags, layer and component list, and hands the lifecycle work to the
 * engine. Creation, removal and changes of the hierarchy-wide active state go through Engine,
 * which also supplies the objects the lookups scan. Every added component passes through Attach.
 * The lookups match only objects active in the hierarchy.
 */
#include "engine/core/game_object.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace engine {

GameObject::GameObject(std::string n) : name(std::move(n)) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name) { return Engine::Current().CreateObject(std::move(name)); }

void GameObject::set_layer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("layer {} of '{}' is outside 0..31; kept {}", layer, name, _layer);
        return;
    }
    _layer = layer;
}

void GameObject::SetActive(bool value) {
    if (_dead || _activeSelf == value) return;
    _activeSelf = value;
    const Transform* parent = _transform->parent();
    const bool parentActive = parent ? parent->gameObject()->_activeInHierarchy : true;
    // An inactive parent masks the flag: turning the object on under one leaves now false, equal
    // to _activeInHierarchy, so only _activeSelf changes and the engine is not called.
    const bool now = value && parentActive;
    if (now == _activeInHierarchy) return;
    // During construction only the flags move; the engine is not asked to activate anything yet.
    if (_constructing) {
        _activeInHierarchy = now;
        return;
    }
    _engine->SetActiveInHierarchy(this, now);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component, const TypeInfo& type) {
    if (!component) return nullptr;
    Component* p = component.get();
    Attach(std::move(component), type);
    return p;
}

void GameObject::RemoveComponent(Component* component) {
    if (component && component->_owner == this) _engine->Destroy(component);
}

void GameObject::RemoveComponentImmediate(Component* component) {
    if (component && component->_owner == this) _engine->DestroyImmediate(component);
}

void GameObject::Attach(std::unique_ptr<Component> c, const TypeInfo& type) {
    // Throwing here also frees the component, since c still owns it.
    if (_dead) throw Error(fmt::format("AddComponent on destroyed object '{}'", name));
    Component* p = c.get();
    p->_type = &type;
    // The type and the list entry are in place before Attached, so hooks it runs can already find
    // the component.
    _components.push_back(std::move(c));
    _engine->Attached(this, p);
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
    GameObject* found = nullptr;
    Engine::Current().ForEachObject([&](GameObject* o) {
        if (o->_activeInHierarchy && o->tag == tag) found = o;
        return found != nullptr;
    });
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
    std::vector<GameObject*> out;
    for (GameObject* o : Engine::Current().objects())
        if (o->_activeInHierarchy && o->tag == tag) out.push_back(o);
    return out;
}

GameObject* GameObject::Find(const std::string& name) {
    GameObject* found = nullptr;
    Engine::Current().ForEachObject([&](GameObject* o) {
        if (o->_activeInHierarchy && o->name == name) found = o;
        return found != nullptr;
    });
    return found;
}

}  // namespace engine
