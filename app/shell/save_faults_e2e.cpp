// Saving on a full disk, in the real program under a real X server. The save folder is a small
// tmpfs of the program's own (a mount namespace of its own, made by unshare before the program
// starts), filled up before the first save. The boot room's talk records a relay point at each ok.
// An input script plays the first part: the no-space text shows once and holds the scenes until a
// key, the try after the wait fails quietly, the next relay point is shown again. Then the test
// makes room on the disk (through the program's view of its mounts, /proc/PID/root) and the next
// relay point goes in, told with its own word; the disk filled again, one more fails, and SIGTERM
// ends the program within 5 s: no box waits, the day log and stderr tell the loss.

#include "app/shell/test_program.h"

#include <gtest/gtest.h>

#include <sys/vfs.h>

namespace programtest {

namespace {

constexpr long tmpfsMagic = 0x01021994;

// The boot room's INTRO: a page, then a relay point at every ok.
ProgramFolder::Added relayTalk() {
    ProgramFolder::Added boot = quietBoot();
    const std::string intro = "*[INTRO]\n<fadI <exit\n";
    const size_t at = boot.data.find(intro);
    if (at != std::string::npos)
        boot.data.replace(at, intro.size(),
                          "*[INTRO]\n<fadI <blln[center]Relay points ahead.<nodc\n<rely<nodc\n<rely<nodc\n"
                          "<rely<nodc\n<rely<nodc\n<exit\n");
    return boot;
}

const char* const script = R"(# The first relay point on a full disk, the wait, the second.
until "*[INTRO]" 1200
tap ok 30 until "svfail:shown,*" 900
# The notice stays until a key, taken from its tenth update on: long enough to be seen.
wait 150
press ok
# The fault lasts: the try after the wait fails quietly while play goes on.
until "svfail:quiet,*" 900
wait 30
tap ok 30 until "svfail:shown,*" 300
wait 60
press ok
wait 30
)";

// The program started inside a mount namespace of its own whose save folder is a tmpfs of `size`
// filled to the last byte (sh, mount and cat of the machine do it before the program starts).
Child startOnFullDisk(const ProgramFolder& program, const fs::path& save, const std::vector<std::string>& extra) {
    Child child;
    child.errors = program.folder / "errors.txt";
    fs::create_directories(save);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, child.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        bool replaced = false;
        for (const std::string& x : extra) replaced = replaced || std::strncmp(*e, x.c_str(), x.find('=') + 1) == 0;
        if (!replaced) env.emplace_back(*e);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    // Root may mount in a mount namespace alone; anyone else in a user namespace of their own.
    std::vector<std::string> args = {"unshare", "--mount", "--propagation", "private"};
    if (geteuid() != 0) args.push_back("--map-root-user");
    const std::string game = (program.folder / "game").string();
    args.insert(args.end(), {"--", "/bin/sh", "-c",
                             "mount -t tmpfs -o size=256k,mode=0755 kix-save \"$0\" || exit 97; "
                             "cat /dev/zero > \"$0/filler\" 2>/dev/null; exec \"$1\"",
                             save.string(), game});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    if (posix_spawnp(&child.pid, "unshare", &actions, &attributes, argv.data(), envp.data()) != 0) child.pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

// Writes zeros into `file` until the disk is full.
void fillUp(const fs::path& file) {
    std::ofstream out(file, std::ios::binary | std::ios::app);
    const std::string block(4096, '\0');
    for (int i = 0; i < 4096 && out; ++i) out.write(block.data(), long(block.size())) && out.flush();
}

// Keeps the focus until `seen` holds for a picture or for the day log; false past the limit.
template <typename Seen>
bool watchFor(Display& x, Window w, const ProgramFolder& program, Seen seen, Shot& shot,
              std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        x.keepFocus(w, std::chrono::steady_clock::now());
        const std::string log = program.dayLog();
        shot = take(x, w);
        if (seen(shot, log)) return true;
        if (log.find(",inscr fail:") != std::string::npos) return false;
    }
    return false;
}

size_t count(const std::string& log, const std::string& line) {
    size_t n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
}

// Taps ok until the day log holds `line` `times` times: a tap the talk did not take is given again.
bool okUntilLogged(Display& x, Window w, const ProgramFolder& program, const std::string& line, size_t times) {
    for (int taps = 0; taps < 20; ++taps) {
        if (count(program.dayLog(), line) >= times) return true;
        tapKey(x, w, "z");
        if (waitForLog(x, w, program, line, times, 1s)) return true;
    }
    return false;
}

} // namespace

TEST(SaveFaultsProgram, AFullDiskIsShownOnceSavedIntoOnceThereIsRoomAndSigtermTellsTheLoss) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    ProgramFolder program(false);
    ASSERT_FALSE(program.writePackage("full_disk", "en", {}, {relayTalk(), shortSplash()}).empty());
    program.storeMagnification(1);
    const fs::path scriptFile = program.folder / "full.input";
    std::ofstream(scriptFile) << script;
    ASSERT_EQ(runTool({"xdotool", "mousemove", "5", "5"}), 0);
    const fs::path save = program.folder / "save";
    Child child = startOnFullDisk(program, save, {"ZN_INPUT_SCRIPT=" + scriptFile.string()});
    ASSERT_GT(child.pid, 0);
    const Window w = x.waitForWindow(child.pid, 30s);
    ASSERT_NE(w, 0u) << "the tmpfs could not be had: " << readAll(child.errors);
    // The save folder as the program sees it: a full tmpfs.
    const fs::path seen = fs::path("/proc") / std::to_string(child.pid) / "root" / save.relative_path();
    struct statfs disk {};
    ASSERT_EQ(statfs(seen.c_str(), &disk), 0);
    ASSERT_EQ(disk.f_type, tmpfsMagic);
    EXPECT_EQ(disk.f_bavail, 0u) << "full";

    // The first relay point: the no-space text at the top right (right-aligned 32 pixels before
    // the edge, 8 pixels a character), and no word of a save.
    const std::string noSpace = "Not enough free disk space.";
    const int right = 320 - 32 - 8 * int(noSpace.size());
    Shot shot;
    ASSERT_TRUE(watchFor(
        x, w, program, [&](const Shot& s, const std::string&) { return textAt(s, noSpace, right, 12, 12); }, shot,
        60s))
        << program.dayLog();
    keep(shot, "save_faults_1_no_space");
    EXPECT_FALSE(textAt(shot, "Progress recorded", 160 - 4 * 17, 184, 184));
    // The quiet try after the wait, then the second relay point shown again and closed.
    ASSERT_TRUE(watchFor(
        x, w, program, [](const Shot&, const std::string& log) { return log.find(",svfail:quiet,") != std::string::npos; },
        shot, 40s))
        << program.dayLog();
    EXPECT_EQ(count(program.dayLog(), ",svfail:shown,"), 1u) << "shown once while it lasted";
    ASSERT_TRUE(watchFor(
        x, w, program, [](const Shot&, const std::string& log) { return log.find(",inscr end:") != std::string::npos; },
        shot, 40s))
        << program.dayLog();
    std::string log = program.dayLog();
    EXPECT_EQ(count(log, ",svfail:shown,fail,No space left on device\n"), 2u) << log;
    EXPECT_EQ(count(log, ",Err:svsave:fail,No space left on device\n"), 2u) << "one a notice\n" << log;
    EXPECT_EQ(log.find("prof saved"), std::string::npos) << log;

    // Room on the disk: the next relay point goes in at once, told with its own word.
    ASSERT_TRUE(fs::remove(seen / "filler"));
    ASSERT_TRUE(okUntilLogged(x, w, program, ",prof saved:profileR\n", 1)) << program.dayLog();
    const std::string word = "Progress recorded";
    ASSERT_TRUE(watchFor(
        x, w, program,
        [&](const Shot& s, const std::string& l) {
            return l.find(",prof saved:profileR\n") != std::string::npos &&
                   textAt(s, word, 160 - 4 * int(word.size()), 184, 184);
        },
        shot, 20s))
        << program.dayLog();
    keep(shot, "save_faults_2_saved_again");
    log = program.dayLog();
    EXPECT_LT(log.find(",svagain:"), log.find(",prof saved:profileR\n")) << log;
    EXPECT_NE(readAll(seen / "game.sav").find("profileR"), std::string::npos) << "on the disk";

    // Full again: one more relay point fails, and SIGTERM comes while its notice waits.
    fillUp(seen / "filler");
    ASSERT_TRUE(okUntilLogged(x, w, program, ",svfail:shown,", 3)) << program.dayLog();
    ASSERT_EQ(kill(child.pid, SIGTERM), 0);
    EXPECT_EQ(finish(child, 5s), 1) << "ended within 5 s, not 0\n" << readAll(child.errors);
    log = program.dayLog();
    for (const char* line : {",stop signal:15\n", ",svlast:fail,No space left on device\n", ",svlost:", ",end\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    const std::string errors = readAll(child.errors);
    EXPECT_NE(errors.find("The last minutes of play could not be saved"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Save folder: " + save.string() + "\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Cause: No space left on device"), std::string::npos) << errors;
}

} // namespace programtest
