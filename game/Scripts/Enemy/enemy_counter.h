#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/signal.h"
#include "engine/data/registry.h"

#include <string>
#include <string_view>
#include <vector>

// The number of live enemy units, in total and per kind. One counter is in use per scene: the
// newest one made destroys the object of the one before it. Every enemy counts itself in at
// activation and out at deactivation; each change raises the total's signal first, then the
// kind's.
class EnemyCounter : public engine::Component {
public:
    // One kind of enemy unit; `name` is matched exactly against an enemy's tag.
    struct EnemyType {
        std::string name;
        // Raised with the new count after every change.
        engine::Signal<int> onCountChanged;

        // Live units of this kind; may go below zero when units report in unusual orders.
        [[nodiscard]] int count() const { return _count; }

        static void Register(engine::TypeBuilder<EnemyType>& t);

    private:
        friend class EnemyCounter;
        void set_count(int value);
        int _count = 0;
    };

    // Set in the scene, one record per kind.
    std::vector<EnemyType> _enemyTypes;
    // Raised with the new total after every change.
    engine::Signal<int> onTotalChanged;

    // The kinds of the counter in use (empty without one).
    [[nodiscard]] static std::vector<EnemyType>& enemyTypes();
    // Live units of every kind in the counter in use (0 without one).
    [[nodiscard]] static int total();

    // Counts one unit of the kind in or out. Without a counter in use the report is dropped
    // with a warning.
    static void OnEnemyEnable(const std::string& name);
    static void OnEnemyDisable(const std::string& name);

    void OnCreate() override;

    static void Register(engine::TypeBuilder<EnemyCounter>& t);

private:
    static void set_total(int value);
    static void Count(std::string_view name, int delta, const char* what);

    static engine::Ref<EnemyCounter> instance;
    int _total = 0;
};
