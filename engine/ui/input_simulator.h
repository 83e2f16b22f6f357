#pragma once

#include "engine/math/vec2.h"
#include "engine/ui/keyboard_controls.h"
#include "engine/ui/pad_input.h"
#include "engine/ui/sensor_event.h"

#include <cstdint>

namespace engine {

class Canvas;
class RectTransform;

// Input made up by tests and the autopilot. Everything goes into the current event system's
// queue, exactly as window events do, and is delivered in the next frame's input phase.
// Positions are screen pixels (y up) unless a canvas is given, then that canvas's units.
class InputSimulator {
public:
    static void PointerDown(int64_t pointerId, Vec2 screenPosition);
    static void PointerMove(int64_t pointerId, Vec2 screenPosition);
    static void PointerUp(int64_t pointerId, Vec2 screenPosition);
    static void PointerDown(int64_t pointerId, const Canvas& canvas, Vec2 canvasPosition);
    static void PointerMove(int64_t pointerId, const Canvas& canvas, Vec2 canvasPosition);
    static void PointerUp(int64_t pointerId, const Canvas& canvas, Vec2 canvasPosition);
    // Down and up at the same point.
    static void Tap(int64_t pointerId, Vec2 screenPosition);
    static void KeyDown(KeyCode key);
    static void KeyUp(KeyCode key);
    // The mouse while the cursor is locked, as relative mode reports it: movement in screen
    // pixels (x right, y up), and the left button, which acts at the screen centre. Dropped
    // with a warning when the cursor is not locked.
    static void LockedMouseMove(Vec2 delta);
    static void LockedMouseDown();
    static void LockedMouseUp();
    // A gyroscope reading, as the platform's would arrive; it counts only while a reader keeps
    // the gyroscope on (EventSystem::WantGyro).
    static void SensorUpdate(const SensorEvent& event);
    // A game controller's button and axis (the first controller unless a slot is given), as
    // its events would arrive.
    static void PadButtonChanged(PadButton button, bool down, int slot = 0);
    static void PadAxis(engine::PadAxis axis, float value, int slot = 0);

    // The centre of a control on screen, where a finger would touch it.
    [[nodiscard]] static Vec2 CenterOf(const RectTransform& rect);
};

}  // namespace engine
