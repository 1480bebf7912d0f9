// The input script: its statements and what it refuses, cuts and damage at every byte, and the
// player as the game's button source, update by update, with the day-log lines it waits for.
#include "ui/input/input_script.h"

#include "engine/data/error.h"
#include "engine/data/log.h"
#include "tests/support/test_error.h"
#include "tests/support/test_host.h"
#include "ui/input/input_latch.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

vqInputScript parsed(const std::string& text) {
    vqInputScript script;
    EXPECT_TRUE(script.parse(text.data(), text.size())) << recordedError();
    return script;
}

TEST(InputScript, TheStatements) {
    znTestHost host;
    const vqInputScript s = parsed("# a comment\n"
                                   "hold right+jump   # held\n"
                                   "\n"
                                   "press ok\r\n"
                                   "press 0x1004 12\n"
                                   "\twait 3\n"
                                   "release all\n"
                                   "until \"fld:r01[ph:-]\"\n"
                                   "until \"scrp \\\"#1\\\" \\\\*\" 20\n"
                                   "release jump\n"
                                   "tap ok+cancel 12 until \"*[StartSlot]\" 900\n");
    ASSERT_EQ(s.statements.size(), 9u);
    const vqScriptStatement* st = s.statements.data();
    EXPECT_EQ(st[0].kind, vqScriptStatement::hold);
    EXPECT_EQ(st[0].buttons, 0x14u);
    EXPECT_EQ(st[0].sourceLine, 2);
    EXPECT_EQ(st[1].kind, vqScriptStatement::press);
    EXPECT_EQ(st[1].buttons, 0x1000u);
    EXPECT_EQ(st[1].count, 1);
    EXPECT_EQ(st[2].buttons, 0x1004u);
    EXPECT_EQ(st[2].count, 12);
    EXPECT_EQ(st[3].kind, vqScriptStatement::wait);
    EXPECT_EQ(st[3].count, 3);
    EXPECT_EQ(st[4].kind, vqScriptStatement::release);
    EXPECT_EQ(st[4].buttons, 0x13D7Fu); // every bit of vqGameButton
    EXPECT_EQ(st[5].line, "fld:r01[ph:-]");
    EXPECT_FALSE(st[5].prefix);
    EXPECT_EQ(st[5].count, 600);
    EXPECT_EQ(st[6].line, "scrp \"#1\" \\");
    EXPECT_TRUE(st[6].prefix);
    EXPECT_EQ(st[6].count, 20);
    EXPECT_EQ(st[7].sourceLine, 10);
    EXPECT_EQ(st[5].every, 0);
    EXPECT_EQ(st[8].kind, vqScriptStatement::until);
    EXPECT_EQ(st[8].buttons, 0x3000u);
    EXPECT_EQ(st[8].every, 12);
    EXPECT_EQ(st[8].line, "*[StartSlot]");
    EXPECT_EQ(st[8].count, 900);
    EXPECT_EQ(recordedError(), "");
}

TEST(InputScript, WhatItRefuses) {
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"hop ok\n", "inscr:1:no statement of this name"},
        {"wait 3\nhold\n", "inscr:2:buttons, and for press a count"},
        {"hold ok 3\n", "inscr:1:buttons, and for press a count"},
        {"press ok 2 3\n", "inscr:1:buttons, and for press a count"},
        {"hold ok+\n", "inscr:1:not buttons of the game"},
        {"hold Ok\n", "inscr:1:not buttons of the game"},
        {"hold 0x80\n", "inscr:1:not buttons of the game"}, // not a bit of the game's
        {"hold 0x0\n", "inscr:1:not buttons of the game"},
        {"hold 0x100000000\n", "inscr:1:not buttons of the game"},
        {"hold \"ok\"\n", "inscr:1:not buttons of the game"},
        {"release all+ok\n", "inscr:1:not buttons of the game"},
        {"press ok 0\n", "inscr:1:a press of 1 to 3600 updates"},
        {"press ok 3601\n", "inscr:1:a press of 1 to 3600 updates"},
        {"press ok 3600\nwait 0\n", "inscr:2:a wait of 1 to 360000 updates"},
        {"wait 360001\n", "inscr:1:a wait of 1 to 360000 updates"},
        {"wait -1\n", "inscr:1:a wait of 1 to 360000 updates"},
        {"wait 1 2\n", "inscr:1:a wait of 1 to 360000 updates"},
        {"wait\n", "inscr:1:a wait of 1 to 360000 updates"},
        {"until fld\n", "inscr:1:a quoted line to wait for"},
        {"until \"\"\n", "inscr:1:a line of 1 to 251 bytes"},
        {"until \"" + std::string(252, 'x') + "\"\n", "inscr:1:a line of 1 to 251 bytes"},
        {"until \"a\" 0\n", "inscr:1:a limit of 1 to 360000 updates"},
        {"until \"a\" \"5\"\n", "inscr:1:a limit of 1 to 360000 updates"},
        {"until \"a\n", "inscr:1:a quote without its end"},
        {"until \"a\\n\"\n", "inscr:1:an escape other than \\\" and \\\\"},
        {"until \"a\"b\n", "inscr:1:text right after a quote"},
        {"\"until\" \"a\"\n", "inscr:1:a quoted word where a statement begins"},
        {"tap ok until \"a\"\n", "inscr:1:tap BUTTONS E until \"LINE\""},
        {"tap ok 1 until \"a\"\n", "inscr:1:taps 2 to 3600 updates apart"},
        {"tap ok 3601 until \"a\"\n", "inscr:1:taps 2 to 3600 updates apart"},
        {"tap ok+x 3 until \"a\"\n", "inscr:1:not buttons of the game"},
        {"tap ok 3 when \"a\"\n", "inscr:1:tap without until"},
        {"tap ok 3 until a\n", "inscr:1:a quoted line to wait for"},
        {"tap ok 3 until \"a\" 5 6\n", "inscr:1:a quoted line to wait for"},
        {"wait 1\n" + std::string(1025, ' ') + "\n", "inscr:2:a line longer than 1024 bytes"},
        {std::string("wait 1\0\n", 8), "inscr:1:a NUL byte"},
    };
    for (const auto& c : cases) {
        znTestHost host;
        vqInputScript script;
        script.statements.resize(3);
        EXPECT_FALSE(script.parse(c.text.data(), c.text.size())) << c.text;
        EXPECT_EQ(recordedError(), c.error) << c.text;
        EXPECT_TRUE(script.statements.empty()) << "nothing of a refused script plays";
    }
    {
        // Both sides of the limits: 1024 bytes on a line, 251 in a quoted line.
        znTestHost host;
        parsed("wait 1" + std::string(1018, ' ') + "\n");
        parsed("until \"" + std::string(251, 'x') + "\"\n");
    }
    std::string many;
    for (int i = 0; i < 65536; ++i) many += "wait 1\n";
    {
        znTestHost host;
        EXPECT_EQ(parsed(many).statements.size(), 65536u);
    }
    many += "wait 1\n";
    znTestHost host;
    vqInputScript script;
    EXPECT_FALSE(script.parse(many.data(), many.size()));
    EXPECT_EQ(recordedError(), "inscr:65537:more than 65536 statements");
    errorClear();
    const std::string huge(vqInputScript::maxBytes + 1, '#');
    EXPECT_FALSE(script.parse(huge.data(), huge.size()));
    EXPECT_EQ(recordedError(), "inscr:0:longer than 1 MiB");
}

// Every cut of a good script, and every byte of it replaced, is read or refused with a recorded
// error; a cut that ends between statements reads the statements before it.
TEST(InputScript, CutsAndDamageAreReadOrRefused) {
    const std::string good =
        "hold right # walk\npress ok 2\nuntil \"fld:r01[ph:-]\" 30\nrelease all\nwait 4\n";
    for (size_t cut = 0; cut <= good.size(); ++cut) {
        znTestHost host;
        vqInputScript script;
        const bool ok = script.parse(good.data(), cut);
        EXPECT_EQ(ok, !errorRecorded()) << cut;
        if (cut > 0 && good[cut - 1] == '\n') {
            EXPECT_TRUE(ok) << cut;
        }
    }
    const char replacements[] = {'\0', '"', '\\', '#', 'x', '\n', '9', '+', '\xFF'};
    for (size_t at = 0; at < good.size(); ++at)
        for (const char r : replacements) {
            znTestHost host;
            std::string bad = good;
            bad[at] = r;
            vqInputScript script;
            const bool ok = script.parse(bad.data(), bad.size());
            EXPECT_EQ(ok, !errorRecorded()) << at;
            EXPECT_EQ(ok, !script.statements.empty());
        }
}

TEST(InputScript, LoadReadsAFileAndNamesOneThatDoesNotOpen) {
    znTestHost host;
    host.writeFile("walk.input", "hold left\nwait 2\n");
    vqInputScript script;
    ASSERT_TRUE(script.load(host.path("walk.input").c_str())) << recordedError();
    EXPECT_EQ(script.statements.size(), 2u);
    EXPECT_FALSE(script.load(host.path("missing.input").c_str()));
    EXPECT_EQ(recordedError().rfind("inscr:0:open " + host.path("missing.input"), 0), 0u) << recordedError();
    EXPECT_TRUE(script.statements.empty());
    errorClear();
    host.writeFile("long.input", std::string(vqInputScript::maxBytes + 1, '#'));
    EXPECT_FALSE(script.load(host.path("long.input").c_str()));
    EXPECT_EQ(recordedError(), "inscr:0:longer than 1 MiB");
}

// The player as the game's button source, update by update, with the day log open.
class ScriptPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        clearKeyTables();
        ASSERT_TRUE(logOpen());
        logSetWatcher(&player);
        input.init();
        input.keys[0] = 'Z'; // ok on z, the rest key 0
        for (int32_t i = 1; i < inputKeyCount; ++i) input.keys[i] = inputUnused;
        inputSetButtonSource(&player);
    }
    void TearDown() override {
        inputSetButtonSource(nullptr);
        logSetWatcher(nullptr);
        logClose();
        clearKeyTables();
    }
    void play(const std::string& text) {
        vqInputScript script;
        ASSERT_TRUE(script.parse(text.data(), text.size())) << recordedError();
        player.start(script, "test");
    }
    // The held masks of the next n updates.
    std::vector<uint32_t> updates(int32_t n) {
        std::vector<uint32_t> out;
        for (int32_t i = 0; i < n; ++i) {
            input.update(1, nullptr, mouse);
            out.push_back(input.held);
        }
        return out;
    }
    std::string log() {
        logClose();
        const std::string text = host.readFile("dlog/20260115.txt");
        logOpen();
        return text;
    }

    znTestHost host;
    vqScriptPlayer player;
    vqInput input;
    vqMouseState mouse;
};

TEST_F(ScriptPlayer, ButtonsUpdateByUpdate) {
    play("hold right\n"
         "wait 2\n"
         "press ok 2\n"
         "hold jump\n"
         "release right\n"
         "press left\n"
         "release all\n"
         "wait 1\n");
    EXPECT_TRUE(player.oneUpdatePerFrame());
    // right, right; right + ok twice; jump + left (held jump, right let go, left pressed); nothing;
    // then the script has ended and the live keys count: z held gives ok.
    const std::vector<uint32_t> seen = updates(6);
    EXPECT_EQ(seen, (std::vector<uint32_t>{0x4, 0x4, 0x1004, 0x1004, 0x11, 0x0}));
    EXPECT_EQ(input.pressed, 0u);
    recordInputMessage(true, 'Z');
    EXPECT_EQ(updates(1), std::vector<uint32_t>{0x1000});
    EXPECT_EQ(player.state(), vqScriptPlayer::ended);
    EXPECT_FALSE(player.oneUpdatePerFrame());
    EXPECT_EQ(player.updates(), 6);
    const std::string text = log();
    EXPECT_NE(text.find(",inscr start:test,8\n"), std::string::npos) << text;
    EXPECT_NE(text.find(",inscr end:6\n"), std::string::npos) << text;
}

TEST_F(ScriptPlayer, OpposingDirectionsStillCancelAndTheEdgesAreTheGamesOwn) {
    play("hold left+right+up\nwait 1\npress ok\nrelease all\nwait 1\n");
    updates(1);
    EXPECT_EQ(input.held, 0x2u);
    EXPECT_EQ(input.pressed, 0x2u);
    updates(1);
    EXPECT_EQ(input.pressed, 0x1000u);
    updates(1);
    EXPECT_EQ(input.released, 0x1002u);
}

// A wait goes on in the same update when its line is there; lines count once and in order; a
// prefix matches the beginning.
TEST_F(ScriptPlayer, WaitsForDayLogLinesInOrder) {
    play("until \"fld:r01[ph:-]\" 10\n"
         "press ok\n"
         "until \"*[IN*\" 10\n"
         "press jump\n"
         "until \"fld:r01[ph:-]\" 10\n"
         "press shot\n");
    logPrintf("fld:r01[ph:-]");
    logPrintf("*[IN]");
    // Both lines were written before the first update: the first wait and the second pass at once.
    EXPECT_EQ(updates(1), std::vector<uint32_t>{0x1000});
    EXPECT_EQ(updates(1), std::vector<uint32_t>{0x10});
    // The room line was used by the first wait: the third waits for a new one.
    EXPECT_EQ(updates(3), (std::vector<uint32_t>{0, 0, 0}));
    logPrintf("fld:r01[ph:-]");
    EXPECT_EQ(updates(2), (std::vector<uint32_t>{0x20, 0}));
    EXPECT_EQ(player.state(), vqScriptPlayer::ended);
}

// A wait that runs out names the line it wanted and the last lines that came instead, logs the
// failure and hands the buttons back; a line that came before the one waited for does not count.
TEST_F(ScriptPlayer, AWaitThatRunsOutNamesWhatCameInstead) {
    play("hold right\n"
         "until \"a\" 5\n"
         "# the second wait\n"
         "until \"b\" 3\n"
         "press ok\n");
    logPrintf("b");
    logPrintf("a");
    updates(1);
    for (const char* l : {"c", "d", "e", "f"}) logPrintf("%s", l);
    EXPECT_EQ(updates(2), (std::vector<uint32_t>{0x4, 0x4}));
    EXPECT_EQ(player.state(), vqScriptPlayer::playing) << "three updates waited";
    EXPECT_EQ(updates(1), std::vector<uint32_t>{0}) << "the live keys, none held";
    EXPECT_EQ(player.state(), vqScriptPlayer::failed);
    EXPECT_FALSE(player.oneUpdatePerFrame());
    EXPECT_EQ(player.failure(), "until \"b\" not within 3 updates; came: d | e | f");
    const std::string text = log();
    EXPECT_NE(text.find(",inscr fail:4:until \"b\" not within 3 updates; came: d | e | f\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("inscr end"), std::string::npos);
    EXPECT_EQ(recordedError(), "") << "a failed wait is the test's, not an error of the game";
}

// Talk pressed through: a tap in the first update of the wait and every third after, on top of
// what is held, until the line comes.
TEST_F(ScriptPlayer, TapsUntilALine) {
    play("hold left\ntap ok 3 until \"*[IN]\" 20\nrelease all\nwait 1\n");
    EXPECT_EQ(updates(7), (std::vector<uint32_t>{0x1001, 0x1, 0x1, 0x1001, 0x1, 0x1, 0x1001}));
    logPrintf("*[IN]");
    EXPECT_EQ(updates(2), (std::vector<uint32_t>{0x0, 0x0}));
    EXPECT_EQ(player.state(), vqScriptPlayer::ended);
    EXPECT_EQ(player.updates(), 8);
}

TEST_F(ScriptPlayer, AWaitWithNothingLoggedSaysSo) {
    play("until \"x*\" 1\n");
    updates(2);
    EXPECT_EQ(player.failure(), "until \"x*\" not within 1 updates; came: nothing");
}

// Lines logged on other threads reach the wait.
TEST_F(ScriptPlayer, LinesFromAWorkerCount) {
    play("until \"svlast:ok*\" 100\npress ok\n");
    std::thread worker([] { logPrintf("svlast:ok,%d", 42); });
    worker.join();
    EXPECT_EQ(updates(1), std::vector<uint32_t>{0x1000});
}

} // namespace
