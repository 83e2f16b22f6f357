/*
 * Forwards made-up input to the current event system, which is looked up again on each call, so no
 * pointer to it is kept here. Two helpers decide whether input may pass: they log the reason and
 * return null when it may not, and the calling method then does nothing. The canvas overloads
 * convert their point and go through the screen-pixel ones.
 */
#include "engine/ui/input_simulator.h"

#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/cursor.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

EventSystem* Events() {
    EventSystem* e = EventSystem::Current();
    if (!e) Log::Error("Simulated input dropped: no event system is running");
    return e;
}

// Locked input only exists while the cursor is locked; a test that sends it unlocked has a bug.
EventSystem* LockedEvents() {
    // The lock is tested first, so with the cursor unlocked only this warning is logged, even when
    // there is no event system either.
    if (!Cursor::locked()) {
        Log::Warning("Simulated locked mouse input dropped: the cursor is not locked");
        return nullptr;
    }
    return Events();
}

}  // namespace

void InputSimulator::PointerDown(int64_t id, Vec2 p) {
    if (EventSystem* e = Events()) e->PointerDown(id, p);
}
void InputSimulator::PointerMove(int64_t id, Vec2 p) {
    if (EventSystem* e = Events()) e->PointerMove(id, p);
}
void InputSimulator::PointerUp(int64_t id, Vec2 p) {
    if (EventSystem* e = Events()) e->PointerUp(id, p);
}
// The point is converted during the call, so a later change to the canvas does not move it.
void InputSimulator::PointerDown(int64_t id, const Canvas& c, Vec2 p) { PointerDown(id, c.CanvasToScreen(p)); }
void InputSimulator::PointerMove(int64_t id, const Canvas& c, Vec2 p) { PointerMove(id, c.CanvasToScreen(p)); }
void InputSimulator::PointerUp(int64_t id, const Canvas& c, Vec2 p) { PointerUp(id, c.CanvasToScreen(p)); }

// Press and release are sent back to back, with no move and no frame between them.
void InputSimulator::Tap(int64_t id, Vec2 p) {
    PointerDown(id, p);
    PointerUp(id, p);
}

void InputSimulator::KeyDown(KeyCode key) {
    if (EventSystem* e = Events()) e->KeyDown(key);
}
void InputSimulator::KeyUp(KeyCode key) {
    if (EventSystem* e = Events()) e->KeyUp(key);
}

void InputSimulator::LockedMouseMove(Vec2 delta) {
    if (EventSystem* e = LockedEvents()) e->LockedMouseMove(delta);
}
void InputSimulator::LockedMouseDown() {
    if (EventSystem* e = LockedEvents()) e->LockedMouseButton(true);
}
void InputSimulator::LockedMouseUp() {
    if (EventSystem* e = LockedEvents()) e->LockedMouseButton(false);
}

void InputSimulator::SensorUpdate(const SensorEvent& event) {
    if (EventSystem* e = Events()) e->SensorUpdate(event);
}

// The slot comes last here so that it can default to 0, but the event system takes it first.
void InputSimulator::PadButtonChanged(PadButton button, bool down, int slot) {
    if (EventSystem* e = Events()) e->PadButtonChanged(slot, button, down);
}

// The type needs its engine:: prefix because inside this class the plain name PadAxis means this
// method.
void InputSimulator::PadAxis(engine::PadAxis axis, float value, int slot) {
    if (EventSystem* e = Events()) e->PadAxisMoved(slot, axis, value);
}

Vec2 InputSimulator::CenterOf(const RectTransform& rect) { return rect.screenRect().center(); }

}  // namespace engine
