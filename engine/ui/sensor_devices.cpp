/*
 * Keeps the platform's gyroscopes open only while they are asked for. The end-of-frame step
 * compares the event system's request with the running state and starts or stops on a difference.
 * Open handles live in two lists from start to stop, while the SDL subsystems, once up, stay up
 * until destruction. In between, plug and unplug events keep the controller list current.
 */
#include "engine/ui/sensor_devices.h"
#include <SDL.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/event_system.h"

#include <algorithm>
#include <memory>

namespace engine {

SensorDevices* SensorDevices::Install(Engine& engine) {
    return engine.AddModule(std::unique_ptr<SensorDevices>(new SensorDevices()));
}

SensorDevices* SensorDevices::Current() { return Engine::CurrentModule<SensorDevices>(); }

SensorDevices::~SensorDevices() {
    // Handles are closed before their subsystems quit; when nothing runs, both lists are already
    // empty.
    Stop();
    if (_initialised) SDL_QuitSubSystem(SDL_INIT_SENSOR | SDL_INIT_GAMECONTROLLER);
}

void SensorDevices::OnEndFrame() {
    const EventSystem* events = EventSystem::Current();
    // A missing event system counts as no request, so running gyroscopes are then switched off.
    const bool wanted = events && events->gyroAsked();
    if (wanted && !_running) Start();
    else if (!wanted && _running) Stop();
}

void SensorDevices::Start() {
    // A failed start leaves _running false, so OnEndFrame calls again on each frame that wants
    // readings; this flag stops the retries and the repeated warning.
    if (_unavailable) return;
    if (!_initialised) {
        if (SDL_InitSubSystem(SDL_INIT_SENSOR | SDL_INIT_GAMECONTROLLER) != 0) {
            // Said once: without sensors the gyroscope setting simply does nothing here.
            Log::Warning("No gyroscope: the platform's sensors cannot start ({})", SDL_GetError());
            _unavailable = true;
            return;
        }
        _initialised = true;
    }
    _running = true;
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_GYRO) continue;
        if (SDL_Sensor* s = SDL_SensorOpen(i)) _sensors.push_back(s);
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenController(i);
    // Once a run, so a player without a gyroscope can tell why turning the device does nothing.
    if (!_reported) {
        _reported = true;
        Log::Info("gyroscopes on: {} of the device, {} of controllers", _sensors.size(), _controllers.size());
    }
}

void SensorDevices::OpenController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // The platform also announces the controllers that were there when it started.
    for (SDL_GameController* c : _controllers)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) return;
    // A controller is kept only once its gyroscope is really on, so Stop can switch off every
    // entry; others are closed again at once.
    if (SDL_GameControllerHasSensor(c, SDL_SENSOR_GYRO) &&
        SDL_GameControllerSetSensorEnabled(c, SDL_SENSOR_GYRO, SDL_TRUE) == 0) {
        _controllers.push_back(c);
        return;
    }
    SDL_GameControllerClose(c);
}

void SensorDevices::Stop() {
    for (SDL_Sensor* s : _sensors) SDL_SensorClose(s);
    _sensors.clear();
    for (SDL_GameController* c : _controllers) {
        SDL_GameControllerSetSensorEnabled(c, SDL_SENSOR_GYRO, SDL_FALSE);
        SDL_GameControllerClose(c);
    }
    _controllers.clear();
    _running = false;
}

void SensorDevices::HandleSdlEvent(const SDL_Event& event) {
    // Controllers plugged in while stopped need no record, as Start scans all that are connected.
    if (!_running) return;
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        OpenController(event.cdevice.which);
    } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
        // In a removal event SDL gives the instance id, while in an added event the same field is
        // a device index, hence the different lookups.
        const auto gone = std::find_if(_controllers.begin(), _controllers.end(), [&](SDL_GameController* c) {
            return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == event.cdevice.which;
        });
        if (gone == _controllers.end()) return;
        SDL_GameControllerClose(*gone);
        _controllers.erase(gone);
    }
}

}  // namespace engine
