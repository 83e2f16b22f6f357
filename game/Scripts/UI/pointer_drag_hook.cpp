/*
 * Passes the begin, moves and end of a drag on to the shared static actions first and then to this
 * hook's own signals, as long as the image is enabled. `_dragging` and `_lastDrag` remember what
 * was forwarded, so that deactivation can supply an end itself.
 */
#include "game/Scripts/UI/pointer_drag_hook.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/ui_image.h"

engine::UIImage* PointerDragHook::image() {
    if (!_image) _image = GetComponent<engine::UIImage>();
    // The search repeats at each call until an image is found, but the error is logged only once.
    if (!_image && !_missingReported) {
        _missingReported = true;
        engine::Log::Error("PointerDragHook on '{}' has no Image on its object", name());
    }
    return _image.get();
}

bool PointerDragHook::Accepts() {
    const engine::UIImage* i = image();
    return i && i->enabled();
}

void PointerDragHook::OnBeginDrag(engine::PointerEventData& eventData) {
    if (!Accepts()) return;
    _dragging = true;
    _lastDrag = eventData;
    onBeginDrag.Invoke(eventData);
    onBeginDragEvent.Invoke(eventData);
}

void PointerDragHook::OnDrag(engine::PointerEventData& eventData) {
    if (!Accepts()) return;
    // Set here too, since the image may have been enabled only after the drag began.
    _dragging = true;
    _lastDrag = eventData;
    onDrag.Invoke(eventData);
    onDragEvent.Invoke(eventData);
}

void PointerDragHook::OnEndDrag(engine::PointerEventData& eventData) {
    // Cleared before the listeners run, so one that switches this hook off does not set off a
    // second end.
    _dragging = false;
    if (!Accepts()) return;
    onEndDrag.Invoke(eventData);
    onEndDragEvent.Invoke(eventData);
}

void PointerDragHook::OnDeactivate() {
    if (!_dragging) return;
    _dragging = false;
    engine::PointerEventData end = _lastDrag;
    // Listeners that read the delta get no further movement from this end.
    end.delta = {};
    end.dragging = false;
    onEndDrag.Invoke(end);
    onEndDragEvent.Invoke(end);
}

void PointerDragHook::Register(engine::TypeBuilder<PointerDragHook>& t) {
    t.Name("PointerDragHook")
        .Field("onBeginDragEvent", &PointerDragHook::onBeginDragEvent)
        .Field("onDragEvent", &PointerDragHook::onDragEvent)
        .Field("onEndDragEvent", &PointerDragHook::onEndDragEvent)
        .EntryPoint("OnBeginDrag", &PointerDragHook::OnBeginDrag)
        .EntryPoint("OnDrag", &PointerDragHook::OnDrag)
        .EntryPoint("OnEndDrag", &PointerDragHook::OnEndDrag);
}

CROSSWIRE_REGISTER(PointerDragHook)
