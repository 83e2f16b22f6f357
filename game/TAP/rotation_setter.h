#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/data/registry.h"
#include "engine/math/quat.h"

// Turns its object back to a rest rotation, then removes itself. Deactivation snaps it there at
// once, so an object switched off while turning is never left half-way.
class RotationSetter : public engine::Component {
public:
    // Its local rotation is the rest rotation; empty means the identity.
    engine::Ref<engine::Transform> target;
    // Rate of the turn per second (1 to 60 in the editor).
    float speed = 10;

    void OnFrame() override;
    void OnDeactivate() override;

    static void Register(engine::TypeBuilder<RotationSetter>& t);

private:
    [[nodiscard]] engine::Quat Goal() const;
    // Below this many degrees the turn is over.
    static constexpr float kDoneAngle = 0.017444445f;
};
