/*
 * Tests the day log and the error record on a test host that supplies the clock, the folder, the
 * debugger output and the message boxes. The fixture opens the log before each test and closes it
 * after, because the log's state is global to the process. A test sets the clock, logs, then reads
 * the day file and the debugger lines back; where it sets no time, the expected lines carry
 * 12:00:00 on 15 January 2026. Two tests add threads, one with an output that blocks and one with
 * a clock that differs per thread, to check the locking.
 */
#include "engine/data/error.h"
#include "engine/data/log.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// getline drops the line feed, and text that ends in one gives no empty last line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The held text is at most 1023 bytes, so with its terminator it fits here uncut.
std::string heldText() {
    char text[1024];
    errorText(text, sizeof text);
    return text;
}

std::string heldTime() {
    char text[24];
    errorTime(text, sizeof text);
    return text;
}

class LogTest : public ::testing::Test {
protected:
    // logOpen returns false when the log is already open, so this also fails if an earlier test
    // left it open.
    void SetUp() override {
        errorInit();
        ASSERT_TRUE(logOpen());
    }
    void TearDown() override { logClose(); }
    void at(int year, int month, int day, int hour, int minute, int second) {
        host.clock.now = {year, month, day, hour, minute, second, 0};
    }
    znTestHost host;
};

// The day file is opened for append at each call, so the second line must follow the first. The
// file ends a line with a line feed alone; the debugger text has no time and ends in a carriage
// return and a line feed.
TEST_F(LogTest, LineGoesToTheDayFileAndTheDebugger) {
    at(2026, 1, 15, 9, 8, 7);
    logPrintf("scene[%s]", "title");
    EXPECT_EQ(host.readFile("dlog/20260115.txt"), "090807,scene[title]\n");
    ASSERT_EQ(host.debugLines.size(), 1u);
    EXPECT_EQ(host.debugLines[0], "scene[title]\r\n");
    logPrintf("end");
    EXPECT_EQ(host.readFile("dlog/20260115.txt"), "090807,scene[title]\n090807,end\n");
    // The log is the player's alone, as every folder and file of the data folder.
    struct stat st {};
    ASSERT_EQ(stat(host.path("dlog").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(host.path("dlog/20260115.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// After the close logPrintf returns before it reaches the day file, and it is opening that file
// which makes the dlog folder.
TEST_F(LogTest, OpeningTwiceFailsAndAClosedLogWritesNothing) {
    EXPECT_FALSE(logOpen());
    logClose();
    logPrintf("lost");
    EXPECT_FALSE(host.fileExists("dlog"));
    EXPECT_TRUE(host.debugLines.empty());
}

// The day name is worked out from the clock at each line, so nothing has to be reopened when the
// date changes.
TEST_F(LogTest, MidnightSplitsTwoDayFiles) {
    at(2025, 12, 31, 23, 59, 59);
    logPrintf("before");
    at(2026, 1, 1, 0, 0, 0);
    logPrintf("after");
    EXPECT_EQ(host.readFile("dlog/20251231.txt"), "235959,before\n");
    EXPECT_EQ(host.readFile("dlog/20260101.txt"), "000000,after\n");
}

// The time and comma take 7 bytes and the line feed one, which leaves 259 - 8 = 251 for the text.
// Had the cut line lost its line feed, both entries would read as one.
TEST_F(LogTest, LongLineIsCutButKeepsItsLineFeed) {
    logPrintf("%s", std::string(300, 'x').c_str());
    logPrintf("next");
    const std::vector<std::string> lines = linesOf(host.readFile("dlog/20260115.txt"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 258u); // 259 with its line feed
    EXPECT_EQ(lines[0], "120000," + std::string(251, 'x'));
    EXPECT_EQ(lines[1], "120000,next");
}

TEST_F(LogTest, LongLineIsCutOnACharacterBoundary) {
    // 251 bytes of text fit. Where the 252nd byte continues a character, the cut backs off to the
    // start of that character.
    const std::string e = "\xC3\xA9", a = "\xE3\x81\x82", smile = "\xF0\x9F\x98\x80";
    auto repeat = [](const std::string& unit, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += unit;
        return out;
    };
    // Each text is longer than 251 bytes but fits the 512-byte buffer the message is formatted in,
    // so only the cut for the file acts on it.
    const struct {
        const char* what;
        std::string text;
        size_t kept;
    } cases[] = {
        {"2-byte characters from 0: 251 is inside the 126th", repeat(e, 200), 250},
        {"one byte, then 2-byte characters: 251 is a boundary", "a" + repeat(e, 200), 251},
        {"3-byte characters from 0: 251 is 2 bytes into the 84th", repeat(a, 100), 249},
        {"one byte, then 3-byte characters: 251 is 1 byte into the 84th", "a" + repeat(a, 100), 250},
        {"two bytes, then 3-byte characters: 251 is a boundary", "ab" + repeat(a, 100), 251},
        {"4-byte characters: 251 is 3 bytes into the 63rd", repeat(smile, 70), 248},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Lines are appended, so the file of the case before must go: the comparison is with the
        // whole file.
        std::remove(host.path("dlog/20260115.txt").c_str());
        logPrintf("%s", c.text.c_str());
        const std::string file = host.readFile("dlog/20260115.txt");
        EXPECT_EQ(file, "120000," + c.text.substr(0, c.kept) + "\n");
        EXPECT_LE(file.size(), 259u);
    }
}

// A plain file named dlog stops the folder from being made, so the day file cannot be opened. The
// echo comes only after a successful open, so the debugger stays empty too; the next call starts
// afresh and succeeds.
TEST_F(LogTest, UnopenableDayFileLosesOnlyThatLine) {
    host.writeFile("dlog", "a file where the folder should be");
    logPrintf("lost");
    EXPECT_TRUE(host.debugLines.empty());
    std::remove(host.path("dlog").c_str());
    logPrintf("kept");
    EXPECT_EQ(host.readFile("dlog/20260115.txt"), "120000,kept\n");
}

// The watcher sees each line as the file keeps it, only lines that were written, and nothing once
// it is removed.
TEST_F(LogTest, TheWatcherSeesTheLinesTheFileKeeps) {
    struct Seen : zniLogWatcher {
        std::vector<std::string> lines;
        void line(const char* text) override { lines.emplace_back(text); }
    } seen;
    logSetWatcher(&seen);
    logPrintf("fld:%s[ph:-]", "r01");
    logPrintf("%s", std::string(300, 'y').c_str());
    at(2026, 1, 16, 8, 0, 0);
    // Writing x below it makes 20260116.txt a folder, so the day file cannot be opened and the
    // watcher must not be called.
    host.writeFile("dlog/20260116.txt/x", "a folder where the day file should be");
    logPrintf("lost");
    at(2026, 1, 17, 8, 0, 0);
    // The log keeps a bare pointer that logClose does not drop, so the watcher is removed before
    // seen goes out of scope and before an assertion can leave the test early.
    logSetWatcher(nullptr);
    logPrintf("after");
    ASSERT_EQ(seen.lines.size(), 2u);
    EXPECT_EQ(seen.lines[0], "fld:r01[ph:-]");
    EXPECT_EQ(seen.lines[1], std::string(251, 'y'));
    EXPECT_EQ(host.readFile("dlog/20260117.txt"), "080000,after\n");
}

TEST_F(LogTest, AreaNameIsLoggedAsUtf8UnlessTooLong) {
    logPrintAreaName(u"Caf\u00e9");
    EXPECT_EQ(host.readFile("dlog/20260115.txt"), "120000,areanaCaf\xC3\xA9\n");
    // The limit counts UTF-8 bytes with the terminator: 511 + 1 is not below 512, so the name is
    // dropped and the file stays as it was.
    logPrintAreaName(std::u16string(511, u'w').c_str());
    EXPECT_EQ(host.readFile("dlog/20260115.txt"), "120000,areanaCaf\xC3\xA9\n");
    logPrintAreaName(nullptr);
}

TEST_F(LogTest, FileAgeTable) {
    struct Case {
        int year, month, day, hour;
        const char* name;
        int age;
    };
    // The part of a day is dropped: at 23:00 on 15 January, 20260106 is 9 days and 23 hours old,
    // which gives 9. A name shorter than 12 characters, or without eight digits in front, gives
    // -1.
    const Case cases[] = {
        {2026, 1, 15, 12, "20260105.txt", 10},
        {2026, 1, 15, 0, "20260105.txt", 10}, // exactly ten days, at midnight
        {2026, 1, 15, 23, "20260106.txt", 9},
        {2026, 1, 15, 12, "20260115.txt", 0},
        {2026, 3, 1, 0, "20260219.txt", 10},  // across a short February
        {2024, 3, 1, 0, "20240220.txt", 10},  // across a leap day
        {2026, 1, 3, 0, "20251224.txt", 10},  // across the year
        {2026, 1, 15, 12, "2026010.txt", -1}, // 11 characters
        {2026, 1, 15, 12, "2026a105.txt", -1},
        {2026, 1, 15, 12, "notes.txt", -1},
        {2026, 1, 15, 12, "", -1},
    };
    for (const Case& c : cases) {
        at(c.year, c.month, c.day, c.hour, 0, 0);
        EXPECT_EQ(logFileAgeDays(c.name), c.age)
            << c.name << " at " << c.year << "-" << c.month << "-" << c.day;
    }
    EXPECT_EQ(logFileAgeDays(nullptr), -1);
}

TEST_F(LogTest, PurgeDeletesTenDayOldLogsOnly) {
    // Midnight puts 20260105 at exactly ten days and 20260106 at nine, on either side of the
    // limit.
    at(2026, 1, 15, 0, 0, 0);
    const char* deleted[] = {"20260105.txt", "20251201.txt", "20250101.TXT"};
    // These stay for different reasons: too young, no date in the name (age -1), another extension
    // or none, or a folder below dlog, which is not searched.
    const char* kept[] = {"20260106.txt", "20260115.txt", "notes.txt",       "2026010.txt",
                          "20250101.log", "20250101",     "sub/20250101.txt"};
    for (const char* name : deleted) host.writeFile(std::string("dlog/") + name, "x");
    for (const char* name : kept) host.writeFile(std::string("dlog/") + name, "x");
    EXPECT_EQ(logPurgeOld(), 3);
    for (const char* name : deleted) EXPECT_FALSE(host.fileExists(std::string("dlog/") + name)) << name;
    for (const char* name : kept) EXPECT_TRUE(host.fileExists(std::string("dlog/") + name)) << name;
}

// A missing folder counts as no files deleted; -1 is the answer when the host has no writable
// folder.
TEST_F(LogTest, PurgeWithoutALogFolderDeletesNothing) {
    EXPECT_EQ(logPurgeOld(), 0);
}

// Holds the first line that reaches the debugger until the test lets it go.
class HeldDebugOut : public zniHostDebugOut {
public:
    // Runs inside logPrintf with the log's lock held, so blocking here keeps that lock. The wait
    // gives up mutex_ meanwhile, which lets waitEntered and release take it.
    void write(const char* text) override {
        std::unique_lock<std::mutex> hold(mutex_);
        lines_.emplace_back(text);
        entered_ = true;
        // The test and the writer wait on the same signal, so all are woken and each checks its
        // own flag.
        signal_.notify_all();
        signal_.wait(hold, [&] { return released_; });
    }
    void waitEntered() {
        std::unique_lock<std::mutex> hold(mutex_);
        signal_.wait(hold, [&] { return entered_; });
    }
    void release() {
        std::lock_guard<std::mutex> hold(mutex_);
        released_ = true;
        signal_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable signal_;
    std::vector<std::string> lines_;
    bool entered_ = false, released_ = false;
};

// A worker may still be writing a line when shut-down closes the log: the close waits for it,
// and nothing is written after it.
TEST_F(LogTest, CloseWaitsForALineBeingWritten) {
    HeldDebugOut held;
    hostSetDebugOut(&held);
    std::thread writer([] { logPrintf("from a worker"); });
    // The close may start only once the worker holds the log's lock; otherwise it could get there
    // first and the line would be lost.
    held.waitEntered();
    std::future<void> closing = std::async(std::launch::async, [] { logClose(); });
    // A timeout means the close is still blocked. launch::async matters: a deferred call would not
    // start and would report deferred instead.
    EXPECT_EQ(closing.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    held.release();
    writer.join();
    closing.get();
    hostSetDebugOut(nullptr);
    logPrintf("after the close");
    EXPECT_EQ(host.readFile("dlog/20260115.txt"), "120000,from a worker\n");
    ASSERT_TRUE(logOpen());
    logPrintf("reopened");
    EXPECT_EQ(host.readFile("dlog/20260115.txt"), "120000,from a worker\n120000,reopened\n");
}

// Shares the log fixture because errorSet also writes an "Err:" line to the day log.
class ErrorTest : public LogTest {};

TEST_F(ErrorTest, OnlyTheFirstErrorIsHeldWithItsTime) {
    EXPECT_FALSE(errorRecorded());
    EXPECT_EQ(heldText(), "");
    at(2026, 3, 4, 5, 6, 7);
    EXPECT_TRUE(errorSet("no %s", "app"));
    // Two seconds on, so if the refused error got through, the held time or an extra log line
    // would show it.
    at(2026, 3, 4, 5, 6, 9);
    EXPECT_FALSE(errorSet("prep-game"));
    EXPECT_TRUE(errorRecorded());
    EXPECT_EQ(heldText(), "no app");
    EXPECT_EQ(heldTime(), "2026/03/04,05:06:07");
    EXPECT_EQ(host.readFile("dlog/20260304.txt"), "050607,Err:no app\n");
}

// A cleared record reads "no error", unlike the empty text before the first error, and keeps the
// old time until the next error replaces it.
TEST_F(ErrorTest, ClearKeepsTheTimeAndAllowsTheNextError) {
    at(2026, 3, 4, 5, 6, 7);
    errorSet("first");
    errorClear();
    EXPECT_FALSE(errorRecorded());
    EXPECT_EQ(heldText(), "no error");
    EXPECT_EQ(heldTime(), "2026/03/04,05:06:07");
    at(2026, 3, 5, 1, 2, 3);
    EXPECT_TRUE(errorSet("second"));
    EXPECT_EQ(heldText(), "second");
    EXPECT_EQ(heldTime(), "2026/03/05,01:02:03");
}

TEST_F(ErrorTest, LongMessageIsCutAndReadersGetBoundedCopies) {
    errorSet("%s", std::string(2000, 'e').c_str());
    EXPECT_EQ(heldText(), std::string(1023, 'e'));
    // A reader's copy is cut to its own buffer: 8 bytes hold 7 characters and the terminator.
    char small[8];
    errorText(small, sizeof small);
    EXPECT_STREQ(small, "eeeeeee");
    errorText(nullptr, 0);
}

TEST_F(ErrorTest, ErrorBoxGoesThroughTheMessageBoxSeam) {
    errorBox("bad %d", 7);
    errorBox("%s", std::string(600, 'b').c_str());
    ASSERT_EQ(host.boxes.shown.size(), 2u);
    EXPECT_EQ(host.boxes.shown[0].caption, "ERROR");
    EXPECT_EQ(host.boxes.shown[0].text, "bad 7");
    EXPECT_EQ(host.boxes.shown[0].kind, znBoxKind::ok);
    EXPECT_EQ(host.boxes.shown[1].text, std::string(511, 'b'));
}

// Each thread sees its own second, so a held time tells which thread's text it belongs to.
class PerThreadClock : public zniHostClock {
public:
    static thread_local int second;
    // Only the second differs between threads, so their lines all land in one day file.
    znLocalTime localTime() override { return {2026, 1, 15, 12, 0, second, 0}; }
    uint32_t tickMs() override { return 0; }
    uint64_t time100ns() override { return 0; }
};
thread_local int PerThreadClock::second = 0;

TEST_F(ErrorTest, ManyThreadsLeaveWholeLinesAndOneCoherentError) {
    PerThreadClock clock;
    hostSetClock(&clock);
    constexpr int threads = 8, linesEach = 50;
    // The threads spin on this until all are started, so that they contend for the lock.
    std::atomic<bool> go{false};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([t, &go] {
            // Thread 3 gets second 13, so its lines must begin with "120013,".
            PerThreadClock::second = 10 + t;
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < linesEach; ++i) {
                logPrintf("w%d-%d %s", t, i, std::string(40, 'a' + t).c_str());
                if (i == linesEach / 2) errorSet("fail-%d", t);
            }
        });
    }
    go.store(true);
    for (std::thread& th : pool) th.join();
    // The per-thread clock is a local, so the host's own goes back in once the threads are joined
    // and before an assertion can end the test.
    hostSetClock(&host.clock);

    ASSERT_TRUE(errorRecorded());
    const std::string text = heldText();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(text, m, std::regex("fail-(\\d)")));
    const int owner = std::stoi(m[1]);
    // Text and time must come from the same thread: "fail-3" goes with 12:00:13.
    EXPECT_EQ(heldTime(), "2026/01/15,12:00:" + std::to_string(10 + owner));

    const std::vector<std::string> lines = linesOf(host.readFile("dlog/20260115.txt"));
    // 8 * 50 = 400 work lines, and one line for the single error that was accepted.
    ASSERT_EQ(lines.size(), static_cast<size_t>(threads * linesEach + 1));
    const std::regex work("1200(\\d\\d),w(\\d)-(\\d+) ([a-h]{40})");
    int errLines = 0;
    std::set<std::string> seen;
    for (const std::string& line : lines) {
        if (line == "1200" + std::to_string(10 + owner) + ",Err:" + text) {
            ++errLines;
            continue;
        }
        // The whole line has to match, so two entries run together or mixed would fail here.
        ASSERT_TRUE(std::regex_match(line, m, work)) << line;
        const int t = std::stoi(m[2]);
        EXPECT_EQ(std::stoi(m[1]), 10 + t) << line;
        EXPECT_EQ(m[4].str(), std::string(40, 'a' + t)) << line;
        EXPECT_TRUE(seen.insert(line).second) << line;
    }
    EXPECT_EQ(errLines, 1);
}

} // namespace
