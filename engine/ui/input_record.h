#pragma once

#include "engine/math/vec2.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace engine {

// Every kind of input that enters the engine from outside: the window's events and the
// simulated input of tests and the autopilot reach the event system as one of these. A new kind
// of input is one enumerator here and one row in InputKinds() (its name in replay files, the
// fields it carries and their bounds), plus what EventSystem does with it.
enum class InputKind : std::uint8_t {
    PointerDown,   // id: pointer, x, y: screen pixels (y up)
    PointerMove,   // id: pointer, x, y: screen pixels (y up)
    PointerUp,     // id: pointer, x, y: screen pixels (y up)
    KeyDown,       // id: key code
    KeyUp,         // id: key code
    ReleaseAll,    // the window lost focus
    LockedMove,    // x, y: movement of the locked mouse in screen pixels (y up)
    LockedButton,  // id: 1 pressed, 0 released (the left button while the cursor is locked)
    ScreenSize,    // x, y: the new size of the screen in pixels (the window was resized)
    CursorLock,    // id: 1 the player asked for the pointer to be held (and hidden), 0 let go
    Gyro,          // id: SensorSource, x, y, z: a gyroscope's turn rate, radians per second (SensorEvent)
    PadButton,     // id: controller slot × kPadButtonStride + button (PadButton), x: 1 pressed, 0 released, -1 let go without
                   // a click (the controller was unplugged)
    PadAxis,       // id: controller slot × kPadAxisStride + axis (PadAxis), x: -1 to 1 (a trigger 0 to 1)
    ScreenDensity, // x: the screen's density (Screen::density) at the start or as the window moved
};

// Which of a record's fields a kind uses, so files write and read only those.
enum InputField : std::uint8_t { kInputId = 1, kInputX = 2, kInputY = 4, kInputZ = 8 };

struct InputKindInfo {
    InputKind kind;
    // The kind's word in replay files.
    std::string_view name;
    std::uint8_t fields;
    // The id's accepted range, and the range of every x, y, z it carries (always finite).
    std::int64_t idLow = 0, idHigh = 0;
    float valueLow = 0, valueHigh = 0;
    // x, y, z must be whole numbers (a size in pixels).
    bool whole = false;
};

// One input as it arrived: its kind, what it carries, and how many frames the engine had run when
// it came (it is delivered in the next frame's input phase).
struct InputRecord {
    std::uint64_t frame = 0;
    InputKind kind = InputKind::ReleaseAll;
    std::int64_t id = 0;
    float x = 0, y = 0, z = 0;

    [[nodiscard]] Vec2 xy() const { return {x, y}; }
    friend bool operator==(const InputRecord&, const InputRecord&) = default;
};

// One row per kind, in enumerator order.
[[nodiscard]] std::span<const InputKindInfo> InputKinds();
[[nodiscard]] const InputKindInfo& InfoOf(InputKind kind);
// The kind named in a file, or null.
[[nodiscard]] const InputKindInfo* FindInputKind(std::string_view name);

}  // namespace engine
