#include "game/Scripts/Ptyr/rocket.h"

#include "game/Scripts/audio.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/scene_file.h"
#include "engine/math/quat.h"

#include <cmath>

namespace {

bool IsFinite(engine::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The rotation looking from `from` to `to` with the world up; `current` when that direction is
// empty or straight up or down, where no such rotation exists.
engine::Quat LookOrKeep(engine::Vec3 from, engine::Vec3 to, engine::Quat current) {
    const engine::Vec3 direction = (to - from).normalized();
    if (direction == engine::Vec3::zero()) return current;
    if (engine::Vec3::Cross(direction, engine::Vec3::up()).sqrMagnitude() < 1e-12f) return current;
    return engine::Quat::LookRotation(direction, engine::Vec3::up());
}

}  // namespace

void Rocket::Fire() {
    engine::Transform* t = transform();
    t->SetParent(nullptr, true);

    if (detonateEffectTemplate) {
        // The launch flash; only its effect is removed on schedule, the object ends itself.
        engine::GameObject* flash = engine::Instantiate(*detonateEffectTemplate, t->position(), engine::Quat::identity());
        const engine::GameObject* source = detonateEffectTemplate->Template();
        const auto* sourceEffect = source ? source->GetComponentInChildren<engine::ParticleEffect>(true) : nullptr;
        auto* flashEffect = flash ? flash->GetComponentInChildren<engine::ParticleEffect>(true) : nullptr;
        if (sourceEffect && flashEffect) engine::Destroy(flashEffect, sourceEffect->totalTime());
    }
    if (engine::ParticleEffect* trail = fireEffect.get()) {
        trail->gameObject()->SetActive(true);
        trail->Play();
    }
    Audio::PlayItOnce(fireClip, Audio::ClipType::Effect);
    if (flightClip) StartRoutine(Flight());
    if (engine::RigidBody* body = rigidbody()) body->isKinematic = false;
}

engine::Routine Rocket::Flight() {
    co_await engine::WaitSeconds(flightDelay);
    if (engine::AudioSource* motor =
            Audio::Play(flightClip, Audio::ClipType::Effect, transform(), flightMinDistance, flightMaxDistance))
        motor->loop = true;
}

void Rocket::OnPhysicsStep() {
    engine::RigidBody* body = rigidbody();
    if (!body || body->isKinematic) return;
    engine::Transform* t = transform();
    const engine::Vec3 position = t->position();
    // Past the range, or thrown out of the world by broken numbers: gone, and nobody is told.
    if (!IsFinite(position) || position.sqrMagnitude() > kRange * kRange) {
        engine::Destroy(gameObject());
        return;
    }

    const float dt = engine::Time::fixedDeltaTime();
    const engine::Quat current = t->rotation();
    const engine::Quat desired = LookOrKeep(position, _focus, current);
    engine::Quat rotation = current;
    if (engine::Quat::Angle(desired, current) < kSteerConeDegrees) {
        rotation = engine::Quat::Lerp(current, desired, dt * rotationSpeed);
        // Through the body like the position, so the world takes one pose change per step
        // instead of a teleport of the transform.
        body->MoveRotation(rotation);
    }
    const engine::Vec3 next = position + rotation * engine::Vec3::forward() * (speed * dt);
    if (!IsFinite(next)) {
        engine::Destroy(gameObject());
        return;
    }
    body->MovePosition(next);
}

void Rocket::Register(engine::TypeBuilder<Rocket>& t) {
    t.Name("Rocket")
        .Base<Bomb>()
        .Field("flightClip", &Rocket::flightClip)
        .Field("flightDelay", &Rocket::flightDelay)
        .Field("flightMinDistance", &Rocket::flightMinDistance)
        .Field("flightMaxDistance", &Rocket::flightMaxDistance)
        .Field("speed", &Rocket::speed)
        .Field("rotationSpeed", &Rocket::rotationSpeed)
        .Field("fireClip", &Rocket::fireClip)
        .Field("fireEffect", &Rocket::fireEffect)
        .Property("focus", &Rocket::focus, &Rocket::set_focus)
        .EntryPoint("Fire", &Rocket::Fire);
}

CROSSWIRE_REGISTER(Rocket)
