#pragma once

#include "game/Scripts/Ptyr/i_bomb_target.h"

#include "engine/core/component.h"
#include "engine/core/signal.h"
#include "engine/data/registry.h"
#include "engine/physics/collider.h"

// The blast volume of a bomb: reports each blast target that comes in or goes out, found on the
// collider's object or its nearest ancestor that has one.
class BombTrigger : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    static void Register(engine::TypeBuilder<BombTrigger>& t);

private:
    [[nodiscard]] static IBombTarget* FindTarget(engine::Collider& other);

    // Set in the data: wired to the bomb's OnTargetEnter and OnTargetExit.
    engine::Signal<IBombTarget*> onTriggerEnter;
    engine::Signal<IBombTarget*> onTriggerExit;
};
