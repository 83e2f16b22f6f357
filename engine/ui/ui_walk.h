#pragma once

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

#include <vector>

namespace engine {

// The order the user interface is drawn in: root canvases by sortingOrder, then each canvas's
// tree depth-first in child order (a parent under its children, an object's graphics in
// component order). Touches test the same order backwards. Both walks skip inactive objects
// and subtrees under a disabled canvas. canvasScratch is working space kept by the caller.

namespace detail {
inline bool Hidden(const GameObject* o) {
    if (!o->activeInHierarchy()) return true;
    const Canvas* c = o->GetComponent<Canvas>();
    return c && !c->enabled();
}

template <typename F>
void VisitForward(GameObject* o, F& f) {
    if (Hidden(o)) return;
    const auto& components = o->components();
    for (size_t i = 0; i < components.size(); ++i)
        if (auto* g = dynamic_cast<Graphic*>(components[i].get()); g && g->visible()) f(*g);
    const auto& children = o->transform()->children();
    for (size_t i = 0; i < children.size(); ++i) VisitForward(children[i]->gameObject(), f);
}

template <typename P>
Graphic* FindBackward(GameObject* o, P& pred) {
    if (Hidden(o)) return nullptr;
    const auto& children = o->transform()->children();
    for (size_t i = children.size(); i-- > 0;)
        if (Graphic* g = FindBackward(children[i]->gameObject(), pred)) return g;
    const auto& components = o->components();
    for (size_t i = components.size(); i-- > 0;)
        if (auto* g = dynamic_cast<Graphic*>(components[i].get()); g && g->visible() && pred(*g)) return g;
    return nullptr;
}
}  // namespace detail

// Calls f(Graphic&) for every shown graphic, bottom first.
template <typename F>
void ForEachGraphicInDrawOrder(std::vector<Canvas*>& canvasScratch, F&& f) {
    Canvas::CollectRoots(canvasScratch);
    for (Canvas* c : canvasScratch) detail::VisitForward(c->gameObject(), f);
}

// The topmost shown graphic for which pred(const Graphic&) holds, or nullptr.
template <typename P>
Graphic* FindTopmostGraphic(std::vector<Canvas*>& canvasScratch, P&& pred) {
    Canvas::CollectRoots(canvasScratch);
    for (size_t i = canvasScratch.size(); i-- > 0;)
        if (Graphic* g = detail::FindBackward(canvasScratch[i]->gameObject(), pred)) return g;
    return nullptr;
}

}  // namespace engine
