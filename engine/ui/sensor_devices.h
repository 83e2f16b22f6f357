#pragma once

#include "engine/core/engine_module.h"

#include <vector>

union SDL_Event;
struct _SDL_GameController;
struct _SDL_Sensor;

namespace engine {

class Engine;

// The platform's gyroscopes, on only while the game reads them: a phone's or tablet's own
// gyroscope and the gyroscope of every game controller that has one. A running gyroscope costs
// battery, so at the end of each frame they are switched on when a reader asked for them in that
// frame (EventSystem::WantGyro) and off again after the first frame without such a request.
// Windowed runs only; their readings reach the event system through its SDL events.
class SensorDevices final : public EngineModule {
public:
    static SensorDevices* Install(Engine& engine);
    [[nodiscard]] static SensorDevices* Current();
    ~SensorDevices() override;
    SensorDevices(const SensorDevices&) = delete;
    SensorDevices& operator=(const SensorDevices&) = delete;

    // Controllers plugged in while the gyroscopes are on get theirs switched on too.
    void HandleSdlEvent(const SDL_Event& event);
    [[nodiscard]] bool running() const { return _running; }

    void OnEndFrame() override;

private:
    SensorDevices() = default;
    void Start();
    void Stop();
    void OpenController(int deviceIndex);

    bool _initialised = false;
    bool _unavailable = false;
    bool _running = false;
    bool _reported = false;
    std::vector<_SDL_Sensor*> _sensors;
    std::vector<_SDL_GameController*> _controllers;
};

}  // namespace engine
