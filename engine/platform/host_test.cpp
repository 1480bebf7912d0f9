#include "engine/platform/host.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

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
    EXPECT_GE(static_cast<uint32_t>(clock.tickMs() - before), 20u);

    const uint64_t seconds = clock.time100ns() / 10000000u;
    const uint64_t now = static_cast<uint64_t>(std::time(nullptr));
    EXPECT_LE(seconds > now ? seconds - now : now - seconds, 2u);
}

TEST(HostTest, SeamsAreReplacedAndRestored) {
    {
        znTestHost host;
        host.clock.now.year = 1999;
        EXPECT_EQ(hostClock().localTime().year, 1999);
        hostDebugOut("quiet");
        ASSERT_EQ(host.debugLines.size(), 1u);
        EXPECT_EQ(host.debugLines[0], "quiet");
        host.boxes.answer = znBoxResult::yes;
        EXPECT_EQ(hostMessageBox().show("Q", "sure?", znBoxKind::yesNo), znBoxResult::yes);
        EXPECT_EQ(hostProgramFolder(), host.folder());
    }
    EXPECT_GE(hostClock().localTime().year, 2024);
    testing::internal::CaptureStderr();
    hostDebugOut("to stderr\r\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "to stderr\r\n");
}

// Workers write their end marks to the debugger while the main thread logs: no line may be lost.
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

TEST(HostTest, ProgramFolderIsTheFolderOfTheExecutable) {
    hostSetProgramFolder("");
    const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe");
    EXPECT_EQ(hostProgramFolder(), exe.parent_path().string());
    hostSetProgramFolder("/tmp/elsewhere");
    EXPECT_EQ(hostProgramFolder(), "/tmp/elsewhere");
    hostSetProgramFolder("");
    EXPECT_EQ(hostProgramFolder(), exe.parent_path().string());
}

TEST(HostTest, MessageBoxWithoutADisplayReturnsAtOnce) {
    hostSetMessageBox(nullptr);
    znScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    znScopedEnv display("DISPLAY", nullptr);
    znScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(hostMessageBox().show("ERROR", "no display", znBoxKind::ok), znBoxResult::ok);
    EXPECT_EQ(hostMessageBox().show("Quit", "really?", znBoxKind::yesNo), znBoxResult::no);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("no display"), std::string::npos);
    EXPECT_NE(err.find("really?"), std::string::npos);
}

} // namespace
