#include "engine/physics/pair_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace engine {
namespace {

struct Item {
    uint64_t key = 0;
    int value = 0;
};

// Checks the table holds exactly the reference's keys with their values, found both by walking
// the dense list and by probing.
void ExpectSame(PairTable<Item>& table, const std::map<uint64_t, int>& reference) {
    ASSERT_EQ(table.size(), reference.size());
    std::map<uint64_t, int> walked;
    for (size_t i = 0; i < table.size(); ++i) walked[table[i].key] = table[i].value;
    EXPECT_EQ(walked, reference);
    for (const auto& [key, value] : reference) {
        ASSERT_TRUE(table.contains(key)) << key;
        auto [item, inserted] = table.Insert(key);
        EXPECT_FALSE(inserted) << key;
        EXPECT_EQ(item->value, value) << key;
    }
}

size_t IndexOf(const PairTable<Item>& table, uint64_t key) {
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].key == key) return i;
    return table.size();
}

TEST(PairKey, IsTheSameEitherWayRoundAndKeepsBothHalves) {
    EXPECT_EQ(PairKey(3, 9), PairKey(9, 3));
    EXPECT_EQ(PairKey(3, 9), (uint64_t{3} << 32) | 9u);
    EXPECT_NE(PairKey(3, 9), PairKey(3, 10));
    EXPECT_NE(PairKey(0, 0xffffffffu), PairKey(0xffffffffu, 0xffffffffu));
}

TEST(PairTable, InsertFindsAnExistingItemAndReportsANewOne) {
    PairTable<Item> table(4);
    auto [a, newA] = table.Insert(PairKey(1, 2));
    EXPECT_TRUE(newA);
    EXPECT_EQ(a->key, PairKey(1, 2));
    EXPECT_EQ(a->value, 0);
    a->value = 7;
    auto [again, newAgain] = table.Insert(PairKey(2, 1));
    EXPECT_FALSE(newAgain);
    EXPECT_EQ(again->value, 7);
    EXPECT_FALSE(table.contains(PairKey(1, 3)));
    EXPECT_EQ(table.size(), 1u);
}

// Removal moves the last item into the gap; the moved item must still be found, and keys that
// probed past the removed one must not be lost (the run is closed up, not broken).
TEST(PairTable, ErasingKeepsEveryOtherItemFindable) {
    struct Case {
        const char* name;
        size_t erase;  // dense index to remove
    };
    const Case cases[] = {{"first", 0}, {"middle", 5}, {"last", 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A tiny table, so the keys share probe runs.
        PairTable<Item> table(4);
        std::map<uint64_t, int> reference;
        for (uint32_t i = 0; i < 12; ++i) {
            const uint64_t key = PairKey(i, i * 7 + 1);
            table.Insert(key).first->value = static_cast<int>(i);
            reference[key] = static_cast<int>(i);
        }
        const uint64_t gone = table[c.erase].key;
        table.EraseAt(c.erase);
        reference.erase(gone);
        EXPECT_FALSE(table.contains(gone));
        ExpectSame(table, reference);
    }
}

TEST(PairTable, GrowsPastItsFirstSizeWithoutLosingItems) {
    PairTable<Item> table(4);
    std::map<uint64_t, int> reference;
    for (uint32_t i = 0; i < 5000; ++i) {
        const uint64_t key = PairKey(i, 100000 - i);
        table.Insert(key).first->value = static_cast<int>(i);
        reference[key] = static_cast<int>(i);
    }
    ExpectSame(table, reference);
}

// The physics world's pattern: pairs come and go in any order, step after step.
TEST(PairTable, RandomInsertsAndErasesMatchAReferenceMap) {
    std::mt19937 rng(1234);
    PairTable<Item> table(16);
    std::map<uint64_t, int> reference;
    for (int round = 0; round < 20000; ++round) {
        // Few distinct slots, so keys collide in their home slots often.
        const uint32_t x = rng() % 64;
        const uint32_t y = rng() % 64;
        const uint64_t key = PairKey(x, y);
        if (rng() % 3 != 0) {
            auto [item, inserted] = table.Insert(key);
            EXPECT_EQ(inserted, reference.count(key) == 0);
            item->value = round;
            reference[key] = round;
        } else if (reference.count(key)) {
            table.EraseAt(IndexOf(table, key));
            reference.erase(key);
        }
        if (round % 997 == 0) ExpectSame(table, reference);
    }
    ExpectSame(table, reference);
    while (table.size() > 0) table.EraseAt(table.size() / 2);
    for (const auto& entry : reference) EXPECT_FALSE(table.contains(entry.first));
}

}  // namespace
}  // namespace engine
