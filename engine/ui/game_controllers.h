#pragma once

#include "engine/core/engine_module.h"

#include <cstdint>
#include <string>
#include <vector>

union SDL_Event;
struct _SDL_GameController;

namespace engine {

class Engine;

// The game controllers plugged in, through SDL's game-controller layer: the mapping database
// SDL ships (plus SDL_GAMECONTROLLERCONFIG, and a gamecontrollerdb.txt the player keeps in the
// data folder) gives every known pad the same buttons and axes. Controllers come and go at any
// time; each open one holds a slot (0 to kPadSlots - 1) and its buttons and axes go to the event
// system as that slot's input, so a recording keeps them and a replay plays them back. An
// unplugged controller lets go of everything it held.
class GameControllers final : public EngineModule {
public:
    // Starts SDL's game-controller layer; when it cannot start, the module stays and does nothing.
    static GameControllers* Install(Engine& engine, const std::string& mappingFile = {});
    [[nodiscard]] static GameControllers* Current();
    ~GameControllers() override;
    GameControllers(const GameControllers&) = delete;
    GameControllers& operator=(const GameControllers&) = delete;

    // Controllers added or removed, and their buttons and axes.
    void HandleSdlEvent(const SDL_Event& event);
    [[nodiscard]] int count() const;

    // Shakes every controller that can: low and high motor strength 0 to 1, for some seconds.
    static void Rumble(float low, float high, float seconds);

private:
    GameControllers() = default;
    void Open(int deviceIndex);
    void Close(std::int32_t instanceId);
    [[nodiscard]] int SlotOf(std::int32_t instanceId) const;

    bool _initialised = false;
    // By slot; null where none is open.
    std::vector<_SDL_GameController*> _slots;
};

}  // namespace engine
