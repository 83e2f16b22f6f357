/*
 * Copies an object tree in two passes. CopyObject walks the originals depth-first, builds their
 * copies under construction and records each pair in the CopyMap. CopyTree then runs the types'
 * remap functions, which need the finished map because a component may refer to an object copied
 * after it. Both Instantiate overloads end with EndConstruction; a direct caller of CopyTree has
 * to do that itself.
 */
#include "engine/core/instantiate.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace engine {
namespace {

GameObject* CopyObject(const GameObject& src, Transform* parent, CopyMap& map, std::vector<Component*>& copies) {
    Engine& engine = Engine::Current();
    GameObject* o = engine.CreateObject(src.name);
    // Comes before SetActive, so copying an inactive source changes flags only and starts no
    // lifecycle.
    engine.BeginConstruction(o);
    o->tag = src.tag;
    o->set_layer(src.layer());
    o->SetActive(src.activeSelf());
    map.Add(&src, o);
    const Transform* st = src.transform();
    Transform* t = o->transform();
    map.Add(st, t);
    if (parent) t->SetParent(parent, false);
    t->set_localPosition(st->localPosition());
    t->set_localRotation(st->localRotation());
    t->set_localScale(st->localScale());
    for (const auto& c : src.components()) {
        if (c.get() == st || c->destroyed()) continue;
        const TypeInfo& type = c->type();
        // Registered types clone through their field tables (serialised fields copied, the rest
        // at constructor defaults); unregistered ones fall back to their copy constructor.
        std::unique_ptr<Component> copy = type.clone ? type.clone(*c) : nullptr;
        // A component left out gets no map entry, so CopyMap::Remap returns the original for
        // references to it.
        if (!copy) {
            Log::Error("component {} on '{}' cannot be copied; left out of the copy", type.name, src.name);
            continue;
        }
        Component* p = o->AddComponent(std::move(copy), type);
        map.Add(c.get(), p);
        copies.push_back(p);
    }
    for (Transform* child : st->children()) {
        const GameObject* cs = child->gameObject();
        if (cs->destroyPending() && !cs->alive()) continue;
        CopyObject(*cs, t, map, copies);
    }
    return o;
}

}  // namespace

GameObject* CopyTree(const GameObject& original, Transform* parent, CopyMap& map) {
    std::vector<Component*> copies;
    GameObject* root = CopyObject(original, parent, map, copies);
    for (Component* c : copies)
        if (c->type().remap) c->type().remap(*c, map);
    return root;
}

GameObject* Instantiate(const GameObject& original, Transform* parent) {
    CopyMap map;
    GameObject* copy = CopyTree(original, parent, map);
    Engine::Current().EndConstruction(copy);
    return copy;
}

GameObject* Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent) {
    CopyMap map;
    GameObject* copy = CopyTree(original, parent, map);
    // The pose is set before EndConstruction, so hooks that run on activation already see it.
    copy->transform()->SetPositionAndRotation(position, rotation);
    Engine::Current().EndConstruction(copy);
    return copy;
}

}  // namespace engine
