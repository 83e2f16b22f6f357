#pragma once

#include "game/Scripts/Ptyr/i_bomb_target.h"

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/data/asset.h"
#include "engine/data/registry.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigid_body.h"

#include <memory>
#include <vector>

// A projectile that explodes at its first contact while it is not kinematic. The blast tests no
// distances: it reaches the targets that its blast volume (a trigger with a BombTrigger wired to
// OnTargetEnter and OnTargetExit) holds at that moment.
class Bomb : public engine::Component {
public:
    // Blast strength handed to the targets.
    float force = 10;
    // Fired by an enemy tank: enemy units ignore its blast.
    bool isTankBullet = false;
    std::shared_ptr<engine::AudioClip> explosionClip;
    // Heard instead of explosionClip by a listener at least farDistance metres away: what is left
    // of a blast once the air has taken its crack. None: explosionClip at every distance.
    std::shared_ptr<engine::AudioClip> farExplosionClip;
    float farDistance = 150;
    // Blast effect, copied at the contact point facing along the contact normal.
    std::shared_ptr<engine::Prefab> detonateEffectTemplate;

    // The rigid body on the bomb's own object, cached on first use; null without one.
    engine::RigidBody* rigidbody();

    // Entry points for the blast volume's signals. A target may be listed more than once (one
    // entry per collider inside the volume).
    void OnTargetEnter(IBombTarget* target);
    void OnTargetExit(IBombTarget* target);

    // True once the bomb has gone off: it never goes off twice.
    [[nodiscard]] bool detonated() const { return _detonated; }

    void OnContactEnter(const engine::Collision& collision) override;

    static void Register(engine::TypeBuilder<Bomb>& t);

protected:
    // Effect, sound and removal.
    virtual void Detonate(const engine::ContactPoint& contact);
    // The clip a listener hears from where the bomb is.
    [[nodiscard]] const std::shared_ptr<engine::AudioClip>& HeardClip() const;

private:
    // Set in the data, or looked up on first use.
    engine::Ref<engine::RigidBody> _rigidbody;
    std::vector<engine::Ref<IBombTarget>> targets;
    // The list as it stood when the contact began; kept to reuse its storage.
    std::vector<engine::Ref<IBombTarget>> _told;
    bool _detonated = false;
};
