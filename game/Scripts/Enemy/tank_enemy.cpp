#include "game/Scripts/Enemy/tank_enemy.h"

#include "engine/core/game_object.h"
#include "engine/core/instantiate.h"

namespace {
// Seconds from a passing rocket to the answer.
constexpr float kAnswerDelay = 10;
// Seconds the turret stays on the target after the launch.
constexpr float kFollowThrough = 2;
constexpr const char* kPlayerTag = "Player";

bool gFireHeld = false;
}  // namespace

void TankEnemy::HoldFire(bool hold) { gFireHeld = hold; }

bool TankEnemy::fireHeld() { return gFireHeld; }

void TankEnemy::FireTo(engine::Transform* target, float delay) {
    if (isFire) return;
    isFire = true;
    if (LookAt* turret = lookAt.get()) {
        _earlierTarget = turret->target;
        turret->target = target;
    }
    onFile.Invoke();
    onAnswer.Invoke(*this);
    _sequence = StartRoutine(FireSequence(target, delay));
}

engine::Routine TankEnemy::FireSequence(engine::Ref<engine::Transform> target, float delay) {
    co_await engine::WaitSeconds(delay);
    Rocket* rocketTemplate = bullet.get();
    engine::Transform* aim = target.get();
    if (rocketTemplate && aim) {
        const engine::Transform* pose = rocketTemplate->transform();
        Rocket* rocket = engine::Instantiate(*rocketTemplate, pose->position(), pose->rotation(), nullptr);
        // Aimed once, at where the target is now: a target that moves on is missed.
        rocket->set_focus(aim->position());
        rocket->gameObject()->SetActive(true);
        rocket->Fire();
    }
    co_await engine::WaitSeconds(kFollowThrough);
    _sequence = {};
    EndSequence();
}

void TankEnemy::EndSequence() {
    if (LookAt* turret = lookAt.get()) turret->target = _earlierTarget;
    _earlierTarget.reset();
    isFire = false;
}

void TankEnemy::OnRocket(engine::Transform* transform) {
    if (gFireHeld || !transform || !transform->gameObject()->GetComponent<Rocket>()) return;
    if (engine::GameObject* player = engine::GameObject::FindWithTag(kPlayerTag)) FireTo(player->transform(), kAnswerDelay);
}

void TankEnemy::OnDeactivate() {
    Enemy::OnDeactivate();
    // A tank switched off in mid-sequence (its location left, or its death) would otherwise
    // keep its sequence flag for ever and never fire again.
    if (!isFire) return;
    if (_sequence.valid()) StopRoutine(_sequence);
    _sequence = {};
    EndSequence();
}

void TankEnemy::OnBecameVisible() { onBecameVisible.Invoke(); }

void TankEnemy::Register(engine::TypeBuilder<TankEnemy>& t) {
    t.Name("TankEnemy")
        .Base<Enemy>()
        .Field("lookAt", &TankEnemy::lookAt)
        .Field("bullet", &TankEnemy::bullet)
        .Field("onBecameVisible", &TankEnemy::onBecameVisible)
        .Field("onFile", &TankEnemy::onFile)
        .EntryPoint("OnRocket", &TankEnemy::OnRocket)
        .StaticEntryPoint("HoldFire", &TankEnemy::HoldFire);
}

CROSSWIRE_REGISTER(TankEnemy)
