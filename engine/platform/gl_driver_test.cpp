// The software GL's rasteriser threads: the choice by the renderer string, the probe in a child
// process on the test's display, and the player's own setting left alone.
#include "engine/platform/gl_driver.h"

#include "engine/data/log.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(GlRasteriserThreads, OnlyLlvmpipeIsAskedForOne) {
    const struct {
        const char* renderer;
        int32_t threads;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", 1},
        {"llvmpipe", 1},
        {"softpipe", 0},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", 0},
        // LLVM named, but a GPU's driver.
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", 0},
        // llvmpipe beneath another driver, which does not read its threads.
        {"zink (llvmpipe (LLVM 15.0.6, 256 bits))", 0},
        {"LLVMPIPE", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(glRasteriserThreadsFor(c.renderer), c.threads) << (c.renderer ? c.renderer : "null");
}

// A process that runs threads besides its main one forks no probe: the child would inherit
// whatever locks those hold.
TEST(GlRendererProbe, NoneBesideOtherThreads) {
    std::mutex held;
    std::unique_lock<std::mutex> hold(held);
    std::thread beside([&held] { std::lock_guard<std::mutex> wait(held); });
    EXPECT_GE(processThreadCount(), 2);
    znGlRendererProbe probe;
    EXPECT_FALSE(probe.start());
    EXPECT_FALSE(probe.started());
    EXPECT_EQ(probe.finish(1000), "");
    hold.unlock();
    beside.join();
}

// The renderer string from a child that made a GL window on the test's display: Mesa's software GL
// where the test command asks for it. A probe that cannot answer in the time given is ended and
// gives nothing. (A sanitizer that runs a thread of its own leaves only the refusal to check.)
TEST(GlRendererProbe, AChildNamesTheRendererOrIsEndedInTime) {
    if (processThreadCount() != 1) {
        znGlRendererProbe refused;
        EXPECT_FALSE(refused.start());
        return;
    }
    znGlRendererProbe late;
    ASSERT_TRUE(late.start());
    EXPECT_TRUE(late.started());
    EXPECT_EQ(late.finish(0), "") << "no time to answer";
    EXPECT_FALSE(late.started()) << "ended and collected";

    znGlRendererProbe probe;
    ASSERT_TRUE(probe.start());
    const std::string renderer = probe.finish(20000);
    EXPECT_FALSE(probe.started());
    if (renderer.empty()) {
        if (displayRequired()) FAIL() << "the probe made no GL window on the test's display";
        GTEST_SKIP() << "no display with GL";
    }
    const char* software = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    if (software && std::string(software) == "1") {
        EXPECT_EQ(renderer.rfind("llvmpipe", 0), 0u) << renderer;
    }
}

// What the game does before its first window: the probe's answer decides, LP_NUM_THREADS is set
// while the window loads the driver and taken out again after; a player's own value stands, and
// then nothing is probed.
TEST(GlRasteriserThreads, SetForTheDriversLoadAloneAndNeverOverThePlayers) {
    znTestHost host;
    ASSERT_TRUE(logOpen());
    const auto logged = [&host] {
        std::vector<std::string> lines;
        for (const std::string& line : host.debugLines)
            if (line.rfind("gl-probe:", 0) == 0 || line.rfind("lp-thr:", 0) == 0)
                lines.push_back(line.substr(0, line.find('\r')));
        return lines;
    };
    setenv("LP_NUM_THREADS", "3", 1);
    {
        znGlRasteriserThreads threads;
        threads.begin();
        threads.beforeFirstWindow();
        EXPECT_EQ(threads.chosen(), 0);
        EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "3");
        threads.afterFirstWindow();
        EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "3") << "the player's, kept";
    }
    EXPECT_TRUE(logged().empty()) << "nothing probed";
    unsetenv("LP_NUM_THREADS");

    znGlRasteriserThreads threads;
    threads.beforeFirstWindow();
    EXPECT_EQ(threads.chosen(), 0) << "begun too late: nothing probed";
    EXPECT_TRUE(logged().empty());

    znGlRasteriserThreads early;
    early.begin();
    early.beforeFirstWindow();
    if (processThreadCount() != 1) {
        EXPECT_TRUE(logged().empty()) << "no probe beside a sanitizer's thread";
        EXPECT_EQ(early.chosen(), 0);
        return;
    }
    const std::vector<std::string> lines = logged();
    ASSERT_FALSE(lines.empty());
    const std::string renderer = lines[0].substr(9);
    if (renderer.empty()) {
        if (displayRequired()) FAIL() << "the probe made no GL window on the test's display";
        GTEST_SKIP() << "no display with GL";
    }
    if (renderer.rfind("llvmpipe", 0) == 0) {
        EXPECT_EQ(lines, (std::vector<std::string>{"gl-probe:" + renderer, "lp-thr:1"}));
        EXPECT_EQ(early.chosen(), 1);
        EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "1");
    } else {
        EXPECT_EQ(lines.size(), 1u) << "another driver: left as it is";
        EXPECT_EQ(std::getenv("LP_NUM_THREADS"), nullptr);
    }
    early.afterFirstWindow();
    EXPECT_EQ(std::getenv("LP_NUM_THREADS"), nullptr) << "the environment as it was";
}

} // namespace
