#include "engine/ui/event_system.h"
#include <SDL.h>

#include "engine/core/engine.h"
#include "engine/core/guard.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/virtual_joystick.h"
#include "engine/ui/cursor.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_control.h"
#include "engine/ui/input_journal.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "engine/ui/ui_walk.h"

#include <SDL_hints.h>
#include <SDL_touch.h>
#include <SDL_video.h>

#include <algorithm>
#include <cmath>
#include <exception>

namespace engine {
namespace {


// The nearest object, from `from` up through its ancestors, with an enabled component that
// implements I.
template <typename I>
GameObject* HandlerObject(GameObject* from) {
    // Disabled components are skipped, so a disabled handler lets the event pass on to an enabled
    // one further up.
    for (Transform* t = from ? from->transform() : nullptr; t; t = t->parent()) {
        GameObject* o = t->gameObject();
        for (const auto& c : o->components())
            if (c->isActiveAndEnabled() && dynamic_cast<I*>(c.get())) return o;
    }
    return nullptr;
}

// Either interface is enough: an object with only an exit handler must still be remembered as
// entered, or its exit would not be sent.
GameObject* HoverObject(GameObject* from) {
    for (Transform* t = from ? from->transform() : nullptr; t; t = t->parent()) {
        GameObject* o = t->gameObject();
        for (const auto& c : o->components())
            if (c->isActiveAndEnabled() &&
                (dynamic_cast<IPointerEnterHandler*>(c.get()) || dynamic_cast<IPointerExitHandler*>(c.get())))
                return o;
    }
    return nullptr;
}

// Counts down from the base, giving each key its own id at or below it for non-negative key codes.
// ReleaseEverything relies on this to recognise key pointers and to get the key back by the
// reverse subtraction.
int64_t KeyPointer(KeyCode key) { return PointerEventData::kKeyPointerBase - static_cast<int64_t>(key); }

// How the picture stands on the device, for turning the device's sensor axes to the screen's.
ScreenTurn CurrentScreenTurn() {
    switch (SDL_GetDisplayOrientation(0)) {
    case SDL_ORIENTATION_LANDSCAPE:
        return ScreenTurn::LandscapeRightUp;
    case SDL_ORIENTATION_LANDSCAPE_FLIPPED:
        return ScreenTurn::LandscapeLeftUp;
    case SDL_ORIENTATION_PORTRAIT_FLIPPED:
        return ScreenTurn::PortraitUpsideDown;
    default:
        return ScreenTurn::Portrait;
    }
}

// Where a locked mouse points: the lock holds the system pointer still, and the view's aim is the
// middle of the screen.
Vec2 ScreenCentre() { return {static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.5f}; }

}  // namespace

EventSystem::EventSystem(Engine& engine) : keyboard(KeyboardControls::Provided()), _engine(&engine) {
    _queue.reserve(64);
    _batch.reserve(64);
    _pointers.reserve(16);
    _heldDirectionKeys.reserve(8);
    _keysPressedNow.reserve(8);
    _targets.reserve(8);
    _canvases.reserve(8);
}

// The constructor is private, so std::make_unique cannot reach it and the object is created with
// new here.
EventSystem* EventSystem::Install(Engine& engine) { return engine.AddModule(std::unique_ptr<EventSystem>(new EventSystem(engine))); }

EventSystem::~EventSystem() = default;

EventSystem* EventSystem::Current() { return Engine::CurrentModule<EventSystem>(); }

// ---------------------------------------------------------------------------------------------
// Queueing

void EventSystem::PointerDown(int64_t id, Vec2 p) { Enter({0, InputKind::PointerDown, id, p.x, p.y}); }
void EventSystem::PointerMove(int64_t id, Vec2 p) { Enter({0, InputKind::PointerMove, id, p.x, p.y}); }
void EventSystem::PointerUp(int64_t id, Vec2 p) { Enter({0, InputKind::PointerUp, id, p.x, p.y}); }
void EventSystem::KeyDown(KeyCode key) { Enter({0, InputKind::KeyDown, key}); }
void EventSystem::KeyUp(KeyCode key) { Enter({0, InputKind::KeyUp, key}); }
void EventSystem::ReleaseAll() { Enter({0, InputKind::ReleaseAll}); }
void EventSystem::ReleaseHeld() { Queue(EventType::ReleaseHeld, 0, {}); }
void EventSystem::LockedMouseMove(Vec2 delta) { Enter({0, InputKind::LockedMove, 0, delta.x, delta.y}); }
void EventSystem::LockedMouseButton(bool down) { Enter({0, InputKind::LockedButton, down ? 1 : 0}); }
void EventSystem::ScreenResized(int width, int height) {
    Enter({0, InputKind::ScreenSize, 0, static_cast<float>(width), static_cast<float>(height)});
}
void EventSystem::ScreenDensityChanged(float density) {
    Enter({0, InputKind::ScreenDensity, 0, std::clamp(std::isfinite(density) ? density : 1.0f, 1.0f, 16.0f)});
}
void EventSystem::SensorUpdate(const SensorEvent& event) {
    Enter({0, InputKind::Gyro, static_cast<int64_t>(event.source), event.angularVelocity.x, event.angularVelocity.y,
           event.angularVelocity.z});
}
void EventSystem::PadButtonChanged(int slot, PadButton button, bool down) {
    if (slot < 0 || slot >= kPadSlots || button >= PadButton::Count) return;
    Enter({0, InputKind::PadButton, slot * kPadButtonStride + static_cast<int64_t>(button), down ? 1.0f : 0.0f});
}
void EventSystem::PadButtonCancelled(int slot, PadButton button) {
    if (slot < 0 || slot >= kPadSlots || button >= PadButton::Count) return;
    Enter({0, InputKind::PadButton, slot * kPadButtonStride + static_cast<int64_t>(button), -1.0f});
}
void EventSystem::PadAxisMoved(int slot, PadAxis axis, float value) {
    if (slot < 0 || slot >= kPadSlots || axis >= PadAxis::Count) return;
    Enter({0, InputKind::PadAxis, slot * kPadAxisStride + static_cast<int64_t>(axis), std::clamp(value, -1.0f, 1.0f)});
}
void EventSystem::RequestCursorLock(bool locked) { Enter({0, InputKind::CursorLock, locked ? 1 : 0}); }

void EventSystem::CursorLockChanged() { Queue(EventType::LockChanged, 0, {}); }

std::uint64_t EventSystem::frameCount() const { return _engine->frameCount(); }

void EventSystem::Enter(const InputRecord& r) {
    if (_journal) {
        if (_journal->replaying()) return;
        _journal->Note(frameCount(), r);
    }
    Apply(r);
}

void EventSystem::Queue(EventType type, int64_t pointerId, Vec2 position, KeyCode key, SensorEvent sensor) {
    _queue.push_back({type, pointerId, position, key, sensor});
}

void EventSystem::Apply(const InputRecord& r) {
    switch (r.kind) {
    case InputKind::PointerDown: Queue(EventType::PointerDown, r.id, r.xy()); return;
    case InputKind::PointerMove: Queue(EventType::PointerMove, r.id, r.xy()); return;
    case InputKind::PointerUp: Queue(EventType::PointerUp, r.id, r.xy()); return;
    case InputKind::KeyDown: Queue(EventType::KeyDown, 0, {}, static_cast<KeyCode>(r.id)); return;
    case InputKind::KeyUp: Queue(EventType::KeyUp, 0, {}, static_cast<KeyCode>(r.id)); return;
    case InputKind::ReleaseAll: Queue(EventType::ReleaseAll, 0, {}); return;
    case InputKind::LockedMove: {
        const Vec2 delta = r.xy();
        if (!Cursor::locked() || delta == Vec2::zero()) return;
        // A fast mouse reports many small steps per frame; look handlers keep only a frame's last
        // delta, so the steps go out as one.
        if (!_queue.empty() && _queue.back().type == EventType::LockedMove) {
            _queue.back().position += delta;
            return;
        }
        Queue(EventType::LockedMove, kLockedMouse, delta);
        return;
    }
    case InputKind::LockedButton:
        if (!Cursor::locked()) return;
        Queue(r.id != 0 ? EventType::PointerDown : EventType::PointerUp, PointerEventData::kMousePointer, ScreenCentre());
        return;
    case InputKind::ScreenSize:
        Screen::SetSize(static_cast<int>(r.x), static_cast<int>(r.y));
        return;
    case InputKind::CursorLock:
        Cursor::SetLocked(r.id != 0);
        Cursor::set_visible(r.id == 0);
        return;
    case InputKind::Gyro:
        Queue(EventType::Sensor, 0, {}, 0, {static_cast<SensorSource>(r.id), {r.x, r.y, r.z}});
        return;
    case InputKind::PadButton: {
        const int slot = static_cast<int>(r.id / kPadButtonStride);
        const KeyCode key = PadKey(static_cast<PadButton>(r.id % kPadButtonStride), slot);
        Queue(r.x > 0 ? EventType::KeyDown : r.x < 0 ? EventType::KeyCancel : EventType::KeyUp, 0, {}, key);
        return;
    }
    case InputKind::PadAxis:
        Queue(EventType::PadAxis, r.id, {r.x, 0});
        return;
    case InputKind::ScreenDensity:
        Screen::SetDensity(r.x);
        return;
    }
}

void EventSystem::ConfigurePlatformHints() {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

// A window 800 units wide on a screen 1600 pixels wide gives a horizontal scale of 2. An unknown
// window or one with no area gives 1 on both axes, which also avoids a division by zero.
Vec2 EventSystem::MouseScale(std::uint32_t windowId) const {
    // Window units and the screen's pixels differ on high-density displays, where the drawable
    // is larger than the window.
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        if (w > 0 && h > 0)
            return {static_cast<float>(Screen::width()) / static_cast<float>(w),
                    static_cast<float>(Screen::height()) / static_cast<float>(h)};
    }
    return {1, 1};
}

Vec2 EventSystem::MousePosition(std::uint32_t windowId, int x, int y) const {
    // Window coordinates (y down) to the screen's pixels (y up).
    const Vec2 scale = MouseScale(windowId);
    // With a screen 1200 pixels high and a scale of 2, a window y of 100 becomes 1200 - 200 =
    // 1000.
    const float sh = static_cast<float>(Screen::height());
    return {static_cast<float>(x) * scale.x, sh - static_cast<float>(y) * scale.y};
}

void EventSystem::HandleSdlEvent(const SDL_Event& e) {
    const float sw = static_cast<float>(Screen::width());
    const float sh = static_cast<float>(Screen::height());
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
        if (Cursor::locked()) {
            LockedMouseButton(e.type == SDL_MOUSEBUTTONDOWN);
            return;
        }
        if (e.type == SDL_MOUSEBUTTONDOWN)
            PointerDown(PointerEventData::kMousePointer, MousePosition(e.button.windowID, e.button.x, e.button.y));
        else
            PointerUp(PointerEventData::kMousePointer, MousePosition(e.button.windowID, e.button.x, e.button.y));
        return;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) return;
        if (Cursor::locked()) {
            // Relative mode holds the position still and reports the movement, y down.
            const Vec2 scale = MouseScale(e.motion.windowID);
            LockedMouseMove({static_cast<float>(e.motion.xrel) * scale.x, -static_cast<float>(e.motion.yrel) * scale.y});
            return;
        }
        PointerMove(PointerEventData::kMousePointer, MousePosition(e.motion.windowID, e.motion.x, e.motion.y));
        return;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
        // Touches the platform made up from the mouse: the mouse is already a pointer.
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
        const Vec2 p{e.tfinger.x * sw, (1.0f - e.tfinger.y) * sh};
        const int64_t id = static_cast<int64_t>(e.tfinger.fingerId);
        if (e.type == SDL_FINGERDOWN) PointerDown(id, p);
        else if (e.type == SDL_FINGERUP) PointerUp(id, p);
        else PointerMove(id, p);
        return;
    }
    case SDL_KEYDOWN:
        if (!e.key.repeat) KeyDown(e.key.keysym.sym);
        return;
    case SDL_KEYUP:
        KeyUp(e.key.keysym.sym);
        return;
    case SDL_SENSORUPDATE: {
        // Only gyroscopes are opened, but a platform may report others on its own.
        SDL_Sensor* sensor = SDL_SensorFromInstanceID(e.sensor.which);
        if (!sensor || SDL_SensorGetType(sensor) != SDL_SENSOR_GYRO) return;
        const Vec3 device{e.sensor.data[0], e.sensor.data[1], e.sensor.data[2]};
        SensorUpdate({SensorSource::Device, DeviceToScreen(device, CurrentScreenTurn())});
        return;
    }
    case SDL_CONTROLLERSENSORUPDATE:
        // A controller's axes are already those of the player holding it in front of the screen.
        if (e.csensor.sensor != SDL_SENSOR_GYRO) return;
        SensorUpdate({SensorSource::Controller, {e.csensor.data[0], e.csensor.data[1], e.csensor.data[2]}});
        return;
    case SDL_CONTROLLERDEVICEREMOVED:
        // Its last reading would go on turning the view.
        SensorUpdate({SensorSource::Controller, {}});
        return;
    case SDL_WINDOWEVENT:
        // Releases that happen while another window has focus never reach us.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAll();
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------------------------------------
// Delivery

void EventSystem::OnInput() {
    // Events queued by handlers while this batch runs wait for the next frame.
    _batch.swap(_queue);
    _lockedMotion = false;
    _keysPressedNow.clear();
    // The gyroscope stays on while a reader asked for it in the frame before.
    _gyroWanted = _gyroAsked;
    _gyroAsked = false;
    for (const InputEvent& e : _batch) Deliver(e);
    _batch.clear();
    if (_gyroWanted) _gyro.EndFrame();
    else _gyro.Clear();
    // The mouse stopped (or was never locked): the look drag is over, like a lifted finger.
    if (!_lockedMotion) EndLockedDrag();
    PadLook();
    HandOverWaitingFingers();
    // A focus whose control went away (its panel closed) is gone; the d-pad starts afresh.
    if (GameObject* f = _focus.get(); f && !Focusable(*f)) _focus.reset();
}

void EventSystem::Deliver(const InputEvent& e) {
    switch (e.type) {
    case EventType::PointerDown: {
        Note(e.pointerId == PointerEventData::kMousePointer ? Device::Mouse : Device::Touch);
        if (!HasRoomFor(e.pointerId)) return;
        if (PointerState* old = Find(e.pointerId); old && old->down) Release(*old, HitObject(old->data.position));
        PointerState& p = Add(e.pointerId);
        p.key = false;
        p.data.position = e.position;
        Press(p, HitObject(e.position));
        return;
    }
    case EventType::PointerMove: {
        PointerState* p = Find(e.pointerId);
        // Only the mouse hovers; a finger exists only while it touches.
        if (!p && e.pointerId == PointerEventData::kMousePointer && HasRoomFor(e.pointerId)) p = &Add(e.pointerId);
        if (p) Move(*p, e.position);
        return;
    }
    case EventType::PointerUp: {
        PointerState* p = Find(e.pointerId);
        if (p && !p->down && IsFinger(*p)) {
            // A finger let go beneath a panel, lifted at last: nothing is pressed to release.
            Remove(e.pointerId);
            return;
        }
        if (!p || !p->down) return;
        Move(*p, e.position);
        Release(*p, HitObject(e.position));
        if (e.pointerId != PointerEventData::kMousePointer) {
            Hover(*p, nullptr);
            Remove(e.pointerId);
        }
        return;
    }
    case EventType::KeyDown:
        Note(IsPadKey(e.key) ? Device::Controller : Device::Keyboard);
        PressKey(e.key);
        _keysPressedNow.push_back(e.key);
        return;
    case EventType::PadAxis:
        MovePadAxis(e.pointerId, e.position.x);
        return;
    case EventType::KeyCancel:
        if (PointerState* p = Find(KeyPointer(e.key))) {
            Release(*p, nullptr);
            Remove(KeyPointer(e.key));
        } else {
            ReleaseKey(e.key);
        }
        return;
    case EventType::KeyUp:
        // Pressed in this very batch: let go in the next, after one frame's steps saw it held.
        // The delay happens here, after the journal, so a replay delays it alike.
        if (std::find(_keysPressedNow.begin(), _keysPressedNow.end(), e.key) != _keysPressedNow.end()) {
            _queue.push_back(e);
            return;
        }
        ReleaseKey(e.key);
        return;
    case EventType::ReleaseAll:
        ReleaseEverything();
        return;
    case EventType::ReleaseHeld:
        ReleaseEverything(true);
        return;
    case EventType::LockedMove:
        _lockedMotion = true;
        MoveLocked(e.position);
        return;
    case EventType::LockChanged:
        OnLockChanged();
        return;
    case EventType::Sensor:
        if (_gyroWanted) _gyro.Add(e.sensor);
        return;
    }
}

template <typename I>
void EventSystem::Execute(GameObject* target, PointerEventData& data, const char* hook,
                          void (I::*method)(PointerEventData&)) {
    if (!target) return;
    // Handlers may add or remove components; call the ones there when the event arrived.
    _targets.clear();
    for (const auto& c : target->components())
        if (c->isActiveAndEnabled() && dynamic_cast<I*>(c.get())) _targets.emplace_back(c.get());
    // An earlier handler in this loop may have disabled or destroyed a later component, so each
    // one is checked again just before its call.
    for (size_t i = 0; i < _targets.size(); ++i) {
        Component* c = _targets[i].get();
        if (!c || !c->isActiveAndEnabled()) continue;
        I* handler = dynamic_cast<I*>(c);
        CallGuarded(c, hook, [&] { (handler->*method)(data); });
    }
    _targets.clear();
}

GameObject* EventSystem::HitObject(Vec2 position) const {
    Graphic* g = Raycast(position);
    return g ? g->gameObject() : nullptr;
}

// The predicate skips graphics that are not raycast targets, so they let the point through to what
// lies beneath. The canvas list is mutable so that this const query can pass it on.
Graphic* EventSystem::Raycast(Vec2 p) const {
    return FindTopmostGraphic(_canvases, [p](const Graphic& g) { return g.raycastTarget && g.HitTest(p); });
}

void EventSystem::Press(PointerState& p, GameObject* hit, bool hover) {
    PointerEventData& d = p.data;
    d.pressPosition = d.position;
    d.delta = Vec2::zero();
    d.dragging = false;
    d.useDragThreshold = true;
    d.eligibleForClick = true;
    p.down = true;
    p.lastDragPosition = d.position;
    if (hover) Hover(p, hit);
    else d.hovered = hit;

    GameObject* down = HandlerObject<IPointerDownHandler>(hit);
    GameObject* click = HandlerObject<IPointerClickHandler>(hit);
    d.pointerPress = down ? down : click;
    d.pointerDrag = HandlerObject<IDragHandler>(hit);
    p.clickTarget = click;
    // A finger on a control that is switched off waits on it for as long as it stays down.
    p.waitingFor = IsFinger(p) && !d.pointerPress && !d.pointerDrag ? hit : nullptr;
    p.controlWasGone = true;
    Execute<IPointerDownHandler>(down, d, "OnPointerDown", &IPointerDownHandler::OnPointerDown);
}

void EventSystem::Move(PointerState& p, Vec2 position) {
    PointerEventData& d = p.data;
    const bool moved = position != d.position;
    d.position = position;
    // Fingers and the mouse update their hover target here; a pointer that is not pressed gets
    // this far only if it is the mouse.
    if (moved && (p.down || d.pointerId == PointerEventData::kMousePointer)) Hover(p, HitObject(position));
    if (!p.down) return;

    GameObject* drag = d.pointerDrag.get();
    if (!drag) return;
    if (!d.dragging) {
        const float travelled = Vec2::Distance(position, d.pressPosition);
        const bool start = d.useDragThreshold ? travelled >= dragThreshold : travelled > 0;
        if (!start) return;
        d.dragging = true;
        // With a threshold of 10, a press at (100, 100) and a move to (112, 100) begins the drag
        // with a delta of (12, 0).
        d.delta = position - d.pressPosition;
        Execute<IBeginDragHandler>(drag, d, "OnBeginDrag", &IBeginDragHandler::OnBeginDrag);
        // Measuring from the press point hands the distance spent on the threshold to the first
        // OnDrag, so that call also gets (12, 0) in the example above and no movement is lost.
        p.lastDragPosition = d.pressPosition;
    }
    const Vec2 step = position - p.lastDragPosition;
    if (step == Vec2::zero()) return;
    d.delta = step;
    p.lastDragPosition = position;
    // Read again because OnBeginDrag may have destroyed the object or changed pointerDrag.
    if ((drag = d.pointerDrag.get())) Execute<IDragHandler>(drag, d, "OnDrag", &IDragHandler::OnDrag);
}

// The order is release, click, end-drag. Passing null for the object under the pointer rules out a
// click, which is how callers cancel a press. A drag does not suppress the click by itself: unless
// a handler clears eligibleForClick, releasing over the same click handler still clicks.
void EventSystem::Release(PointerState& p, GameObject* over) {
    PointerEventData& d = p.data;
    d.delta = Vec2::zero();
    Execute<IPointerUpHandler>(d.pointerPress.get(), d, "OnPointerUp", &IPointerUpHandler::OnPointerUp);
    GameObject* click = p.clickTarget.get();
    if (click && d.eligibleForClick && HandlerObject<IPointerClickHandler>(over) == click)
        Execute<IPointerClickHandler>(click, d, "OnPointerClick", &IPointerClickHandler::OnPointerClick);
    if (d.dragging) {
        // Cleared before the call, so OnEndDrag already sees dragging as false.
        d.dragging = false;
        Execute<IEndDragHandler>(d.pointerDrag.get(), d, "OnEndDrag", &IEndDragHandler::OnEndDrag);
    }
    p.down = false;
    d.eligibleForClick = false;
    // The press targets are dropped only after all handlers have run. The hover fields stay,
    // because the mouse may still be over its object.
    d.pointerPress.reset();
    d.pointerDrag.reset();
    p.clickTarget.reset();
}

void EventSystem::MoveLocked(Vec2 delta) { MoveCentreDrag(kLockedMouse, delta); }

void EventSystem::EndLockedDrag() { EndCentreDrag(kLockedMouse); }

void EventSystem::MoveCentreDrag(int64_t pointerId, Vec2 delta) {
    if (delta == Vec2::zero()) return;
    PointerState* p = Find(pointerId);
    if (!p) {
        const Vec2 centre = ScreenCentre();
        GameObject* hit = HitObject(centre);
        GameObject* drag = HandlerObject<IDragHandler>(hit);
        if (!drag || !HasRoomFor(pointerId)) return;
        p = &Add(pointerId);
        PointerEventData& d = p->data;
        d.position = centre;
        d.pressPosition = centre;
        d.hovered = hit;
        d.pointerDrag = drag;
        d.useDragThreshold = false;
        d.eligibleForClick = false;
        d.dragging = true;
        d.delta = delta;
        p->down = true;
        p->lastDragPosition = centre;
        Execute<IBeginDragHandler>(drag, d, "OnBeginDrag", &IBeginDragHandler::OnBeginDrag);
    }
    PointerEventData& d = p->data;
    d.delta = delta;
    if (GameObject* drag = d.pointerDrag.get()) Execute<IDragHandler>(drag, d, "OnDrag", &IDragHandler::OnDrag);
}

void EventSystem::EndCentreDrag(int64_t pointerId) {
    PointerState* p = Find(pointerId);
    if (!p) return;
    // No press went out, so the release sends only the end-drag.
    Release(*p, nullptr);
    Remove(pointerId);
}

void EventSystem::OnLockChanged() {
    // This removes a record and can shift the others in the vector, so the mouse record is looked
    // up only afterwards.
    EndLockedDrag();
    // The lock takes the mouse away from a press made before it (or the other way round): the
    // press is cancelled, with a release but no click, so the button's real release, which now
    // means another place, neither clicks nor drags across the screen.
    if (PointerState* mouse = Find(PointerEventData::kMousePointer); mouse && mouse->down) Release(*mouse, nullptr);
}

void EventSystem::Hover(PointerState& p, GameObject* over) {
    PointerEventData& d = p.data;
    // hovered holds the exact object hit, while pointerEnter holds the nearest ancestor with a
    // hover handler. Moving between two children of the same handler therefore changes the first
    // but sends no exit or enter.
    d.hovered = over;
    GameObject* target = HoverObject(over);
    GameObject* previous = d.pointerEnter.get();
    if (target == previous) return;
    if (previous) Execute<IPointerExitHandler>(previous, d, "OnPointerExit", &IPointerExitHandler::OnPointerExit);
    d.pointerEnter = target;
    if (target) Execute<IPointerEnterHandler>(target, d, "OnPointerEnter", &IPointerEnterHandler::OnPointerEnter);
}

// ---------------------------------------------------------------------------------------------
// Keys

void EventSystem::PressKey(KeyCode key) {
    if (KeyboardControls::onCapture && !IsPadKey(key)) {
        const auto capture = std::exchange(KeyboardControls::onCapture, nullptr);
        try {
            capture(key);
        } catch (const std::exception& e) {
            Log::Error("key capture threw: {}", e.what());
        }
        return;
    }
    if (keyboard.IsPause(key)) {
        try {
            KeyboardControls::onPause.Invoke();
        } catch (const std::exception& e) {
            Log::Error("pause key listener threw: {}", e.what());
        }
        return;
    }
    if (IsPadKey(key) && Navigate(key)) return;
    if (keyboard.DirectionFor(key)) {
        if (std::find(_heldDirectionKeys.begin(), _heldDirectionKeys.end(), key) == _heldDirectionKeys.end())
            _heldDirectionKeys.push_back(key);
        UpdateKeyDirection();
        return;
    }
    const std::string* id = keyboard.ControlFor(key);
    if (!id) return;
    const int64_t pointerId = KeyPointer(key);
    if (Find(pointerId) || !HasRoomFor(pointerId)) return;
    InputControl* control = InputControl::Find(*id);
    // A key does nothing to a control that is not on screen, just as a touch could not reach it.
    if (!control || !control->shown()) return;
    GameObject* target = control->gameObject();
    // Two keys on one control: the first holds it, the second changes nothing.
    for (const PointerState& other : _pointers)
        if (other.down && other.key && other.data.hovered == target) return;
    PointerState& p = Add(pointerId);
    p.key = true;
    const RectTransform* r = target->GetComponent<RectTransform>();
    p.data.position = r ? r->screenRect().center() : Vec2::zero();
    Press(p, target, false);
}

void EventSystem::ReleaseKey(KeyCode key, bool cancel) {
    if (keyboard.DirectionFor(key)) {
        std::erase(_heldDirectionKeys, key);
        UpdateKeyDirection();
        return;
    }
    const int64_t pointerId = KeyPointer(key);
    PointerState* p = Find(pointerId);
    if (!p) return;
    // The release always reaches what the press reached; it counts as a click only while the
    // control is still on screen.
    GameObject* target = p->data.hovered.get();
    const InputControl* control = target ? target->GetComponent<InputControl>() : nullptr;
    // A focused control pressed by the controller clicks while it can still be focused.
    const bool onScreen = control ? control->shown() : target && Focusable(*target);
    Release(*p, !cancel && onScreen ? target : nullptr);
    Remove(pointerId);
}

void EventSystem::UpdateKeyDirection() {
    Vec2 d = _padMove;
    for (KeyCode k : _heldDirectionKeys)
        if (const DirectionKey* dk = keyboard.DirectionFor(k)) d += dk->direction;
    _keyDirection = Vec2::ClampMagnitude(d, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Controllers

namespace {

// A stick's deflection with the dead zone cut out and the rest stretched back to 0..1, raised to
// the curve's power: small pushes fine, full pushes fast.
Vec2 Shaped(Vec2 v, float deadZone, float curve) {
    const float m = v.magnitude();
    if (m <= deadZone || m <= 0.0f) return Vec2::zero();
    const float t = std::min((m - deadZone) / std::max(1.0f - deadZone, 1e-3f), 1.0f);
    return v * (std::pow(t, std::max(curve, 0.1f)) / m);
}

}  // namespace

Vec2 EventSystem::PadLookRate(Vec2 deflection) const { return Shaped(deflection, padDeadZone, padLookCurve) * padLookSpeed; }

void EventSystem::MovePadAxis(int64_t id, float value) {
    const int slot = static_cast<int>(id / kPadAxisStride);
    const auto axis = static_cast<PadAxis>(id % kPadAxisStride);
    _padAxes[slot][static_cast<int>(axis)] = value;
    if (std::fabs(value) > padDeadZone) Note(Device::Controller);
    if (axis == PadAxis::LeftTrigger || axis == PadAxis::RightTrigger) {
        // Pulled past half way it presses; let back under a third it lets go, so a trigger resting
        // near the middle does not chatter.
        const int t = axis == PadAxis::LeftTrigger ? 0 : 1;
        const bool held = _triggerHeld[slot][t] ? value > 0.33f : value > 0.5f;
        if (held == _triggerHeld[slot][t]) return;
        _triggerHeld[slot][t] = held;
        const KeyCode key = PadKey(t == 0 ? PadButton::LeftTrigger : PadButton::RightTrigger, slot);
        if (held) {
            PressKey(key);
            _keysPressedNow.push_back(key);
        } else if (std::find(_keysPressedNow.begin(), _keysPressedNow.end(), key) != _keysPressedNow.end()) {
            // Pulled and let go within one frame: held for that frame, like a tapped key.
            Queue(EventType::KeyUp, 0, {}, key);
        } else {
            ReleaseKey(key);
        }
        return;
    }
    if (axis == PadAxis::LeftX || axis == PadAxis::LeftY) {
        Vec2 sum;
        // Stick y is down-positive; the game's is up.
        for (const auto& a : _padAxes)
            sum += Shaped({a[static_cast<int>(PadAxis::LeftX)], -a[static_cast<int>(PadAxis::LeftY)]}, padDeadZone, 1.0f);
        _padMove = sum;
        UpdateKeyDirection();
    }
}

void EventSystem::PadLook() {
    Vec2 deflection;
    for (const auto& a : _padAxes) deflection += {a[static_cast<int>(PadAxis::RightX)], -a[static_cast<int>(PadAxis::RightY)]};
    const Vec2 rate = PadLookRate(Vec2::ClampMagnitude(deflection, 1.0f));
    const float dt = std::min(Time::unscaledDeltaTime(), 1.0f / 3.0f);
    if (rate == Vec2::zero() || dt <= 0.0f) {
        EndCentreDrag(kPadLook);
        return;
    }
    MoveCentreDrag(kPadLook, rate * dt);
}

bool EventSystem::Navigate(KeyCode key) {
    switch (PadButtonOf(key)) {
    case PadButton::DpadUp: MoveFocus({0, 1}); return true;
    case PadButton::DpadDown: MoveFocus({0, -1}); return true;
    case PadButton::DpadLeft: MoveFocus({-1, 0}); return true;
    case PadButton::DpadRight: MoveFocus({1, 0}); return true;
    case PadButton::A: {
        GameObject* f = _focus.get();
        if (!f || !Focusable(*f)) return false;
        // Pressed like a key presses its control: held while A is, clicked at its release.
        const int64_t pointerId = KeyPointer(key);
        if (Find(pointerId) || !HasRoomFor(pointerId)) return true;
        PointerState& p = Add(pointerId);
        p.key = true;
        const RectTransform* r = f->GetComponent<RectTransform>();
        p.data.position = r ? r->screenRect().center() : Vec2::zero();
        Press(p, f, false);
        return true;
    }
    case PadButton::B:
        if (!_focus) return false;
        _focus.reset();
        return true;
    default:
        return false;
    }
}

bool EventSystem::IsTouchControl(const Graphic& graphic) const {
    for (const Transform* t = graphic.transform(); t; t = t->parent()) {
        const GameObject* o = t->gameObject();
        if (const InputControl* c = o->GetComponent<InputControl>()) {
            if (o->GetComponent<VirtualJoystick>()) return true;
            for (const KeyBinding& b : keyboard.buttons)
                if (b.control == c->id) return true;
            return false;
        }
    }
    return false;
}

bool EventSystem::Focusable(const GameObject& object) const {
    if (!object.activeInHierarchy()) return false;
    const Button* button = object.GetComponent<Button>();
    const Slider* slider = object.GetComponent<Slider>();
    if (!(button && button->isActiveAndEnabled() && button->interactable()) && !(slider && slider->isActiveAndEnabled()))
        return false;
    // The controls the bindings press are the buttons' business, not the focus's.
    for (const Transform* t = object.transform(); t; t = t->parent())
        if (const InputControl* c = t->gameObject()->GetComponent<InputControl>())
            for (const KeyBinding& b : keyboard.buttons)
                if (b.control == c->id) return false;
    const RectTransform* r = object.GetComponent<RectTransform>();
    if (!r) return false;
    // On top where it sits: the hit at its middle is the control or a part of it.
    const Graphic* hit = Raycast(r->screenRect().center());
    for (const Transform* t = hit ? hit->gameObject()->transform() : nullptr; t; t = t->parent())
        if (t->gameObject() == &object) return true;
    return false;
}

void EventSystem::MoveFocus(Vec2 direction) {
    GameObject* from = _focus.get();
    if (from && !Focusable(*from)) from = nullptr;
    // Left and right on a focused slider move its value by a tenth.
    if (from && direction.y == 0.0f) {
        if (Slider* slider = from->GetComponent<Slider>()) {
            slider->set_value(slider->value() + direction.x * (slider->maxValue - slider->minValue) * 0.1f);
            return;
        }
    }
    const RectTransform* fromRect = from ? from->GetComponent<RectTransform>() : nullptr;
    const Vec2 origin = fromRect ? fromRect->screenRect().center() : Vec2::zero();
    GameObject* best = nullptr;
    float bestScore = 0;
    auto consider = [&](GameObject* o) {
        if (o == from || !Focusable(*o)) return;
        const Vec2 c = o->GetComponent<RectTransform>()->screenRect().center();
        float score;
        if (!fromRect) {
            // Nothing focused yet: the top-left control on screen.
            score = -c.y * 4.0f + c.x;
        } else {
            const Vec2 d = c - origin;
            const float along = Vec2::Dot(d, direction);
            const float across = std::fabs(Vec2::Dot(d, {direction.y, -direction.x}));
            // Within a cone of about 63 degrees either side of the pressed direction.
            if (along <= 0.0f || across > along * 2.0f) return;
            score = along + across * 2.0f;
        }
        if (!best || score < bestScore) {
            best = o;
            bestScore = score;
        }
    };
    for (Button* b : FindObjectsOfType<Button>()) consider(b->gameObject());
    for (Slider* s : FindObjectsOfType<Slider>()) consider(s->gameObject());
    if (best) _focus = best;
}

void EventSystem::ReleaseEverything(bool cancel) {
    // A device turned while the game was away says nothing about how it turns now.
    _gyro.Clear();
    _heldDirectionKeys.clear();
    // Controllers report their sticks again when they next move.
    for (auto& a : _padAxes)
        for (float& v : a) v = 0;
    for (auto& t : _triggerHeld) t[0] = t[1] = false;
    _padMove = Vec2::zero();
    EndCentreDrag(kPadLook);
    UpdateKeyDirection();
    for (size_t i = _pointers.size(); i-- > 0;) {
        if (i >= _pointers.size()) continue;
        PointerState& p = _pointers[i];
        const int64_t id = p.data.pointerId;
        if (p.key) {
            ReleaseKey(static_cast<KeyCode>(PointerEventData::kKeyPointerBase - id), cancel);
        } else if (cancel && IsFinger(p)) {
            // The finger is still on the glass: it waits on what it held, which takes it back
            // once the panel over it is gone.
            GameObject* held = p.data.pointerPress ? p.data.pointerPress.get() : p.data.pointerDrag.get();
            if (!held) held = p.waitingFor.get();
            if (p.down) Release(p, nullptr);
            Hover(p, nullptr);
            p.waitingFor = held;
            p.controlWasGone = false;
        } else if (p.down) {
            Release(p, cancel ? nullptr : HitObject(p.data.position));
            if (id != PointerEventData::kMousePointer) {
                Hover(p, nullptr);
                Remove(id);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Fingers waiting on a control

bool EventSystem::IsFinger(const PointerState& p) {
    const int64_t id = p.data.pointerId;
    return !p.key && id != PointerEventData::kMousePointer && id != kLockedMouse && id != kPadLook;
}

void EventSystem::HandOverWaitingFingers() {
    for (size_t i = 0; i < _pointers.size(); ++i) {
        PointerState& p = _pointers[i];
        GameObject* waiting = p.waitingFor.get();
        if (!waiting) continue;
        GameObject* control = HandlerObject<IPointerDownHandler>(waiting);
        if (!control) control = HandlerObject<IDragHandler>(waiting);
        // On top, under the finger or at its own middle (a thumb pushing a stick rests beyond its
        // rim): nothing covers it.
        const auto onTop = [control](const Graphic* hit) {
            for (const Transform* t = hit ? hit->gameObject()->transform() : nullptr; t; t = t->parent())
                if (t->gameObject() == control) return true;
            return false;
        };
        const RectTransform* r = control ? control->GetComponent<RectTransform>() : nullptr;
        const bool back = control && (onTop(Raycast(p.data.position)) || (r && onTop(Raycast(r->screenRect().center()))));
        // A control that never went away (a panel that left it uncovered) stays let go, as the
        // panel asked; one that went and came back takes the finger.
        if (!back) {
            p.controlWasGone = true;
            continue;
        }
        if (!p.controlWasGone) continue;
        Press(p, waiting);
        _pointers[i].data.eligibleForClick = false;
    }
}

// ---------------------------------------------------------------------------------------------
// Pointer records

EventSystem::PointerState* EventSystem::Find(int64_t id) {
    for (PointerState& p : _pointers)
        if (p.data.pointerId == id) return &p;
    return nullptr;
}

bool EventSystem::HasRoomFor(int64_t id) {
    if (_pointers.size() < kMaxPointers || Find(id)) return true;
    if (!_pointerFloodReported)
        Log::Warning("more than {} pointers held at once; presses of further pointers are ignored", kMaxPointers);
    _pointerFloodReported = true;
    return false;
}

// An existing record comes back with its state intact, so a mouse press keeps the hover target
// from before. References returned here and by Find point into the vector and become invalid when
// it grows or a record is removed.
EventSystem::PointerState& EventSystem::Add(int64_t id) {
    if (PointerState* p = Find(id)) return *p;
    PointerState& p = _pointers.emplace_back();
    p.data.pointerId = id;
    return p;
}

void EventSystem::Remove(int64_t id) {
    std::erase_if(_pointers, [id](const PointerState& p) { return p.data.pointerId == id; });
}

// The result points into the record list, so it should be used at once and not kept across input
// phases.
const PointerEventData* EventSystem::pointer(int64_t id) const {
    for (const PointerState& p : _pointers)
        if (p.data.pointerId == id) return &p.data;
    return nullptr;
}

const PointerEventData* EventSystem::PressOn(const GameObject& object) const {
    for (const PointerState& p : _pointers)
        if (p.down && p.data.pointerPress.get() == &object) return &p.data;
    return nullptr;
}

// A mouse that merely hovers has a record but is not down, and an unknown id also gives false.
bool EventSystem::IsPointerDown(int64_t id) const {
    for (const PointerState& p : _pointers)
        if (p.data.pointerId == id) return p.down;
    return false;
}

}  // namespace engine
