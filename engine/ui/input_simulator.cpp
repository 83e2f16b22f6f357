#include "engine/ui/input_simulator.h"

#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

EventSystem* Events() {
    EventSystem* e = EventSystem::Current();
    if (!e) Log::Error("Simulated input dropped: no event system is running");
    return e;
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
void InputSimulator::PointerDown(int64_t id, const Canvas& c, Vec2 p) { PointerDown(id, c.CanvasToScreen(p)); }
void InputSimulator::PointerMove(int64_t id, const Canvas& c, Vec2 p) { PointerMove(id, c.CanvasToScreen(p)); }
void InputSimulator::PointerUp(int64_t id, const Canvas& c, Vec2 p) { PointerUp(id, c.CanvasToScreen(p)); }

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

Vec2 InputSimulator::CenterOf(const RectTransform& rect) { return rect.screenRect().center(); }

}  // namespace engine
