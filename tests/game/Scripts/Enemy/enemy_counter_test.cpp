/*
 * Reports enemies to EnemyCounter by kind name, with no enemy objects, and checks the total, the
 * count of each kind, the order of the change signals and the warnings. MakeCounter builds a live
 * counter whose signals append text to `heard`, and the tests compare that journal, Counts() and
 * the fixture's log. The reports are static and reach whichever counter is current, so a test
 * makes its counter before it reports, except where having none is the point.
 */
#include "tests/game/game_fixture.h"

#include "game/Scripts/Enemy/enemy_counter.h"

#include "engine/core/ref.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::LogLevel;

class EnemyCounterTest : public game_testing::GameFixture {
protected:
    // A counter with the given kinds whose signals write into `heard` as "total 3", "Tank 1".
    EnemyCounter* MakeCounter(std::vector<std::string> kinds, const std::string& objectName = "Counter") {
        // The object stays inactive while kinds and listeners are added, so the counter goes live
        // with its list complete.
        engine::GameObject* o = MakeInactive(objectName);
        auto* counter = o->AddComponent<EnemyCounter>();
        for (const std::string& kind : kinds) {
            // Used only within this pass, since a later emplace_back may move the records.
            EnemyCounter::EnemyType& type = counter->_enemyTypes.emplace_back();
            type.name = kind;
        }
        counter->onTotalChanged.AddListener([this](int n) { heard.push_back("total " + std::to_string(n)); });
        for (size_t i = 0; i < counter->_enemyTypes.size(); ++i) {
            // The index tells records of the same name apart: two "Tank" kinds write "Tank#0 1"
            // and "Tank#1 1".
            const std::string label = counter->_enemyTypes[i].name + "#" + std::to_string(i);
            counter->_enemyTypes[i].onCountChanged.AddListener([this, label](int n) { heard.push_back(label + " " + std::to_string(n)); });
        }
        o->SetActive(true);
        return counter;
    }

    // Counts in the order the kinds were given to MakeCounter.
    [[nodiscard]] std::vector<int> Counts() const {
        std::vector<int> out;
        for (const EnemyCounter::EnemyType& t : EnemyCounter::enemyTypes()) out.push_back(t.count());
        return out;
    }

    std::vector<std::string> heard;
};

TEST_F(EnemyCounterTest, CountsEachKindInAndOutTotalFirst) {
    MakeCounter({"Tank", "BTR", "Soldier"});
    EnemyCounter::OnEnemyEnable("Tank");
    EnemyCounter::OnEnemyEnable("Soldier");
    EnemyCounter::OnEnemyEnable("Tank");
    EnemyCounter::OnEnemyDisable("Tank");
    // Four reports give eight entries, because the total is signalled before the kind each time.
    EXPECT_EQ(heard, (std::vector<std::string>{"total 1", "Tank#0 1", "total 2", "Soldier#2 1", "total 3", "Tank#0 2",
                                               "total 2", "Tank#0 1"}));
    EXPECT_EQ(EnemyCounter::total(), 2);
    EXPECT_EQ(Counts(), (std::vector<int>{1, 0, 1}));

    // Nothing clamps: more leaving than came gives negative counts.
    EnemyCounter::OnEnemyDisable("BTR");
    EnemyCounter::OnEnemyDisable("BTR");
    EnemyCounter::OnEnemyDisable("Soldier");
    EnemyCounter::OnEnemyDisable("Tank");
    // Four leave from a total of 2, so 2 - 4 = -2; BTR goes from 0 to -2 while the other two kinds
    // go from 1 to 0.
    EXPECT_EQ(EnemyCounter::total(), -2);
    EXPECT_EQ(Counts(), (std::vector<int>{0, -2, 0}));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST_F(EnemyCounterTest, KindNamesMatchExactlyAndTheFirstOfTwoRecordsCounts) {
    MakeCounter({"Tank", "Tank", "BTR"});
    EnemyCounter::OnEnemyEnable("Tank");
    EnemyCounter::OnEnemyEnable("Tank");
    // Both reports land in record 0; the second "Tank" record is never reached.
    EXPECT_EQ(Counts(), (std::vector<int>{2, 0, 0}));
    EXPECT_EQ(heard, (std::vector<std::string>{"total 1", "Tank#0 1", "total 2", "Tank#0 2"}));

    // "tank" and "Tank " are other kinds: only the total moves, with a warning each time.
    ExpectWarning("Enemy tank not found in t:EnemyCounter");
    // Two spaces: one ends the reported name, the other belongs to the message.
    ExpectWarning("Enemy Tank  not found in t:EnemyCounter");
    heard.clear();
    EnemyCounter::OnEnemyEnable("tank");
    EnemyCounter::OnEnemyDisable("Tank ");
    // The total stood at 2, so the unknown kinds take it to 3 and back to 2, with no entry for a
    // kind in between.
    EXPECT_EQ(heard, (std::vector<std::string>{"total 3", "total 2"}));
    EXPECT_EQ(Counts(), (std::vector<int>{2, 0, 0}));
    // An ASSERT, because the next checks index the first two entries.
    ASSERT_EQ(log.Count(LogLevel::Warning), 2u);
    EXPECT_EQ(log.entries()[0].message, "Enemy tank not found in t:EnemyCounter");
    EXPECT_EQ(log.entries()[1].message, "Enemy Tank  not found in t:EnemyCounter");
}

TEST_F(EnemyCounterTest, TheNewestCounterWinsAndStartsFromZero) {
    EnemyCounter* first = MakeCounter({"Tank"}, "First");
    // A Ref turns false once its object is destroyed, which a raw pointer could not show.
    engine::Ref<engine::GameObject> firstObject(first->gameObject());
    EnemyCounter::OnEnemyEnable("Tank");
    EnemyCounter::OnEnemyEnable("Tank");

    EnemyCounter* second = MakeCounter({"Tank", "BTR"}, "Second");
    // The static readers already answer for the second counter; the two tanks reported to the
    // first are not carried over.
    EXPECT_EQ(EnemyCounter::total(), 0);
    EXPECT_EQ(Counts(), (std::vector<int>{0, 0}));
    EnemyCounter::OnEnemyEnable("BTR");
    EXPECT_EQ(EnemyCounter::total(), 1);
    EXPECT_EQ(Counts(), (std::vector<int>{0, 1}));

    // The replaced counter's object is gone by the end of this frame, and its going leaves the new
    // total at 1.
    Step();
    EXPECT_FALSE(firstObject);
    EXPECT_TRUE(engine::Ref<EnemyCounter>(second));
    EXPECT_EQ(EnemyCounter::total(), 1);
}

TEST_F(EnemyCounterTest, ReportsWithoutACounterAreDroppedWithAWarning) {
    ExpectWarning("Enemy Tank activated while no EnemyCounter exists");
    ExpectWarning("Enemy Tank deactivated while no EnemyCounter exists");
    EXPECT_EQ(EnemyCounter::total(), 0);
    EXPECT_TRUE(EnemyCounter::enemyTypes().empty());
    EnemyCounter::OnEnemyEnable("Tank");
    EnemyCounter::OnEnemyDisable("Tank");
    EXPECT_EQ(EnemyCounter::total(), 0);
    ASSERT_EQ(log.Count(LogLevel::Warning), 2u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Enemy Tank activated while no EnemyCounter exists"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Enemy Tank deactivated while no EnemyCounter exists"));

    // A counter that was destroyed is no counter either.
    EnemyCounter* counter = MakeCounter({"Tank"});
    engine->DestroyImmediate(counter->gameObject());
    // Drops the two earlier warnings, so the count of one below belongs to the last report alone.
    log.Clear();
    EnemyCounter::OnEnemyEnable("Tank");
    EXPECT_EQ(EnemyCounter::total(), 0);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

}  // namespace
