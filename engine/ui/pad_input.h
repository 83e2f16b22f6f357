#pragma once

#include <cstdint>

namespace engine {

// A game controller's buttons and axes as the engine names them, in the layout SDL's
// game-controller mapping gives every pad (A is the bottom face button, whatever its label).
// The triggers are also read as two extra buttons once pulled past half way.
enum class PadButton : std::uint8_t {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight, Misc, Paddle1, Paddle2, Paddle3, Paddle4, Touchpad,
    LeftTrigger, RightTrigger,
    Count
};

enum class PadAxis : std::uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

// Controllers played at once; a further one is not read until one of these is unplugged.
inline constexpr int kPadSlots = 8;
// Room per slot in an input record's id (pad-button, pad-axis).
inline constexpr int kPadButtonStride = 32;
inline constexpr int kPadAxisStride = 8;
static_assert(static_cast<int>(PadButton::Count) <= kPadButtonStride);
static_assert(static_cast<int>(PadAxis::Count) <= kPadAxisStride);

}  // namespace engine
