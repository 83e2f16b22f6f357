#pragma once

#include "engine/core/ref.h"
#include "engine/core/transform.h"

class Spawner;

// Made anew for each spawned copy; the copy may keep it.
struct SpawnData {
    // The spawner that made the copy.
    engine::Ref<Spawner> spawner;
    // The spawn point used: a child of the spawner's point holder, or its single point.
    engine::Ref<engine::Transform> spawnpoint;
};

// A spawned copy that wants to know where it came from; told before it is activated.
class ISpawned {
public:
    virtual ~ISpawned() = default;
    virtual void OnSpawn(SpawnData data) = 0;
};
