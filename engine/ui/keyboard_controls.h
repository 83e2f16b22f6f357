#pragma once

#include "engine/core/action.h"
#include "engine/math/vec2.h"
#include "engine/ui/pad_input.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// A platform key code (an SDL_Keycode: SDLK_e, SDLK_SPACE, ...; the tables that name them live in
// the game, so this header needs no SDL).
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

// Which keys (and controller buttons) press which on-screen controls, which push the stick, and
// which ask for the pause menu. The engine ships none: the game supplies its table (Provide), and
// every event system starts with what the provider gives at that moment.
struct KeyboardControls {
    std::vector<KeyBinding> buttons;
    std::vector<DirectionKey> directions;
    std::vector<KeyCode> pauseKeys;

    // The game's table for event systems made from now on (and the caller may also set a live
    // system's `keyboard`); an empty function leaves new systems without keys.
    static void Provide(std::function<KeyboardControls()> provider) { Provider() = std::move(provider); }
    [[nodiscard]] static KeyboardControls Provided() { return Provider() ? Provider()() : KeyboardControls{}; }

    // While set, the next key pressed goes to it instead of any control (a settings screen waiting
    // for the key to bind); it is cleared before it is called.
    static inline std::function<void(KeyCode)> onCapture;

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

private:
    static std::function<KeyboardControls()>& Provider() {
        static std::function<KeyboardControls()> provider;
        return provider;
    }
};

}  // namespace engine
