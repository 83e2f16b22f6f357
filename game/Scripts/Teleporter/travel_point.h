#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/data/registry.h"
#include "engine/math/vec2.h"

#include <string>

// One place the car can take the player to. The car arrives on the first child of the path and
// drives along its children; the location content is shown while the car is there.
class TravelPoint : public engine::Component {
public:
    engine::Ref<engine::Transform> path;
    // Shown when the car arrives (behind the blink), hidden when it leaves for another trip.
    engine::Ref<engine::GameObject> location;
    // The text id of the place's name on the phone's map; none shows no name.
    std::string title;
    // Where the name sits from the middle of its map button, canvas units: to the left it ends
    // there, to the right it starts there, straight above or below it is centred.
    engine::Vec2 titleOffset{0, -50};

    static void Register(engine::TypeBuilder<TravelPoint>& t);
};
