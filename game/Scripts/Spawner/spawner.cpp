#include "game/Scripts/Spawner/spawner.h"

#include "engine/core/engine.h"
#include "engine/core/instantiate.h"
#include "engine/core/log.h"
#include "engine/core/random.h"

#include <exception>

void Spawner::Start() {
    if (!delayedCall) onStart.Invoke();
}

void Spawner::OnActivate() {
    if (delayedCall) StartRoutine(DelayRoutine());
}

void Spawner::OnDeactivate() {
    // Switching off only the component would leave a routine waiting; it must end here too.
    StopAllRoutines();
}

engine::Routine Spawner::DelayRoutine() {
    while (enabled()) {
        const float u = engine::Random::Value();
        // Real time: a paused game (time scale 0) still gets its reinforcements on schedule.
        co_await engine::WaitRealSeconds(minDelay + u * (maxDelay - minDelay));
        if (!enabled()) break;
        onStart.Invoke();
    }
}

engine::Vec3 Spawner::randomRangedDistance(engine::Vec3 spread) const {
    const float x = engine::Random::Range(-spread.x, spread.x);
    const float y = engine::Random::Range(-spread.y, spread.y);
    const float z = engine::Random::Range(-spread.z, spread.z);
    return engine::Vec3{x, y, z}.normalized() * distance;
}

void Spawner::InstantiateInChildrens(engine::GameObject* original) {
    engine::Transform* holder = _transform.get();
    if (!original || !holder) return;
    // The pass runs over the children as they stood: copies parented under the holder would
    // otherwise become spawn points of this very pass, and the pass would never end.
    _points.assign(holder->children().begin(), holder->children().end());
    const engine::ObjectId originalId = original->id();
    for (const engine::Ref<engine::Transform>& ref : _points) {
        engine::Transform* point = ref.get();
        if (!point) continue;
        if (_chance != 1 && !(engine::Random::Value() < _chance)) continue;
        // A listener of the copy may destroy the template; the rest of the pass then spawns nothing.
        if (!engine::Object::IsAlive(originalId)) break;
        SpawnAt(*original, point);
    }
    _points.clear();
}

void Spawner::Instantiate(engine::GameObject* original) {
    engine::Transform* point = _transform.get();
    if (!original || !point) return;
    SpawnAt(*original, point);
}

void Spawner::SpawnAt(const engine::GameObject& original, engine::Transform* point) {
    const engine::Vec3 position = point->position() + offset + randomRangedDistance(randomRangeOffset);
    // Built without its lifecycle, so the copy hears OnSpawn before its own creation and
    // activation, whether the template is active or not.
    engine::CopyMap map;
    engine::GameObject* copy = engine::CopyTree(original, _parent.get(), map);
    copy->transform()->SetPositionAndRotation(position, point->rotation());
    if (ISpawned* spawned = copy->GetComponent<ISpawned>()) {
        try {
            spawned->OnSpawn(SpawnData{engine::Ref<Spawner>(this), engine::Ref<engine::Transform>(point)});
        } catch (const std::exception& e) {
            engine::Log::Error("Spawner '{}': OnSpawn of '{}' threw: {}", name(), copy->name, e.what());
        }
    }
    engine::Engine::Current().EndConstruction(copy);
    copy->SetActive(true);
}

void Spawner::Register(engine::TypeBuilder<Spawner>& t) {
    t.Name("Spawner")
        .Field("onStart", &Spawner::onStart)
        .Field("delayedCall", &Spawner::delayedCall)
        .Field("minDelay", &Spawner::minDelay)
        .Field("maxDelay", &Spawner::maxDelay)
        .Field("offset", &Spawner::offset)
        .Field("randomRangeOffset", &Spawner::randomRangeOffset)
        .Field("distance", &Spawner::distance)
        // Not saved with the scene: listeners set them before a spawn call.
        .EntryPoint("set_chance", &Spawner::set_chance)
        .EntryPoint("set_transform", &Spawner::set_transform)
        .EntryPoint("set_parent", &Spawner::set_parent)
        .EntryPoint("Start", &Spawner::Start)
        .EntryPoint("InstantiateInChildrens", &Spawner::InstantiateInChildrens)
        .EntryPoint("Instantiate", &Spawner::Instantiate);
}

CROSSWIRE_REGISTER(Spawner)
