#pragma once

#include "engine/core/component.h"
#include "engine/core/signal.h"
#include "engine/data/registry.h"

#include <string>

namespace engine {
class Collider;
class Transform;
}  // namespace engine

// Passes on what enters and leaves its object's trigger collider, filtered by tag, so a scene
// can react to a trigger volume without code of its own (the tanks' rocket alarm is one).
class Trigger : public engine::Component {
public:
    // The tag to react to; "Untagged" reacts to every object, tagged or not.
    std::string targetTag = "Untagged";
    engine::Signal<engine::Transform*> onTriggerEnter;
    engine::Signal<engine::Transform*> onTriggerExit;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    static void Register(engine::TypeBuilder<Trigger>& t);

private:
    [[nodiscard]] bool Accepts(const engine::Collider& other) const;
};
