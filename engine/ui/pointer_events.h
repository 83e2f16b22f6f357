#pragma once

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/vec2.h"

#include <cstdint>

namespace engine {

// One pointer's event as the event system hands it to the handlers. Positions are screen
// pixels, y up. Each pointer keeps one record from press to release, so what a handler changes
// (useDragThreshold) holds for the rest of that press.
struct PointerEventData {
    // The mouse; fingers carry their platform finger id, keys kKeyPointerBase minus the key code.
    static constexpr int64_t kMousePointer = -1;
    static constexpr int64_t kKeyPointerBase = -1000;

    int64_t pointerId = kMousePointer;
    Vec2 position;
    Vec2 pressPosition;
    // Movement since the previous drag event of this press (for a begin-drag: since the press).
    Vec2 delta;
    // The object that took the press (its down handler, or its click handler when it has none).
    Ref<GameObject> pointerPress;
    // The object whose drag handlers follow this pointer.
    Ref<GameObject> pointerDrag;
    // The object whose enter handler the pointer is over.
    Ref<GameObject> pointerEnter;
    // What the pointer is over right now (the hit graphic's object).
    Ref<GameObject> hovered;
    bool eligibleForClick = false;
    bool dragging = false;
    // Cleared by a down handler that wants drags from the first movement (a stick).
    bool useDragThreshold = true;
};

// Handlers: a component implements the ones it wants. The event system looks for them on the
// hit object, then on its ancestors, and calls every enabled one on the first object that has any.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

}  // namespace engine
