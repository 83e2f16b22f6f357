/*
 * Decides which keys and controller buttons trigger each action by laying the player's stored keys
 * over a fixed table of defaults. The bindings are not cached: KeysOf, Controls and Rebind parse
 * the preference entry anew on each call, so a change counts as soon as Store has written it.
 * Rebind and Reset alter the entry and then call Apply, which hands a freshly built control set to
 * the current event system. Controller buttons come from the table alone and are not stored.
 */
#include "game/Scripts/Settings/key_bindings.h"

#include "game/Translator/translated_text.h"

#include "engine/core/log.h"
#include "engine/platform/preference_store.h"
#include "engine/ui/event_system.h"

#include <SDL_keyboard.h>

#include <algorithm>
#include <charconv>
#include <map>

namespace {

using engine::KeyCode;
using engine::PadButton;
using Kind = KeyBindings::Kind;

// A function-local static, so the table is built on first use, even during static initialization,
// and pointers from FindAction stay valid. The action names are also the names in the stored
// entry: after a rename the old piece no longer matches and its keys are skipped.
const std::vector<KeyBindings::Action>& Table() {
    static const std::vector<KeyBindings::Action> table{
        {"Use", "ControlUse", Kind::Control, {SDLK_e}, {PadButton::A}},
        {"Take", "ControlTake", Kind::Control, {SDLK_t}, {PadButton::X}},
        {"Fire", "ControlFire", Kind::Control, {SDLK_f, SDLK_SPACE}, {PadButton::RightTrigger, PadButton::RightShoulder}},
        {"Exit", "ControlExit", Kind::Control, {SDLK_q}, {PadButton::B}},
        {"Forward", "ControlForward", Kind::Direction, {SDLK_w, SDLK_UP}, {}, {0, 1}},
        {"Back", "ControlBackward", Kind::Direction, {SDLK_s, SDLK_DOWN}, {}, {0, -1}},
        {"Left", "ControlLeft", Kind::Direction, {SDLK_a, SDLK_LEFT}, {}, {-1, 0}},
        {"Right", "ControlRight", Kind::Direction, {SDLK_d, SDLK_RIGHT}, {}, {1, 0}},
        {"Pause", "ControlPause", Kind::Pause, {SDLK_ESCAPE}, {PadButton::Start}},
    };
    return table;
}

const KeyBindings::Action* FindAction(std::string_view name) {
    for (const KeyBindings::Action& a : Table())
        if (a.name == name) return &a;
    return nullptr;
}

// The stored keys by action: "Name=code,code;Name=code". Pieces that do not read as an action of
// the table with whole-number codes are skipped (with one warning), so a damaged entry costs
// only that action its stored keys.
std::map<std::string, std::vector<KeyCode>, std::less<>> Stored() {
    std::map<std::string, std::vector<KeyCode>, std::less<>> out;
    const std::string text = engine::PreferenceStore::Main().GetString(KeyBindings::kPreferenceKey);
    bool damaged = false;
    std::string_view rest = text;
    while (!rest.empty()) {
        // Without a further semicolon the min turns npos into the rest of the text, and the next
        // one keeps the skip inside it. "Fire=102,32;Use=101" gives a piece of 11 characters and
        // drops 12, then a piece of 7 that empties the rest.
        const size_t end = std::min(rest.find(';'), rest.size());
        const std::string_view piece = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        const size_t eq = piece.find('=');
        if (eq == std::string_view::npos || !FindAction(piece.substr(0, eq))) {
            // An empty piece, as between two semicolons, does not count as damage.
            damaged = damaged || !piece.empty();
            continue;
        }
        std::vector<KeyCode> keys;
        std::string_view codes = piece.substr(eq + 1);
        bool ok = !codes.empty();
        while (ok && !codes.empty()) {
            const size_t comma = std::min(codes.find(','), codes.size());
            KeyCode k = 0;
            const auto r = std::from_chars(codes.data(), codes.data() + comma, k);
            // The number has to fill the whole stretch up to the comma, so "10x" or nothing at all
            // fails. One bad code rejects the action's entire list instead of leaving it with some
            // of its keys.
            ok = r.ec == std::errc() && r.ptr == codes.data() + comma && k != 0 && !engine::IsPadKey(k);
            if (ok) keys.push_back(k);
            codes.remove_prefix(std::min(comma + 1, codes.size()));
        }
        // If an action appears twice, its last readable piece wins.
        if (ok) out[std::string(piece.substr(0, eq))] = std::move(keys);
        else damaged = true;
    }
    if (damaged) engine::Log::Warning("stored key bindings \"{}\" partly unreadable; those actions keep their default keys", text);
    return out;
}

// Replaces the whole entry, so the map must hold every action whose stored keys are to survive.
void Store(const std::map<std::string, std::vector<KeyCode>, std::less<>>& keys) {
    std::string text;
    for (const auto& [name, codes] : keys) {
        if (!text.empty()) text += ';';
        text += name;
        text += '=';
        for (size_t i = 0; i < codes.size(); ++i) {
            if (i > 0) text += ',';
            text += std::to_string(codes[i]);
        }
    }
    engine::PreferenceStore::Main().SetString(KeyBindings::kPreferenceKey, text);
}

// The game's table is the one every event system starts with, and texts name its keys: a hint's
// "[[Fire]]" reads " (F)" on the keyboard, " (RT)" on a controller.
std::string Mark(std::string_view action) {
    // An action without a key to name leaves no empty brackets in the text.
    const std::string key = KeyBindings::PromptFor(action);
    return key.empty() ? std::string() : " (" + key + ")";
}
// The comma expression runs both registrations during static initialization; the bool exists only
// to hold them.
const bool kProvided = (engine::KeyboardControls::Provide(&KeyBindings::Controls),
                        Varnelo::Translator::TranslatedText::SetMarkSource(&Mark), true);

}  // namespace

std::span<const KeyBindings::Action> KeyBindings::Defaults() { return Table(); }

// Stored keys replace the defaults entirely, they do not add to them. An unknown action has no
// keys.
std::vector<KeyCode> KeyBindings::KeysOf(std::string_view action) {
    const Action* a = FindAction(action);
    if (!a) return {};
    const auto stored = Stored();
    const auto it = stored.find(action);
    return it != stored.end() ? it->second : a->keys;
}

engine::KeyboardControls KeyBindings::Controls() {
    (void)kProvided;
    engine::KeyboardControls c;
    // Parsed once for the whole table, where KeysOf would parse it per action; the loop refers
    // into this map, so it has to outlive the loop.
    const auto stored = Stored();
    for (const Action& a : Table()) {
        const auto it = stored.find(a.name);
        const std::vector<KeyCode>& keys = it != stored.end() ? it->second : a.keys;
        for (KeyCode k : keys) {
            if (a.kind == Kind::Control) c.buttons.push_back({k, std::string(a.name)});
            else if (a.kind == Kind::Direction) c.directions.push_back({k, a.direction});
            else c.pauseKeys.push_back(k);
        }
        // A button listed for a direction would be ignored here.
        for (PadButton b : a.pad) {
            if (a.kind == Kind::Control) c.buttons.push_back({engine::PadKey(b), std::string(a.name)});
            else if (a.kind == Kind::Pause) c.pauseKeys.push_back(engine::PadKey(b));
        }
    }
    return c;
}

void KeyBindings::Rebind(std::string_view action, KeyCode key) {
    const Action* target = FindAction(action);
    if (!target || key == 0 || engine::IsPadKey(key)) {
        engine::Log::Error("no key binding for \"{}\" to change", action);
        return;
    }
    std::map<std::string, std::vector<KeyCode>, std::less<>> keys;
    // Collects the current keys of all actions because Store rewrites the entry as a whole. After
    // one change the unchanged actions are stored too.
    for (const Action& a : Table()) keys[std::string(a.name)] = KeysOf(a.name);
    std::vector<KeyCode>& mine = keys[std::string(action)];
    // Taken before the list is overwritten: it is what another action gets in exchange.
    const KeyCode previous = mine.empty() ? 0 : mine.front();
    for (auto& [name, codes] : keys) {
        if (name == action || std::find(codes.begin(), codes.end(), key) == codes.end()) continue;
        std::erase(codes, key);
        // Only an action left with no key receives the previous one. With the defaults, "Use" set
        // to T leaves "Take" empty, so it gets E; "Use" set to Space merely takes Space from
        // "Fire", which keeps F.
        if (codes.empty() && previous != 0 && previous != key) codes.push_back(previous);
    }
    // The new key replaces the full list: "Fire" set to G no longer answers to F or Space.
    mine = {key};
    Store(keys);
    Apply();
}

void KeyBindings::Reset() {
    engine::PreferenceStore::Main().DeleteKey(kPreferenceKey);
    Apply();
}

void KeyBindings::Apply() {
    // Without a current event system there is nothing to update, and the stored entry waits for
    // the next call of Controls.
    if (engine::EventSystem* events = engine::EventSystem::Current()) events->keyboard = Controls();
}

std::string KeyBindings::KeyName(KeyCode key) {
    if (engine::IsPadKey(key)) {
        static constexpr const char* kPad[] = {"A", "B", "X", "Y", "Back", "Guide", "Start", "LS", "RS", "LB", "RB",
                                               "D-pad up", "D-pad down", "D-pad left", "D-pad right", "Misc",
                                               "P1", "P2", "P3", "P4", "Touchpad", "LT", "RT"};
        // The button's number is the index, so the names must keep the order of PadButton; a
        // number past the end reads "?".
        const auto b = static_cast<size_t>(engine::PadButtonOf(key));
        return b < std::size(kPad) ? kPad[b] : "?";
    }
    const char* name = SDL_GetKeyName(key);
    return name && *name ? name : "?";
}

// Names one key for the device in use, the first in the list: "Fire" gives "RT" on a controller
// and "F" on the keyboard by default. "Forward" has no controller button, so there it gives an
// empty string.
std::string KeyBindings::PromptFor(std::string_view action) {
    const Action* a = FindAction(action);
    if (!a) return {};
    const engine::EventSystem* events = engine::EventSystem::Current();
    if (events && events->controllerInUse()) return a->pad.empty() ? std::string() : KeyName(engine::PadKey(a->pad.front()));
    // A finger on the screen presses the control itself: no key to name.
    if (events && events->lastDevice() == engine::EventSystem::Device::Touch) return {};
    const std::vector<KeyCode> keys = KeysOf(action);
    return keys.empty() ? std::string() : KeyName(keys.front());
}
