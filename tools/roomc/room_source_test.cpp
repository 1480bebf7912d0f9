/*
 * Exercises the room compiler on source text in memory through compileAttributes and compileRoom,
 * then on real files through compilerMain. The in-memory room tests start from roomSource, a small
 * room that compiles, and append lines that either must be kept or break one rule. The context
 * carries what a room refers to outside its own text: the compiled attribute grids, keyed by image
 * name, and a check for event files. The last test needs a full data folder instead, and compares
 * the bytes of two runs.
 */
#include "tools/roomc/room_source.h"

#include "engine/data/stream.h"
#include "field/play/room/map_layer.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A grid of three columns and two rows. The 775 tile stands in the last column because the
// compiler refuses that tile in column 0.
const char* const attributeSource = "legend . 0\nlegend # 1\nlegend o 775\ngrid\n.#o\n...\nend\n";

// The extra text lands after the base placement, so it must consist of whole lines ending in a
// newline. Grids added there can still use the legends for '.' and '#', which is why only 'x' is
// unknown in the refusal case below.
std::string roomSource(const std::string& extra = "", const std::string& name = "r01") {
    return "room " + name +
           "\nback -\nfill 1 2 3\nlayer 0 mpt01 1 0\nlegend . -\nlegend # 1,0\ngrid 0\n..\n##\nend\n"
           "place 59 0 0 name=pos1 dy=-4\n" +
           extra;
}

// Knows attributes for mpt01 alone, so a layer 0 using another image is refused. The check here is
// EXPECT because ASSERT returns without a value and cannot be used in a function that returns one.
rc::RoomContext context() {
    rc::RoomContext c;
    std::string error;
    EXPECT_TRUE(rc::compileAttributes("mpt01.attr", attributeSource, c.attributes["mpt01"], error)) << error;
    c.eventFileExists = [](const std::string& room) { return room != "noevents"; };
    return c;
}

TEST(RoomCompiler, WritesTheRoomAsTheSourceSays) {
    fw::Room room;
    std::string error;
    ASSERT_TRUE(rc::compileRoom("r01.room",
                                roomSource("place 29 1 0 name=r02 dir=1 param=3 phase=0 flag=40 when=on\n"),
                                context(), room, error))
        << error;
    EXPECT_EQ(room.name, "r01");
    EXPECT_EQ(room.blue, 3);
    EXPECT_EQ(room.layers[0].grid.w, 2);
    EXPECT_EQ(room.layers[0].grid.at(1, 1), 1) << "tile (1, 0)";
    // Stops the test on a wrong count, since the lines below index both placements.
    ASSERT_EQ(room.placements.size(), 2u);
    EXPECT_EQ(room.placements[0].y, 4) << "the cell's centre moved by dy";
    // Cell 1 is 16 pixels wide and the point is its centre: 1 x 16 + 8 = 24. The first placement's
    // y follows the same way: 0 x 16 + 8 - 4 = 4.
    EXPECT_EQ(room.placements[1].x, 24);
    EXPECT_EQ(room.placements[1].flags, 0x80 | 0x10);
    EXPECT_EQ(room.placements[1].flagId, 40);
    EXPECT_EQ(room.layers[2].grid.w, 0) << "a layer without a grid is empty";
}

TEST(RoomCompiler, Refusals) {
    // Limits are probed just past their edge: a 16-byte room name against 15, a 32-byte unit name
    // against 31, a row of 129 cells. The combined case passes each limit alone but not the shared
    // queue: 100 segments plus 488 / 16 = 30 drifts make 130, over 128. The phase case cuts out
    // the base marker, 29 characters with its newline, so that only the appended placement
    // remains.
    const struct {
        const char* what;
        std::string source;
        // A part of the expected error, so the wording around it may change without breaking the
        // case.
        const char* message;
    } cases[] = {
        {"a long room name", roomSource("", "sixteen_bytes_xx"), "r01.room:1: room name over 15 bytes"},
        {"a long image name", roomSource() + "layer 1 abcdefghijklmnop 1 0\n", "image name too long"},
        {"a long unit name", roomSource("place 59 1 0 name=" + std::string(32, 'n') + "\n"),
         "unit name over 31"},
        {"a grid over map_max", roomSource() + "grid 1\n" + std::string(129, '.') + "\nend\n", "grid over"},
        {"an unnamed marker", roomSource("place 59 1 0\n"), "a marker without a name"},
        {"an unnamed line", roomSource("place 27 1 0\n"), "a room-edge line without a name"},
        {"a phase that spawns nothing",
         roomSource("place 13 1 0 phase=0\n")
             .replace(roomSource().find("place 59 0 0 name=pos1 dy=-4\n"), 29, ""),
         "phase 0 spawns nothing"},
        {"a layer-0 image without attributes", roomSource() + "layer 0 mpb01 1 0\n",
         "no attribute source: mpb01"},
        {"no event file", roomSource("", "noevents"), "no event file text/noevents.zneve"},
        {"a grid without its end", roomSource() + "grid 2\n..\n", "grid without its end"},
        {"a character without legend", roomSource() + "grid 1\n.x\nend\n", "no legend for 'x'"},
        {"rows of two lengths", roomSource() + "grid 1\n..\n.\nend\n", "rows of one grid differ"},
        {"an unnamed touch trigger", roomSource("place 3 1 0\n"), "a touch trigger without a name"},
        {"a cell eater without its comma", roomSource("place 46 1 0 name=32\n"),
         "a cell eater's name is w,h"},
        {"a layer switch on layer 3", roomSource("place 54 1 0 name=3,305,1,1\n"), "with layer 0 to 2"},
        {"a layer switch on layer -1", roomSource("place 54 1 0 name=-1,305,1,1\n"), "with layer 0 to 2"},
        {"a layer switch short of numbers", roomSource("place 54 1 0 name=1,305\n"), "with layer 0 to 2"},
        {"a colour filter's bad text", roomSource("place 60 1 0 name=fltr0[.5.5]\n"), "fltr?[.r.g.b.a]"},
        // x = 129 x 16: 129 drifts; the queue holds 128.
        {"a snow setter of too many drifts", roomSource("place 87 128 0 dx=8\n"), "drifts (x / cell height)"},
        {"a snow setter of drift mode 4", roomSource("place 87 1 0 param=14\n"), "drift mode (param % 10)"},
        {"a column of 129 segments", roomSource("place 81 1 0 param=129\n"), "segments do not fit"},
        {"a bouncer of 130 copies", roomSource("place 129 1 0 param=13\n"), "copies (param x 10)"},
        {"columns and snow over the queue together",
         roomSource("place 81 1 0 param=100\nplace 87 30 0 dy=-8\n"), "the room's columns and snow setters"},
    };
    // Room, error and context are new for each case, so nothing left by one refusal can affect the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fw::Room room;
        std::string error;
        EXPECT_FALSE(rc::compileRoom("r01.room", c.source, context(), room, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(error.rfind("r01.room:", 0), 0u) << "names the file and the line: " << error;
    }
    // 1024 placements.
    std::string many = roomSource();
    // Together with the marker in the base source this gives 1024 placements, one over the limit.
    for (int i = 0; i < 1023; ++i) many += "place 5 0 0\n";
    fw::Room room;
    std::string error;
    EXPECT_FALSE(rc::compileRoom("r01.room", many, context(), room, error));
    EXPECT_NE(error.find("at most 1023 placements"), std::string::npos) << error;
    // Attribute sources: a dot in column 0, a table over 32 x 16.
    fw::Grid grid;
    // The 775 tile opens the second grid row, which is the fifth line of the source, hence the 5
    // in the message.
    EXPECT_FALSE(
        rc::compileAttributes("a.attr", "legend o 775\nlegend . 0\ngrid\n..\no.\nend\n", grid, error));
    EXPECT_EQ(error, "a.attr:5: a dot tile in column 0: collecting it would read the row before");
    // One row of 33 cells exceeds the width by one while the height stays well within 16.
    EXPECT_FALSE(rc::compileAttributes("a.attr", "legend . 0\ngrid\n" + std::string(33, '.') + "\nend\n",
                                       grid, error));
    EXPECT_NE(error.find("at most 32 x 16"), std::string::npos);
}

// The largest requests that fit: 128 drifts (x = 128 x 16 + 15), 128 segments, 120 copies; every
// drift mode 0..3 of both size classes.
TEST(RoomCompiler, RequestsThatFitTheSpawnQueueAreKept) {
    // The last entry fills the queue exactly with both kinds: 64 segments, and x = 64 x 16 + 8 - 8
    // = 1024, which is 64 drifts.
    for (const char* extra : {"place 87 128 0 dx=7\n", "place 81 1 0 param=128\n", "place 129 1 0 param=12\n",
                              "place 87 1 0 param=3\nplace 87 1 0 param=10\nplace 87 1 0 param=13\n",
                              "place 81 1 0 param=64\nplace 87 64 0 dx=-8\n"}) {
        SCOPED_TRACE(extra);
        fw::Room room;
        std::string error;
        EXPECT_TRUE(rc::compileRoom("r01.room", roomSource(extra), context(), room, error)) << error;
    }
}

TEST(RoomCompiler, TwoRunsGiveTheSameBytes) {
    znTestHost host;
    const fs::path data = host.path("data"), out1 = host.path("out1"), out2 = host.path("out2");
    host.writeFile("data/system/field.ini", "map_max_x = 128\nmap_max_y = 64\n");
    host.writeFile("data/src/mpt01.attr", attributeSource);
    host.writeFile("data/src/r01.room", roomSource());
    // The room is named r01, so its event file has to exist or the compiler refuses it.
    host.writeFile("data/text/r01.zneve", "*[IN]\n");
    // Separate output folders keep the second run from overwriting the first one's files before
    // they are compared.
    for (const fs::path& out : {out1, out2}) {
        // The argument array only points into these strings, so they must live until compilerMain
        // returns.
        const std::string d = data.string(), o = out.string();
        const char* argv[] = {"roomc", d.c_str(), o.c_str()};
        std::string stdOut, stdErr;
        ASSERT_EQ(rc::compilerMain(3, argv, stdOut, stdErr), 0) << stdErr;
        // Also fixes the order of the report: the attribute file comes before the room pack.
        EXPECT_EQ(stdOut, "img/mpt01.znattr\nfield/r01.znpack\n");
    }
    for (const char* file : {"field/r01.znpack", "img/mpt01.znattr"}) {
        const std::string a = host.readFile(std::string("out1/") + file),
                          b = host.readFile(std::string("out2/") + file);
        // Two empty strings would compare equal, so the comparison below proves something only if
        // there is content.
        EXPECT_FALSE(a.empty()) << file;
        EXPECT_EQ(a, b) << file;
    }
    // The length is given explicitly, so exactly eight bytes are compared whether or not a
    // terminator follows them.
    EXPECT_EQ(host.readFile("out1/img/mpt01.znattr").substr(0, 8), std::string(mapGridMagic, 8));
    // A room whose file and name differ is refused.
    host.writeFile("data/src/r02.room", roomSource());
    // The valid r01.room is still in the folder, so this run shows that one bad room is enough to
    // make the exit code 1.
    const std::string d = data.string(), o = out1.string();
    const char* argv[] = {"roomc", d.c_str(), o.c_str()};
    std::string stdOut, stdErr;
    EXPECT_EQ(rc::compilerMain(3, argv, stdOut, stdErr), 1);
    EXPECT_NE(stdErr.find("named r01"), std::string::npos) << stdErr;
}

} // namespace
