#pragma once

#include "engine/core/action.h"
#include "engine/math/vec2.h"

#include <SDL_keycode.h>

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// A platform key code (SDL_Keycode: SDLK_e, SDLK_SPACE, ...).
using KeyCode = std::int32_t;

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
    };
    std::vector<DirectionKey> directions{
        {SDLK_w, {0, 1}},  {SDLK_UP, {0, 1}},    {SDLK_s, {0, -1}},    {SDLK_DOWN, {0, -1}},
        {SDLK_a, {-1, 0}}, {SDLK_LEFT, {-1, 0}}, {SDLK_d, {1, 0}},     {SDLK_RIGHT, {1, 0}},
    };
    KeyCode pauseKey = SDLK_ESCAPE;

    // Raised (during input delivery, before the frame steps) when the pause key goes down.
    static inline Action<> onPause;

    // The control id bound to the key, or nullptr.
    [[nodiscard]] const std::string* ControlFor(KeyCode key) const {
        for (const KeyBinding& b : buttons)
            if (b.key == key) return &b.control;
        return nullptr;
    }
    [[nodiscard]] const DirectionKey* DirectionFor(KeyCode key) const {
        for (const DirectionKey& d : directions)
            if (d.key == key) return &d;
        return nullptr;
    }
};

}  // namespace engine
