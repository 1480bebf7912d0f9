/*
 * Runs real worker threads through start, probe, wait and destruction, and checks what the owner
 * sees at each stage. Two latches inside a job let a test hold the worker at a known point, so the
 * busy checks don't depend on timing. Jobs count their runs, which shows whether a refused or
 * cancelled job ever ran.
 */
#include "engine/platform/thread.h"

#include "tests/support/test_host.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace {

// A one-shot latch the test and a job meet at.
class Gate {
public:
    // The flag stays set, so a pass that comes after the open returns at once and the order of the
    // two threads doesn't matter.
    void open() {
        std::lock_guard<std::mutex> hold(mutex_);
        open_ = true;
        signal_.notify_all();
    }
    void pass() {
        std::unique_lock<std::mutex> hold(mutex_);
        // The predicate is tested before sleeping and after each wake-up, so neither an early open
        // nor a spurious wake-up breaks the latch.
        signal_.wait(hold, [&] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable signal_;
    bool open_ = false;
};

struct Job {
    Gate started;
    Gate release;
    uint8_t value = 0;
    // Atomic because the worker increments it while the test's thread may read it.
    std::atomic<int> runs{0};
};

uint8_t heldJob(void* argument) {
    Job& job = *static_cast<Job*>(argument);
    job.runs++;
    // Opened after the count, so a test that has passed `started` knows the job is running and
    // already counted.
    job.started.open();
    job.release.pass();
    return job.value;
}

uint8_t quickJob(void* argument) {
    Job& job = *static_cast<Job*>(argument);
    job.runs++;
    return job.value;
}

class ThreadTest : public ::testing::Test {
protected:
    // Declared before the worker, so it is destroyed after it and is still in place while the
    // worker's destructor runs.
    znTestHost host;
    znwThread worker;
};

TEST_F(ThreadTest, UninitialisedWorkerRefusesEverything) {
    Job job;
    EXPECT_FALSE(worker.isBusy());
    EXPECT_FALSE(worker.start(quickJob, &job, "bgm-ld"));
    uint8_t result = 0;
    EXPECT_FALSE(worker.wait(-1, &result));
    EXPECT_TRUE(worker.init());
    EXPECT_FALSE(worker.init());
    EXPECT_FALSE(worker.wait(0, &result)); // nothing started yet
    EXPECT_EQ(job.runs, 0);
}

TEST_F(ThreadTest, BusyJobRefusesASecondStartAndSurvivesAShortWait) {
    ASSERT_TRUE(worker.init());
    Job first, second;
    first.value = 7;
    ASSERT_TRUE(worker.start(heldJob, &first, "vq-save"));
    first.started.pass();
    EXPECT_TRUE(worker.isBusy());
    EXPECT_FALSE(worker.start(quickJob, &second, "vq-load"));
    EXPECT_STREQ(worker.name(), "vq-save");

    // 99 is a marker that differs from the job's 7: a wait that times out must leave the caller's
    // result untouched.
    uint8_t result = 99;
    EXPECT_FALSE(worker.wait(0.1, &result));
    EXPECT_EQ(result, 99);
    EXPECT_TRUE(worker.hasThread());

    first.release.open();
    EXPECT_TRUE(worker.wait(-1, &result));
    EXPECT_EQ(result, 7);
    EXPECT_FALSE(worker.hasThread());
    EXPECT_FALSE(worker.isBusy());
    EXPECT_EQ(first.runs, 1);
    EXPECT_EQ(second.runs, 0);
    EXPECT_FALSE(worker.wait(0, &result)); // collected: no thread left
}

TEST_F(ThreadTest, UnlimitedWaitReturnsOnlyOnceTheJobEnds) {
    ASSERT_TRUE(worker.init());
    Job job;
    job.value = 3;
    ASSERT_TRUE(worker.start(heldJob, &job, "bgm-ld"));
    // The unlimited wait blocks this thread, so another one has to let the job go.
    std::thread releaser([&] {
        job.started.pass();
        job.release.open();
    });
    uint8_t result = 0;
    EXPECT_TRUE(worker.wait(-1, &result));
    releaser.join();
    EXPECT_EQ(result, 3);
    EXPECT_EQ(job.runs, 1);
    // The end marks go out from the worker before it reports idle.
    const auto& lines = host.debugLines;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "znw end01\n"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "znw end02\n"), lines.end());
}

TEST_F(ThreadTest, FinishedUncollectedJobIsJoinedByTheNextStart) {
    ASSERT_TRUE(worker.init());
    Job first, second;
    first.value = 1;
    second.value = 2;
    ASSERT_TRUE(worker.start(quickJob, &first, "vq-setup"));
    while (worker.isBusy()) std::this_thread::yield();
    // With a joinable std::thread overwritten, the process would end here.
    ASSERT_TRUE(worker.start(quickJob, &second, "vq-clean"));
    uint8_t result = 0;
    EXPECT_TRUE(worker.wait(-1, &result));
    // 2 is the second job's value; the first job's 1 was dropped when the second start joined its
    // thread.
    EXPECT_EQ(result, 2);
    EXPECT_EQ(first.runs, 1);
    EXPECT_EQ(second.runs, 1);
}

TEST_F(ThreadTest, ShortWaitCollectsAFinishedJob) {
    ASSERT_TRUE(worker.init());
    Job job;
    job.value = 200;
    ASSERT_TRUE(worker.start(quickJob, &job, "vq-restore"));
    while (worker.isBusy()) std::this_thread::yield();
    uint8_t result = 0;
    EXPECT_TRUE(worker.wait(0.1, &result));
    EXPECT_EQ(result, 200);
}

TEST(ThreadLifetime, DestroyingWorkersLeavesTheProcessStanding) {
    znTestHost host;
    // Declared outside the blocks because the threads hold pointers to these jobs and may outlast
    // the worker objects.
    Job held, done;
    {
        znwThread worker;
        ASSERT_TRUE(worker.init());
        ASSERT_TRUE(worker.create(quickJob, &held, "never")); // held at the start gate
        EXPECT_TRUE(worker.isBusy());
    }
    // Destroying the worker cancels a thread still at its gate, so the job function is not called.
    EXPECT_EQ(held.runs, 0);
    {
        znwThread worker;
        ASSERT_TRUE(worker.init());
        ASSERT_TRUE(worker.start(quickJob, &done, "vq-save"));
        while (worker.isBusy()) std::this_thread::yield();
    } // finished but never collected
    EXPECT_EQ(done.runs, 1);
}

} // namespace
