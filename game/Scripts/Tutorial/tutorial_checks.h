#pragma once

#include "game/TutorialManager/bool_reference.h"

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/data/registry.h"
#include "engine/math/vec2.h"
#include "engine/ui/pointer_events.h"

#include <string_view>

class Player;
class Vehicle;

// The game's answers to the tutorial steps' questions: has the player tried the stick, dragged
// the view, pressed a button, faced the launcher, the car or a free place, destroyed a tank,
// finished a trip. Each check writes the shared record it is handed; one that writes nothing
// answers false, since the step machine clears the record before asking.
class TutorialChecks : public engine::Component {
public:
    // Set by a listener in the scene when a tank is destroyed; nothing in the game sets it.
    [[nodiscard]] bool tankIsDead() const { return _tankIsDead; }
    void set_tankIsDead(bool value) { _tankIsDead = value; }

    // Pushed forward at one ask (y above 0.5), pulled back at a later one (y below -0.9).
    void StickTested(BoolReference& result);
    // A drag is under way and its latest event moved.
    void DragCheck(BoolReference& result);
    void TakeButtonEnabled(BoolReference& result);
    void TakeButtonPressed(BoolReference& result);
    void FireButtonPressed(BoolReference& result);
    void UseButtonEnabled(BoolReference& result);
    void UseButtonPressed(BoolReference& result);
    void ExitButtonPressed(BoolReference& result);
    void JoystickInputNotZero(BoolReference& result);
    // The player's targeting ray, within its use reach, hits the launcher; nothing hit writes
    // nothing.
    void PturIsForward(BoolReference& result);
    void TankIsDead(BoolReference& result);
    // As PturIsForward, for the car.
    void CarIsForward(BoolReference& result);
    // True while the player sits in the car; writes nothing otherwise, so after a forward check it
    // lets the walk-up step pass also for a player who got straight in.
    void PlayerInCar(BoolReference& result);
    // The crosshair of the launcher the player looks through is on a live tank.
    void TankInSight(BoolReference& result);
    // Armed by seeing the car drive, true once when it is then seen braking.
    void TravelEnded(BoolReference& result);
    // The carried object's placement preview is green.
    void CanBePlace(BoolReference& result);
    // The targeting ray, within the put reach, hits a "PutArea" surface.
    void PutAreaIsForward(BoolReference& result);
    void PlayerCanMove(BoolReference& result);

    using Check = void (TutorialChecks::*)(BoolReference&);
    // The check registered under that name; null for none.
    [[nodiscard]] static Check Named(std::string_view name);

    static void Register(engine::TypeBuilder<TutorialChecks>& t);

protected:
    void OnActivate() override;
    void OnDeactivate() override;

private:
    void OnDrag(engine::PointerEventData& eventData);
    void OnEndDrag(engine::PointerEventData& eventData);
    // The component of type T on what the player's ray hits within its use reach; nothing hit
    // leaves `hit` false.
    template <typename T>
    [[nodiscard]] bool ForwardHas(bool& hit);
    // The vehicle on the object of the first active car in the scene.
    [[nodiscard]] static Vehicle* FindCarVehicle();

    bool _tankIsDead = false;
    engine::Ref<Player> player;
    engine::Ref<Vehicle> vehicle;
    engine::Vec2 deltaDrag;
    bool isForwarded = false;
    bool isTravel = false;
};
