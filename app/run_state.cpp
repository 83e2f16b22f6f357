/*
 * Folds the scene, then the enemy total and each kind's count, into one hash, widening the counts
 * to a fixed 64 bits first.
 */
#include "app/run_state.h"

#include "engine/core/state_hash.h"
#include "game/Scripts/Enemy/enemy_counter.h"

namespace app {

std::string RunStateHash(const engine::Engine& engine) {
    engine::StateHash hash;
    hash.AddScene(engine);
    hash.Add(static_cast<std::int64_t>(EnemyCounter::total()));
    for (const EnemyCounter::EnemyType& kind : EnemyCounter::enemyTypes()) {
        hash.Add(static_cast<std::int64_t>(kind.count()));
    }
    return hash.hex();
}

}  // namespace app
