#include "game/Scripts/Ptyr/bomb.h"

#include "game/Scripts/audio.h"

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/data/scene_file.h"
#include "engine/math/quat.h"

#include <algorithm>

namespace {
// The blast is heard from this close up to this far.
constexpr float kSoundMinDistance = 300;
constexpr float kSoundMaxDistance = 1000;
}  // namespace

engine::RigidBody* Bomb::rigidbody() {
    if (!_rigidbody) _rigidbody = GetComponent<engine::RigidBody>();
    return _rigidbody.get();
}

void Bomb::OnTargetEnter(IBombTarget* target) {
    if (!target) return;
    target->OnBombEnter(this);
    targets.emplace_back(target);
}

void Bomb::OnTargetExit(IBombTarget* target) {
    if (!target) return;
    target->OnBombExit(this);
    const engine::ObjectId id = engine::Ref<IBombTarget>(target).id();
    auto it = std::find_if(targets.begin(), targets.end(), [id](const engine::Ref<IBombTarget>& t) { return t.id() == id; });
    if (it != targets.end()) targets.erase(it);
}

void Bomb::OnContactEnter(const engine::Collision& collision) {
    // A bomb resting in a launcher or on a tank is kinematic until it is fired.
    if (engine::RigidBody* body = rigidbody(); body && body->isKinematic) return;
    // Several contacts can arrive before the end-of-frame removal; only the first one counts.
    if (_detonated) return;
    _detonated = true;

    engine::ContactPoint contact;
    if (collision.contactCount() > 0) {
        contact = collision.GetContact(0);
    } else {
        // No contact point reported: the blast is where the bomb is, facing back along its path.
        contact.point = transform()->position();
        contact.normal = -transform()->forward();
    }

    // Targets may change the list while they are told (a dying target leaves the volume): the
    // pass runs over the list as it stood.
    _told.assign(targets.begin(), targets.end());
    for (const engine::Ref<IBombTarget>& target : _told)
        if (IBombTarget* t = target.get()) t->OnBombDetonate(this, contact);
    _told.clear();

    Detonate(contact);
}

void Bomb::Detonate(const engine::ContactPoint& contact) {
    if (detonateEffectTemplate)
        engine::Instantiate(*detonateEffectTemplate, contact.point, engine::Quat::LookRotation(contact.normal, engine::Vec3::up()));
    // Left in the scene root, so the sound outlives the bomb.
    Audio::PlayItOnce(HeardClip(), Audio::ClipType::Effect, transform(), nullptr, kSoundMinDistance, kSoundMaxDistance);
    engine::Destroy(gameObject());
}

const std::shared_ptr<engine::AudioClip>& Bomb::HeardClip() const {
    if (!farExplosionClip) return explosionClip;
    const engine::AudioSystem* audio = engine::AudioSystem::Current();
    if (!audio) return explosionClip;
    const bool far = engine::Vec3::Distance(transform()->position(), audio->listenerPosition()) >= farDistance;
    return far ? farExplosionClip : explosionClip;
}

void Bomb::Register(engine::TypeBuilder<Bomb>& t) {
    t.Name("Bomb")
        .Field("force", &Bomb::force)
        .Field("isTankBullet", &Bomb::isTankBullet)
        .Field("explosionClip", &Bomb::explosionClip)
        .Field("farExplosionClip", &Bomb::farExplosionClip)
        .Field("farDistance", &Bomb::farDistance)
        .Field("detonateEffectTemplate", &Bomb::detonateEffectTemplate)
        .Field("_rigidbody", &Bomb::_rigidbody)
        .EntryPoint("OnTargetEnter", &Bomb::OnTargetEnter)
        .EntryPoint("OnTargetExit", &Bomb::OnTargetExit);
}

CROSSWIRE_REGISTER(Bomb)
