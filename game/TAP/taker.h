#pragma once

#include "game/TAP/ghost_tap.h"
#include "game/TAP/i_tap.h"

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/data/registry.h"
#include "engine/render/material.h"

#include <memory>

// Carries one scene object at a time. Taking switches the object off and flies a stripped copy
// of it into the hand, while a second copy, the placement preview, shows where it would go;
// putting flies the carried copy to the preview's pose, then moves the real object there and
// switches it back on.
//
// A Take while a put flight is still under way is refused until that flight has ended (the
// flight still needs the object it is putting). A Put while the take flight is still under way
// ends the take flight first, so only one flight ever moves the copy.
class Taker : public engine::Component {
public:
    // The carried copy is attached to it.
    engine::Ref<engine::Transform> hand;
    // Rate of both flights per second (1 to 30 in the editor).
    float speed = 10;
    // The preview's paint while putting is allowed and while it is blocked.
    std::shared_ptr<engine::Material> green;
    std::shared_ptr<engine::Material> red;
    // The pair for players who tell green from red badly: blue and orange, the blocked one also
    // striped so it reads without colour. Used while colourSafe is on.
    std::shared_ptr<engine::Material> blue;
    std::shared_ptr<engine::Material> orange;
    bool colourSafe = false;

    // The paint for putting allowed or blocked, by the colour setting.
    [[nodiscard]] const std::shared_ptr<engine::Material>& canPutPaint() const { return colourSafe && blue ? blue : green; }
    [[nodiscard]] const std::shared_ptr<engine::Material>& blockedPaint() const { return colourSafe && orange ? orange : red; }
    // Switches the pair; a preview on show is repainted at once.
    void set_colourSafe(bool value);
    // The placement preview while something is carried; empty otherwise.
    engine::Ref<GhostTAP> ghost;

    // Starts carrying the scene object of item. Ignored while something is carried or put.
    void Take(engine::Transform* item);
    // Sets the carried object down at the preview, when the preview is shown and green.
    void Put();

    // A put flight is under way: the object is on its way to the preview's pose.
    [[nodiscard]] bool putting() const { return _putting; }

    void OnDeactivate() override;

    static void Register(engine::TypeBuilder<Taker>& t);

private:
    // Leaves only what shows the object: no game logic (rotation setters excepted), no bodies,
    // no colliders, no cameras, on the copy's active objects.
    static void Strip(engine::GameObject& copy);
    engine::Routine MoveToHand();
    engine::Routine MoveToPut(engine::Vec3 position, engine::Quat rotation);

    engine::Ref<engine::GameObject> original;
    engine::Ref<engine::Transform> copy;
    engine::Ref<ITAP> tap;

    engine::RoutineHandle _takeFlight;
    bool _putting = false;
};
