#include "field/play/field_step.h"

#include "field/play/test_field.h"
#include "game/state/game_state.h"
#include "game/state/goods.h"
#include "game/state/integers.h"
#include "ui/draw/texture_slots.h"
#include "ui/input/input.h"

#include <algorithm>

namespace {

class FieldStep : public FieldTest {
protected:
    std::vector<znUiFixtureOptions::Entry> entries() const override {
        std::vector<std::string> rows(14, std::string(40, '.'));
        rows.push_back(std::string(40, '#'));
        // The item list as a row of icons (the demo's is a listbox).
        return {roomEntry(testRoom("steps", rows, {placement(59, 40, 212, "pos1")})),
                {"system", "item", "ini",
                 "table = 32\nbag = 8\nicon_rect = {0,0,16,16}\nicon_numx = 8\ntype = status\n"
                 "pos = {left-bottom,8,8}\nmargin = 2\n"}};
    }
    void SetUp() override {
        FieldTest::SetUp();
        ASSERT_TRUE(loaded) << recordedError();
        ASSERT_TRUE(enter("steps")) << recordedError();
        outside.take();
    }
};

TEST_F(FieldStep, DeadStunFreezesTheStepsAfterTheDeath) {
    field->deadStunCountdown = field->deadStun; // the scene starts it in the update of the death
    std::vector<uint32_t> ticks;
    for (int i = 0; i < 32; ++i) {
        stepField(*field, nullptr);
        ticks.push_back(field->stopwatch.ticks);
    }
    EXPECT_EQ(ticks[0], 1u) << "the update of the death steps";
    EXPECT_EQ(ticks[29], 1u) << "the next 29 do not";
    EXPECT_EQ(ticks[30], 2u) << "the one after steps again";
    EXPECT_EQ(field->deadStunCountdown, 0);
}

TEST_F(FieldStep, TheQueueIsServedLastFirstAboveTheLowQuarter) {
    for (const char* name : {"a", "b", "c"}) {
        vqSpawnRequest r{};
        r.kind = unitKindNpc;
        r.typeId = 1;
        copyUnitName(r.name, name);
        ASSERT_TRUE(field->spawnQueue.pushCopy(r));
    }
    vqSpawnRequest companion{};
    companion.kind = unitKindArm;
    field->spawnQueue.pushCopy(companion);
    stepField(*field, nullptr);
    EXPECT_STREQ(field->npc.units[64].name, "c");
    EXPECT_STREQ(field->npc.units[65].name, "b");
    EXPECT_STREQ(field->npc.units[66].name, "a");
    EXPECT_EQ(recordedError(), "") << "a companion request is dropped without an error";
    // With every slot from capacity / 4 up in use, a request is refused though the low quarter is free.
    for (int32_t i = 64; i < 256; ++i) field->npc.units[i].lifeState = unitLifeAlive;
    field->spawnQueue.pushNpc(10, 10, 1);
    stepField(*field, nullptr);
    EXPECT_EQ(recordedError(), "fuGov:256");
    EXPECT_EQ(field->spawnQueue.count, 0);
}

TEST_F(FieldStep, LockLevelsFreezeScrollsPlayerAndCamera) {
    vqInput right;
    right.held = buttonRight;
    fader.hide(); // the letterbox target follows the lock level only while fader A is off
    steps(5);
    const struct {
        int32_t lock;
        bool scrolls, player, camera;
    } table[] = {{0, true, true, true},   {1, true, true, true},   {2, true, false, true},
                 {3, false, false, true}, {4, false, true, false}, {5, false, false, false}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.lock);
        field->context.lockLevel = row.lock;
        field->scrolls[1] = vqLayerScroll{};
        field->scrolls[1].vx = 1;
        const float x = field->player.x;
        field->camera.x.fixed = false;
        field->camera.x.lower = -1000;
        field->camera.x.upper = 1000;
        field->camera.x.position = 0;
        stepField(*field, &right);
        EXPECT_EQ(field->scrolls[1].x != 0, row.scrolls);
        EXPECT_EQ(field->player.x != x, row.player);
        EXPECT_EQ(field->camera.x.position != 0, row.camera);
        EXPECT_EQ(field->letterbox.shown, row.lock != 0);
    }
}

TEST_F(FieldStep, LayerScrollsWrapIntoTheLayerAndNeverDivideByZero) {
    // Layer 0 of 40 columns of 16: 640 pixels at parallax 1.
    field->scrolls[0].vx = -1;
    stepField(*field, nullptr);
    EXPECT_EQ(field->scrolls[0].x, 639);
    stepField(*field, nullptr);
    EXPECT_EQ(field->scrolls[0].x, 638);
    EXPECT_EQ(wrapLayerScroll(-1, 320, 1), 319);
    EXPECT_EQ(wrapLayerScroll(-1, 0, 1), 0) << "an empty layer";
    EXPECT_EQ(wrapLayerScroll(-5, 320, 0), 0) << "parallax type 5";
    EXPECT_EQ(wrapLayerScroll(-1, 320, 0.5f), 639);
    EXPECT_EQ(wrapLayerScroll(-1e9f, 320, 1), wrapLayerScroll(-1e9f, 320, 1)) << "one fmod, no loop";
    EXPECT_GE(wrapLayerScroll(-1e9f, 320, 1), 0);
}

TEST_F(FieldStep, KillAllWithoutEnemiesAndTheSilhouetteGlide) {
    field->killAllState = 1;
    EXPECT_FALSE(stepKillAll(*field));
    EXPECT_EQ(field->killAllState, 0);
    // The silhouette glides 3 a step toward its target, never past it.
    fader.fadeOut();
    ASSERT_NE(field->fllr, nullptr);
    vqFllr& f = *field->fllr;
    f.state = vqFllr::glide;
    f.x = 0;
    f.y = 5;
    f.targetX = 10;
    f.targetY = 5;
    std::vector<float> xs;
    for (int i = 0; i < 4; ++i) {
        f.glideStep();
        xs.push_back(f.x);
    }
    EXPECT_EQ(xs, (std::vector<float>{3, 6, 9, 10}));
    EXPECT_EQ(f.state, vqFllr::arrived);
    // In the step, arriving puts it at the player's screen position; fader A off ends it.
    f.state = vqFllr::glide;
    f.x = f.targetX = 10;
    stepField(*field, nullptr);
    EXPECT_EQ(f.state, vqFllr::arrived);
    EXPECT_EQ(f.x, field->player.x - float(field->camera.viewLeft()));
    fader.hide();
    stepField(*field, nullptr);
    EXPECT_EQ(f.state, vqFllr::off);
}

TEST_F(FieldStep, TheVisitedCellOfThePlacedPlayer) {
    ASSERT_NE(field->room, nullptr);
    field->room->flags = 0;
    field->room->visited[0] = 0;
    stepField(*field, nullptr);
    EXPECT_EQ(field->room->visited[0], 1);
    EXPECT_EQ(field->room->flags & 1, 1);
}

TEST_F(FieldStep, PendingPhaseAndEventUnits) {
    vqFieldUnit* marker = nullptr;
    ASSERT_TRUE(field->npc.findByName(marker, "pos1"));
    field->context.pendingPhaseUnit = marker;
    stepField(*field, nullptr);
    EXPECT_FALSE(unitAlive(marker)) << "a named phase unit is removed";
    EXPECT_TRUE(outside.called("section pos1 2 -"));
    EXPECT_EQ(field->context.pendingPhaseUnit, nullptr);
}

// The frame of a room whose layer 0 holds one grass tile at (1, 13): the fill colour on texture 1,
// the tile on 9 (area 19), the player's frame on 7 (area 14), in that order of the layer table.
TEST_F(FieldStep, GoldenDrawList) {
    stepField(*field, nullptr);
    ui->resetQueues();
    drawField(*field, ui->draw, {0, 0, 320, 240}, 1);
    const auto fill = ui->queue(textureBack);
    ASSERT_EQ(fill.size(), 1u);
    EXPECT_FLOAT_EQ(fill[0].r, 10.0f / 255);
    EXPECT_FLOAT_EQ(fill[0].g, 20.0f / 255);
    EXPECT_FLOAT_EQ(fill[0].b, 30.0f / 255);
    EXPECT_EQ(fill[0].destination.right, 320);
    const auto tiles = ui->queue(textureMap0);
    ASSERT_EQ(tiles.size(), 21u) << "row 14 across the view (21 columns)";
    EXPECT_EQ(tiles[0].destination.top, 14 * 16);
    EXPECT_EQ(tiles[0].source.left, 2 * 16) << "grass is cell (2, 0)";
    const auto sprites = ui->queueFromArea(areaFuMpc);
    ASSERT_EQ(sprites.size(), 1u) << "the player; the marker is hidden";
    // The player stands at (40, 212): its 32 x 24 frame centred there, less the view's top-left.
    const float left = float(field->camera.viewLeft()), top = float(field->camera.viewTop());
    EXPECT_EQ(sprites[0].destination.left, std::trunc(field->player.x - left - 16));
    EXPECT_EQ(sprites[0].destination.top, std::trunc(field->player.y - top - 12));
    EXPECT_EQ(sprites[0].destination.right - sprites[0].destination.left, 32);
}

// While the HUD shows, the integers of the status layer: the demo's coins as the coin icon and
// digit sprites ending 8 from the right edge, the gems framed at the left; none of the camp layer.
TEST_F(FieldStep, TheHudDrawsTheStatusIntegers) {
    vqIntegers integers;
    ASSERT_TRUE(integers.load(ui->catalog, gameStateScreen()));
    ASSERT_TRUE(integers.set("coins", 42) && integers.set("gems", 7));
    field->services.integers = &integers;
    // The player's life cells come from the same area: its meter is unbound, so only the
    // integers draw there.
    field->playerMeter.bindShort(nullptr, nullptr);
    const vqImageArea* icons = ui->draw.area(vqIntegers::iconImageArea);
    ASSERT_NE(icons, nullptr);
    const auto drawn = [&] {
        ui->resetQueues();
        drawField(*field, ui->draw, {0, 0, 320, 240}, 1);
        std::vector<znQueueItem> out;
        for (znQueueItem item : ui->queueFromArea(vqIntegers::iconImageArea)) {
            item.source.left -= icons->x;
            item.source.top -= icons->y;
            out.push_back(item);
        }
        return out;
    };
    field->hudShown = false;
    EXPECT_TRUE(drawn().empty());
    field->hudShown = true;
    std::vector<znQueueItem> sprites = drawn();
    // The coin icon {0,16,16,32} and 4, 2 from the digit strip (8 a cell), ending at 320 - 8; the
    // gem icon {16,16,32,32} at (8, 8).
    ASSERT_EQ(sprites.size(), 4u);
    const float left = 320 - 8 - (16 + 2 * 8);
    EXPECT_EQ(sprites[0].destination.left, left);
    EXPECT_EQ(sprites[0].source.left, 0);
    EXPECT_EQ(sprites[0].source.top, 16);
    EXPECT_EQ(sprites[1].source.left, 4 * 8);
    EXPECT_EQ(sprites[2].source.left, 2 * 8);
    EXPECT_EQ(sprites[2].destination.right, 320 - 8);
    EXPECT_EQ(sprites[3].destination.left, 8);
    EXPECT_EQ(sprites[3].source.left, 16);
    // The gems' frame: the integer frame of the dialog image (x 96..120) around the box, the icon
    // (16) and the maximum "99" in font0 (2 x 8) and font0's frame padding (8) wide from (8, 8),
    // widened by the frame's padding of 4: 4..52 x 4..28. The count, "7", ends at the box's right
    // edge in font0.
    const std::vector<znQueueItem> frame = ui->queueFromArea(30);
    ASSERT_FALSE(frame.empty()) << "the gems are framed";
    const vqImageArea* dialog = ui->draw.area(30);
    ASSERT_NE(dialog, nullptr);
    float frameLeft = 1e9f, frameTop = 1e9f, frameRight = -1e9f, frameBottom = -1e9f;
    for (const znQueueItem& piece : frame) {
        frameLeft = std::min(frameLeft, piece.destination.left),
        frameTop = std::min(frameTop, piece.destination.top);
        frameRight = std::max(frameRight, piece.destination.right),
        frameBottom = std::max(frameBottom, piece.destination.bottom);
        EXPECT_GE(piece.source.left - dialog->x, 96) << "a piece of the integer frame";
        EXPECT_LE(piece.source.right - dialog->x, 120);
    }
    EXPECT_EQ(frameLeft, 4);
    EXPECT_EQ(frameTop, 4);
    EXPECT_EQ(frameRight, 52);
    EXPECT_EQ(frameBottom, 28);
    const std::vector<znQueueItem> digits = ui->queueFromArea(37);
    ASSERT_EQ(digits.size(), 1u) << "the one digit of 7 (the coins are sprites)";
    EXPECT_EQ(digits[0].destination.left, 48 - 8);
    EXPECT_EQ(digits[0].destination.top, 8);
    vqInteger* gems = nullptr;
    ASSERT_TRUE(integers.find("gems", gems));
    gems->view.layer = vqIntegers::layerCamp;
    EXPECT_EQ(drawn().size(), 3u) << "the gems belong to the command menu now";
}

// While the HUD shows, the item list's row of held goods: two 16-pixel icons 2 apart, anchored 8
// from the left and the bottom of the 240-high screen.
TEST_F(FieldStep, TheHudDrawsTheRowOfGoods) {
    vqGoodsList items;
    ASSERT_TRUE(items.load(ui->catalog, "item", gameStateScreen()));
    ASSERT_EQ(items.layout, vqGoodsList::status);
    ASSERT_TRUE(items.define(1, "potion", "Potion") && items.define(9, "key", "Key"));
    ASSERT_TRUE(items.addById(1) && items.addById(9));
    field->services.items = &items;
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        field->hudShown = shown;
        ui->resetQueues();
        drawField(*field, ui->draw, {0, 0, 320, 240}, 1);
        const auto goods = ui->queueFromArea(vqGoodsList::iconImageArea);
        if (!shown) {
            EXPECT_TRUE(goods.empty());
            continue;
        }
        ASSERT_EQ(goods.size(), 2u);
        EXPECT_EQ(goods[0].destination.left, 8);
        EXPECT_EQ(goods[0].destination.top, 240 - 8 - 16);
        EXPECT_EQ(goods[1].destination.left, 8 + 16 + 2);
        EXPECT_EQ(goods[1].source.left, 16) << "id 9: second column of the second row";
        EXPECT_EQ(goods[1].source.top, 16);
    }
}

} // namespace

namespace {

// The demo rooms are walkable as the program test of the transfers will walk them: the player,
// driven by buttons, reaches the line that leads on (its touch starts the line's event).
class DemoRooms : public FieldTest {
protected:
    bool holdUntil(const vqInput& buttons, const std::string& section, int32_t limit) {
        for (int32_t i = 0; i < limit; ++i) {
            vqInput in = buttons;
            in.pressed = in.held & ~previous;
            previous = in.held;
            stepField(*field, &in);
            if (outside.called(section)) return true;
        }
        return false;
    }
    uint32_t previous = 0;
};

TEST_F(DemoRooms, TheBootRoomLeadsRightAndR02Left) {
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(enter("00boot")) << recordedError();
    vqInput right;
    right.held = buttonRight;
    EXPECT_TRUE(holdUntil(right, "section toR2r01 2", 400)) << field->player.x;
    ASSERT_TRUE(enter("r02", false));
    ASSERT_TRUE(placePlayer(*field, "fromL", placeRightOfUnit, 4));
    outside.take();
    vqInput left;
    left.held = buttonLeft;
    EXPECT_TRUE(holdUntil(left, "section toL2r01 2", 400)) << field->player.x;
}

TEST_F(DemoRooms, R01TakesTheStepTheWallAndTheLadderToTheRightLine) {
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(enter("r01", false)) << recordedError();
    ASSERT_TRUE(placePlayer(*field, "fromL", placeRightOfUnit, 4));
    outside.take();
    vqFieldUnit& p = field->player;
    const int32_t viewAtStart = field->camera.viewLeft();
    vqInput in;
    bool climbed = false, jumped = false;
    int32_t jump = 0;
    for (int32_t i = 0; i < 3000 && !outside.called("section toR2r02 2"); ++i) {
        const bool ladderColumn = p.x > 28 * 16 + 2 && p.x < 28 * 16 + 14;
        if (!climbed && ((ladderColumn && p.y > 150) || p.act == 5)) {
            in.held = buttonUp; // up the ladder to the upper floor
        } else if (jump > 0) {
            --jump;
            in.held = buttonRight | buttonJump;
        } else if (p.act == 1 && (p.prevContact & contactRight) && p.x < 20 * 16) {
            jump = 40; // the wall: a jump held while walking on
            jumped = true;
            in.held = buttonRight;
        } else {
            in.held = buttonRight;
        }
        if (p.act == 1 && p.y < 7 * 16) climbed = true;
        in.pressed = in.held & ~previous;
        previous = in.held;
        stepField(*field, &in);
        // The coins' events end at once, as their sections do, and the player may touch again.
        endPlayerInteraction(*field);
    }
    EXPECT_TRUE(jumped) << "the wall stopped the walk";
    EXPECT_TRUE(climbed) << "the ladder led up";
    for (const char* coin : {"section r01Coin1 2", "section r01Coin2 2", "section r01Coin3 2"})
        EXPECT_TRUE(outside.called(coin)) << coin << ": the coins lie on the way";
    EXPECT_TRUE(outside.called("relay 296 200 1")) << "the relay line between the stones and the gate";
    EXPECT_TRUE(outside.called("section toR2r02 2")) << p.x << "," << p.y << " act " << int(p.act);
    EXPECT_EQ(viewAtStart, 8) << "the lower bound: half the view and half a cell";
    EXPECT_EQ(field->camera.viewLeft(), 312) << "the view followed to the upper bound";
    // Its left line leads back to 00boot.
    ASSERT_TRUE(placePlayer(*field, "fromL", placeRightOfUnit, 4));
    vqInput left;
    left.held = buttonLeft;
    EXPECT_TRUE(holdUntil(left, "section toL200boot 2", 400));
}

} // namespace
