/*
 * Starts the loops once and then reshapes their pitch and volume each frame from measured motion.
 * OnStart stores the first position and turret rotation, which OnFrame compares with the current
 * ones to get rates. Each rate becomes a share from 0 to 1, and _effort and _traverse ease toward
 * those shares. A missing source is skipped while the easing goes on.
 */
#include "game/Scripts/Vehicle/vehicle_sound.h"

#include "engine/core/time.h"
#include "engine/data/scene_file.h"
#include "engine/math/mathf.h"

#include <cmath>

namespace {
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
// A full value of 0 or less counts as reached, which also avoids dividing by zero: 5 of 10 gives
// 0.5, 25 of 10 gives 1, and 5 of 0 gives 1.
float Share(float value, float full) { return full > 0 ? engine::Mathf::Clamp(value / full, 0.0f, 1.0f) : 1.0f; }

// Degrees between two rotations, exact for the small turns of one frame (where an arc cosine of
// the dot product loses them to rounding).
float TurnDegrees(engine::Quat from, engine::Quat to) {
    const engine::Quat d = engine::Quat::Inverse(from) * to;
    // In a unit quaternion the vector part has the length of the sine of half the angle and w is
    // its cosine, so the result below is doubled.
    const float sine = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A quaternion and its negative are the same rotation; without abs, a w of -1 would read as
    // 360 degrees instead of 0.
    return 2 * std::atan2(sine, std::abs(d.w)) * engine::Mathf::Rad2Deg;
}
}  // namespace

engine::AudioSource* VehicleSound::Loop(const Audio::Clip& clip, float volume, float pitch) {
    if (!clip) return nullptr;
    engine::AudioSource* source = Audio::Play(clip, Audio::ClipType::Effect, transform(), minDistance, maxDistance);
    if (!source) return nullptr;
    source->loop = true;
    source->volume = volume;
    source->pitch = pitch;
    return source;
}

void VehicleSound::OnStart() {
    _lastPosition = transform()->position();
    _engine = Loop(engineClip, idleVolume, idlePitch);
    if (engine::Transform* t = turret.get()) {
        _lastTurret = t->localRotation();
        // The whine starts silent and keeps looping, so OnFrame only has to raise its volume when
        // the turret turns.
        _turret = Loop(turretClip, 0, 1);
    }
}

void VehicleSound::OnFrame() {
    const float dt = engine::Time::deltaTime();
    // A stopped clock (the pause) holds the sound as it was.
    if (!(dt > 0)) return;
    // Exponential easing keeps the pace independent of the frame rate: with response 3, one frame
    // of 0.1 s closes about 26 percent of the gap, and two of 0.05 s together close the same.
    const float follow = 1 - std::exp(-response * dt);

    const engine::Vec3 position = transform()->position();
    const float speed = engine::Vec3::Distance(position, _lastPosition) / dt;
    _lastPosition = position;
    _effort += (Share(speed, fullSpeed) - _effort) * follow;
    if (engine::AudioSource* source = _engine.get()) {
        source->pitch = Lerp(idlePitch, fullPitch, _effort);
        source->volume = Lerp(idleVolume, fullVolume, _effort);
    }

    if (engine::Transform* t = turret.get()) {
        const engine::Quat now = t->localRotation();
        const float rate = TurnDegrees(_lastTurret, now) / dt;
        _lastTurret = now;
        _traverse += (Share(rate, turretFullRate) - _traverse) * follow;
        if (engine::AudioSource* source = _turret.get()) {
            source->volume = turretVolume * _traverse;
            // The motor labours a little as it starts and settles.
            source->pitch = Lerp(0.85f, 1.0f, _traverse);
        }
    }
}

void VehicleSound::Register(engine::TypeBuilder<VehicleSound>& t) {
    t.Name("VehicleSound")
        .Field("engineClip", &VehicleSound::engineClip)
        .Field("turretClip", &VehicleSound::turretClip)
        .Field("turret", &VehicleSound::turret)
        .Field("minDistance", &VehicleSound::minDistance)
        .Field("maxDistance", &VehicleSound::maxDistance)
        .Field("idlePitch", &VehicleSound::idlePitch)
        .Field("fullPitch", &VehicleSound::fullPitch)
        .Field("idleVolume", &VehicleSound::idleVolume)
        .Field("fullVolume", &VehicleSound::fullVolume)
        .Field("fullSpeed", &VehicleSound::fullSpeed)
        .Field("turretFullRate", &VehicleSound::turretFullRate)
        .Field("turretVolume", &VehicleSound::turretVolume)
        .Field("response", &VehicleSound::response);
}

CROSSWIRE_REGISTER(VehicleSound)
