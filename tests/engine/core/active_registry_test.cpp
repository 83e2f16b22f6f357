#include "engine/core/active_registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace engine {
namespace {

struct Thing {
    int id = 0;
    RegistrySlot slot;
};

std::vector<int> Ids(const ActiveRegistry<Thing>& list) {
    std::vector<int> ids;
    for (size_t i = 0; i < list.size(); ++i) ids.push_back(list[i]->id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Each remaining entry's slot must name its own place, or the next removal takes the wrong one.
void ExpectSlotsTrue(const ActiveRegistry<Thing>& list) {
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i]->slot.index, static_cast<int>(i));
}

TEST(ActiveRegistry, RemovingAnyEntryKeepsTheOthersAndTheirSlots) {
    for (int removed = 0; removed < 4; ++removed) {
        SCOPED_TRACE(removed);
        std::vector<Thing> things(4);
        ActiveRegistry<Thing> list;
        for (int i = 0; i < 4; ++i) {
            things[static_cast<size_t>(i)].id = i;
            list.Add(&things[static_cast<size_t>(i)], things[static_cast<size_t>(i)].slot);
        }
        list.Remove(things[static_cast<size_t>(removed)].slot);
        EXPECT_EQ(things[static_cast<size_t>(removed)].slot.index, -1);
        std::vector<int> expected{0, 1, 2, 3};
        expected.erase(expected.begin() + removed);
        EXPECT_EQ(Ids(list), expected);
        ExpectSlotsTrue(list);
    }
}

TEST(ActiveRegistry, AddingTwiceOrRemovingAnOutsiderChangesNothing) {
    Thing a{1, {}};
    Thing b{2, {}};
    ActiveRegistry<Thing> list;
    list.Add(&a, a.slot);
    list.Add(&a, a.slot);
    EXPECT_EQ(list.size(), 1u);
    list.Remove(b.slot);
    EXPECT_EQ(Ids(list), (std::vector<int>{1}));
    list.Remove(a.slot);
    list.Remove(a.slot);
    EXPECT_EQ(list.size(), 0u);
}

// A copied component starts outside every list, so joining puts it in instead of being a no-op.
TEST(ActiveRegistry, ACopiedSlotStartsOutsideTheList) {
    Thing a{1, {}};
    ActiveRegistry<Thing> list;
    list.Add(&a, a.slot);
    Thing copy = a;
    copy.id = 2;
    EXPECT_EQ(copy.slot.index, -1);
    list.Add(&copy, copy.slot);
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 2}));
    copy.slot = a.slot;  // assignment keeps the target's own place
    EXPECT_EQ(copy.slot.index, 1);
    ExpectSlotsTrue(list);
}

}  // namespace
}  // namespace engine
