/*
 * Keeps the number of live enemies, in total and by kind, behind static calls that all go to the
 * one counter held in `instance`. Both reports end in Count, which changes the total and raises
 * its signal before it looks up the kind by exact name and changes that. Without a counter,
 * readers get 0 or an empty list.
 */
#include "game/Scripts/Enemy/enemy_counter.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

engine::Ref<EnemyCounter> EnemyCounter::instance;

void EnemyCounter::EnemyType::set_count(int value) {
    _count = value;
    onCountChanged.Invoke(value);
}

void EnemyCounter::OnCreate() {
    if (EnemyCounter* older = instance.get(); older && older != this)
        engine::Engine::Current().Destroy(older->gameObject());
    instance = this;
}

std::vector<EnemyCounter::EnemyType>& EnemyCounter::enemyTypes() {
    static std::vector<EnemyType> none;
    if (EnemyCounter* counter = instance.get()) return counter->_enemyTypes;
    // Callers get a reference they can write to, so whatever one of them added is thrown away
    // before the next reads it.
    none.clear();
    return none;
}

int EnemyCounter::total() {
    EnemyCounter* counter = instance.get();
    return counter ? counter->_total : 0;
}

// Needs a counter in use; Count tests for one before it calls this.
void EnemyCounter::set_total(int value) {
    EnemyCounter* counter = instance.get();
    counter->_total = value;
    counter->onTotalChanged.Invoke(value);
}

void EnemyCounter::OnEnemyEnable(const std::string& name) { Count(name, +1, "activated"); }

void EnemyCounter::OnEnemyDisable(const std::string& name) { Count(name, -1, "deactivated"); }

void EnemyCounter::Count(std::string_view name, int delta, const char* what) {
    EnemyCounter* counter = instance.get();
    if (!counter) {
        // A spawned unit in a scene without a counter, or a unit going down with its scene after
        // the counter: there is nothing to count on.
        engine::Log::Warning("Enemy {} {} while no EnemyCounter exists; not counted", name, what);
        return;
    }
    set_total(counter->_total + delta);
    // The total's listeners may have replaced or removed the counter; the kind belongs to the
    // one in use now.
    for (EnemyType& type : enemyTypes()) {
        if (type.name == name) {
            type.set_count(type._count + delta);
            // Stops at the first match, and before the loop could step on through a list the
            // listeners may have changed.
            return;
        }
    }
    // The total has already changed by now, so it can differ from the sum of the kinds.
    engine::Log::Warning("Enemy {} not found in t:EnemyCounter", name);
}

void EnemyCounter::EnemyType::Register(engine::TypeBuilder<EnemyType>& t) {
    t.Name("EnemyType").Field("name", &EnemyType::name).Field("onCountChanged", &EnemyType::onCountChanged);
}

void EnemyCounter::Register(engine::TypeBuilder<EnemyCounter>& t) {
    t.Name("EnemyCounter")
        .Field("_enemyTypes", &EnemyCounter::_enemyTypes)
        .Field("onTotalChanged", &EnemyCounter::onTotalChanged)
        .StaticEntryPoint("OnEnemyEnable", &EnemyCounter::OnEnemyEnable)
        .StaticEntryPoint("OnEnemyDisable", &EnemyCounter::OnEnemyDisable);
}

CROSSWIRE_REGISTER(EnemyCounter)
