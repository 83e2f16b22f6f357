#include "game/Scripts/Enemy/enemy.h"
#include "game/Scripts/controller_rumble.h"

#include "game/Scripts/Enemy/enemy_counter.h"
#include "game/Scripts/Ptyr/bomb.h"
#include "game/Scripts/audio.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/data/scene_file.h"
#include "engine/math/quat.h"
#include "engine/math/vec3.h"

namespace {
// The death is heard from this close up to this far.
constexpr float kSoundMinDistance = 25;
constexpr float kSoundMaxDistance = 800;
}  // namespace

void Enemy::OnActivate() { EnemyCounter::OnEnemyEnable(enemyTag); }

void Enemy::OnDeactivate() { EnemyCounter::OnEnemyDisable(enemyTag); }

void Enemy::OnBombDetonate(Bomb* bomb, engine::ContactPoint /*contactPoint*/) {
    if (bomb && bomb->isTankBullet) return;
    // The component lives on until the end of the frame, and another blast in the same moment
    // would kill the wreck a second time.
    if (_dead) return;
    _dead = true;
    controller_rumble::Hit();

    onDetonate.Invoke();
    onKilled.Invoke(*this);

    if (engine::Collider* collider = bombTargetCollider.get()) collider->set_enabled(false);
    if (engine::RigidBody* body = rigidbody.get())
        body->set_velocity(body->velocity() + engine::Vec3{0, explosionForce, 0});
    if (deadMaterial)
        for (const engine::Ref<engine::MeshRenderer>& renderer : renderers)
            if (engine::MeshRenderer* r = renderer.get()) r->set_material(deadMaterial);

    engine::Transform* unit = transform();
    if (fire) engine::Instantiate(*fire, unit->position(), unit->rotation(), unit);
    // Pitching the unit's own rotation up by 90 degrees puts the effect's forward along the
    // unit's up axis without a look rotation, which has no answer for a unit standing upright.
    if (explosion)
        engine::Instantiate(*explosion, unit->position(), unit->rotation() * engine::Quat::Euler(-90, 0, 0), unit);
    Audio::PlayItOnce(explosionClip, Audio::ClipType::Effect, unit, kSoundMinDistance, kSoundMaxDistance);

    // Counted out here, by the deactivation.
    set_enabled(false);
    engine::Destroy(gameObject(), deadBodyLivetime);
    engine::Destroy(this);
}

void Enemy::Register(engine::TypeBuilder<Enemy>& t) {
    t.Name("Enemy")
        .Field("enemyTag", &Enemy::enemyTag)
        .Field("explosionForce", &Enemy::explosionForce)
        .Field("deadBodyLivetime", &Enemy::deadBodyLivetime)
        .Field("explosionClip", &Enemy::explosionClip)
        .Field("explosion", &Enemy::explosion)
        .Field("fire", &Enemy::fire)
        .Field("bombTargetCollider", &Enemy::bombTargetCollider)
        .Field("rigidbody", &Enemy::rigidbody)
        .Field("deadMaterial", &Enemy::deadMaterial)
        .Field("renderers", &Enemy::renderers)
        .Field("onDetonate", &Enemy::onDetonate);
}

CROSSWIRE_REGISTER(Enemy)
