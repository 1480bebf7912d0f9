/*
 * Checks a bounded set of points that is filled either directly or from mouse states scaled down
 * by a magnification. The fixture gives each test a fresh set with room for 8 points in a 320 x
 * 240 area. The tests cover adding, nearest-point search and removal, then take one point through
 * press, move and release.
 */
#include "engine/input/pointer_set.h"

#include "tests/support/test_host.h"

#include <gtest/gtest.h>

namespace {

class PointerSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(set.init(8));
        set.setArea(320, 240);
    }
    // Declared before the set, so it is built first and destroyed last.
    znTestHost host;
    znPointerSet set;
};

TEST_F(PointerSetTest, Capacity) {
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(set.add(float(i), 0));
    // The refused ninth point must leave both the count and the added total at 8.
    EXPECT_FALSE(set.add(100, 100));
    EXPECT_EQ(set.count(), 8);
    EXPECT_EQ(set.addedTotal(), 8);
    // Ids count from 1: 0 is what users of the points keep for "none".
    EXPECT_EQ(set.point(0)->id, 1);
    EXPECT_EQ(set.point(7)->id, 8);
}

TEST_F(PointerSetTest, AreaRequired) {
    set.setArea(0, 240);
    EXPECT_FALSE(set.add(1, 1));
    int32_t index = -1;
    EXPECT_FALSE(set.nearest(1, 1, index));
}

TEST_F(PointerSetTest, Nearest) {
    int32_t index = -1;
    EXPECT_FALSE(set.nearest(0, 0, index)); // empty
    ASSERT_TRUE(set.add(10, 10));
    ASSERT_TRUE(set.add(30, 10));
    ASSERT_TRUE(set.add(100, 100));
    EXPECT_TRUE(set.nearest(20, 10, index)); // equal distance: the first wins
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(set.nearest(29, 12, index));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(set.nearest(90, 95, index));
    EXPECT_EQ(index, 2);
    // Nothing nearer than width + height: index 0.
    EXPECT_TRUE(set.nearest(5000, 5000, index));
    EXPECT_EQ(index, 0);
}

TEST_F(PointerSetTest, RemoveNearestMovesLaterPointsDown) {
    set.add(1, 1);
    set.add(50, 50);
    set.add(90, 90);
    // (49, 49) is one off (50, 50), so index 1 goes and (90, 90) slides from index 2 to 1 with its
    // id 3: a removal can change a point's index, but not its id.
    ASSERT_TRUE(set.removeNearest(49, 49));
    ASSERT_EQ(set.count(), 2);
    EXPECT_EQ(set.point(1)->x, 90);
    EXPECT_EQ(set.point(1)->id, 3);
    EXPECT_EQ(set.removedTotal(), 1);
    EXPECT_EQ(set.pointWithId(3), set.point(1));
    EXPECT_EQ(set.pointWithId(2), nullptr) << "the removed point's id names none";
}

TEST_F(PointerSetTest, DrivenByMouseEdges) {
    znPointerMouse m;
    m.x = 40;
    m.y = 20;
    // The press comes with held set too and yields one point. At magnification 2 the mouse at (40,
    // 20) lands on (20, 10).
    m.pressed = m.held = true;
    ASSERT_TRUE(set.onMouse(m, 2));
    ASSERT_EQ(set.count(), 1);
    EXPECT_EQ(set.point(0)->startX, 20);
    EXPECT_EQ(set.point(0)->startY, 10);

    // Held without pressed moves the point to (60 / 2, 30 / 2) and leaves its start alone.
    m.pressed = false;
    m.x = 60;
    m.y = 30;
    ASSERT_TRUE(set.onMouse(m, 2));
    EXPECT_EQ(set.point(0)->x, 30);
    EXPECT_EQ(set.point(0)->y, 15);
    EXPECT_EQ(set.point(0)->startX, 20);

    m.held = false;
    m.released = true;
    ASSERT_TRUE(set.onMouse(m, 2));
    EXPECT_EQ(set.count(), 0);
    EXPECT_EQ(set.removedTotal(), 1);

    m.released = false;
    EXPECT_TRUE(set.onMouse(m, 2)); // nothing happens, nothing fails
}

TEST_F(PointerSetTest, MouseFailures) {
    znPointerMouse m;
    m.held = true; // held with no point to move
    EXPECT_FALSE(set.onMouse(m, 1));
    m.held = false;
    m.released = true; // released with no point to remove
    EXPECT_FALSE(set.onMouse(m, 1));
}

TEST_F(PointerSetTest, MagnificationZeroRefused) {
    znPointerMouse m;
    m.x = 10;
    m.pressed = m.held = true;
    EXPECT_FALSE(set.onMouse(m, 0));
    EXPECT_EQ(set.count(), 0);
}

} // namespace
