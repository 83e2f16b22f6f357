#pragma once

#include "game/Scripts/Player/i_useable.h"
#include "game/Scripts/Player/player.h"
#include "game/Scripts/Teleporter/travel_point.h"
#include "game/Scripts/Vehicle/ai.h"
#include "game/Scripts/Vehicle/vehicle.h"
#include "game/Scripts/audio.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/signal.h"
#include "engine/core/transform.h"
#include "engine/data/registry.h"

#include <string_view>

namespace engine {
class Collider;
}

// The player's car. Used, it seats the player and tilts the view down to the phone's map; a
// destination closes the phone, and behind a blink of the eyes the car jumps to the start of
// the destination's path, shows that location and drives along the path with its motor running.
// Releasing "Use" while seated, or the end of a trip, lets the player out. The car's animations
// sequence it: the code plays "GoToCar", "CloseSmart" and "OutOfCar" and the clips' events call
// the entry points back.
class Car : public engine::Component, public IUseable {
public:
    engine::Ref<engine::Animator> animator;
    engine::Ref<Vehicle> vehicle;
    engine::Ref<AI> ai;
    // The seat: the player is drawn to its position and to the rotation of its first child.
    engine::Ref<engine::Transform> playerPosition;
    engine::Signal<Player*> onPlayerInside;
    engine::Signal<Player*> onPlayerExit;
    Audio::Clip openDoorClip;
    Audio::Clip closeDoorClip;
    // Looped while the car drives a trip.
    Audio::Clip jobCar;
    // Where the car stands or is bound for; the scene sets the starting place.
    engine::Ref<TravelPoint> travelPoint;

    void OnUse(Player* player) override;
    // Entry points for the car's animation events and the scene's listeners.
    void OnEnter();
    void GoTravel(TravelPoint* travelPoint);
    void SmartClosed();
    // Ends the trip under way; without one it does nothing.
    void StopTravel();
    void OnExit();
    void OnOpenDoor();
    void OnCloseDoor();

    [[nodiscard]] Player* controller() const { return _controller.get(); }
    [[nodiscard]] bool entered() const { return _entered; }
    [[nodiscard]] float focusAngle() const { return _focusAngle; }
    [[nodiscard]] engine::AudioSource* jobSource() const { return _jobSource.get(); }
    [[nodiscard]] bool isTravel() const { return _isTravel; }

    void OnFrame() override;

    static void Register(engine::TypeBuilder<Car>& t);

private:
    void BlinkOnClose();
    // Contacts between the collider and every collider of the car and its active parts are off.
    void IgnoreCollision(engine::Collider* collider);
    void Play(std::string_view state);
    void PlayDoor(const Audio::Clip& clip);
    void DestroyMotorSound();
    static void ShowUse(bool shown);
    static void ShowDragArea(bool shown);

    engine::Ref<Player> _controller;
    float _focusAngle = 0;
    bool _entered = false;
    engine::Ref<engine::AudioSource> _jobSource;
    bool _isTravel = false;
};
