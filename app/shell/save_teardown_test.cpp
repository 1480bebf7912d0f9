#include "app/shell/save_teardown.h"

#include "engine/data/log.h"
#include "game/save/save_storage.h"
#include "game/save/test_save.h"
#include "tests/support/test_chunk_bytes.h"
#include "tests/support/test_error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The real probe with its sleeps counted instead of slept; from a given sleep on, the job is let go.
class CountingProbe : public vqStorageWorkerProbe {
public:
    CountingProbe(vqSaveStorage& storage, LatchGate& gate, int32_t openAfter)
        : vqStorageWorkerProbe(storage), storage_(storage), gate_(gate), openAfter_(openAfter) {}
    void sleepMs(int32_t ms) override {
        EXPECT_EQ(ms, 100);
        if (++sleeps == openAfter_) {
            gate_.open();
            waitIdle(storage_);
        }
    }
    int32_t sleeps = 0;

private:
    vqSaveStorage& storage_;
    LatchGate& gate_;
    int32_t openAfter_;
};

// Knows when a worker thread has said its last word; keeps every line.
class EndLines : public zniHostDebugOut {
public:
    void write(const char* text) override {
        std::lock_guard<std::mutex> hold(mutex_);
        if (std::string(text) == "znw end02\n") ++ends_;
        lines_.emplace_back(text);
        signal_.notify_all();
    }
    bool saw(const std::string& line) {
        std::lock_guard<std::mutex> hold(mutex_);
        return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
    }
    bool waitEnds(int32_t count) {
        std::unique_lock<std::mutex> hold(mutex_);
        return signal_.wait_for(hold, std::chrono::seconds(10), [&] { return ends_ >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable signal_;
    int32_t ends_ = 0;
    std::vector<std::string> lines_;
};

class SaveTeardown : public ::testing::Test, protected SaveFixture {
protected:
    void SetUp() override {
        hostSetDebugOut(&ends);
        ASSERT_TRUE(logOpen());
    }
    void TearDown() override { hostSetDebugOut(nullptr); }
    std::string log() {
        logClose();
        return host.readFile("dlog/20260115.txt");
    }
    // A prepared storage whose next save is held at the gate, with a change made after it started.
    std::unique_ptr<vqSaveStorage> heldSave(std::shared_ptr<LatchGate> gate, int32_t& jobs) {
        auto storage = prepared(vqSaveStorage::modeMemory);
        jobs = 2; // setup and load
        if (!storage || !ends.waitEnds(jobs)) return nullptr;
        storage->setJobGate(gate);
        putRecord(*storage, "flgG", "first");
        storage->updateStatus(0);
        storage->updateStatus(0);
        gate->waitEntered(1);
        ++jobs;
        putRecord(*storage, "lasttime.bin", "later");
        return storage;
    }

    EndLines ends;
};

TEST_F(SaveTeardown, AJobHeldPastTheWaitsFreesNothingAndTheChangeIsSaved) {
    auto gate = std::make_shared<LatchGate>();
    int32_t jobs = 0;
    auto storage = heldSave(gate, jobs);
    ASSERT_TRUE(storage);
    EXPECT_EQ(storage->status(), vqSaveStatus::saving);
    CountingProbe probe(*storage, *gate, 1000);
    EXPECT_TRUE(finishSaveStorage(*storage, probe, "kix"));
    EXPECT_EQ(probe.sleeps, 30);
    EXPECT_FALSE(storage->ready());
    storage.reset(); // the job still holds its buffer, count, result and path
    const std::string both = chunk("flgG", "first") + chunk("lasttime.bin", "later");
    EXPECT_EQ(saved("game.sav"), both) << "the last change saved on the way out";
    gate->open();
    ASSERT_TRUE(gate->waitLeft(1));
    ASSERT_TRUE(ends.waitEnds(jobs));
    EXPECT_EQ(saved("game.sav"), both) << "the older image held up never lands over the newer one";
    EXPECT_EQ(files(), std::vector<std::string>{"game.sav"});
    const std::string text = log();
    EXPECT_NE(text.find("svto:1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("svend:timeout,joinerr,0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("svlast:ok,"), std::string::npos) << text;
}

TEST_F(SaveTeardown, AJobEndingDuringTheWaitsIsJoinedAndTheLaterChangeSaved) {
    auto gate = std::make_shared<LatchGate>();
    int32_t jobs = 0;
    auto storage = heldSave(gate, jobs);
    ASSERT_TRUE(storage);
    CountingProbe probe(*storage, *gate, 3);
    EXPECT_TRUE(finishSaveStorage(*storage, probe, "kix"));
    ASSERT_TRUE(ends.waitEnds(jobs));
    EXPECT_EQ(probe.sleeps, 3);
    EXPECT_EQ(saved("game.sav"), chunk("flgG", "first") + chunk("lasttime.bin", "later"));
    const std::string text = log();
    EXPECT_NE(text.find("svto:0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("svend:ok,joined,0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("svlast:ok,"), std::string::npos) << text;
}

// The quit comes right after the last save began: the teardown's join collects it. A save that
// failed is tried once more; when that fails too, the log, the error record and the player are told
// what was lost, since when and where the save folder is, and the file on disk is the last one
// written whole. After a quit of the player's the failure box says it; when a stop signal ended the
// game nothing waits for a person: stderr (the debugger output) says it.
TEST_F(SaveTeardown, AFailedLastSaveIsTriedOnceMoreAndToldWhenItFailsAgain) {
    const struct {
        const char* what;
        bool lasting; // the save folder gone, else one failed write (no room)
        int signal;   // the stop signal that ended the game, 0 for the player's quit
        bool saved;
        const char* joined;
        const char* svlast;
    } cases[] = {
        {"one failed write", false, 0, true, "svend:ok,joined,3\n", "svlast:ok,"},
        {"the save folder gone", true, 0, false, "svend:ok,joined,2\n", "svlast:fail,No such file or directory\n"},
        {"the save folder gone, then SIGTERM", true, SIGTERM, false, "svend:ok,joined,2\n",
         "svlast:fail,No such file or directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        logClose();
        std::filesystem::remove(host.path("dlog/20260115.txt"));
        ASSERT_TRUE(logOpen());
        errorClear();
        host.boxes.shown.clear();
        host.stopSignals.raised = 0;
        host.clock.now = {2026, 1, 15, 12, 0, 0, 0};
        host.clock.ticks = 0;
        std::filesystem::remove_all(savePath(""));
        ASSERT_TRUE(std::filesystem::create_directories(savePath("")));
        putSaved("game.sav", chunk("flgG", "old"));
        auto storage = prepared(vqSaveStorage::modeMemory);
        ASSERT_TRUE(storage && storage->preparationFinished());
        znFailingFileSteps steps;
        hostSetFileSteps(&steps);
        if (c.lasting)
            std::filesystem::remove_all(savePath(""));
        else
            steps.failWriteIn = 1;
        // Twelve minutes of play after the image was loaded.
        host.clock.now = {2026, 1, 15, 12, 12, 30, 0};
        host.clock.ticks = 12 * 60000 + 30000;
        ASSERT_TRUE(putRecord(*storage, "flgG", "last"));
        // 8 to 256, and on to the save in the same update; one more update could already collect a
        // job that fails at once.
        storage->updateStatus(0);
        ASSERT_EQ(storage->status(), vqSaveStatus::saving);
        waitIdle(*storage);
        host.stopSignals.raised = c.signal;
        auto gate = std::make_shared<LatchGate>();
        CountingProbe probe(*storage, *gate, 1000);
        EXPECT_EQ(finishSaveStorage(*storage, probe, "kix"), c.saved);
        EXPECT_EQ(takeSaveLoss(), !c.saved);
        EXPECT_FALSE(takeSaveLoss()) << "told once";
        hostSetFileSteps(nullptr);
        const std::string text = log();
        EXPECT_NE(text.find(c.joined), std::string::npos) << "the failed job collected\n" << text;
        EXPECT_NE(text.find(c.svlast), std::string::npos) << text;
        if (c.saved) {
            EXPECT_EQ(saved("game.sav"), chunk("flgG", "last"));
            EXPECT_TRUE(host.boxes.shown.empty());
            EXPECT_FALSE(errorRecorded());
            continue;
        }
        EXPECT_EQ(recordedError(), "svlast:fail,No such file or directory");
        EXPECT_NE(text.find(",svlost:12," + host.path("save") + "\n"), std::string::npos) << text;
        const std::string words = "The last minutes of play could not be saved: what was played since 12:00 "
                                  "(12 minutes ago) is lost, and the save data holds the game as it was "
                                  "then.\nSave folder: " +
                                  host.path("save") +
                                  "\nCause: No such file or directory (svlast:fail,No such file or directory)";
        const bool toStderr = ends.saw("kix: " + words + "\n");
        if (c.signal) {
            EXPECT_TRUE(host.boxes.shown.empty()) << "no box waits for a person";
            EXPECT_TRUE(toStderr) << "the loss on stderr";
        } else {
            ASSERT_EQ(host.boxes.shown.size(), 1u);
            EXPECT_EQ(host.boxes.shown[0].caption, "kix");
            EXPECT_EQ(host.boxes.shown[0].text, words);
            EXPECT_FALSE(toStderr);
        }
    }
}

// A save job still held when the waits give up may never land: the teardown writes the image
// itself, and the job's older image never replaces it.
TEST_F(SaveTeardown, ASaveNeverCollectedIsWrittenOnTheWayOut) {
    auto storage = prepared(vqSaveStorage::modeMemory);
    ASSERT_TRUE(storage && ends.waitEnds(2));
    auto gate = std::make_shared<LatchGate>();
    storage->setJobGate(gate);
    ASSERT_TRUE(putRecord(*storage, "flgG", "held"));
    storage->updateStatus(0);
    storage->updateStatus(0);
    ASSERT_TRUE(gate->waitEntered(1));
    EXPECT_FALSE(storage->changed()) << "handed to the job";
    CountingProbe probe(*storage, *gate, 1000);
    EXPECT_TRUE(finishSaveStorage(*storage, probe, "kix"));
    EXPECT_EQ(saved("game.sav"), chunk("flgG", "held"));
    gate->open();
    ASSERT_TRUE(ends.waitEnds(3));
    EXPECT_EQ(saved("game.sav"), chunk("flgG", "held"));
    EXPECT_NE(log().find("svlast:ok,"), std::string::npos);
}

TEST_F(SaveTeardown, NothingPendingWritesNothing) {
    putSaved("game.sav", chunk("flgG", "kept"));
    auto storage = prepared(vqSaveStorage::modeMemory);
    ASSERT_TRUE(storage && storage->preparationFinished());
    ASSERT_TRUE(ends.waitEnds(2));
    auto gate = std::make_shared<LatchGate>();
    CountingProbe probe(*storage, *gate, 1000);
    EXPECT_TRUE(finishSaveStorage(*storage, probe, "kix"));
    EXPECT_EQ(probe.sleeps, 0);
    EXPECT_EQ(saved("game.sav"), chunk("flgG", "kept"));
    const std::string text = log();
    EXPECT_NE(text.find("svto:0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("svend:ok,joinerr,0\n"), std::string::npos) << "every job was collected already";
    EXPECT_EQ(text.find("svlast"), std::string::npos) << text;
}

} // namespace
