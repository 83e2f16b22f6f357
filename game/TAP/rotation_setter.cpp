/*
 * Closes, frame by frame, part of the gap between an object's local rotation and a goal read anew,
 * so a target that turns meanwhile is followed. Both endings set the goal exactly before removing
 * the component.
 */
#include "game/TAP/rotation_setter.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"

engine::Quat RotationSetter::Goal() const {
    const engine::Transform* t = target.get();
    return t ? t->localRotation() : engine::Quat::identity();
}

void RotationSetter::OnFrame() {
    const engine::Quat goal = Goal();
    // The clamp stops a slow frame from overshooting: at speed 10, 0.02 s gives a step of 0.2,
    // while 0.2 s gives 2, cut to 1.
    const float t = engine::Mathf::Clamp01(engine::Time::deltaTime() * speed);
    const engine::Quat turned = engine::Quat::Lerp(transform()->localRotation(), goal, t);
    transform()->set_localRotation(turned);
    if (engine::Quat::Angle(turned, goal) < kDoneAngle) {
        transform()->set_localRotation(goal);
        gameObject()->RemoveComponent(this);
    }
}

void RotationSetter::OnDeactivate() {
    engine::Log::Info("Disable: {}", gameObject()->name);
    transform()->set_localRotation(Goal());
    gameObject()->RemoveComponent(this);
}

void RotationSetter::Register(engine::TypeBuilder<RotationSetter>& t) {
    t.Name("RotationSetter").Field("target", &RotationSetter::target).Field("speed", &RotationSetter::speed);
}

CROSSWIRE_REGISTER(RotationSetter)
