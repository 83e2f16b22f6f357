#pragma once

#include "game/Scripts/Ptyr/i_bomb_target.h"

#include "engine/audio/audio_clip.h"
#include "engine/core/action.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/signal.h"
#include "engine/data/asset.h"
#include "engine/data/registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"

#include <memory>
#include <string>
#include <vector>

class Bomb;

// An enemy unit. It is counted in the scene's EnemyCounter while it is active, and the first
// blast of the player's rockets that reaches it kills it: the unit hops up, turns to a burnt
// wreck with fire and an explosion on it, is counted out, and its object is removed
// `deadBodyLivetime` seconds later. Tank rockets never hurt it.
class Enemy : public engine::Component, public IBombTarget {
public:
    void OnActivate() override;
    void OnDeactivate() override;

    // The blast of `bomb` reaches the unit; the contact point plays no part in its death.
    void OnBombDetonate(Bomb* bomb, engine::ContactPoint contactPoint) override;

    // Raised with every unit the player's rockets kill, at the blast (the HUD's notices).
    static inline engine::Action<Enemy&> onKilled;

    // The unit's kind, as named in the counter.
    [[nodiscard]] const std::string& kind() const { return enemyTag; }
    // True from the blast that killed it on.
    [[nodiscard]] bool dead() const { return _dead; }

    static void Register(engine::TypeBuilder<Enemy>& t);

private:
    std::string enemyTag;
    // Upward speed given to the body at death, units per second.
    float explosionForce = 100;
    // Seconds the wreck stays.
    float deadBodyLivetime = 30;
    std::shared_ptr<engine::AudioClip> explosionClip;
    std::shared_ptr<engine::Prefab> explosion;
    std::shared_ptr<engine::Prefab> fire;
    // Through it blast volumes find the unit; off from its death on.
    engine::Ref<engine::Collider> bombTargetCollider;
    engine::Ref<engine::RigidBody> rigidbody;
    std::shared_ptr<engine::Material> deadMaterial;
    // The unit's visible parts.
    std::vector<engine::Ref<engine::MeshRenderer>> renderers;
    engine::Signal<> onDetonate;

    bool _dead = false;
};
