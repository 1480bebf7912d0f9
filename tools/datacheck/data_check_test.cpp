// The data check over small trees: lines that run past their windows in English and Japanese,
// pages past their lines, windows carried through jumps, the other texts' limits, references that
// do not resolve, unreachable rooms, and event files cut or damaged; and the demo data passes.
#include "tools/datacheck/data_check.h"

#include "engine/data/stream.h"
#include "engine/graphics/surface.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using dc::Files;
using dc::Refusal;

// font0 as the demo has it: 16-pixel cells, every advance 8 (the wide characters take the cell),
// no spacing; its table holds ASCII, the kana あ to こ and ê. The talk window is 16 cells of 32
// characters and 256 pixels, 3 lines; the balloon 256 wide, 216 beside a face (32 + 4 + 4).
Files generatedTree() {
    std::string table;
    for (char c = ' '; c < 0x7F; ++c) table += c;
    table += "\n\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A\xE3\x81\x8B\xE3\x81\x8D\xE3\x81"
             "\x8F\xE3"
             "\x81\x91\xE3\x81\x93\xC3\xAA\n";
    return {{"system/font0.ini",
             "grid_w = 16\ngrid_h = 16\nw_byte = 8\nw_ilI = 8\nw_mwMW = 8\nw_nmbr = 8\n"
             "intvlx = 0\nintvly = 2\nclmn_pad = 8\nfrm_padx = 8\nstretch = 1\npng-w = 512\n"},
            {"img/font0.fntbl", table},
            {"img/face-kix.png", "picture"},
            {"img/dsky.png", "picture"},
            {"se/chime.zmnoise", "sound"},
            {"bgm/demo.zmmop", "music"}};
}

// Two rooms a and b, both reached from the start a: a's right edge leads to b, b's left back.
Files dataTree() {
    return {
        {"system/game.ini", "font0 = font0\n"},
        {"system/app.ini", "screenw = 320\nscreenh = 240\n"},
        {"system/script.ini",
         "num_x = 16\nnum_y = 3\nline_def = 3\ntalk_w = 256\nface_w = 32\nface_mgn_l = 4\n"
         "face_mgn_r = 4\n"},
        {"system/integer.ini", "int_num = 1\nint00 = coins = 0 = 0 = 999999\n"},
        {"src/world.znwsrc", "world 0 0\nroom a 0 0 1 1\nrow 0\nroom b 1 0 1 1\nrow 0\nphase dark\n"},
        {"src/reach.txt", "start a\n"},
        {"src/a.room", "room a\nback -\nlayer 0 dsky 1 0\nplace 59 1 1 name=fromR\nplace 29 9 1 name=b\n"},
        {"src/b.room", "room b\nplace 59 1 1 name=fromL\nplace 27 0 1 name=a\n"},
        {"text/fix.zneve", "*[FIX]\n<exit\n"},
        {"text/a.zneve", "*[IN]\n<exit\n*[toR2b]\n<trR2[b;fromL]\n"},
        {"text/b.zneve", "*[IN]\n<exit\n*[toL2a]\n<trL2[a;fromR]\n"},
    };
}

std::string texts(const std::vector<Refusal>& refusals) {
    std::string out;
    for (const Refusal& r : refusals) out += r.text() + "\n";
    return out;
}

std::vector<Refusal> check(const Files& data) {
    return dc::checkData(data, generatedTree(), "data/");
}

TEST(DataCheck, TheSmallTreePasses) {
    EXPECT_EQ(texts(check(dataTree())), "");
}

// A line of the message box holds 32 characters and 256 pixels; one more breaks it or runs past.
// In Japanese each kana takes a whole cell of 16 pixels: 16 fit, the 17th runs past.
TEST(DataCheck, LinesThatRunPastTheirWindowInEnglishAndJapanese) {
    Files data = dataTree();
    const std::string kana16 =
        "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A\xE3\x81\x8B\xE3\x81"
        "\x8D\xE3\x81\x8F\xE3\x81\x91\xE3\x81\x93\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3"
        "\x81\x88\xE3\x81\x8A\xE3\x81\x8B";
    data["text/a.zneve"] = "*[IN]\n"
                           "Thirty-two characters just fit.\n" // 31
                           "<nodc\n"
                           "<cler This line of thirty-three chars.\n" // a blank and 32
                           "<nodc\n"
                           "<exit\n"
                           "*[toR2b]\n<trR2[b;fromL]\n";
    data["text/a@ja.zneve"] = "*[IN]\n" + kana16 + "\n<nodc\n<cler" + kana16 +
                              "\xE3\x81\x93\n<nodc\n<exit\n" + "*[toR2b]\n<trR2[b;fromL]\n";
    const std::string got = texts(check(data));
    EXPECT_EQ(
        got,
        "data/text/a.zneve:4: section IN, [en] the typed line \" This line of thirty-three chars.\" has 33 "
        "characters: the talk window breaks a line after 32, inside a word or not\n"
        "data/text/a@ja.zneve:4: section IN, [ja] the typed line \"" +
            kana16 + "\xE3\x81\x93\" is 272 pixels wide: the message box holds 256\n");
}

// After blln the balloon holds 256 pixels, beside a face 216 (27 characters); the window goes on
// into the sections a choice or a call leads to, which are also measured from their own start.
TEST(DataCheck, TheBalloonAndItsFaceCarryOnThroughJumpsAndCalls) {
    Files data = dataTree();
    data["text/a.zneve"] = "*[IN]\n"
                           "<facL[kix]<blln[center]Twenty-seven characters fit\n" // 27, no face yet
                           "<nodc\n"
                           "<cler<face[mpc;nrml]Twenty-seven characters ok\n" // 26
                           "<nodc\n"
                           "<jmpS[NO]\n"
                           "\t;Yes\n"
                           "\t;No\n"
                           "<cler<[SAID]<exit\n"
                           "*[NO]\n"
                           "<cler And now twenty-eight chars.\n" // a blank and 27
                           "<nodc\n"
                           "<exit\n"
                           "*[toR2b]\n<trR2[b;fromL]\n";
    data["text/fix.zneve"] = "*[FIX]\n<exit\n*[SAID]\nTwenty-eight characters fail\n<nodc\n<exit\n"; // 28
    const std::string got = texts(check(data));
    EXPECT_EQ(
        got,
        "data/text/a.zneve:11: section NO, [en] the typed line \" And now twenty-eight chars.\" is 224 "
        "pixels "
        "wide: the balloon beside a face holds 216\n"
        "data/text/fix.zneve:4: section SAID, [en] the typed line \"Twenty-eight characters fail\" is 224 "
        "pixels wide: the balloon beside a face holds 216\n");
}

// Three lines to a page: the fourth before a key wait would scroll the first away unread. Inline
// texts count with their widest form (the coins' limit has six digits).
TEST(DataCheck, PagesAndInlineTexts) {
    Files data = dataTree();
    data["text/a.zneve"] = "*[IN]\n"
                           "one\ntwo\nthree\n<nodc\n"
                           "<cler one>two\nthree>four\n<nodc\n"
                           "<cler Count them: <intP[coins] coins, every one.\n<nodc\n"
                           "<cler<invR[1;potion;A potion with a long name]I carry <namI[potion].\n<nodc\n"
                           "<exit\n*[toR2b]\n<trR2[b;fromL]\n*[potion-exp]\nA potion.\n<frez\n";
    const std::string got = texts(check(data));
    EXPECT_EQ(
        got,
        "data/text/a.zneve:7: section IN, [en] a page holds more than 3 lines before a key wait or a "
        "clear: the first scroll away unread\n"
        "data/text/a.zneve:9: section IN, [en] the typed line \" Count them: 999999 coins, every one.\" has "
        "37 characters: the talk window breaks a line after 32, inside a word or not\n"
        "data/text/a.zneve:11: section IN, [en] the typed line \"I carry A potion with a long name.\" has 34 "
        "characters: the talk window breaks a line after 32, inside a word or not\n");
}

TEST(DataCheck, WordsAreasManualCreditsAndTextSections) {
    Files data = dataTree();
    const std::string long39(39, 'w'); // 312 pixels: a list on the screen holds 320 - 2 x 8
    data["text/words.txt"] = "ok; OK\nwide; " + long39 + "\n";
    data["text/areas.txt"] = "cove=The cove\nwide=" + long39 + "\n";
    std::string manual = "t;Page one\n/\n";
    for (int i = 0; i < 11; ++i) manual += "t;line\n";
    manual += "t;" + std::string(35, 'm') + "\n"; // 280 pixels: the page holds 320 - 48
    data["text/manual.txt"] = manual;
    data["text/credits.txt"] = "t;*title\n1;Kix\ng;*group\n1;" + std::string(128, 'c') + "\n1;" +
                               std::string(41, 'c') + "\ns;*stop\n";
    data["text/fix.zneve"] = "*[FIX]\n<exit\n*[rm-a]\nA room name of thirty-two bytes.\n*[sv_stat_saving]\n" +
                             std::string(37, 's') + "\n";
    const std::string got = texts(check(data));
    EXPECT_EQ(
        got,
        "data/text/areas.txt:2: section wide, [en] the text \"" + long39 +
            "\" is 312 pixels wide: the area banner on the screen holds 304\n"
            "data/text/credits.txt:4: section group 1, [en] the line \"" +
            std::string(128, 'c') +
            "\" has 128 bytes: a line of the roll holds 127\n"
            "data/text/credits.txt:5: section group 1, [en] the text \"" +
            std::string(41, 'c') +
            "\" is 328 pixels wide: the screen holds 320\n"
            "data/text/fix.zneve:4: section rm-a, [en] the text \"A room name of thirty-two bytes.\" has 32 "
            "bytes: a room's name on the map holds 31\n"
            "data/text/fix.zneve:6: section sv_stat_saving, [en] the text \"" +
            std::string(37, 's') +
            "\" is 296 pixels wide: the status line left of its margin holds 288\n"
            "data/text/manual.txt:13: section page 2, [en] the line \"line\" is past the page's 10 lines\n"
            "data/text/manual.txt:14: section page 2, [en] the line \"" +
            std::string(35, 'm') +
            "\" is past the page's 10 lines\n"
            "data/text/manual.txt:14: section page 2, [en] the text \"" +
            std::string(35, 'm') +
            "\" is 280 pixels wide: the page's text area holds 272\n"
            "data/text/words.txt:2: section wide, [en] the text \"" +
            long39 + "\" is 312 pixels wide: a list on the screen holds 304\n");
}

// A room's name on the map stands in the pop-over's box of section "world" with the font's frame
// padding on both sides: a box of 120 holds 104 pixels, 13 characters; without the section the
// screen is the box.
TEST(DataCheck, TheMapsRoomNamesInThePopOver) {
    Files data = dataTree();
    data["text/island.zneve"] = "*[rm-a]\nThirteen char\n*[rm-b]\nFourteen chars\n";
    EXPECT_EQ(texts(check(data)), "");
    data["system/world.ini"] = "info_rect = {0,0,120,20}\n";
    EXPECT_EQ(texts(check(data)), "data/text/island.zneve:4: section rm-b, [en] the text \"Fourteen chars\" is "
                                  "112 pixels wide: the map's pop-over holds 104\n");
}

TEST(DataCheck, ReferencesThatDoNotResolve) {
    Files data = dataTree();
    data["text/a.zneve"] = "*[IN]\n"
                           "<jump[NOWHERE]\n"
                           "<[MISSING]\n"
                           "<trns[c;x;IN]\n"
                           "<trns[b;nobody;IN]\n"
                           "<trns[b;fromL;NONE]\n"
                           "<facL[bob]<stiL[2;sky]<souv[bang]<muLd[song]<invP[lamp]\n"
                           "<phas[b;light]<plPo[ghost;0]\n"
                           "<exit\n"
                           "*[toR2b]\n<trR2[b;fromL]\n";
    data["src/a.room"] =
        "room a\nback nosuch\nplace 59 1 1 name=fromR\nplace 29 9 1 name=b\nplace 3 4 4 name=TRAP\n"
        "place 20 5 4 name=SIGN\n";
    const std::string got = texts(check(data));
    EXPECT_EQ(
        got,
        "data/src/a.room:2: the picture \"nosuch\" is not in the package (img/nosuch)\n"
        "data/src/a.room:5: [en] the unit of type 3 starts the section \"TRAP\", which text/a.zneve and the "
        "resident files do not hold\n"
        "data/src/a.room:6: [en] the unit of type 20 starts the section \"SIGN\", which text/a.zneve and the "
        "resident files do not hold\n"
        "data/text/a.zneve:2: section IN, [en] <jump names the section \"NOWHERE\", which is neither in this "
        "file "
        "nor in the resident ones\n"
        "data/text/a.zneve:3: section IN, [en] a call names the section \"MISSING\", which is neither in "
        "this file "
        "nor in the resident ones\n"
        "data/text/a.zneve:4: section IN, [en] <trns names the room \"c\", which is not a room of the world "
        "with a "
        "room source\n"
        "data/text/a.zneve:5: section IN, [en] <trns places the player at \"nobody\", which no unit of b is "
        "named\n"
        "data/text/a.zneve:6: section IN, [en] <trns starts the section \"NONE\" in b, which neither its "
        "event file "
        "nor the resident ones hold\n"
        "data/text/a.zneve:7: section IN, [en] <facL names the face picture \"face-bob\", which the package "
        "does "
        "not hold (img/face-bob)\n"
        "data/text/a.zneve:7: section IN, [en] <invP names the goods \"lamp\", which no invR or equR "
        "defines\n"
        "data/text/a.zneve:7: section IN, [en] <muLd names the music \"song\", which the package does not "
        "hold "
        "(bgm/song)\n"
        "data/text/a.zneve:7: section IN, [en] <souv names the sound \"bang\", which the package does not "
        "hold "
        "(se/bang)\n"
        "data/text/a.zneve:7: section IN, [en] <stiL names the picture \"sky\", which the package does not "
        "hold "
        "(img/sky)\n"
        "data/text/a.zneve:8: section IN, [en] <phas names the phase \"light\", which b does not have\n"
        "data/text/a.zneve:8: section IN, [en] <plPo names the unit \"ghost\", which no unit of a is "
        "named\n");
}

// The goods list shows "NAME-exp" beside the goods under its cursor: goods without one, or with one
// that holds nothing to read, are refused where they are defined; the resident file's serve.
TEST(DataCheck, GoodsWithoutAnExplanation) {
    Files data = dataTree();
    data["text/fix.zneve"] = "*[FIX]\n<exit\n*[lamp-exp]\nA lamp for the caves.\n<frez\n*[rope-exp]\n<frez\n";
    data["text/a.zneve"] = "*[IN]\n<invR[1;lamp;Lamp]<invR[2;rope;Rope]<equR[3;cape;Cape]<exit\n"
                           "*[toR2b]\n<trR2[b;fromL]\n";
    EXPECT_EQ(texts(check(data)),
              "data/text/a.zneve:2: section IN, [en] <equR defines the goods \"cape\", whose explanation "
              "\"cape-exp\" is neither in this file nor in the resident ones\n"
              "data/text/a.zneve:2: section IN, [en] <invR defines the goods \"rope\", whose explanation "
              "\"rope-exp\" (text/fix.zneve) holds no text\n");
}

// A room change must say where the player goes: a transfer without a gate, or with "-", is
// refused, each kind of transfer alike; one that names a unit of the room passes.
TEST(DataCheck, ARoomChangeWithoutAPlace) {
    Files data = dataTree();
    data["text/a.zneve"] = "*[IN]\n"
                           "<trns[b;-;IN]\n"
                           "<trns[b;;IN]\n"
                           "<trR2[b;-]\n"
                           "<trL2[b;]\n"
                           "<trns[b;fromL;IN]\n"
                           "<exit\n"
                           "*[toR2b]\n<trR2[b;fromL]\n";
    EXPECT_EQ(
        texts(check(data)),
        "data/text/a.zneve:2: section IN, [en] <trns changes the room to b without a place for the player\n"
        "data/text/a.zneve:3: section IN, [en] <trns changes the room to b without a place for the player\n"
        "data/text/a.zneve:4: section IN, [en] <trR2 changes the room to b without a place for the player\n"
        "data/text/a.zneve:5: section IN, [en] <trL2 changes the room to b without a place for the player\n");
}

// A label missing only from one language's file is refused in that language.
TEST(DataCheck, AReferenceMissingInOneLanguage) {
    Files data = dataTree();
    data["text/a@ja.zneve"] = "*[IN]\n<jump[toR2]\n<exit\n*[toR2b]\n<trR2[b;fromL]\n";
    EXPECT_EQ(texts(check(data)),
              "data/text/a@ja.zneve:2: section IN, [ja] <jump names the section \"toR2\", which is "
              "neither in this file nor in the resident ones\n");
}

// Only what the start's events lead to is reached; a development entry reaches test rooms.
TEST(DataCheck, UnreachableRooms) {
    Files data = dataTree();
    data["src/c.room"] = "room c\nplace 59 1 1 name=pos1\n";
    data["src/world.znwsrc"] += "room c 2 0 1 1\nrow 0\n";
    data["text/c.zneve"] = "*[IN]\n<trns[a;fromR;IN]\n";
    EXPECT_EQ(texts(check(data)),
              "data/src/c.room: the room c cannot be reached from a start or development room "
              "of data/src/reach.txt\n");
    data["src/reach.txt"] = "start a\n# the zoo\ndevelop c\n";
    EXPECT_EQ(texts(check(data)), "");
    // The map reaches the rooms opened on it.
    data["src/reach.txt"] = "start a\n";
    data["text/b.zneve"] = "*[IN]\n<room[c;show]<wrld[get-artifact]\n*[toL2a]\n<trL2[a;fromR]\n";
    EXPECT_EQ(texts(check(data)), "");
    // So do the map's own events.
    data["text/b.zneve"] = "*[IN]\n<wrld[get-artifact]\n*[toL2a]\n<trL2[a;fromR]\n";
    data["text/island.zneve"] = "*[islaGoField]\n<trns[c;pos1;IN]\n";
    EXPECT_EQ(texts(check(data)), "");
    data["src/reach.txt"] = "start a\nbegin b\nstart d\n";
    EXPECT_EQ(texts(check(data)), "data/src/reach.txt:2: not \"start ROOM\" or \"develop ROOM\"\n"
                                  "data/src/reach.txt:3: the room \"d\" has no room source\n");
    data.erase("src/reach.txt");
    EXPECT_EQ(texts(check(data)).rfind("data/src/reach.txt: missing: no room is declared a start\n", 0), 0u);
}

// Event files cut at every byte, or with a byte replaced, are followed or refused as not reading;
// none makes the check fail in another way.
TEST(DataCheck, CutAndDamagedEventFiles) {
    const std::string good = "*[IN]\n<facL[kix]<blln[center]<face[mpc;nrml]Hello.\n<nodc\n<jmpS[NO]\n\t;Yes\n"
                             "\t;No\n<[FIX]<intP[coins]<exit\n*[NO]\n<exit\n*[toR2b]\n<trR2[b;fromL]\n";
    for (size_t cut = 0; cut <= good.size(); ++cut) {
        Files data = dataTree();
        data["text/a.zneve"] = good.substr(0, cut);
        const std::vector<Refusal> refusals = check(data);
        for (const Refusal& r : refusals) EXPECT_FALSE(r.what.empty()) << cut;
    }
    const char replacements[] = {'<', '[', ']', ';', '*', '\n', '\xFF', '\0', '>'};
    for (size_t at = 0; at < good.size(); ++at)
        for (const char c : replacements) {
            Files data = dataTree();
            std::string bad = good;
            bad[at] = c;
            data["text/a.zneve"] = bad;
            for (const Refusal& r : check(data)) EXPECT_FALSE(r.what.empty()) << at;
        }
    Files data = dataTree();
    data["text/a.zneve"] = "*[IN]\n<zzzz\n";
    EXPECT_NE(
        texts(check(data)).find("data/text/a.zneve: [en] the event file does not read (a tag or its text)\n"),
        std::string::npos)
        << texts(check(data));
}

// Events that loop back on themselves end: each place is followed once per state of the window.
TEST(DataCheck, LoopsEnd) {
    Files data = dataTree();
    data["text/a.zneve"] = "*[IN]\nagain>\n<jmpF[1;IN]<jump[IN]\n*[toR2b]\n<trR2[b;fromL]\n";
    EXPECT_NE(texts(check(data)).find("a page holds more than 3 lines"), std::string::npos);
}

// The texts of the screens' own windows: a save slot's box of 208 holds an area name of 96 pixels
// beside the play time (208 - 8 - 20 - 12 - 64 - 8) and an empty slot's word of 152 beside the
// number (2 x (104 - 4 - 16 - 8)); the key configuration's first column from 4 holds 100 - 24 - 8
// - 4 = 64, its last 320 - 4 - 236 = 80; a cell of the item list of 136 holds a name of 136 - 16
// - 8 = 112.
TEST(DataCheck, TheTextsOfTheSlotBoxesTheKeyRowsAndTheGoodsCells) {
    Files data = dataTree();
    data["system/slothead.ini"] = "frame_w = 208\nframe_h = 32\n";
    data["text/areas.txt"] = "cove=Twelve chars\nreef=Thirteen char\n";
    std::string words;
    for (int i = 0; i < 53; ++i) words += "w" + std::to_string(i) + "; W\n";
    const auto word = [&](int index, const std::string& text) {
        const std::string row = "w" + std::to_string(index) + "; W\n";
        words.replace(words.find(row), row.size(), "w" + std::to_string(index) + "; " + text + "\n");
    };
    word(13, std::string(20, 'e'));
    word(51, "Eight ch");
    word(52, "Nine char");
    word(48, "Eleven char");
    data["text/words.txt"] = words;
    data["system/key-config.ini"] =
        "tbl_base_x = 4\ntbl_base_y = 88\ntbl_stride_x = 100\ntest_key_x = none\n";
    data["system/item.ini"] = "icon_rect = {0,0,16,16}\ntype = listbox\nlistbox = icon-text = 136 = 20\n";
    data["text/a.zneve"] = "*[IN]\n<invR[1;potion;Fourteen chars]<invR[2;drop;Fifteen letters]\n<exit\n"
                           "*[toR2b]\n<trR2[b;fromL]\n*[potion-exp]\nA potion.\n<frez\n*[drop-exp]\nA drop.\n"
                           "<frez\n";
    EXPECT_EQ(texts(check(data)),
              "data/text/a.zneve:2: section IN, [en] the text \"Fifteen letters\" is 120 pixels wide: a cell of the "
              "item list holds 112\n"
              "data/text/areas.txt:2: section reef, [en] the text \"Thirteen char\" is 104 pixels wide: a save "
              "slot's box beside the play time holds 96\n"
              "data/text/words.txt:14: section w13, [en] the text \"" +
                  std::string(20, 'e') +
                  "\" is 160 pixels wide: an empty save slot's box beside its number holds 152\n"
                  "data/text/words.txt:49: section w48, [en] the text \"Eleven char\" is 88 pixels wide: its column "
                  "of the key configuration holds 80\n"
                  "data/text/words.txt:53: section w52, [en] the text \"Nine char\" is 72 pixels wide: its column of "
                  "the key configuration holds 64\n");
}

// A separator outside quotes ends a cell: a word, an area name, a manual line and the window's
// title show only the text before it, and a staff roll leaves out a row of three cells. A quoted
// separator keeps the text whole; a blank line is a row of its own and counts as a line.
TEST(DataCheck, TextsThatTheSeparatorCuts) {
    Files data = dataTree();
    data["system/app.ini"] += "name = Kix = the game\n";
    data["text/words.txt"] = "ok; OK\n\nedit; Edit; slots\n";
    data["text/areas@ja.txt"] = "cove=\xE3\x81\x82\xE3\x81\x84=\xE3\x81\x86\n";
    data["text/manual.txt"] = "t;Page one\n/\nt;hand; then Items, Save,\nt;\"kept; whole\"\n";
    data["text/credits.txt"] = "t;*title\ng;*group\n1;Made by;the team\n// a comment; of; cells\ns;*stop\n";
    EXPECT_EQ(texts(check(data)),
              "data/system/app.ini:3: section name, the separator '=' cuts the text after \"Kix\": the game "
              "leaves out \"=the game\"\n"
              "data/text/areas@ja.txt:1: section cove, [ja] the separator '=' cuts the text after "
              "\"\xE3\x81\x82\xE3\x81\x84\": the game leaves out \"=\xE3\x81\x86\"\n"
              "data/text/credits.txt:3: section group 1, [en] the separator ';' cuts the row \"Made by;the "
              "team\" into 3 cells: the roll leaves it out\n"
              "data/text/manual.txt:3: section page 2, [en] the separator ';' cuts the text after \"hand\": "
              "the game leaves out \"; then Items, Save,\"\n"
              "data/text/words.txt:3: section edit, [en] the separator ';' cuts the text after \"Edit\": the "
              "game leaves out \";slots\"\n");
}

// The keys of section "key-default" whose buttons nothing reads (the shot on V, the arm on Q and
// W) are refused where a manual line names them as words of their own, in every language; a
// letter inside a word (beside a letter with a mark, too) and the keys of the player's and the
// menu's buttons are not.
TEST(DataCheck, ManualLinesThatNameKeysTheGameDoesNotUse) {
    Files data = dataTree();
    data["system/key-default.ini"] = "code = 210119a\nkeyOk = z\nkeyCancel = x\nkeyL = \xE2\x86\x90\n"
                                     "keyU = \xE2\x86\x91\nkeyR = \xE2\x86\x92\nkeyD = \xE2\x86\x93\n"
                                     "keyJump = c\nkeyShot = v\nkeyMenu = a\nkeyStop = no-use\n"
                                     "keyArmL = q\nkeyArmR = w\n";
    data["text/manual.txt"] = "t;How to play\nt;C: jump.   V: shoot.\nt;Views of a quiet bay.\n/\n"
                              "t;Q and W turn the arm.\nt;A: the menu, Z: OK, X: back.\n";
    data["text/manual@ja.txt"] = "t;Q\xE3\x81\x82W\xE3\x81\x84\n";
    data["text/manual@pt.txt"] = "t;v\xC3\xAAm Itens, Salvar.\n";
    const std::string unused = " to a button that neither the player nor the command menu uses\n";
    EXPECT_EQ(texts(check(data)),
              "data/text/manual.txt:2: section page 1, [en] the line \"C: jump.   V: shoot.\" names the key "
              "\"V\", bound as keyShot" +
                  unused +
                  "data/text/manual.txt:5: section page 2, [en] the line \"Q and W turn the arm.\" names the key "
                  "\"Q\", bound as keyArmL" +
                  unused +
                  "data/text/manual.txt:5: section page 2, [en] the line \"Q and W turn the arm.\" names the key "
                  "\"W\", bound as keyArmR" +
                  unused +
                  "data/text/manual@ja.txt:1: section page 1, [ja] the line \"Q\xE3\x81\x82W\xE3\x81\x84\" "
                  "names the key \"Q\", bound as keyArmL" +
                  unused +
                  "data/text/manual@ja.txt:1: section page 1, [ja] the line \"Q\xE3\x81\x82W\xE3\x81\x84\" "
                  "names the key \"W\", bound as keyArmR" +
                  unused);
}

// A frame repeats its middles to fill a window: a frame whose inner rectangle is its whole picture
// ("-") repeats its border too and draws as a grid, and so does one whose inside holds its shade.
TEST(DataCheck, FramesWhoseRepeatedMiddleIsNotPlain) {
    znSurface picture;
    ASSERT_TRUE(picture.create(48, 24, "dialog"));
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 48; ++x) {
            const int32_t fx = x % 24;
            const bool edge = fx == 0 || fx == 23 || y == 0 || y == 23,
                       shade = fx == 1 || fx == 22 || y == 1 || y == 22;
            uint8_t* p = picture.pixel(x, y);
            p[0] = edge    ? 230
                   : shade ? 120
                           : 20,
            p[1] = edge    ? 220
                   : shade ? 110
                           : 30,
            p[2] = edge ? 190 : 70, p[3] = 255;
        }
    const std::string path = ::testing::TempDir() + "/datacheck_dialog.png";
    {
        znStream out;
        ASSERT_TRUE(out.openWrite(path.c_str()) && picture.savePng(out));
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    Files generated = generatedTree();
    generated["img/dialog.png"] = bytes.str();
    Files data = dataTree();
    data["system/frames.ini"] = "frame_num = 7\n"
                                "normal = {0,0,24,24} = {8,8,16,16} = 4 = 4\n"
                                "noexpand = {24,0,48,24} = - = 4 = 4\n"
                                "selected = {0,0,24,24} = {1,1,23,23} = 0 = 0\n"
                                "subject = same\n"
                                "integer = - = - = 0 = 0\n"
                                "blur0 = {24,0,48,24} = {32,8,40,16} = 2 = 2\n"
                                "blur1 = {0,0,72,24} = {8,8,16,16} = 2 = 2\n";
    EXPECT_EQ(
        texts(dc::checkData(data, generated, "data/")),
        "data/system/frames.ini:3: section noexpand, the middle of its inside repeats to fill a window and "
        "is "
        "not plain along the way: the frame draws as a grid of pieces of img/dialog.png\n"
        "data/system/frames.ini:4: section selected, the middle of its inside repeats to fill a window and "
        "is "
        "not plain along the way: the frame draws as a grid of pieces of img/dialog.png\n"
        "data/system/frames.ini:8: section blur1, the frame's rectangle is not inside img/dialog.png\n");
}

// The demo data as the build checks it, with the fonts it made.
TEST(DataCheck, TheDemoDataPasses) {
    namespace fs = std::filesystem;
    const auto read = [](const fs::path& root) {
        Files files;
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file()) {
                std::ifstream in(e.path(), std::ios::binary);
                std::ostringstream bytes;
                bytes << in.rdbuf();
                files[fs::relative(e.path(), root).generic_string()] = bytes.str();
            }
        return files;
    };
    const Files data = read(testSourceDir() + "/data"), generated = read(ZN_GENDATA_DIR);
    EXPECT_EQ(texts(dc::checkData(data, generated)), "");
}

} // namespace
