/*
 * Checks the rectangle helpers, whose right and bottom edges lie one past the last column and row:
 * an overlap test that takes references or pointers, a union that grows its first rect in place,
 * and an intersection written to an out parameter.
 */
#include <gtest/gtest.h>

#include "render/Rect.h"

namespace {

TEST(RectTest, OverlapIsStrict) {
    const Rect a{0, 0, 10, 10};
    EXPECT_TRUE(RectsOverlap(a, Rect{9, 9, 20, 20}));
    EXPECT_FALSE(RectsOverlap(a, Rect{10, 0, 20, 10})); // touching at the right
    EXPECT_FALSE(RectsOverlap(a, Rect{0, 10, 10, 20})); // touching below
    EXPECT_TRUE(RectsOverlap(a, Rect{2, 2, 3, 3}));
    EXPECT_FALSE(RectsOverlap(&a, nullptr));
    EXPECT_TRUE(Rect{}.IsEmpty());
    EXPECT_TRUE((Rect{5, 5, 5, 9}.IsEmpty()));
}

TEST(RectTest, UnionGrowsAndAZeroRectTakesTheOther) {
    Rect r{};
    const Rect a{3, 4, 5, 6};
    // Plain minimums would pull left and top to 0 here; the zero rect is replaced by a instead.
    RectUnion(&r, &a);
    EXPECT_EQ(r, a);
    const Rect b{-1, 5, 4, 10};
    RectUnion(&r, &b);
    EXPECT_EQ(r, (Rect{-1, 4, 5, 10}));
    RectUnion(&r, nullptr);
    RectUnion(nullptr, &b);
    EXPECT_EQ(r, (Rect{-1, 4, 5, 10}));
}

TEST(RectTest, IntersectTakesEachEdgeSeparately) {
    Rect out;
    RectIntersect(Rect{0, 0, 10, 10}, Rect{5, -5, 20, 8}, &out);
    EXPECT_EQ(out, (Rect{5, 0, 10, 8}));
    RectIntersect(Rect{2, 2, 4, 4}, Rect{0, 0, 10, 10}, &out);
    EXPECT_EQ(out, (Rect{2, 2, 4, 4}));
    RectIntersect(Rect{0, 0, 10, 10}, Rect{2, 2, 4, 4}, &out);
    EXPECT_EQ(out, (Rect{2, 2, 4, 4}));
}

} // namespace
