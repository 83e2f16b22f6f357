#pragma once

#include "game/Scripts/audio.h"

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/data/registry.h"
#include "engine/math/quat.h"
#include "engine/math/vec3.h"

// What a vehicle sounds like from outside: an engine loop whose pitch and level climb with the
// vehicle's speed, and, while its turret traverses, the turret motor's whine. Both loops are
// positional on the vehicle and go with it. The speed is read from how far the vehicle moved over
// the frame, so the sound follows whatever drives it.
class VehicleSound : public engine::Component {
public:
    Audio::Clip engineClip;
    // None, or no turret: no whine.
    Audio::Clip turretClip;
    engine::Ref<engine::Transform> turret;
    // Heard at full volume up to minDistance, fading to maxDistance (metres).
    float minDistance = 15;
    float maxDistance = 1500;
    // The engine at rest and at fullSpeed (m/s) and beyond.
    float idlePitch = 0.8f;
    float fullPitch = 1.3f;
    float idleVolume = 0.5f;
    float fullVolume = 1;
    float fullSpeed = 10;
    // The turret whines at turretVolume from turretFullRate degrees a second of traverse.
    float turretFullRate = 20;
    float turretVolume = 0.6f;
    // How quickly the sound follows a change, per second: an engine spools, it does not jump.
    float response = 3;

    // 0 at rest, 1 at full speed, as the engine is heard now.
    [[nodiscard]] float effort() const { return _effort; }
    // 0 still, 1 at the full traverse rate, as the whine is heard now.
    [[nodiscard]] float traverse() const { return _traverse; }
    [[nodiscard]] engine::AudioSource* engineSource() const { return _engine.get(); }
    [[nodiscard]] engine::AudioSource* turretSource() const { return _turret.get(); }

    void OnStart() override;
    void OnFrame() override;

    static void Register(engine::TypeBuilder<VehicleSound>& t);

private:
    engine::AudioSource* Loop(const Audio::Clip& clip, float volume, float pitch);

    engine::Ref<engine::AudioSource> _engine;
    engine::Ref<engine::AudioSource> _turret;
    engine::Vec3 _lastPosition;
    engine::Quat _lastTurret;
    float _effort = 0;
    float _traverse = 0;
};
