/*
 * Checks the host seams in both states, with fakes in force and with the real machine behind them.
 * A znTestHost supplies the fakes where a test needs them, and FakePlaces answers the questions of
 * the folder choice, so installs under /usr can be tried without touching them. The seams and the
 * roots are state shared by the whole process, so several tests first put the real ones back with
 * a null pointer or an empty folder name. The stop signals are tried in forked children, because
 * the second signal ends the process.
 */
#include "engine/platform/host.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Passes null first so that a clock left by another test cannot answer. The bounds are wide enough
// for whatever time the test runs at.
TEST(HostTest, RealClockReadsTheMachine) {
    hostSetClock(nullptr);
    zniHostClock& clock = hostClock();
    const znLocalTime t = clock.localTime();
    EXPECT_GE(t.year, 2024);
    EXPECT_GE(t.month, 1);
    EXPECT_LE(t.month, 12);
    EXPECT_GE(t.day, 1);
    EXPECT_LE(t.day, 31);
    EXPECT_LE(t.hour, 23);
    EXPECT_LE(t.second, 60);
    EXPECT_LT(t.millisecond, 1000);

    const uint32_t before = clock.tickMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The sleep lasts at least 20 ms, and cutting both readings to whole milliseconds still leaves
    // a gap of at least 20. The subtraction is in 32 bits, so a wrap in between does no harm.
    EXPECT_GE(static_cast<uint32_t>(clock.tickMs() - before), 20u);

    const uint64_t seconds = clock.time100ns() / 10000000u;
    const uint64_t now = static_cast<uint64_t>(std::time(nullptr));
    // The values are unsigned, so the smaller is taken from the larger; 10 minus 11 would wrap to
    // a huge number. The 2 seconds allow for the time between the two readings.
    EXPECT_LE(seconds > now ? seconds - now : now - seconds, 2u);
}

TEST(HostTest, SeamsAreReplacedAndRestored) {
    {
        // Lives in this block alone: the checks after the block expect its end to have put the
        // real seams back.
        znTestHost host;
        host.clock.now.year = 1999;
        EXPECT_EQ(hostClock().localTime().year, 1999);
        hostDebugOut("quiet");
        ASSERT_EQ(host.debugLines.size(), 1u);
        EXPECT_EQ(host.debugLines[0], "quiet");
        host.boxes.answer = znBoxResult::yes;
        EXPECT_EQ(hostMessageBox().show("Q", "sure?", znBoxKind::yesNo), znBoxResult::yes);
        EXPECT_EQ(hostPackageFolder(), host.folder());
        EXPECT_EQ(hostWritableFolder(), host.folder());
    }
    EXPECT_GE(hostClock().localTime().year, 2024);
    testing::internal::CaptureStderr();
    // The carriage return must come through unchanged, since the real output passes the text on as
    // it is.
    hostDebugOut("to stderr\r\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "to stderr\r\n");
}

// Workers write their end marks to the debugger while the main thread logs: no line may be lost.
// The real stop signals, each in a process of its own: the first is noted and the process goes
// on; the next one, of any of the three kinds, ends it as the signal does by default.
TEST(HostTest, TheFirstStopSignalIsNotedAndTheNextEndsTheProcess) {
    // The first three pairs repeat one kind; the last mixes two, which shows that the first signal
    // resets the other kinds as well as its own.
    const struct {
        int first, second;
    } cases[] = {{SIGTERM, SIGTERM}, {SIGINT, SIGINT}, {SIGHUP, SIGHUP}, {SIGTERM, SIGHUP}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "signals " << c.first << ", " << c.second);
        // Handlers and the noted signal belong to a process and the real object has no way to undo
        // them, so each pair starts in a fresh child.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            hostSetStopSignals(nullptr);
            zniHostStopSignals& signals = hostStopSignals();
            // The child reports by exit code, 10 to 13 for the step that failed. _exit leaves
            // without running the test program's exit handlers or flushing its buffers a second
            // time.
            if (!signals.install()) _exit(10);
            if (signals.received() != 0) _exit(11);
            raise(c.first);
            if (signals.received() != c.first) _exit(12);
            raise(c.second);
            _exit(13); // still here: the second was not let through
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // An ordinary exit means that the child stopped at one of its own checks; its code names
        // the step.
        EXPECT_FALSE(WIFEXITED(status)) << "exit " << WEXITSTATUS(status);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), c.second);
    }
}

// Eight threads of 2000 lines each must leave 16000 entries; a lost update in the fake's list
// would show as a smaller count. The count is read after the joins, when none of them writes any
// more.
TEST(HostTest, TestDebugOutputTakesLinesFromManyThreads) {
    znTestHost host;
    constexpr int threads = 8, linesEach = 2000;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([] {
            for (int i = 0; i < linesEach; ++i) hostDebugOut("znw end01\n");
        });
    for (std::thread& th : pool) th.join();
    EXPECT_EQ(host.debugLines.size(), static_cast<size_t>(threads * linesEach));
}

// The test programs run from the build tree, where the executable's folder is writable.
TEST(HostTest, RootsAreTheFolderOfTheExecutableInTheBuildTree) {
    // An empty name passes two empty strings on to hostSetRoots, which drops the test's roots.
    hostSetProgramFolder("");
    const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe");
    EXPECT_EQ(hostPackageFolder(), exe.parent_path().string());
    EXPECT_EQ(hostWritableFolder(), exe.parent_path().string());
    hostSetProgramFolder("/tmp/elsewhere");
    EXPECT_EQ(hostPackageFolder(), "/tmp/elsewhere");
    EXPECT_EQ(hostWritableFolder(), "/tmp/elsewhere");
    hostSetRoots("/tmp/package", "/tmp/player");
    EXPECT_EQ(hostPackageFolder(), "/tmp/package");
    EXPECT_EQ(hostWritableFolder(), "/tmp/player");
    hostSetRoots("", "");
    EXPECT_EQ(hostPackageFolder(), exe.parent_path().string());
    hostSetProgramFolder("/tmp/elsewhere");
    hostSetProgramFolder("");
    EXPECT_EQ(hostWritableFolder(), exe.parent_path().string());
}

// A machine of the test's own: the executable's folder, the files there are, the folders the
// player may write, the environment and the account's home.
class FakePlaces : public zniHostPlaces {
public:
    std::string program = "/usr/local/bin";
    std::set<std::string> files, writable;
    std::map<std::string, std::string> environmentValues;
    std::string account;
    std::string executableFolder() override { return program; }
    // An exact match of the text, so a path asked for in another spelling, such as
    // /usr/bin/../share/kix/data.bin, is not found. The tables thereby test the normalising too.
    bool isFile(const std::string& path) override { return files.count(path) != 0; }
    bool isWritableFolder(const std::string& path) override { return writable.count(path) != 0; }
    // Unset gives null while a variable set to "" gives an empty string; the choice must treat the
    // two alike. The pointer holds as long as the map entry does.
    const char* environment(const char* name) override {
        const auto it = environmentValues.find(name);
        return it == environmentValues.end() ? nullptr : it->second.c_str();
    }
    std::string accountHome() override { return account; }
};

// Each row is a machine and the roots it must get. For the row with /p/games,
// /p/share/kix/data.bin is asked for first and found, so /p/share/games/kix is not looked at and
// the written files go to /x/kix.
TEST(HostTest, RootsTable) {
    using Env = std::map<std::string, std::string>;
    const struct {
        const char* what;
        std::string program;
        std::set<std::string> files, writable;
        Env environment;
        std::string account;
        std::string readOnly, writableRoot;
        bool installed;
    } cases[] = {
        {"the build tree: both roots beside the executable, whatever the environment", "/w/build/bin",
         {"/w/build/bin/data.bin"}, {"/w/build/bin"}, Env{{"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/a",
         "/w/build/bin", "/w/build/bin", false},
        {"a copy in a folder the player cannot write: the package beside, the rest in the data folder",
         "/opt/kix", {"/opt/kix/data.bin"}, {}, Env{{"XDG_DATA_HOME", "/x/data"}}, "", "/opt/kix", "/x/data/kix",
         true},
        {"installed, and the prefix writable (root): the layout decides", "/usr/local/bin",
         {"/usr/local/share/kix/data.bin"}, {"/usr/local/bin"}, Env{{"XDG_DATA_HOME", "/x/data"}}, "",
         "/usr/local/share/kix", "/x/data/kix", true},
        {"installed, XDG_DATA_HOME unset: under HOME", "/usr/bin", {"/usr/share/kix/data.bin"}, {},
         Env{{"HOME", "/home/p"}}, "/home/acct", "/usr/share/kix", "/home/p/.local/share/kix", true},
        {"an empty XDG_DATA_HOME is unset", "/usr/bin", {"/usr/share/kix/data.bin"}, {},
         Env{{"XDG_DATA_HOME", ""}, {"HOME", "/home/p"}}, "", "/usr/share/kix", "/home/p/.local/share/kix", true},
        {"a relative XDG_DATA_HOME is ignored", "/usr/bin", {"/usr/share/kix/data.bin"}, {},
         Env{{"XDG_DATA_HOME", "data"}, {"HOME", "/home/p"}}, "", "/usr/share/kix", "/home/p/.local/share/kix",
         true},
        {"trailing slashes and dots are dropped", "/usr/bin", {"/usr/share/kix/data.bin"}, {},
         Env{{"XDG_DATA_HOME", "/x/./data/"}}, "", "/usr/share/kix", "/x/data/kix", true},
        {"HOME missing: the account's home", "/usr/bin", {"/usr/share/kix/data.bin"}, {}, Env{}, "/home/acct",
         "/usr/share/kix", "/home/acct/.local/share/kix", true},
        {"a relative HOME: the account's home", "/usr/bin", {"/usr/share/kix/data.bin"}, {},
         Env{{"HOME", "home/p"}}, "/home/acct", "/usr/share/kix", "/home/acct/.local/share/kix", true},
        {"no home anywhere: no writable root", "/usr/bin", {"/usr/share/kix/data.bin"}, {}, Env{{"HOME", ""}}, "",
         "/usr/share/kix", "", true},
        {"a relative account home is none", "/usr/bin", {"/usr/share/kix/data.bin"}, {}, Env{}, "acct",
         "/usr/share/kix", "", true},
        {"the Debian package: /usr/games reads /usr/share/games/kix", "/usr/games",
         {"/usr/share/games/kix/data.bin"}, {}, Env{{"HOME", "/home/p"}}, "", "/usr/share/games/kix",
         "/home/p/.local/share/kix", true},
        {"both layouts hold a package: the prefix's is read", "/p/games",
         {"/p/share/kix/data.bin", "/p/share/games/kix/data.bin"}, {}, Env{{"XDG_DATA_HOME", "/x"}}, "",
         "/p/share/kix", "/x/kix", true},
        {"the games folder without its package holds none", "/usr/games", {"/usr/share/games/data.bin"}, {"/usr/games"},
         Env{{"XDG_DATA_HOME", "/x"}}, "", "/usr/games", "/usr/games", false},
        {"a package beside the executable wins over an installed one", "/p/bin",
         {"/p/bin/data.bin", "/p/share/kix/data.bin"}, {"/p/bin"}, Env{{"XDG_DATA_HOME", "/x"}}, "", "/p/bin",
         "/p/bin", false},
        {"no package anywhere, a writable folder: as the build tree (the import fails there)", "/t", {}, {"/t"},
         Env{{"XDG_DATA_HOME", "/x"}}, "", "/t", "/t", false},
        {"no package anywhere, a folder not writable: the data folder takes the log", "/t", {}, {},
         Env{{"XDG_DATA_HOME", "/x"}}, "", "/t", "/x/kix", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakePlaces places;
        places.program = c.program;
        places.files = c.files;
        places.writable = c.writable;
        places.environmentValues = c.environment;
        places.account = c.account;
        // The choice makes nothing on disk, so rows may name folders that do not exist here.
        const znHostRoots roots = hostChooseRoots(places);
        EXPECT_EQ(roots.readOnly, c.readOnly);
        EXPECT_EQ(roots.writable, c.writableRoot);
        EXPECT_EQ(roots.installed, c.installed);
    }
}

// Where the package was looked for: beside the executable always, and in the install's data
// folder whenever the roots are the installed ones.
TEST(HostTest, ThePlacesOfThePackage) {
    using Places = std::vector<std::string>;
    // The order of the places matters as well as their content. The search stops at the first hit:
    // /usr/bin names two places, while /usr/games, whose package is in the second install folder,
    // names three.
    const struct {
        const char* what;
        std::string program;
        std::set<std::string> files, writable;
        Places places;
    } cases[] = {
        {"the build tree",
         "/w/build/bin",
         {"/w/build/bin/data.bin"},
         {"/w/build/bin"},
         {"/w/build/bin/data.bin"}},
        {"no package in a writable folder", "/t", {}, {"/t"}, {"/t/data.bin"}},
        {"installed",
         "/usr/bin",
         {"/usr/share/kix/data.bin"},
         {},
         {"/usr/bin/data.bin", "/usr/share/kix/data.bin"}},
        {"installed as Debian's games are",
         "/usr/games",
         {"/usr/share/games/kix/data.bin"},
         {},
         {"/usr/games/data.bin", "/usr/share/kix/data.bin", "/usr/share/games/kix/data.bin"}},
        {"installed, the package missing",
         "/usr/games",
         {},
         {},
         {"/usr/games/data.bin", "/usr/share/kix/data.bin", "/usr/share/games/kix/data.bin"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakePlaces places;
        places.program = c.program;
        places.files = c.files;
        places.writable = c.writable;
        places.environmentValues = {{"HOME", "/home/p"}};
        EXPECT_EQ(hostChooseRoots(places).packagePlaces, c.places);
    }
    znTestHost host;
    EXPECT_EQ(hostPackagePlaces(), Places{host.path("data.bin")}) << "a test's one folder";
    // /c/data.bin lies outside /a, which shows that the places are handed on as given and not
    // derived from the read-only root.
    hostSetRoots(znHostRoots{"/a", "/b", true, {"/a/data.bin", "/c/data.bin"}});
    EXPECT_EQ(hostPackagePlaces(), (Places{"/a/data.bin", "/c/data.bin"}));
    EXPECT_EQ(hostPackageFolder(), "/a");
    hostSetProgramFolder(host.folder());
}

// What opening a file for reading tells: nothing for a file that reads, the system's reason else.
TEST(HostTest, ReadErrorsOfAPath) {
    znTestHost host;
    host.writeFile("there", "x");
    EXPECT_EQ(hostReadError(host.path("there")), 0);
    EXPECT_EQ(hostReadError(host.path("missing")), ENOENT);
    // A folder opens for reading without an error, so this result comes from the check of its mode
    // after the open.
    EXPECT_EQ(hostReadError(host.folder()), EISDIR);
    // "there" is a plain file, so a path below it fails in open itself.
    EXPECT_EQ(hostReadError(host.path("there/below")), ENOTDIR);
}

TEST(HostTest, SettlingMakesThePlayersDataFolder) {
    znTestHost host;
    FakePlaces places;
    // Found from the default program folder /usr/local/bin, this makes the roots the installed
    // ones; without that no data folder would be made.
    places.files = {"/usr/local/share/kix/data.bin"};
    places.environmentValues = {{"HOME", host.path("home")}};
    host.writeFile("home/.profile", "");
    const znHostRoots roots = hostSettleRoots(places);
    EXPECT_EQ(roots.writable, host.path("home/.local/share/kix"));
    struct stat st {};
    for (const char* level : {"home/.local", "home/.local/share", "home/.local/share/kix"}) {
        ASSERT_EQ(stat(host.path(level).c_str(), &st), 0) << level;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << level;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << level << ": made for the player alone";
    }
    EXPECT_TRUE(host.debugLines.empty());

    // A second start finds it made, and an existing level keeps its mode.
    chmod(host.path("home/.local").c_str(), 0755);
    // Each level now passes the stat in makeFolders, so mkdir is not called and the 0755 set above
    // stays.
    EXPECT_EQ(hostSettleRoots(places).writable, roots.writable);
    ASSERT_EQ(stat(host.path("home/.local").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);

    // A file where a level should be: no writable root, and the player is told why.
    host.writeFile("blocked", "");
    // "blocked" is a file, so the walk down the path ends there with ENOTDIR, before data or kix
    // is tried.
    places.environmentValues = {{"XDG_DATA_HOME", host.path("blocked/data")}};
    EXPECT_EQ(hostSettleRoots(places).writable, "");
    ASSERT_EQ(host.debugLines.size(), 1u);
    EXPECT_NE(host.debugLines[0].find(host.path("blocked/data/kix")), std::string::npos) << host.debugLines[0];
    EXPECT_FALSE(host.fileExists("blocked/data"));

    places.environmentValues = {};
    // With no variable set and FakePlaces giving an empty account home, there is no base to build
    // a path on. The list still holds the earlier line, hence the count of 2.
    EXPECT_EQ(hostSettleRoots(places).writable, "");
    ASSERT_EQ(host.debugLines.size(), 2u);
    EXPECT_NE(host.debugLines[1].find("HOME"), std::string::npos) << host.debugLines[1];

    // The build tree makes nothing.
    FakePlaces build;
    build.program = host.path("bin");
    build.files = {build.program + "/data.bin"};
    build.writable = {build.program};
    // The fake merely calls this folder writable; it is not on disk. hostSettleRoots returns
    // before making folders when the roots are not the installed ones.
    EXPECT_EQ(hostSettleRoots(build).writable, build.program);
    EXPECT_FALSE(host.fileExists("bin"));
}

TEST(HostTest, MessageBoxWithoutADisplayReturnsAtOnce) {
    hostSetMessageBox(nullptr);
    // The dummy driver is enough to rule a display out; the other two variables are cleared so
    // that the test machine's own display plays no part.
    znScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    znScopedEnv display("DISPLAY", nullptr);
    znScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(hostMessageBox().show("ERROR", "no display", znBoxKind::ok), znBoxResult::ok);
    // A question nobody can answer counts as no.
    EXPECT_EQ(hostMessageBox().show("Quit", "really?", znBoxKind::yesNo), znBoxResult::no);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("no display"), std::string::npos);
    EXPECT_NE(err.find("really?"), std::string::npos);
}

} // namespace
