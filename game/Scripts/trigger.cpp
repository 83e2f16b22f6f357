/*
 * Puts enter and exit events through one tag test and hands the other collider's transform to the
 * matching signal.
 */
#include "game/Scripts/trigger.h"

#include "engine/physics/collider.h"

namespace {
constexpr const char* kEveryTag = "Untagged";
}

// Checked anew at each event, so changing targetTag while an object is inside can let through just
// one of its two events.
bool Trigger::Accepts(const engine::Collider& other) const {
    return targetTag == kEveryTag || other.CompareTag(targetTag);
}

void Trigger::OnTriggerEnter(engine::Collider& other) {
    if (Accepts(other)) onTriggerEnter.Invoke(other.transform());
}

void Trigger::OnTriggerExit(engine::Collider& other) {
    if (Accepts(other)) onTriggerExit.Invoke(other.transform());
}

void Trigger::Register(engine::TypeBuilder<Trigger>& t) {
    t.Name("Trigger")
        .Field("targetTag", &Trigger::targetTag)
        .Field("onTriggerEnter", &Trigger::onTriggerEnter)
        .Field("onTriggerExit", &Trigger::onTriggerExit);
}

CROSSWIRE_REGISTER(Trigger)
