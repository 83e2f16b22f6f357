#pragma once

#include "engine/core/engine_module.h"
#include "engine/core/ref.h"
#include "engine/ui/gyro_reading.h"
#include "engine/ui/input_record.h"
#include "engine/ui/keyboard_controls.h"
#include "engine/ui/pad_input.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/sensor_event.h"

#include <cstddef>
#include <cstdint>
#include <vector>

union SDL_Event;

namespace engine {

class Canvas;
class Component;
class Engine;
class Graphic;
class InputJournal;

// Turns platform input into user-interface events. Pointer presses, moves and releases, and
// key presses, are queued as they arrive (from the window loop or from InputSimulator) and
// delivered in the engine's input phase, before the frame steps of that frame. Every pointer is
// tracked on its own: the mouse (id -1), each finger by its platform id, each bound key.
//
// A press hit-tests the topmost shown graphic that is a raycast target, then goes to the
// nearest object (the hit one or an ancestor) that has a down handler. Release, drag and
// end-drag go to the objects chosen at the press, even if their graphic was hidden meanwhile;
// a click goes out when the release is over the same click handler as the press. Dragging
// begins once the pointer is dragThreshold pixels from the press.
//
// While the cursor is locked (Cursor::SetLocked) the mouse reports movement only, so it looks
// around instead of pointing: its motion becomes drags of the virtual pointer kLockedMouse on the
// object under the screen centre. There is no press, release or click for it and no drag
// threshold; the first motion sends a begin-drag and a drag (both carrying that motion as their
// delta), each later one a drag. The drag ends (end-drag, delta zero) at the first input phase
// that brings no locked motion, at every lock change and at focus loss, so a new drag hit-tests
// the centre again and a look area hidden meanwhile stops getting input. Consecutive motions
// queued within one frame are merged into one drag, since look handlers keep only the last delta
// of a frame. Button presses while locked are presses of the mouse at the screen centre; a lock
// change cancels a mouse press in progress (release without click).
//
// Gyroscope readings come in as SensorEvents, queued and delivered with the rest; the frame's
// rate is gyroAngularVelocity(). The sensors run only for a reader that asks (WantGyro) every
// frame it reads: readings that arrive in a frame after one without a request are dropped, and
// the rate is then zero.
//
// Every input from outside the engine comes in through the queueing calls below (and
// HandleSdlEvent, which turns window events into them); each becomes one InputRecord, which a
// journal, when there is one, records or, replaying, replaces with the recorded ones.
class EventSystem : public EngineModule {
public:
    // Adds an event system to the engine, which owns it.
    static EventSystem* Install(Engine& engine);
    ~EventSystem() override;
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    // The current engine's event system, or null.
    [[nodiscard]] static EventSystem* Current();

    // Screen pixels a pressed pointer must travel before a drag begins.
    float dragThreshold = 10;
    KeyboardControls keyboard;
    // The virtual pointer that carries the mouse's movement while the cursor is locked.
    static constexpr int64_t kLockedMouse = -2;
    // Pointers tracked at once (fingers, the mouse, bound keys): more than any screen has
    // fingers. A press of yet another pointer is dropped, warned about once, so a flood of
    // distinct ids (a hostile replay) costs time in proportion to its length, not its square.
    static constexpr std::size_t kMaxPointers = 64;

    // Queue input; it is delivered in the next input phase. Positions are screen pixels, y up.
    void PointerDown(int64_t pointerId, Vec2 position);
    void PointerMove(int64_t pointerId, Vec2 position);
    void PointerUp(int64_t pointerId, Vec2 position);
    void KeyDown(KeyCode key);
    void KeyUp(KeyCode key);
    // Releases every held pointer and key (the window lost focus).
    void ReleaseAll();
    // Lets go of every held pointer and key in the next input phase, without clicks: the game
    // asks for it when something comes up over the controls (a panel, the pause menu), so a held
    // stick or key does not keep acting beneath it. The game's own request, not outside input,
    // so it is never journaled: a replay runs the same game and asks again.
    void ReleaseHeld();
    // Movement of the locked mouse in screen pixels, y up. Dropped unless the cursor is locked.
    void LockedMouseMove(Vec2 delta);
    // The left button while the cursor is locked: a press or release of the mouse at the screen
    // centre. Dropped unless the cursor is locked.
    void LockedMouseButton(bool down);
    // A gyroscope reading.
    void SensorUpdate(const SensorEvent& event);
    // A game controller's button or axis (slot 0 to kPadSlots - 1: which controller). Buttons
    // press controls through the bindings like keys; the left stick adds to the stick direction,
    // the right stick looks; the triggers also press as the buttons LeftTrigger and RightTrigger.
    void PadButtonChanged(int slot, PadButton button, bool down);
    // The button's press ends without a click (its controller went away while it was held).
    void PadButtonCancelled(int slot, PadButton button);
    void PadAxisMoved(int slot, PadAxis axis, float value);
    // Cursor calls this when the lock changes, so the change takes its place among the queued
    // events: motion queued before it still drags, and the drag ends right there.
    void CursorLockChanged();
    // The window's new size: the screen takes it at once.
    void ScreenResized(int width, int height);
    // The screen's density (at the start, or the window went to another display): the screen
    // takes it at once, and a recording keeps it, since a drag turns the view by it.
    void ScreenDensityChanged(float density);
    // The player asked for the pointer to be held in the window and hidden (a click on a look
    // area on the desktop), or to be let go: it happens at once, like Cursor::SetLocked.
    void RequestCursorLock(bool locked);

    // Records the input from now on, or replays it instead of the live sources; null stops.
    // The journal must outlive this system or be taken back first.
    void set_journal(InputJournal* journal) { _journal = journal; }
    [[nodiscard]] InputJournal* journal() const { return _journal; }
    // Frames the engine has run: the stamp of an input arriving now.
    [[nodiscard]] std::uint64_t frameCount() const;

    // Queues what a window event means for input: mouse (left button), fingers (touch-emulated
    // mouse events are ignored), keys (repeats ignored), focus loss. While the cursor is locked,
    // mouse motion is read as relative (xrel, yrel) and buttons act at the screen centre.
    void HandleSdlEvent(const SDL_Event& event);
    // Call once before opening the window: touches and the mouse stay separate streams, so a
    // tap never arrives twice.
    static void ConfigurePlatformHints();

    // A mouse position in a window (y down) as a screen position in pixels (y up).
    [[nodiscard]] Vec2 MousePosition(std::uint32_t windowId, int x, int y) const;
    // The topmost shown raycast-target graphic under the point, or nullptr.
    [[nodiscard]] Graphic* Raycast(Vec2 screenPosition) const;
    // The keyboard's and controllers' stick direction: held direction keys and the left sticks,
    // length at most 1.
    [[nodiscard]] Vec2 keyboardDirection() const { return _keyDirection; }

    // The right stick looks as a finger dragging on the view does (the virtual pointer kPadLook,
    // on the object under the screen centre): a deflection past padDeadZone, rescaled to 0..1 and
    // raised to padLookCurve, drags padLookSpeed screen pixels a second at most.
    float padLookSpeed = 700;
    float padLookCurve = 2;
    float padDeadZone = 0.2f;
    static constexpr int64_t kPadLook = -3;
    // The stick's look drag this frame for a raw deflection (before the frame time).
    [[nodiscard]] Vec2 PadLookRate(Vec2 deflection) const;

    enum class Device : std::uint8_t { Touch, Mouse, Keyboard, Controller };
    // What the player used last: prompts name a controller's buttons while it is one, and the
    // touch controls stay out of sight until the next touch.
    [[nodiscard]] Device lastDevice() const { return _lastDevice; }
    [[nodiscard]] bool controllerInUse() const { return _lastDevice == Device::Controller; }

    // The control the controller's focus is on (the d-pad moves it between the buttons and
    // sliders on screen, A presses it, B lets it go), or null.
    [[nodiscard]] GameObject* focused() const { return _focus.get(); }
    // Whether the d-pad can focus the object: an interactable button or slider on screen, not
    // covered by another control, and not one of the named controls the bindings press.
    [[nodiscard]] bool Focusable(const GameObject& object) const;
    // Whether the graphic is part of a touch control the bindings press (or the stick): what
    // stays out of sight while a controller is in use.
    [[nodiscard]] bool IsTouchControl(const Graphic& graphic) const;
    // The live record of a pointer that is down (or the hovering mouse), or nullptr.
    [[nodiscard]] const PointerEventData* pointer(int64_t pointerId) const;
    [[nodiscard]] bool IsPointerDown(int64_t pointerId) const;
    // A pointer held down whose press went to the object, or nullptr: a control switched off and
    // on again while a finger stays on it takes that finger back.
    [[nodiscard]] const PointerEventData* PressOn(const GameObject& object) const;

    // Keeps the gyroscope on for the next frame; a reader calls it in every frame step it reads.
    void WantGyro() { _gyroAsked = true; }
    // Someone asked for the gyroscope in this frame (the sensors follow it at the frame's end).
    [[nodiscard]] bool gyroAsked() const { return _gyroAsked; }
    // This frame's turn rate of the device or controller, radians per second about the screen's
    // axes (see SensorEvent); zero unless the gyroscope was asked for in the frame before.
    [[nodiscard]] Vec3 gyroAngularVelocity() const { return _gyro.angularVelocity(); }

    void OnInput() override;

private:
    friend class InputJournal;
    explicit EventSystem(Engine& engine);
    enum class EventType : std::uint8_t {
        PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, ReleaseAll, ReleaseHeld, LockedMove, LockChanged, Sensor,
        PadAxis, KeyCancel
    };
    struct InputEvent {
        EventType type;
        int64_t pointerId = 0;
        Vec2 position;
        KeyCode key = 0;
        SensorEvent sensor;
    };
    struct PointerState {
        PointerEventData data;
        Ref<GameObject> clickTarget;
        Vec2 lastDragPosition;
        bool down = false;
        // Held by a bound key, not a finger: told by how it was pressed, since a finger's id from
        // a file may fall among the keys' ids.
        bool key = false;
        // A finger still on the screen whose press reached nothing that handles it (the control
        // under it was switched off) or was let go beneath a panel: the control it was on, which
        // takes it over once that control handles presses again and is on top.
        Ref<GameObject> waitingFor;
        // The control waited on was seen switched off or covered since the finger began to wait.
        bool controlWasGone = false;
    };

    // Live input: the journal sees it (or drops it, replaying), then it takes effect.
    void Enter(const InputRecord& r);
    // A recorded input, fed back by a replaying journal.
    void Replay(const InputRecord& r) { Apply(r); }
    void Apply(const InputRecord& r);
    void Queue(EventType type, int64_t pointerId, Vec2 position, KeyCode key = 0, SensorEvent sensor = {});
    void Deliver(const InputEvent& e);
    // hover: a pointer on screen (a key presses its control without hovering it).
    void Press(PointerState& p, GameObject* hit, bool hover = true);
    void Move(PointerState& p, Vec2 position);
    void Release(PointerState& p, GameObject* over);
    void MoveLocked(Vec2 delta);
    void EndLockedDrag();
    // A drag of a virtual pointer on the object under the screen centre (the locked mouse, the
    // right stick); the first motion begins it.
    void MoveCentreDrag(int64_t pointerId, Vec2 delta);
    void EndCentreDrag(int64_t pointerId);
    void MovePadAxis(int64_t id, float value);
    // Hands each waiting finger to its control once that control is back (see waitingFor); the
    // taking over is a press without a click, since the finger never tapped it.
    void HandOverWaitingFingers();
    // A finger, not the mouse, a key or a virtual pointer.
    [[nodiscard]] static bool IsFinger(const PointerState& p);
    void PadLook();
    // A controller button's meaning for the focus (d-pad, A, B); true when it took the button.
    bool Navigate(KeyCode key);
    void MoveFocus(Vec2 direction);
    void Note(Device device) { _lastDevice = device; }
    void OnLockChanged();
    void Hover(PointerState& p, GameObject* over);
    void PressKey(KeyCode key);
    void ReleaseKey(KeyCode key, bool cancel = false);
    // Clicks go out for presses released over their button (focus loss) unless `cancel`.
    void ReleaseEverything(bool cancel = false);
    void UpdateKeyDirection();
    [[nodiscard]] GameObject* HitObject(Vec2 position) const;
    PointerState* Find(int64_t pointerId);
    // Whether a record for the pointer exists or may be made (see kMaxPointers).
    bool HasRoomFor(int64_t pointerId);
    PointerState& Add(int64_t pointerId);
    void Remove(int64_t pointerId);
    // Screen pixels per window unit, per axis (above 1 on high-density displays).
    [[nodiscard]] Vec2 MouseScale(std::uint32_t windowId) const;

    template <typename I>
    void Execute(GameObject* target, PointerEventData& data, const char* hook, void (I::*method)(PointerEventData&));

    Engine* _engine = nullptr;
    InputJournal* _journal = nullptr;
    std::vector<InputEvent> _queue;
    std::vector<InputEvent> _batch;
    std::vector<PointerState> _pointers;
    bool _pointerFloodReported = false;
    std::vector<KeyCode> _heldDirectionKeys;
    // Keys pressed in the batch being delivered: a release of one of them waits for the next
    // input phase, so a tap shorter than a frame is held for one frame and the game sees it.
    std::vector<KeyCode> _keysPressedNow;
    Vec2 _keyDirection;
    // Whether the batch being delivered brought locked motion; a batch without ends the drag.
    bool _lockedMotion = false;
    // The controllers' axes by slot, their left sticks' sum, and the triggers held as buttons.
    float _padAxes[kPadSlots][kPadAxisStride]{};
    bool _triggerHeld[kPadSlots][2]{};
    Vec2 _padMove;
    Ref<GameObject> _focus;
    Device _lastDevice = Device::Touch;
    GyroReading _gyro;
    // Asked for in the frame being run, and in the one before it (whose request holds now).
    bool _gyroAsked = false;
    bool _gyroWanted = false;
    std::vector<Ref<Component>> _targets;
    mutable std::vector<Canvas*> _canvases;
};

}  // namespace engine
