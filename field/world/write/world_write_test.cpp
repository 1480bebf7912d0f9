/*
 * Pins the source compiler to exact bytes and exact messages, and the encoder to the worlds it
 * must refuse. The first test compiles one source that uses most of the syntax and passes the
 * result to the file reader. The other two walk tables of inputs and print the source or case name
 * when an expectation fails.
 */
#include "field/world/write/world_write.h"

#include "field/world/world_file.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WorldSource, CompilesToTheFileLayout) {
    // The unit options are deliberately not in the order of the usage message, and the second room
    // has neither a name nor a KEPT value.
    const std::string source = "# two rooms\n"
                               "world 1 -1\n"
                               "room a 3 4 2 1 9   # kept byte 9\n"
                               "row 5lr .\n"
                               "phase p\n"
                               "phase -\n"
                               "unit u 1 0 1,2 open visit value=-2 kept=3\n"
                               "room - 0 0 1 1\n"
                               "row #7f\n";
    std::string bytes, why;
    ASSERT_TRUE(wwCompileWorldSource(source, "w.src", bytes, why)) << why;
    // The lengths are given because the literals contain NUL bytes, which would otherwise end them
    // early. 20 is the 8-byte magic plus three 4-byte values.
    const std::string expected =
        std::string("vq210518\1\0\0\0\xFF\xFF\xFF\xFF\2\0\0\0", 20) +
        // "a": kept 9, x 3, y 4, 2 x 1, cells 0x55 0xFF, phases "p" and "",
        // one unit: flags 3, symbol row 2 column 1, kept 3, cell 1 0, -2, "u"
        std::string("\1a\x09\3\4\2\1\x55\xFF\2\1p\0\1\0\3\x21\3\1\0\xFE\xFF\1u", 24) +
        std::string("\0\0\0\0\1\1\x7F\0\0\0", 10);
    EXPECT_EQ(bytes, expected);
    // Shows that the reader accepts the bytes; the decoded values are not compared.
    vqWorldFileContent content;
    EXPECT_TRUE(readWorldFileContent(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), content));
}

TEST(WorldSource, RefusalsNameFileAndLine) {
    struct Case {
        std::string source;
        std::string why;
    } const cases[] = {
        {"row 0\n", "w.src:1: \"row\" before the first room"},
        {"room a 0 0 33 1\n", "w.src:1: room NAME X Y W H [KEPT], W and H 1..32"},
        {"room a 0 0 1 1\nrow 0 0\n", "w.src:2: a row of 1 cells"},
        {"room a 0 0 1 1\nrow 0\nrow 0\n", "w.src:3: more than 1 rows"},
        {"room a 0 0 1 2\nrow 0\n", "w.src:1: needs 2 rows of 1 cells"},
        {"room a 0 0 1 1\nrow 0ll\n", "w.src:2: bad cell \"0ll\""},
        {"room a 0 0 1 1\nrow g\n", "w.src:2: bad cell \"g\""},
        {"room aaaaaaaaaaaaaaaa 0 0 1 1\nrow 0\n", "w.src:1: the name must be below 16 bytes, without NUL"},
        {"room a 0 0 1 1\nrow 0\n\nroom a 1 0 1 1\nrow 0\n", "w.src:4: a second room named \"a\""},
        {"room a 0 0 1 1\nrow 0\nunit u 1 0 0,0\n", "w.src:1: unit \"u\" lies outside its room"},
        {"room a 0 0 1 1\nrow 0\nunit u 0 0 0,16\n",
         "w.src:3: unit NAME X Y C,R [open] [visit] [kept=N] [value=N]"},
        {"room a 0 0 1 1\nrow 0\nunit u 0 0 0,0 shiny\n", "w.src:3: unknown unit word \"shiny\""},
        {"room a 0 0 1 1\nrow 0\nphase " + std::string(32, 'p') + "\n",
         "w.src:1: phase \"" + std::string(32, 'p') + "\" must be below 32 bytes"},
        {"room a 0 0 1 1\nrow 0\nworld 1 2\n", "w.src:3: \"world\" comes once, before the rooms"},
        {"rooms a\n", "w.src:1: \"rooms\" before the first room"},
        {"room a 0 0 1 1\nrow 0\nwall\n", "w.src:3: unknown statement \"wall\""},
    };
    for (const Case& c : cases) {
        std::string bytes, why;
        EXPECT_FALSE(wwCompileWorldSource(c.source, "w.src", bytes, why)) << c.source;
        EXPECT_EQ(why, c.why) << c.source;
    }
}

TEST(WorldSource, TheWriterRefusesWhatTheReaderRefuses) {
    // The room below relies on the default size of 1 x 1, for which a single cell is enough. It
    // passes the check unchanged, so each refusal is due to the one change its case makes.
    znTestHost host;
    wwRoom room;
    room.name = "a";
    room.cells = {0};
    struct Case {
        const char* name;
        void (*change)(wwWorld&);
    } const cases[] = {
        {"17 unit states", [](wwWorld& w) { w.rooms[0].units.resize(17); }},
        {"a unit outside",
         [](wwWorld& w) {
             // The fifth and sixth values are x and y: x 1 is already outside a room of width 1.
             w.rooms[0].units = {{"u", 0, 0, 0, 0, 1, 0}};
         }},
        {"a long unit name",
         [](wwWorld& w) {
             w.rooms[0].units = {{std::string(16, 'u'), 0, 0, 0, 0, 0, 0}};
         }},
        {"cells short", [](wwWorld& w) { w.rooms[0].w = 2; }},
        {"x 256", [](wwWorld& w) { w.rooms[0].x = 256; }},
        {"twice", [](wwWorld& w) { w.rooms.push_back(w.rooms[0]); }},
        {"128 phases", [](wwWorld& w) { w.rooms[0].phases.resize(128); }},
    };
    for (const Case& c : cases) {
        wwWorld world;
        world.rooms = {room};
        c.change(world);
        std::string bytes, why;
        EXPECT_FALSE(wwEncodeWorld(world, bytes, why)) << c.name;
        // The label has to name the room. This holds for the "twice" case too, as the copy carries
        // the same name.
        EXPECT_NE(why.find("\"a\": "), std::string::npos) << c.name << ": " << why;
    }
}

} // namespace
