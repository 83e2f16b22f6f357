#pragma once

#include "engine/ui/keyboard_controls.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The game's keys: which keys press which on-screen control ("Use", "Take", "Fire", "Exit"), walk
// ("Forward", ...) and pause, and which controller buttons do the same. The player may bind other
// keys to an action; the keys changed are kept in the preference store under "keyBindings"
// ("Fire=103;Use=101,32": an action, then its key codes), read whenever an event system starts,
// so they hold from the next run on as well. The controller's buttons are not rebound.
class KeyBindings {
public:
    static constexpr std::string_view kPreferenceKey = "keyBindings";

    enum class Kind { Control, Direction, Pause };
    struct Action {
        // The control id (or the walk direction's or the pause's name), and the caption's text id.
        std::string_view name;
        std::string_view caption;
        Kind kind;
        std::vector<engine::KeyCode> keys;
        std::vector<engine::PadButton> pad;
        engine::Vec2 direction{};
    };

    // Every action with its default keys, in the order the controls screen lists them.
    [[nodiscard]] static std::span<const Action> Defaults();
    // The keys bound to the action now (the stored ones, else the defaults); empty for no such action.
    [[nodiscard]] static std::vector<engine::KeyCode> KeysOf(std::string_view action);
    // The table in force, as the event system takes it.
    [[nodiscard]] static engine::KeyboardControls Controls();

    // Binds the key to the action alone. Another action holding the key gives it up and, when that
    // leaves it without keys, takes this action's previous first key instead: a swap, so no action
    // is ever left unbound. Kept at once and put in force in the current event system. An unknown
    // action is refused with an error in the log.
    static void Rebind(std::string_view action, engine::KeyCode key);
    // Every key back to the defaults (the stored bindings are forgotten), in force at once.
    static void Reset();
    // Puts the table in force into the current event system.
    static void Apply();

    // How a key is shown to the player ("F", "Space"); a controller button by its pad name ("A",
    // "RT").
    [[nodiscard]] static std::string KeyName(engine::KeyCode key);
    // The name of the first key of the action the player would press now: the controller's
    // button while a controller is in use, the keyboard's key on the desktop (keys or mouse used
    // last), nothing for a touch screen or an action without keys.
    [[nodiscard]] static std::string PromptFor(std::string_view action);
};
