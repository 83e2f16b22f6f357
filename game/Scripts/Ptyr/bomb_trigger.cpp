#include "game/Scripts/Ptyr/bomb_trigger.h"

#include "engine/core/game_object.h"

IBombTarget* BombTrigger::FindTarget(engine::Collider& other) {
    // The collider's own object first, then its ancestors, nearest first: a target's colliders
    // may sit on parts below it.
    engine::GameObject* object = other.gameObject();
    return object ? object->GetComponentInParent<IBombTarget>() : nullptr;
}

void BombTrigger::OnTriggerEnter(engine::Collider& other) {
    if (IBombTarget* target = FindTarget(other)) onTriggerEnter.Invoke(target);
}

void BombTrigger::OnTriggerExit(engine::Collider& other) {
    if (IBombTarget* target = FindTarget(other)) onTriggerExit.Invoke(target);
}

void BombTrigger::Register(engine::TypeBuilder<BombTrigger>& t) {
    t.Name("BombTrigger")
        .Field("onTriggerEnter", &BombTrigger::onTriggerEnter)
        .Field("onTriggerExit", &BombTrigger::onTriggerExit);
}

CROSSWIRE_REGISTER(BombTrigger)
