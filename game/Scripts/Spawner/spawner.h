#pragma once

#include "game/Scripts/Spawner/i_spawned.h"

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/signal.h"
#include "engine/core/transform.h"
#include "engine/data/registry.h"
#include "engine/math/vec3.h"

#include <vector>

// Puts copies of template objects into the world at spawn points, each point taken by chance,
// with a random offset around it. It decides nothing by itself beyond when to raise onStart:
// listeners wired in the scene set its point holder, parent and chance and call a spawn
// operation with a template. A copy that implements ISpawned learns its spawner and spawn point
// before it is activated.
class Spawner : public engine::Component {
public:
    // The spawn trigger; listeners wired in the scene do the rest.
    engine::Signal<> onStart;
    // false: onStart once at start; true: over and over after random delays in real time.
    bool delayedCall = false;
    // Delay bounds, seconds of real time.
    float minDelay = 120;
    float maxDelay = 360;
    // Added to every spawn position, world axes.
    engine::Vec3 offset;
    // Per-axis spread that picks the direction of the random offset (only the ratios matter).
    engine::Vec3 randomRangeOffset;
    // Length of the random offset.
    float distance = 1;

    // Probability that one spawn point of InstantiateInChildrens is used; 1 uses every point.
    [[nodiscard]] float chance() const { return _chance; }
    void set_chance(float value) { _chance = value; }
    // The spawn point, or the holder whose children are the spawn points. Not the transform of
    // the object carrying the spawner.
    [[nodiscard]] engine::Transform* spawnTransform() const { return _transform.get(); }
    void set_transform(engine::Transform* value) { _transform = value; }
    // The parent of every copy; none puts them in the scene root.
    [[nodiscard]] engine::Transform* parent() const { return _parent.get(); }
    void set_parent(engine::Transform* value) { _parent = value; }

    // Raises onStart unless the spawner runs on delays; also an entry point, to raise it again.
    void Start();
    // One copy at each child of the point holder that passes the chance test. Only the children
    // that were there when the pass began are visited, so copies parented under the holder do
    // not become points of the same pass.
    void InstantiateInChildrens(engine::GameObject* original);
    // One copy at the spawn point, always.
    void Instantiate(engine::GameObject* original);

    void OnStart() override { Start(); }
    void OnActivate() override;
    void OnDeactivate() override;

    static void Register(engine::TypeBuilder<Spawner>& t);

private:
    engine::Routine DelayRoutine();
    // A point `distance` away in a random direction restricted by spread, or zero.
    [[nodiscard]] engine::Vec3 randomRangedDistance(engine::Vec3 spread) const;
    // Copies the template at the point, tells its ISpawned, then activates it.
    void SpawnAt(const engine::GameObject& original, engine::Transform* point);

    float _chance = 1;
    engine::Ref<engine::Transform> _transform;
    engine::Ref<engine::Transform> _parent;
    // The holder's children at the start of a pass; kept to reuse its storage.
    std::vector<engine::Ref<engine::Transform>> _points;
};
