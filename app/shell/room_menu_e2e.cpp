// Room play's command menu in the real program: the Menu key (A) opens it over r01, its first item
// names what stands at hand and starts its event, the goods lists show their icons and explain the
// goods under the cursor, save asks and writes the slot, map and system open their scenes and come
// back, the relay line records the progress, and the HUD counts the coins taken. Each test checks
// the window's pictures and the day log; screenshots are kept in ZN_SCREENSHOT_DIR.

#include "app/shell/test_program.h"

#include <gtest/gtest.h>

namespace programtest {

namespace {

// The demo's boot room with an INTRO that gives the goods of the full one (two items, a sword) and
// fades in; the rest of its events as they stand.
ProgramFolder::Added bootWithGoods() {
    ProgramFolder::Added boot = quietBoot();
    const std::string intro = "*[INTRO]\n<fadI <exit\n";
    const size_t at = boot.data.find(intro);
    if (at != std::string::npos)
        boot.data.replace(at, intro.size(),
                          "*[INTRO]\n<invR[1;potion;A small potion]<invR[2;map;An old map]"
                          "<equR[9;sword;A short sword]<invP[potion]<invP[map]<equP[sword]<fadI <exit\n");
    return boot;
}

// The menu's corner (16, 44), below the HUD, plus the frame padding: where its first item's text
// starts.
constexpr int menuX = 24, menuY = 44;
const char* const firstItemWords[] = {"Look around", "Enter", "Check", "Talk"};

// The first item's word while the command menu shows, or "" without the menu.
std::string menuWord(const Shot& shot) {
    if (shot.width != 320) return "";
    for (const char* word : firstItemWords)
        if (textAt(shot, word, menuX, menuY, menuY)) return word;
    return "";
}

// A started program at magnification 1 in r01, entered from 00boot's right line, past r01's
// first words: the player stands at the left of the lower floor beside the friend.
struct InR01 {
    ProgramFolder program{false};
    std::optional<Child> child;
    Window w = 0;
};

void startInR01(Display& x, InR01& run, const char* name, bool writePackage = true) {
    if (writePackage) {
        ASSERT_FALSE(run.program.writePackage(name, "en", {}, {bootWithGoods()}).empty());
    }
    run.program.storeMagnification(1);
    ASSERT_EQ(runTool({"xdotool", "mousemove", "5", "5"}), 0);
    run.child.emplace(start(run.program, "errors.txt"));
    ASSERT_GT(run.child->pid, 0);
    run.w = x.waitForWindow(run.child->pid, 30s);
    ASSERT_NE(run.w, 0u) << readAll(run.child->errors);
    ASSERT_TRUE(waitForTheScene(x, run.w, (std::string(name) + "_0_00boot").c_str()))
        << readAll(run.child->errors);
    // Right held until r01 is entered, so the player stands where it came in. (A second start
    // writes on in the same day log.)
    const size_t before = linesInLog(run.program, ",*[r01Shown]\n");
    x.keepFocus(run.w, std::chrono::steady_clock::now());
    ASSERT_EQ(runTool({"xdotool", "keydown", "Right"}), 0);
    const bool entered = waitForLog(x, run.w, run.program, ",fld:r01[ph:-]\n", before + 1);
    runTool({"xdotool", "keyup", "Right"});
    ASSERT_TRUE(entered) << run.program.dayLog();
    ASSERT_TRUE(waitForLog(x, run.w, run.program, ",*[r01Shown]\n", before + 1)) << run.program.dayLog();
    endIntro(x, run.w);
}

// The HUD's coin counter (right-top {8, 8}) showing `value`: the coin icon, then the value's digits
// from the digit strip of the demo's dialog picture (8 x 12 cells), ending 8 from the right edge.
bool coinsShown(const Shot& shot, int value) {
    const znSurface* image = &demoPicture("img/dialo2.png");
    if (shot.width != 320 || !image->pixels) return false;
    const std::string digits = std::to_string(value);
    const int left = 320 - 8 - 16 - 8 * int(digits.size());
    // Every opaque pixel of the cell in its colour, and no clear one in the colour of the cell's
    // first opaque pixel (the seven segments of an 8 hold every other digit's).
    const auto same = [&](int sx, int sy, int w, int h, int x, int y) {
        const uint8_t* ink = nullptr;
        for (int dy = 0; dy < h && !ink; ++dy)
            for (int dx = 0; dx < w && !ink; ++dx)
                if (image->pixel(sx + dx, sy + dy)[3] == 255) ink = image->pixel(sx + dx, sy + dy);
        if (!ink) return false;
        for (int dy = 0; dy < h; ++dy)
            for (int dx = 0; dx < w; ++dx) {
                const uint8_t* p = image->pixel(sx + dx, sy + dy);
                const bool lit = p[3] == 255;
                const uint8_t* c = lit ? p : ink;
                if (shot.near(x + dx, y + dy, c[0], c[1], c[2], 3) != lit) return false;
            }
        return true;
    };
    if (!same(0, 16, 16, 16, left, 8)) return false;
    for (size_t i = 0; i < digits.size(); ++i)
        if (!same(8 * (digits[i] - '0'), 0, 8, 12, left + 16 + 8 * int(i), 8)) return false;
    return true;
}

// Taps A until the command menu shows (the player must stand still on the floor); its first word.
std::string openMenu(Display& x, Window w, const char* keepAs) {
    Shot shot;
    for (int taps = 0; taps < 8; ++taps) {
        tapKey(x, w, "a");
        if (waitForSmallPicture(
                x, w, shot, [](const Shot& s) { return !menuWord(s).empty(); }, keepAs))
            return menuWord(shot);
    }
    return "";
}

// Cancel until the menu is gone.
[[maybe_unused]] bool closeMenu(Display& x, Window w) {
    Shot shot;
    for (int taps = 0; taps < 4; ++taps) {
        tapKey(x, w, "x");
        if (waitForSmallPicture(
                x, w, shot, [](const Shot& s) { return menuWord(s).empty(); }, "menu_closed"))
            return true;
    }
    return false;
}

// Short steps toward `key` (Left or Right), the menu opened after each, until its first item
// says `word`; the menu is left open then. False past the steps.
bool stepUntilWord(Display& x, Window w, const char* key, const std::string& word, const char* keepAs) {
    for (int steps = 0; steps < 30; ++steps) {
        if (openMenu(x, w, keepAs) == word) return true;
        if (!closeMenu(x, w)) return false;
        tapKey(x, w, key);
    }
    return false;
}

// The player's x less the gate r01Gate's, in base pixels, from a picture at magnification 1: the
// middle of the suit's blue (12 wide about the player's x, facing either way) less the middle of
// the wood of the gate's closed doors (24 wide about its x), both on the lower floor (base y 150
// to 210). False when either is not in the picture.
bool playerFromGate(const Shot& s, int& offset) {
    if (s.width != 320) return false;
    int suitLeft = s.width, suitRight = -1, gateLeft = s.width, gateRight = -1;
    for (int y = 150; y < 210; ++y)
        for (int px = 0; px < s.width; ++px) {
            if (s.near(px, y, 60, 90, 200)) {
                suitLeft = std::min(suitLeft, px);
                suitRight = std::max(suitRight, px);
            } else if (s.near(px, y, 140, 90, 50)) {
                gateLeft = std::min(gateLeft, px);
                gateRight = std::max(gateRight, px);
            }
        }
    if (suitRight < 0 || gateRight < 0) return false;
    offset = (suitLeft + suitRight - gateLeft - gateRight) / 2;
    return true;
}

// Steps toward the gate r01Gate until the player stands in it. The gate is a container as wide as
// the player: it takes the player only wholly inside its box, at its x to the pixel. The player
// walks 2 pixels an update, so a tap (three frames) takes 6 or 8 of them and may pass that x; the
// last pixels are walked with presses let go at once, which the key latch holds for one update
// however loaded the machine (a press of one frame was two updates when it ran two in a frame, and
// walked past the gate both ways), until the picture shows the player at the gate's x. False when
// the picture never does.
bool standInTheGate(Display& x, Window w) {
    for (int steps = 0; steps < 60; ++steps) {
        int offset = 0;
        if (!x.waitFrames(w, 2) || !playerFromGate(take(x, w), offset)) return false;
        if (offset == 0) return true;
        const char* key = offset > 0 ? "Left" : "Right";
        if (std::abs(offset) > 8) {
            tapKey(x, w, key);
            continue;
        }
        x.takeFocus(w);
        runTool({"xdotool", "keydown", key, "keyup", key});
        x.waitFrames(w, 3, 3s);
    }
    return false;
}

// Ok tapped until a text shows at base x, some y of a range (the talk window's line).
bool okUntilText(Display& x, Window w, const std::string& text, int left, int top, int bottom,
                 const char* keepAs) {
    for (int taps = 0; taps < 6; ++taps) {
        if (waitForText(x, w, text, left, top, bottom, keepAs)) return true;
        tapKey(x, w, "z");
    }
    return false;
}

// The goods icon of id n (16 x 16 at (16 (n mod 8), top + 16 (n / 8)) of the demo's goods picture:
// the items from its top, the equipment from row 4) drawn at base (x, y): every opaque pixel of the
// icon in the window (at least 50 of them).
constexpr int equipmentTop = 64;
bool iconAt(const Shot& shot, int id, int x, int y, int top = 0) {
    znSurface image;
    FILE* file = std::fopen((fs::path(ZN_GENDATA_DIR) / "img/item2.png").string().c_str(), "rb");
    znStream stream;
    if (!file || !stream.attachRead(file) || !image.loadPngAt(stream, 1, "1")) return false;
    int opaque = 0;
    for (int dy = 0; dy < 16; ++dy)
        for (int dx = 0; dx < 16; ++dx) {
            const uint8_t* p = image.pixel(16 * (id % 8) + dx, top + 16 * (id / 8) + dy);
            if (p[3] != 255) continue;
            ++opaque;
            if (x + dx >= shot.width || y + dy >= shot.height ||
                !shot.near(x + dx, y + dy, p[0], p[1], p[2], 3))
                return false;
        }
    return opaque >= 50;
}

void finishRun(Display& x, InR01& run) {
    x.askToClose(run.w);
    EXPECT_EQ(finish(*run.child, 20s), 0) << readAll(run.child->errors);
    const std::string log = run.program.dayLog();
    EXPECT_EQ(log.find("Err:"), std::string::npos) << log;
}

} // namespace

// A opens the command menu over the room: its six items in two columns, the first naming the
// friend who stands where the player came in ("Talk"); choosing it starts her event, whose words
// show in the talk window. Walking on, the first item names the sign ("Check") and then the gate
// ("Enter"), which leads home to 00boot.
TEST(RoomMenuProgram, TheMenuOpensAndItsFirstItemTalksChecksAndEnters) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    InR01 run;
    ASSERT_NO_FATAL_FAILURE(startInR01(x, run, "menu_talk"));
    ASSERT_TRUE(stepUntilWord(x, run.w, "Left", "Talk", "talk_1_menu")) << run.program.dayLog();
    Shot shot = take(x, run.w);
    keep(shot, "talk_1_menu");
    // The other items, in font0: three down the first column, three down the second, which starts
    // two paddings right of the first column's widest text ("Items", 5 x 8, beside "Talk").
    const int row = 18, second = menuX + 5 * 8 + 2 * 8;
    EXPECT_TRUE(textAt(shot, "Items", menuX, menuY + row, menuY + row));
    EXPECT_TRUE(textAt(shot, "Save", menuX, menuY + 2 * row, menuY + 2 * row));
    EXPECT_TRUE(textAt(shot, "Equipment", second, menuY, menuY));
    EXPECT_TRUE(textAt(shot, "Map", second, menuY + row, menuY + row));
    EXPECT_TRUE(textAt(shot, "System", second, menuY + 2 * row, menuY + 2 * row));
    tapKey(x, run.w, "z");
    EXPECT_TRUE(okUntilText(x, run.w, "A friend!", 72, 88, 100, "talk_2_friend")) << run.program.dayLog();
    EXPECT_TRUE(waitForLog(x, run.w, run.program, ",*[r01Friend]\n", 1));
    endIntro(x, run.w);

    ASSERT_TRUE(stepUntilWord(x, run.w, "Right", "Check", "talk_3_sign_menu")) << run.program.dayLog();
    tapKey(x, run.w, "z");
    EXPECT_TRUE(okUntilText(x, run.w, "The sign reads:", 72, 88, 100, "talk_4_sign")) << run.program.dayLog();
    EXPECT_TRUE(waitForLog(x, run.w, run.program, ",*[r01Sign]\n", 1));
    endIntro(x, run.w);

    // On to the ladder's foot over the stones, then back left to the gate. The jumps are timed in
    // the game's updates, so that a slow game still clears the stones.
    std::string jumps = "keydown Right";
    for (int i = 0; i < 8; ++i) jumps += " frames 24 keydown c frames 6 keyup c";
    playKeys(x, run.w, jumps + " frames 60 keyup Right");
    ASSERT_TRUE(standInTheGate(x, run.w)) << run.program.dayLog();
    ASSERT_EQ(openMenu(x, run.w, "talk_5_gate_menu"), "Enter") << run.program.dayLog();
    tapKey(x, run.w, "z");
    EXPECT_TRUE(waitForLog(x, run.w, run.program, ",*[r01Gate]\n", 1)) << run.program.dayLog();
    EXPECT_TRUE(waitForLog(x, run.w, run.program, ",fld:00boot[ph:-]\n", 2)) << "the gate leads home";
    ASSERT_TRUE(waitForTheScene(x, run.w, "talk_6_home"));
    finishRun(x, run);
}

// Items: the list under the menu shows each held goods' icon and name, two to a row; the cursor
// moved onto the map explains it in the window below, and Cancel goes back to the menu on Items.
// Equipment likewise, with the sword.
TEST(RoomMenuProgram, TheItemAndEquipmentListsShowAndExplainTheGoods) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    InR01 run;
    ASSERT_NO_FATAL_FAILURE(startInR01(x, run, "menu_goods"));
    ASSERT_FALSE(openMenu(x, run.w, "goods_1_menu").empty());
    tapKeys(x, run.w, {"Down", "z"});
    Shot shot;
    // The list {8,108,312,190}: cells of 136 x 20 from the padding (8), 152 apart; the icon at
    // the cell's corner, the name 16 + 8 right of it.
    const auto listShown = [](const Shot& s) { return iconAt(s, 1, 16, 108); };
    ASSERT_TRUE(waitForSmallPicture(x, run.w, shot, listShown, "goods_2_items")) << run.program.dayLog();
    EXPECT_TRUE(textAt(shot, "A small potion", 40, 108, 108));
    EXPECT_TRUE(iconAt(shot, 2, 16 + 152, 108));
    EXPECT_TRUE(textAt(shot, "An old map", 40 + 152, 108, 108));
    EXPECT_TRUE(iconAt(shot, 3, 16, 128)) << "r01's key, the next row";
    EXPECT_TRUE(textAt(shot, "Old key", 40, 128, 128));
    // The map explained in the window {8,200,312,236}, its text from the padding.
    tapKey(x, run.w, "Right");
    EXPECT_TRUE(waitForText(x, run.w, "An old map of the boot room.", 16, 196, 208, "goods_3_explained"))
        << run.program.dayLog();
    EXPECT_TRUE(waitForLog(x, run.w, run.program, ",*[map-exp]\n", 1));
    // Cancel: the menu alone again, its underline below Items, not below the first item. The
    // cursor blinks: the picture looked for is one where its caps show.
    tapKey(x, run.w, "x");
    ASSERT_TRUE(waitForSmallPicture(
        x, run.w, shot,
        [](const Shot& s) {
            return !menuWord(s).empty() && !iconAt(s, 1, 16, 108) && amberIn(s, 16, menuY + 18, 80, menuY + 2 * 18) > 10;
        },
        "goods_4_back"))
        << "the menu again with the underline's caps on Items";
    EXPECT_EQ(amberIn(shot, 16, menuY, 80, menuY + 18), 0);
    EXPECT_FALSE(textAt(shot, "An old map of the boot room.", 16, 196, 208)) << "the explanation went";

    // Equipment: right of Items lies Map, above it Equipment.
    tapKeys(x, run.w, {"Right", "Up", "z"});
    ASSERT_TRUE(waitForSmallPicture(
        x, run.w, shot, [](const Shot& s) { return iconAt(s, 9, 16, 108, equipmentTop); }, "goods_5_equipment"))
        << run.program.dayLog();
    EXPECT_TRUE(textAt(shot, "A short sword", 40, 108, 108));
    // Right onto the empty cell explains nothing; back left, the sword.
    tapKeys(x, run.w, {"Right", "Left"});
    EXPECT_TRUE(waitForText(x, run.w, "A short sword, light and sharp.", 16, 196, 208, "goods_6_explained"));
    EXPECT_TRUE(waitForLog(x, run.w, run.program, ",*[sword-exp]\n", 1));
    tapKey(x, run.w, "x");
    ASSERT_TRUE(waitForSmallPicture(
        x, run.w, shot,
        [](const Shot& s) {
            return !menuWord(s).empty() && !iconAt(s, 9, 16, 108, equipmentTop) &&
                   amberIn(s, 80, menuY, 200, menuY + 18) > 10;
        },
        "goods_7_back"))
        << "the menu again with the underline's caps on Equipment";
    EXPECT_EQ(amberIn(shot, 16, menuY + 18, 80, menuY + 2 * 18), 0) << "no longer on Items";
    finishRun(x, run);
}

// The HUD counts the coins: r01 gives five, and each of the three on the lower floor adds one as
// the player walks over it. Further right the relay line records the progress: the pop-up says
// so (word 38), the day log has the point, and the resume record in the save image holds it.
TEST(RoomMenuProgram, TheHudCountsTheCoinsAndTheRelayLineRecordsTheProgress) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    InR01 run;
    ASSERT_NO_FATAL_FAILURE(startInR01(x, run, "menu_relay"));
    Shot shot;
    ASSERT_TRUE(waitForSmallPicture(
        x, run.w, shot, [](const Shot& s) { return coinsShown(s, 5); }, "hud_1_five"));
    // Right held (the player steps up the stone) over the three coins: the counter is watched on
    // the way and must count them one by one, each shown before the next.
    x.keepFocus(run.w, std::chrono::steady_clock::now());
    ASSERT_EQ(runTool({"xdotool", "keydown", "Right"}), 0);
    std::vector<int> seen;
    const auto until = std::chrono::steady_clock::now() + 15s;
    int frames = 0;
    while (std::chrono::steady_clock::now() < until && linesInLog(run.program, ",*[r01Coin3]\n") == 0) {
        // Pictures as fast as they come, the focus kept now and then.
        if (frames % 8 == 0) x.keepFocus(run.w, std::chrono::steady_clock::now());
        shot = take(x, run.w);
        for (int value = 5; value <= 8; ++value)
            if (coinsShown(shot, value) && (seen.empty() || seen.back() != value)) {
                seen.push_back(value);
                keep(shot, ("hud_2_" + std::to_string(value)).c_str());
            }
        ++frames;
    }
    // The third coin's counter may show after its event.
    for (int i = 0; i < 40 && (seen.empty() || seen.back() != 8); ++i) {
        x.keepFocus(run.w, std::chrono::steady_clock::now());
        if (coinsShown(take(x, run.w), 8)) seen.push_back(8);
    }
    runTool({"xdotool", "keyup", "Right"});
    EXPECT_EQ(seen, (std::vector<int>{5, 6, 7, 8})) << run.program.dayLog();
    for (const char* coin : {",*[r01Coin1]\n", ",*[r01Coin2]\n", ",*[r01Coin3]\n"})
        EXPECT_EQ(linesInLog(run.program, coin), 1u) << coin;

    // Over the stones to the relay line: "Progress recorded" centred 40 above the bottom.
    x.keepFocus(run.w, std::chrono::steady_clock::now());
    ASSERT_EQ(runTool({"xdotool", "keydown", "Right"}), 0);
    bool relayed = false;
    for (int jumps = 0; jumps < 12 && !relayed; ++jumps) {
        playKeys(x, run.w, "keydown c frames 6 keyup c");
        relayed = waitForLog(x, run.w, run.program, ",relay: 296,200,1\n", 1, 1s);
    }
    runTool({"xdotool", "keyup", "Right"});
    ASSERT_TRUE(relayed) << run.program.dayLog();
    const std::string word = "Progress recorded";
    EXPECT_TRUE(waitForText(x, run.w, word, 160 - 4 * int(word.size()), 184, 184, "relay_1_popup"));
    finishRun(x, run);
    // The resume record holds the restart point at the line: x 296, y 200 as two floats.
    const std::map<std::string, std::string> records =
        imageRecords(readAll(run.program.folder / "save" / "game.sav"));
    ASSERT_EQ(records.count("profileR"), 1u);
    EXPECT_NE(records.at("profileR").find(std::string("\x00\x00\x94\x43\x00\x00\x48\x43", 8)),
              std::string::npos);
}

// Save from the menu (r01 allows it) asks, then the slot scene in its save mode writes the slot
// the cursor is on; the next start's slot scene shows that slot in use and the others empty.
TEST(RoomMenuProgram, SaveAsksAndWritesTheSlot) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    InR01 run;
    ASSERT_NO_FATAL_FAILURE(startInR01(x, run, "menu_save"));
    // Save, the question's yes, then the slots in their save mode.
    const auto toTheSlots = [&](const std::string& pictures) {
        ASSERT_FALSE(openMenu(x, run.w, (pictures + "_menu").c_str()).empty());
        tapKeys(x, run.w, {"Down", "Down", "z"});
        ASSERT_TRUE(waitForText(x, run.w, "Save the game?", 72, 88, 100, (pictures + "_question").c_str()))
            << run.program.dayLog();
        tapKey(x, run.w, "z");
        ASSERT_TRUE(
            waitForText(x, run.w, "Choose a slot to save into.", 16, 24, 32, (pictures + "_slots").c_str()))
            << run.program.dayLog();
    };
    ASSERT_NO_FATAL_FAILURE(toTheSlots("save_1"));
    // Box j of the slots: its top at 42 + 36 j, "Not in use" centred in it while empty.
    const auto empty = [](const Shot& s, int slot) {
        return textAt(s, "Not in use", 120, 50 + 36 * slot, 50 + 36 * slot);
    };
    Shot shot = take(x, run.w);
    for (int slot = 0; slot < 3; ++slot) EXPECT_TRUE(empty(shot, slot)) << slot;
    tapKey(x, run.w, "z");
    ASSERT_TRUE(waitForLog(x, run.w, run.program, ",*[AfterSave]\n", 1)) << run.program.dayLog();
    ASSERT_TRUE(waitForSmallPicture(
        x, run.w, shot,
        [](const Shot& s) { return s.near(100, 5, 70, 110, 80) && s.near(200, 5, 70, 110, 80); },
        "save_2_back"))
        << "r01 again";
    finishRun(x, run);
    const std::string firstLog = run.program.dayLog();
    size_t at = 0;
    for (const char* line : {",*[sureSave]\n", ",*[SaveSlot]\n", ",scene[slots]\n", ",*[AfterSave]\n"}) {
        const size_t found = firstLog.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << firstLog;
        at = found;
    }
    EXPECT_EQ(imageRecords(readAll(run.program.folder / "save" / "game.sav")).count("profile0"), 1u);

    // The next start: back into r01, save again, and the slot scene shows slot 1 in use.
    ASSERT_NO_FATAL_FAILURE(startInR01(x, run, "menu_save", false));
    ASSERT_NO_FATAL_FAILURE(toTheSlots("save_3"));
    shot = take(x, run.w);
    keep(shot, "save_3_slots");
    EXPECT_FALSE(empty(shot, 0)) << "the saved slot shows its header";
    EXPECT_GT(shot.whiteIn(56, 42, 264, 74), 200) << "its time and date";
    EXPECT_TRUE(empty(shot, 1));
    EXPECT_TRUE(empty(shot, 2));
    finishRun(x, run);
}

// Map opens the world map, which Cancel leaves for r01 again; System opens the system menu, whose
// first item goes back to the game.
TEST(RoomMenuProgram, MapAndSystemOpenTheirScenesAndComeBack) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    InR01 run;
    ASSERT_NO_FATAL_FAILURE(startInR01(x, run, "menu_map"));
    const auto inR01 = [](const Shot& s) {
        return s.near(100, 5, 70, 110, 80) && s.near(200, 5, 70, 110, 80);
    };
    ASSERT_FALSE(openMenu(x, run.w, "map_1_menu").empty());
    tapKeys(x, run.w, {"Right", "Down", "z"});
    ASSERT_TRUE(waitForLog(x, run.w, run.program, ",scene[world]\n", 1)) << run.program.dayLog();
    Shot shot;
    // The world map: the rooms' tiles on the demo's sea (25, 60, 120).
    ASSERT_TRUE(waitForSmallPicture(
        x, run.w, shot,
        [](const Shot& s) { return s.near(300, 220, 25, 60, 120) && s.near(160, 120, 25, 60, 120); },
        "map_2_world"));
    tapKey(x, run.w, "x");
    ASSERT_TRUE(waitForLog(x, run.w, run.program, ",scene[field]\n", 2)) << run.program.dayLog();
    ASSERT_TRUE(waitForSmallPicture(x, run.w, shot, inR01, "map_3_back"));

    ASSERT_FALSE(openMenu(x, run.w, "system_1_menu").empty());
    tapKeys(x, run.w, {"Right", "Down", "Down", "z"});
    ASSERT_TRUE(waitForSystemMenu(x, run.w, "system_2_menu")) << run.program.dayLog();
    EXPECT_TRUE(waitForLog(x, run.w, run.program, ",scene[sysmenu]\n", 1));
    tapKey(x, run.w, "z");
    ASSERT_TRUE(waitForLog(x, run.w, run.program, ",scene[field]\n", 3)) << run.program.dayLog();
    ASSERT_TRUE(waitForSmallPicture(x, run.w, shot, inR01, "system_3_back"));
    finishRun(x, run);
}

} // namespace programtest
