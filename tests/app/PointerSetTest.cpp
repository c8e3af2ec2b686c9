#include "app/PointerSet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>

namespace {

const void* Address(uintptr_t a) {
    return reinterpret_cast<const void*>(a);
}

TEST(PointerSetTest, AgreesWithAnOrderedSetThroughGrowthAndRemovals) {
    // Addresses from a small range collide and wrap around the table's end; removals in the
    // middle of runs must leave every other entry findable.
    PointerSet set;
    std::set<uintptr_t> model;
    std::mt19937 random(7);
    for (int step = 0; step < 200000; ++step) {
        const uintptr_t a = 8 * (1 + random() % 5000);
        if (random() % 3 == 0) {
            EXPECT_EQ(set.Erase(Address(a)), model.erase(a) == 1);
        } else {
            EXPECT_EQ(set.Insert(Address(a)), model.insert(a).second);
        }
        if (step % 997 == 0) {
            ASSERT_EQ(set.Size(), model.size());
            for (uintptr_t probe = 8; probe <= 8 * 5001; probe += 8) {
                ASSERT_EQ(set.Contains(Address(probe)), model.count(probe) == 1) << probe;
            }
        }
    }
}

TEST(PointerSetTest, NullIsNeverAMember) {
    PointerSet set;
    EXPECT_FALSE(set.Contains(nullptr));
    EXPECT_FALSE(set.Insert(nullptr));
    EXPECT_FALSE(set.Erase(nullptr));
    EXPECT_FALSE(set.Erase(Address(64)));
    EXPECT_EQ(set.Size(), 0u);
}

} // namespace
