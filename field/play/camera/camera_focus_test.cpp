#include "field/play/camera/camera_focus.h"

#include "engine/data/error.h"
#include "field/units/unit.h"
#include "ui/fixture/ui_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

vqFocusAxis axis(float divisor = 8, float minimum = 0.5f, int32_t delay = 30) {
    vqFocusAxis a(divisor, minimum, delay);
    a.lower = -10000;
    a.upper = 10000;
    return a;
}

TEST(FocusAxis, GlidesAnEighthAStepThenJumpsOntoTheTarget) {
    vqFocusAxis a = axis();
    float target = 80;
    a.followed = &target; // followed from the start: no glide between values
    a.update();
    EXPECT_FLOAT_EQ(a.position, 10);
    a.update();
    EXPECT_FLOAT_EQ(a.position, 18.75f);
    // Steps shrink by 7/8 until one would be 0.5 or less; then the axis stands on the target.
    for (int i = 0; i < 40 && a.position != target; ++i) {
        const float before = a.position;
        a.update();
        if (a.position != target) {
            EXPECT_GT((target - before) / 8, 0.5f);
        }
    }
    EXPECT_EQ(a.position, target);
}

TEST(FocusAxis, AFixedAxisStaysAtItsBase) {
    vqFocusAxis a = axis();
    a.fixed = true;
    a.base = 160;
    float target = 900;
    a.setTarget(&target, true);
    a.speed = 5;
    a.update();
    EXPECT_EQ(a.position, 160);
}

TEST(FocusAxis, ANewValueIsGlidedToInThirtyParts) {
    vqFocusAxis a = axis(1, 0); // divisor 1: the axis stands on the value it steers to
    float first = 0, second = 300;
    a.setTarget(&first, true);
    a.setTarget(&second, false);
    for (int32_t k = 1; k <= 30; ++k) {
        a.update();
        EXPECT_FLOAT_EQ(a.position, 300.0f * float(k) / 30.0f) << k;
    }
    a.update();
    EXPECT_FLOAT_EQ(a.position, 300);
    // From none, a value is followed at once.
    vqFocusAxis b = axis(1, 0);
    b.setTarget(&second, false);
    b.update();
    EXPECT_FLOAT_EQ(b.position, 300);
}

TEST(FocusAxis, ScrollWrapsOnceOrStopsAtTheBound) {
    vqFocusAxis a = axis();
    a.base = 160;
    a.lower = 168;
    a.upper = 472; // a map of 640 with cells of 16
    a.position = 470;
    a.speed = 2;
    a.wrap = true;
    a.update();
    EXPECT_FLOAT_EQ(a.position, 472);
    EXPECT_EQ(a.wrapShift, 0);
    a.update(); // 474 passes the upper bound: back by 472 - 160
    EXPECT_FLOAT_EQ(a.wrapShift, -312);
    EXPECT_FLOAT_EQ(a.position, 162);
    EXPECT_EQ(a.speed, 2) << "the wrap keeps scrolling below the lower bound";
    a.wrapShift = 0; // taken by the field step
    a.update();
    EXPECT_FLOAT_EQ(a.position, 164);
    EXPECT_EQ(a.wrapShift, 0) << "reported once";
    // Without wrap it stops at the bound and its speed becomes 0.
    a.wrap = false;
    a.position = 471;
    a.update();
    EXPECT_FLOAT_EQ(a.position, 472);
    EXPECT_EQ(a.speed, 0);
    // Backwards with wrap: forward by upper - base.
    a.position = 169;
    a.speed = -2;
    a.wrap = true;
    a.update();
    EXPECT_FLOAT_EQ(a.wrapShift, 312);
    EXPECT_FLOAT_EQ(a.position, 479);
}

class Camera : public ::testing::Test {
protected:
    void SetUp() override {
        errorInit();
        errorClear();
        ASSERT_TRUE(ui.ready) << ui.failure;
        player.kind = unitKindMpc;
        player.direction = 1;
        ASSERT_TRUE(camera.load(ui.catalog, &player, 320, 240)) << ui.failure;
    }
    znUiFixture ui;
    vqFieldUnit player{};
    vqCameraFocus camera;
};

TEST_F(Camera, LoadsTheDemoSectionAndTargetsAheadOfThePlayer) {
    EXPECT_FLOAT_EQ(camera.forward, 24);
    EXPECT_FLOAT_EQ(camera.defaultOffset, -8);
    EXPECT_EQ(camera.downDelay, 20);
    EXPECT_EQ(camera.changeDelay, 30);
    player.x = 100;
    player.y = 50;
    camera.start();
    EXPECT_FLOAT_EQ(camera.targetX, 124);
    EXPECT_FLOAT_EQ(camera.targetY, 42);
    player.direction = 0;
    camera.computeTarget(true);
    EXPECT_FLOAT_EQ(camera.targetX, 76);
    // Mode 1: the vertical offset by facing.
    camera.followPlayerByFacing(-30, 40, true);
    EXPECT_FLOAT_EQ(camera.targetY, 20);
    player.direction = 1;
    camera.computeTarget(true);
    EXPECT_FLOAT_EQ(camera.targetY, 90);
}

TEST_F(Camera, FallingSteadilyShowsTheLowerOffsetAfterTheDownDelay) {
    player.y = 0;
    camera.start();
    player.vy = 2;
    camera.computeTarget(true); // the speed changed: the counter starts at 0
    int32_t first = 0;
    for (int32_t u = 1; u <= 40 && !first; ++u) {
        camera.computeTarget(true);
        if (camera.targetY == player.y + camera.downOffset) first = u;
    }
    // 21 updates at the same speed raise the counter above the delay of 20.
    EXPECT_EQ(first, 21);
    // Landing (ground contact) puts the default offset back.
    player.contact = contactGround;
    camera.computeTarget(true);
    EXPECT_FLOAT_EQ(camera.targetY, player.y + camera.defaultOffset);
}

TEST_F(Camera, SectionValuesAreDecimalNumbers) {
    const struct {
        const char* value;
        bool ok;
    } cases[] = {{"-12.5", true}, {"+3", true}, {".5", true},   {"7.", true},   {"1e3", false},
                 {"", false},     {"-", false}, {"12a", false}, {"0x10", false}};
    for (const auto& c : cases) {
        znUiFixture fixture(
            {.entries = {{"system", "fld_focus", "ini",
                          std::string("mpc_x_fwd = ") + c.value +
                              "\nmpc_y_def = 0\nmpc_y_down = 0\nmpc_y_up = 0\nmpc_mv_min = 0\n"
                              "mpc_mv_div = 8\nmpc_dwn_dly = 0\nsub_mv_min = 0\nsub_mv_div = 8\n"
                              "change_dly = 0\n"}},
             .layoutOnly = true});
        errorClear();
        vqCameraFocus focus;
        EXPECT_EQ(focus.load(fixture.catalog, &player, 320, 240), c.ok) << c.value;
        if (!c.ok) {
            char text[128];
            errorText(text, sizeof text);
            EXPECT_EQ(std::string(text).rfind("fld_focus.ini(mpc_x_fwd)", 0), 0u) << c.value << ": " << text;
        }
    }
    // Divisors of 0 or less would divide by zero.
    for (const char* key : {"mpc_mv_div", "sub_mv_div"}) {
        std::string text =
            "mpc_x_fwd = 0\nmpc_y_def = 0\nmpc_y_down = 0\nmpc_y_up = 0\nmpc_mv_min = 0\n"
            "mpc_mv_div = 8\nmpc_dwn_dly = 0\nsub_mv_min = 0\nsub_mv_div = 8\nchange_dly = 0\n";
        text.replace(text.find(std::string(key) + " = 8"), std::string(key).size() + 4,
                     std::string(key) + " = 0");
        znUiFixture fixture({.entries = {{"system", "fld_focus", "ini", text}}, .layoutOnly = true});
        errorClear();
        vqCameraFocus focus;
        EXPECT_FALSE(focus.load(fixture.catalog, &player, 320, 240)) << key;
        char recorded[128];
        errorText(recorded, sizeof recorded);
        EXPECT_EQ(std::string(recorded), std::string("fld_focus.ini(") + key + ")");
    }
}

TEST_F(Camera, ShakeFromTheSeededRuntimeGenerator) {
    camera.startShake(3, 1);
    seedRuntimeRandom(7);
    std::srand(7);
    const int32_t r1 = std::rand() % 2 - 1, r2 = std::rand() % 2 - 1;
    seedRuntimeRandom(7);
    camera.updateShake();
    EXPECT_EQ(camera.x.shake, float(r1));
    EXPECT_EQ(camera.y.shake, 0);
    camera.updateShake();
    EXPECT_EQ(camera.x.shake, float(r2));
    camera.updateShake(); // the counter reaches 0: no offset
    EXPECT_EQ(camera.x.shake, 0);
    // Other modes: both axes within -1..1.
    camera.startShake(100, 0);
    for (int i = 0; i < 50; ++i) {
        camera.updateShake();
        EXPECT_GE(camera.x.shake, -1);
        EXPECT_LE(camera.y.shake, 1);
    }
    // The view seam: position - base + shake.
    camera.x.position = 300;
    camera.x.base = 160;
    camera.x.shake = -1;
    EXPECT_FLOAT_EQ(camera.viewRect().left, 139);
    EXPECT_EQ(camera.viewLeft(), 139);
    EXPECT_EQ(camera.viewRect().width, 320);
}

TEST_F(Camera, SettledOnlyWhenNoAxisStillMoves) {
    camera.x.lower = camera.y.lower = 0;
    camera.x.upper = camera.y.upper = 1000;
    player.x = 500;
    player.y = 500;
    camera.start();
    EXPECT_TRUE(camera.isSettled());
    player.x = 700;
    camera.computeTarget(true);
    EXPECT_FALSE(camera.isSettled());
    for (int i = 0; i < 200; ++i) camera.x.update();
    EXPECT_TRUE(camera.isSettled());
    camera.resetAxes();
    EXPECT_EQ(camera.x.followed, nullptr);
    EXPECT_TRUE(camera.isSettled());
}

// The camera units move the camera through the view seam: an axis onto a unit's coordinate
// (x mode 4, y mode 3), both back onto the player with the default offset (mode 0), a shake.
TEST_F(Camera, TheViewSeamMovesAreTheFocusModes) {
    camera.x.lower = camera.y.lower = 0;
    camera.x.upper = camera.y.upper = 1000;
    player.x = 500;
    player.y = 500;
    camera.start();
    vqUnitView& view = camera;
    const float anchor[2] = {300, 200};
    view.followX(&anchor[0], true);
    EXPECT_EQ(camera.mode, 4);
    EXPECT_EQ(camera.x.followed, &anchor[0]);
    EXPECT_FLOAT_EQ(camera.x.position, 300) << "snapped";
    view.followY(&anchor[1], false);
    EXPECT_EQ(camera.mode, 3);
    EXPECT_EQ(camera.y.followed, &anchor[1]);
    view.followPlayerAgain(true);
    EXPECT_EQ(camera.mode, 0);
    EXPECT_FLOAT_EQ(camera.verticalOffset, camera.defaultOffset);
    EXPECT_EQ(camera.x.followed, &camera.targetX);
    EXPECT_EQ(camera.y.followed, &camera.targetY);
    view.startShake(10, 3);
    EXPECT_EQ(camera.shakeCounter, 10);
    EXPECT_EQ(camera.shakeMode, 3);
}

} // namespace
