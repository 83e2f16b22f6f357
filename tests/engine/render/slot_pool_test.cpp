/*
 * Checks a pool that hands out handles made of an index and a generation. Removing a value frees
 * its slot for reuse, and the changed generation keeps old handles from reaching the new value.
 * Lookups through such handles give null, and removing through them does nothing.
 */
#include "engine/render/slot_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
namespace {

// The pool works with a handle type supplied by its user; these tests give it one with an index
// and a generation.
struct Handle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
};

TEST(SlotPool, AHandleResolvesUntilItsValueIsRemoved) {
    SlotPool<Handle, std::string> pool;
    const Handle a = pool.Add("a");
    const Handle b = pool.Add("b");
    ASSERT_NE(pool.Get(a), nullptr);
    EXPECT_EQ(*pool.Get(a), "a");
    EXPECT_EQ(*pool.Get(b), "b");
    pool.Remove(a);
    EXPECT_EQ(pool.Get(a), nullptr);
    EXPECT_EQ(*pool.Get(b), "b");
}

// A reused slot must not answer to the handle of the value that was there before.
TEST(SlotPool, AStaleHandleStaysDeadAfterItsSlotIsReused) {
    SlotPool<Handle, int> pool;
    const Handle old = pool.Add(1);
    pool.Remove(old);
    const Handle reused = pool.Add(2);
    EXPECT_EQ(reused.index, old.index);
    EXPECT_NE(reused.generation, old.generation);
    EXPECT_EQ(pool.Get(old), nullptr);
    ASSERT_NE(pool.Get(reused), nullptr);
    EXPECT_EQ(*pool.Get(reused), 2);
    // Removing through the stale handle leaves the new value alone.
    pool.Remove(old);
    ASSERT_NE(pool.Get(reused), nullptr);
}

TEST(SlotPool, DefaultAndOutOfRangeHandlesResolveToNothing) {
    SlotPool<Handle, int> pool;
    EXPECT_EQ(pool.Get(Handle{}), nullptr);
    const Handle a = pool.Add(5);
    // The index is live here, so only the generation can reject the handle: 0 is not given to a
    // stored value, which is why a default handle finds nothing.
    EXPECT_EQ(pool.Get(Handle{a.index, 0}), nullptr);
    EXPECT_EQ(pool.Get(Handle{a.index + 10, a.generation}), nullptr);
    const SlotPool<Handle, int>& view = pool;
    EXPECT_EQ(*view.Get(a), 5);
}

TEST(SlotPool, ForEachLiveVisitsOnlyLiveValues) {
    SlotPool<Handle, int> pool;
    std::vector<Handle> handles;
    for (int i = 0; i < 6; ++i) handles.push_back(pool.Add(i));
    pool.Remove(handles[1]);
    pool.Remove(handles[4]);
    pool.Remove(handles[4]);  // twice is harmless
    std::vector<int> seen;
    pool.ForEachLive([&](int v) { seen.push_back(v); });
    // Slots 1 and 4 are skipped and the rest come in index order.
    EXPECT_EQ(seen, (std::vector<int>{0, 2, 3, 5}));
}

}  // namespace
}  // namespace engine
