/*
 * Keeps a fixed table of open SDL controllers and turns SDL's controller events into calls on the
 * current EventSystem, naming each pad by its slot. An added event opens the device into a free
 * slot; button and axis events find that slot again through the device's instance id; a removed
 * event lets go of what the pad held, then closes it and empties the slot. Rumble goes the other
 * way, from the game to each open pad. The table gets its size before SDL starts, so when the
 * start fails the module stays installed with every slot empty.
 */
#include "engine/ui/game_controllers.h"
#include <SDL.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/event_system.h"
#include "engine/ui/pad_input.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <system_error>
#include <filesystem>

namespace engine {
namespace {

// SDL's axis range, either way.
constexpr float kAxisScale = 1.0f / 32767.0f;

// The instance id stays with a device while it is connected, unlike the device index, so it is
// what later events are matched by.
std::int32_t InstanceOf(SDL_GameController* c) { return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)); }

}  // namespace

GameControllers* GameControllers::Install(Engine& engine, const std::string& mappingFile) {
    auto* module = engine.AddModule(std::unique_ptr<GameControllers>(new GameControllers()));
    module->_slots.assign(kPadSlots, nullptr);
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Warning("No game controllers: SDL's controller layer cannot start ({})", SDL_GetError());
        return module;
    }
    module->_initialised = true;
    std::error_code ec;
    // With the error code, a path that cannot be examined counts as no file instead of throwing.
    if (!mappingFile.empty() && std::filesystem::is_regular_file(mappingFile, ec)) {
        const int added = SDL_GameControllerAddMappingsFromFile(mappingFile.c_str());
        if (added < 0) Log::Warning("controller mappings in {} not read: {}", mappingFile, SDL_GetError());
        else Log::Info("{} controller mappings from {}", added, mappingFile);
    }
    // The controllers already there are announced as added by the platform's first events.
    return module;
}

GameControllers* GameControllers::Current() { return Engine::CurrentModule<GameControllers>(); }

GameControllers::~GameControllers() {
    for (SDL_GameController*& c : _slots)
        if (c) SDL_GameControllerClose(std::exchange(c, nullptr));
    // Comes after the handles are closed, and only balances a start that succeeded.
    if (_initialised) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

int GameControllers::count() const {
    return static_cast<int>(std::count_if(_slots.begin(), _slots.end(), [](auto* c) { return c != nullptr; }));
}

int GameControllers::SlotOf(std::int32_t instanceId) const {
    for (int i = 0; i < static_cast<int>(_slots.size()); ++i)
        if (_slots[i] && InstanceOf(_slots[i]) == instanceId) return i;
    return -1;
}

void GameControllers::Open(int deviceIndex) {
    if (!_initialised || !SDL_IsGameController(deviceIndex)) return;
    // A device announced twice keeps the slot it has.
    if (SlotOf(SDL_JoystickGetDeviceInstanceID(deviceIndex)) >= 0) return;
    // The lowest empty slot is taken and the others never shift: with 0 and 1 open, unplugging 0
    // leaves the second pad at 1, and the next pad becomes 0.
    const auto free = std::find(_slots.begin(), _slots.end(), nullptr);
    if (free == _slots.end()) {
        Log::Warning("a controller more than {} is not read", kPadSlots);
        return;
    }
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) {
        Log::Warning("controller {} cannot be opened: {}", deviceIndex, SDL_GetError());
        return;
    }
    *free = c;
    const char* name = SDL_GameControllerName(c);
    Log::Info("controller {} plugged in: {}", free - _slots.begin(), name ? name : "unnamed");
}

void GameControllers::Close(std::int32_t instanceId) {
    const int slot = SlotOf(instanceId);
    // A pad that never got a slot ends here.
    if (slot < 0) return;
    // What it held is let go, so nothing stays pressed or pushed once it is gone.
    if (EventSystem* events = EventSystem::Current()) {
        // Runs while the handle is still open, since the button states below are read from it.
        for (int a = 0; a < static_cast<int>(PadAxis::Count); ++a) events->PadAxisMoved(slot, static_cast<PadAxis>(a), 0);
        // A pulled trigger is let go by its axis; the buttons without a click.
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX && b < static_cast<int>(PadButton::Count); ++b)
            if (SDL_GameControllerGetButton(_slots[slot], static_cast<SDL_GameControllerButton>(b)))
                events->PadButtonCancelled(slot, static_cast<PadButton>(b));
    }
    SDL_GameControllerClose(_slots[slot]);
    _slots[slot] = nullptr;
    Log::Info("controller {} unplugged", slot);
}

void GameControllers::HandleSdlEvent(const SDL_Event& e) {
    EventSystem* events = EventSystem::Current();
    // For an added device `which` is a device index; in the other events it is an instance id.
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
        Open(e.cdevice.which);
        return;
    case SDL_CONTROLLERDEVICEREMOVED:
        Close(e.cdevice.which);
        return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const int slot = SlotOf(e.cbutton.which);
        // Button numbers are cast straight to PadButton, so its values below LeftTrigger must
        // match SDL's; the triggers arrive as axes.
        if (slot < 0 || !events || e.cbutton.button >= static_cast<int>(PadButton::LeftTrigger)) return;
        const auto button = static_cast<PadButton>(e.cbutton.button);
        // SDL lets go of a removed pad's buttons before it says the pad is gone: no click then.
        if (e.type == SDL_CONTROLLERBUTTONUP && !SDL_GameControllerGetAttached(_slots[slot]))
            events->PadButtonCancelled(slot, button);
        else
            events->PadButtonChanged(slot, button, e.type == SDL_CONTROLLERBUTTONDOWN);
        return;
    }
    case SDL_CONTROLLERAXISMOTION: {
        const int slot = SlotOf(e.caxis.which);
        if (slot < 0 || !events || e.caxis.axis >= static_cast<int>(PadAxis::Count)) return;
        // The negative end reaches -32768, which scales to just under -1, hence the clamp.
        events->PadAxisMoved(slot, static_cast<PadAxis>(e.caxis.axis), std::clamp(e.caxis.value * kAxisScale, -1.0f, 1.0f));
        return;
    }
    default:
        return;
    }
}

void GameControllers::Rumble(float low, float high, float seconds) {
    GameControllers* self = Current();
    if (!self) return;
    // Maps 0 to 1 onto SDL's 16-bit range: 0.5 gives 32768, and anything above 1 gives 65535.
    const auto strength = [](float v) { return static_cast<Uint16>(std::lround(std::clamp(v, 0.0f, 1.0f) * 65535.0f)); };
    // Milliseconds, held to ten seconds at most: 0.25 gives 250.
    const auto ms = static_cast<Uint32>(std::lround(std::clamp(seconds, 0.0f, 10.0f) * 1000.0f));
    for (SDL_GameController* c : self->_slots)
        if (c) SDL_GameControllerRumble(c, strength(low), strength(high), ms);  // -1 where it has no motors
}

}  // namespace engine
