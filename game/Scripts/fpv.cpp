#include "game/Scripts/fpv.h"

#include "game/Scripts/Player/player.h"
#include "game/UIInputSystem/u_input.h"

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/math/quat.h"
#include "engine/ui/ui_image.h"

#include <cmath>
#include <utility>

namespace {
constexpr const char* kWarningId = "DronIcon";
// The hum is heard from this close up to this far.
constexpr float kHumMinDistance = 1;
constexpr float kHumMaxDistance = 10;
// Seconds of scaled time between looks at whether the player has left the car.
constexpr float kCarCheckPeriod = 1;
// Horizontal moves shorter than this in one step count as hovering: no tilt, no turn of heading.
constexpr float kHoverStep = 0.1f;
}  // namespace

engine::RigidBody* FPV::rigidbody() {
    if (!_rigidbody) _rigidbody = GetComponent<engine::RigidBody>();
    return _rigidbody.get();
}

void FPV::ShowWarning(bool shown) {
    using Varnelo::UIInputSystem::UInput;
    if (auto* image = UInput::GetAxisComponent<engine::UIImage>(kWarningId)) image->set_enabled(shown);
    if (auto* animator = UInput::GetAxisComponent<engine::Animator>(kWarningId)) animator->set_enabled(shown);
}

void FPV::OnSpawn(SpawnData data) { StartRoutine(Targeting(std::move(data))); }

engine::Routine FPV::Targeting(SpawnData data) {
    engine::Transform* point = data.spawnpoint.get();
    engine::Ref<Player> player = point ? point->gameObject()->GetComponent<Player>() : nullptr;
    ShowWarning(true);
    if (!player) co_return;
    // A player riding a car is not dived at; the marker waits for them to get out.
    while (player && player->car) co_await engine::WaitSeconds(kCarCheckPeriod);
    point = data.spawnpoint.get();
    // Placed once: the drone does not follow the player afterwards.
    if (engine::Transform* marker = target.get(); marker && point && player) marker->set_position(point->position());
}

void FPV::OnStart() {
    if (engine::Transform* marker = target.get()) marker->SetParent(nullptr, true);
    lastPosition = transform()->position();
    if (engine::AudioSource* hum = Audio::Play(clip, Audio::ClipType::Effect, transform(), kHumMinDistance, kHumMaxDistance)) {
        hum->loop = true;
        _hum = hum;
    }
    Audio::PlayItOnce(spawnClip, Audio::ClipType::Voice);
    onArrive.Invoke(*this);
}

engine::Quat FPV::Attitude(engine::Vec3 moved, bool tiltable) const {
    const engine::Quat current = transform()->rotation();
    float a = std::sqrt(moved.x * moved.x + moved.z * moved.z);
    if (a < kHoverStep) a = 0;
    engine::Vec3 along{moved.x, 0, moved.z};
    if (a == 0) {
        const engine::Vec3 forward = transform()->forward();
        along = {forward.x, 0, forward.z};
    }
    // Nose straight up or down with no way to tell a heading: keep the present rotation.
    if (along.sqrMagnitude() <= 1e-10f) return current;
    const engine::Quat heading = engine::Quat::LookRotation(along, engine::Vec3::up());
    const float tilt = tiltable ? engine::Mathf::Clamp(a * rotationRatio / speed, -maxAngle, maxAngle) : 0.0f;
    return heading * engine::Quat::Euler(tilt, 0, 0);
}

void FPV::OnPhysicsStep() {
    const float h = engine::Time::fixedDeltaTime();
    const bool propellersValid = propellerSpeed > 0;
    const bool speedValid = speed > 0;
    if ((!propellersValid || !speedValid) && !_badDataReported) {
        // Both divide the flight formulas; the drone hangs instead of flying off to NaN.
        _badDataReported = true;
        engine::Log::Error("FPV '{}': propellerSpeed ({}) and speed ({}) must be positive; the drone will not fly", name(),
                           propellerSpeed, speed);
    }

    if (_start) currentPropellerSpeed += (propellerSpeed - currentPropellerSpeed) * engine::Mathf::Clamp(h * 0.5f, 0.0f, 1.0f);
    else currentPropellerSpeed += (0 - currentPropellerSpeed) * engine::Mathf::Clamp(engine::Time::deltaTime(), 0.0f, 1.0f);
    const float p = propellersValid ? currentPropellerSpeed / propellerSpeed : 0.0f;

    engine::Transform* self = transform();
    if (engine::Transform* marker = target.get()) {
        const float w = engine::Mathf::Clamp(h * speed * p, 0.0f, 1.0f);
        const engine::Vec3 position = self->position();
        const engine::Vec3 next = position + (marker->position() - position) * w;
        engine::RigidBody* body = rigidbodyMove ? rigidbody() : nullptr;
        if (body) body->MovePosition(next);
        else self->set_position(next);
    }

    if (engine::AudioSource* sound = _hum.get(); sound && h > 0 && diveSpeed > 0) {
        const float flown = engine::Vec3::Distance(self->position(), lastPosition) / h;
        sound->pitch = 1 + (divePitch - 1) * engine::Mathf::Clamp(flown / diveSpeed, 0.0f, 1.0f);
    }

    const engine::Quat desired = Attitude(self->position() - lastPosition, speedValid);
    self->set_rotation(engine::Quat::Lerp(self->rotation(), desired, engine::Mathf::Clamp(h * rotationSpeed * p, 0.0f, 1.0f)));

    for (const engine::Ref<engine::Transform>& ref : propellers)
        if (engine::Transform* propeller = ref.get()) propeller->Rotate(engine::Vec3::up(), currentPropellerSpeed, engine::Space::Self);

    lastPosition = self->position();
}

void FPV::OnDestroy() {
    // One shared warning: the first drone to go switches it off, even if another still flies.
    ShowWarning(false);
    if (engine::Transform* marker = target.get()) engine::Destroy(marker->gameObject());
}

void FPV::Register(engine::TypeBuilder<FPV>& t) {
    t.Name("FPV")
        .Field("speed", &FPV::speed)
        .Field("divePitch", &FPV::divePitch)
        .Field("diveSpeed", &FPV::diveSpeed)
        .Field("rigidbodyMove", &FPV::rigidbodyMove)
        .Field("rotationSpeed", &FPV::rotationSpeed)
        .Field("rotationRatio", &FPV::rotationRatio)
        .Field("propellerSpeed", &FPV::propellerSpeed)
        .Field("maxAngle", &FPV::maxAngle)
        .Field("_start", &FPV::_start)
        .Field("target", &FPV::target)
        .Field("propellers", &FPV::propellers)
        .Field("_rigidbody", &FPV::_rigidbody)
        .Field("clip", &FPV::clip)
        .Field("spawnClip", &FPV::spawnClip)
        .EntryPoint("set_start", &FPV::set_start);
}

CROSSWIRE_REGISTER(FPV)
