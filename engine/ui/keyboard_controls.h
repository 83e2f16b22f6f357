#pragma once

#include "engine/core/action.h"
#include "engine/math/vec2.h"
#include "engine/ui/pad_input.h"

#include <SDL_keycode.h>

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// A platform key code (SDL_Keycode: SDLK_e, SDLK_SPACE, ...).
using KeyCode = std::int32_t;

// A controller button as a key code: codes from kPadKeyBase up, one run of kPadButtonStride per
// controller slot, far above every keyboard code. Bindings name slot 0; every slot presses alike.
inline constexpr KeyCode kPadKeyBase = 0x60000000;
[[nodiscard]] constexpr KeyCode PadKey(PadButton button, int slot = 0) {
    return kPadKeyBase + slot * kPadButtonStride + static_cast<KeyCode>(button);
}
[[nodiscard]] constexpr bool IsPadKey(KeyCode key) {
    return key >= kPadKeyBase && key < kPadKeyBase + kPadSlots * kPadButtonStride;
}
// The slot-0 code of a pad key (any other key as it is): the form bindings are written in.
[[nodiscard]] constexpr KeyCode BindingKey(KeyCode key) {
    return IsPadKey(key) ? kPadKeyBase + (key - kPadKeyBase) % kPadButtonStride : key;
}
[[nodiscard]] constexpr PadButton PadButtonOf(KeyCode key) {
    return static_cast<PadButton>((key - kPadKeyBase) % kPadButtonStride);
}

struct KeyBinding {
    KeyCode key = 0;
    // The InputControl id the key presses.
    std::string control;
};

struct DirectionKey {
    KeyCode key = 0;
    Vec2 direction;
};

// Desktop habits: which keys press which on-screen controls, which keys push the stick, and the
// key that asks for the pause menu.
struct KeyboardControls {
    std::vector<KeyBinding> buttons{
        {SDLK_e, "Use"}, {SDLK_t, "Take"}, {SDLK_f, "Fire"}, {SDLK_SPACE, "Fire"}, {SDLK_q, "Exit"},
        {PadKey(PadButton::A), "Use"}, {PadKey(PadButton::X), "Take"}, {PadKey(PadButton::B), "Exit"},
        {PadKey(PadButton::RightTrigger), "Fire"}, {PadKey(PadButton::RightShoulder), "Fire"},
    };
    std::vector<DirectionKey> directions{
        {SDLK_w, {0, 1}},  {SDLK_UP, {0, 1}},    {SDLK_s, {0, -1}},    {SDLK_DOWN, {0, -1}},
        {SDLK_a, {-1, 0}}, {SDLK_LEFT, {-1, 0}}, {SDLK_d, {1, 0}},     {SDLK_RIGHT, {1, 0}},
    };
    // Keys (and controller buttons) that ask for the pause menu.
    std::vector<KeyCode> pauseKeys{SDLK_ESCAPE, PadKey(PadButton::Start)};

    // Raised (during input delivery, before the frame steps) when the pause key goes down.
    static inline Action<> onPause;

    // The control id bound to the key, or nullptr.
    [[nodiscard]] const std::string* ControlFor(KeyCode key) const {
        key = BindingKey(key);
        for (const KeyBinding& b : buttons)
            if (b.key == key) return &b.control;
        return nullptr;
    }
    [[nodiscard]] bool IsPause(KeyCode key) const {
        key = BindingKey(key);
        for (KeyCode k : pauseKeys)
            if (k == key) return true;
        return false;
    }
    [[nodiscard]] const DirectionKey* DirectionFor(KeyCode key) const {
        key = BindingKey(key);
        for (const DirectionKey& d : directions)
            if (d.key == key) return &d;
        return nullptr;
    }
};

}  // namespace engine
