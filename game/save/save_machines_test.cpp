#include "engine/data/error.h"
#include "engine/data/log.h"
#include "game/save/save_storage.h"
#include "game/save/test_save.h"
#include "tests/support/test_chunk_bytes.h"
#include "tests/support/test_error.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t okButton = 0x1000;
constexpr uint32_t directions = 0xF;

class SaveMachineTest : public ::testing::Test, protected SaveFixture {};

TEST_F(SaveMachineTest, DiskStartUpShowsStartThenCompleteFor30UpdatesEach) {
    auto storage = make(vqSaveStorage::modeDisk);
    ASSERT_TRUE(storage);
    int32_t hookRuns = 0;
    storage->addReloadHook(this, [&] { ++hookRuns; });
    for (int32_t update = 1; update <= 60; ++update) {
        SCOPED_TRACE(update);
        prepareUpdate(*storage);
        const bool starting = update < 30;
        EXPECT_EQ(storage->status(), starting ? vqSaveStatus::start : vqSaveStatus::complete);
        EXPECT_STREQ(storage->line1(), starting ? "sv_prep_start" : "sv_prep_complete");
        EXPECT_EQ(storage->preparationFinished(), update == 60);
        EXPECT_EQ(hookRuns, update == 60 ? 1 : 0);
    }
    for (int32_t update = 0; update < 5; ++update) prepareUpdate(*storage);
    EXPECT_EQ(hookRuns, 1) << "once";
    // Play: 8 becomes 256 at the first update, and nothing is ever waiting to be saved.
    ASSERT_TRUE(putRecord(*storage, "flgG", "x"));
    for (int32_t update = 0; update < 5; ++update) EXPECT_EQ(playUpdate(*storage), vqSaveStatus::idle);
    RecordingSaveTarget target;
    storage->drawStatus(target);
    EXPECT_TRUE(target.texts.empty());
    EXPECT_FALSE(storage->workerRunning());
}

TEST_F(SaveMachineTest, MemoryStartUpWithNoFileLoadsNothingAndCompletes) {
    auto storage = make(vqSaveStorage::modeMemory);
    ASSERT_TRUE(storage);
    struct Seen {
        int32_t update, status;
    };
    std::vector<Seen> changes;
    int32_t last = storage->status();
    for (int32_t update = 1; update <= 62; ++update) {
        if (prepareUpdate(*storage) != last) changes.push_back({update, last = storage->status()});
        EXPECT_EQ(storage->preparationFinished(), update == 62) << update;
    }
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].update, 30);
    EXPECT_EQ(changes[0].status, vqSaveStatus::setup);
    EXPECT_EQ(changes[1].update, 31);
    EXPECT_EQ(changes[1].status, vqSaveStatus::load);
    EXPECT_EQ(changes[2].update, 32);
    EXPECT_EQ(changes[2].status, vqSaveStatus::complete);
    EXPECT_TRUE(storage->imageLoaded());
    int32_t end = -1;
    EXPECT_TRUE(storage->image().findEnd(&end));
    EXPECT_EQ(end, 0);
    EXPECT_TRUE(files().empty()) << "nothing written by the start-up";
}

// Images on disk before the start-up, and what the start-up makes of them.
struct ImageCase {
    const char* what;
    std::string bytes; // the image file's bytes
    bool folder;       // a folder in the file's place
    bool loads;
    const char* error; // part of the recorded error when it does not load
};

const std::string recA = chunk("flgG", "flags");
const std::string recB = chunk("lasttime.bin", std::string("\xea\x07\x01\x02\x03\x04\x05\x00", 8));
const std::string valid = recA + recB;

std::string withByte(std::string bytes, size_t at, char value) {
    bytes[at] = value;
    return bytes;
}

const ImageCase imageCases[] = {
    {"empty file", "", false, true, ""},
    {"valid", valid, false, true, ""},
    {"exactly mem_size", chunk("x", std::string(testMemSize - 25, 'x')), false, true, ""},
    {"too large", std::string(testMemSize + 1, '\0'), false, false, "513 bytes, mem_size 512"},
    {"a folder in its place", "", true, false, "unreadable"},
    {"cut inside a chunk", valid.substr(0, valid.size() - 3), false, false, "list ends at"},
    {"cut inside a header", valid.substr(0, recA.size() + 6), false, false, "chunk at 33"},
    {"rest size too large", recA + chunk("lasttime.bin", "12345678", 1000), false, false, "chunk at 33"},
    {"name length 64", recA + chunk(std::string(64, 'n'), "d"), false, false, "chunk at 33"},
    {"garbage after the list", valid + "junk", false, false, "list ends at 77 of 81"},
    {"a lost QIFF", withByte(valid, recA.size(), 'X'), false, false, "list ends at 33 of 77"},
    {"sizes that disagree", recA + chunk("lasttime.bin", "12345678", -1, -1, 7), false, false, "chunk at 33"},
};

class ImageStartUp : public ::testing::TestWithParam<ImageCase>, protected SaveFixture {};

TEST_P(ImageStartUp, LoadsOnlyWholeImagesAndNeverWritesOverOthers) {
    const ImageCase& c = GetParam();
    if (c.folder)
        fs::create_directories(savePath("game.sav"));
    else
        putSaved("game.sav", c.bytes);
    const auto before = fs::last_write_time(savePath("game.sav"));
    auto storage = make(vqSaveStorage::modeMemory);
    ASSERT_TRUE(storage);
    int32_t hookRuns = 0;
    storage->addReloadHook(this, [&] { ++hookRuns; });
    const int32_t updates = runPrepare(*storage);
    if (c.loads) {
        EXPECT_EQ(updates, 62);
        EXPECT_TRUE(storage->preparationFinished());
        EXPECT_EQ(hookRuns, 1);
        EXPECT_FALSE(errorRecorded()) << recordedError();
        if (c.bytes == valid) {
            EXPECT_EQ(getRecord(*storage, "flgG"), "flags");
            EXPECT_EQ(getRecord(*storage, "lasttime.bin").size(), 8u);
        }
        // Unchanged, it is not written again, not even at the end.
        for (int32_t update = 0; update < 20; ++update) EXPECT_EQ(playUpdate(*storage), vqSaveStatus::idle);
        EXPECT_TRUE(storage->saveBeforeRelease());
    } else {
        EXPECT_EQ(updates, 32) << "fails at the load";
        EXPECT_EQ(storage->status(), vqSaveStatus::error);
        EXPECT_STREQ(storage->line1(), "sv_prep_error");
        EXPECT_FALSE(storage->preparationFinished());
        EXPECT_EQ(hookRuns, 0);
        EXPECT_NE(recordedError().find("svprep:255,"), std::string::npos) << recordedError();
        EXPECT_NE(recordedError().find(c.error), std::string::npos) << recordedError();
        EXPECT_FALSE(storage->imageLoaded());
        // The status is kept; a change made all the same is never written, the teardown included.
        for (int32_t update = 0; update < 40; ++update) prepareUpdate(*storage);
        EXPECT_EQ(storage->status(), vqSaveStatus::error);
        ASSERT_TRUE(putRecord(*storage, "flgG", "lost"));
        EXPECT_FALSE(storage->requestSave());
        EXPECT_FALSE(storage->saveBeforeRelease());
    }
    storage.reset();
    EXPECT_EQ(files(), std::vector<std::string>{"game.sav"}) << "nothing else in the save folder";
    EXPECT_EQ(fs::last_write_time(savePath("game.sav")), before);
    if (c.folder)
        EXPECT_TRUE(fs::is_directory(savePath("game.sav")));
    else
        EXPECT_EQ(saved("game.sav"), c.bytes) << "byte for byte as it was";
}

INSTANTIATE_TEST_SUITE_P(Images, ImageStartUp, ::testing::ValuesIn(imageCases), [](const auto& test) {
    std::string name;
    for (const char* p = test.param.what; *p; ++p) name += std::isalnum(uint8_t(*p)) ? *p : '_';
    return name;
});

TEST_F(SaveMachineTest, AChangeIsSavedBy257Then256) {
    auto storage = prepared(vqSaveStorage::modeMemory);
    ASSERT_TRUE(storage && storage->preparationFinished());
    EXPECT_EQ(playUpdate(*storage), vqSaveStatus::idle) << "8 becomes 256";
    ASSERT_TRUE(putRecord(*storage, "flgG", "abc"));
    EXPECT_TRUE(storage->changed());
    EXPECT_EQ(playUpdate(*storage), vqSaveStatus::saving);
    EXPECT_STREQ(storage->line1(), "sv_stat_saving");
    EXPECT_FALSE(storage->changed());
    EXPECT_EQ(playUpdate(*storage), vqSaveStatus::idle);
    EXPECT_STREQ(storage->line1(), "");
    EXPECT_EQ(saved("game.sav"), chunk("flgG", "abc"));
    EXPECT_FALSE(storage->workerRunning()) << "collected";
    // A change while a save runs is saved by the next one.
    ASSERT_TRUE(putRecord(*storage, "a", "1"));
    storage->updateStatus(0);
    ASSERT_TRUE(putRecord(*storage, "b", "2"));
    waitIdle(*storage);
    EXPECT_EQ(playUpdate(*storage), vqSaveStatus::idle);
    EXPECT_EQ(playUpdate(*storage), vqSaveStatus::saving);
    EXPECT_EQ(playUpdate(*storage), vqSaveStatus::idle);
    EXPECT_EQ(saved("game.sav"), chunk("flgG", "abc") + chunk("a", "1") + chunk("b", "2"));
}

// A write, sync or rename of the image that fails: no room (a full disk, a used-up quota) shows
// 259, any other cause (a read-only folder, one the game may not write, an I/O error) 262, with
// its cause recorded. The scenes are held until a key after the tenth update, which takes the
// record away again; the old image stays whole, the change waits, and once the wait has run out it
// goes in: the saved-again tell says so.
TEST_F(SaveMachineTest, AFailedSaveShowsItsCauseUntilAKeyAndGoesInLater) {
    auto storage = prepared(vqSaveStorage::modeMemory);
    int32_t savedAgain = 0;
    storage->setSavedAgainTell([&] { ++savedAgain; });
    ASSERT_TRUE(putRecord(*storage, "flgG", "old"));
    playUpdate(*storage);
    playUpdate(*storage);
    ASSERT_EQ(saved("game.sav"), chunk("flgG", "old"));
    znFailingFileSteps steps;
    hostSetFileSteps(&steps);
    const struct {
        const char* what;
        std::atomic<int32_t> znFailingFileSteps::*step;
        int error;
        int32_t status;
        const char* text;
        const char* recorded;
    } cases[] = {
        {"full disk", &znFailingFileSteps::failWriteIn, ENOSPC, vqSaveStatus::playNoSpace, "sv_stat_no_space",
         "svsave:fail,No space left on device"},
        {"quota", &znFailingFileSteps::failWriteIn, EDQUOT, vqSaveStatus::playNoSpace, "sv_stat_no_space",
         "svsave:fail,Disk quota exceeded"},
        {"full at the sync", &znFailingFileSteps::failSyncIn, ENOSPC, vqSaveStatus::playNoSpace,
         "sv_stat_no_space", "svsave:fail,No space left on device"},
        {"read-only", &znFailingFileSteps::failWriteIn, EROFS, vqSaveStatus::playError, "sv_stat_error",
         "svsave:fail,Read-only file system"},
        {"not allowed", &znFailingFileSteps::failWriteIn, EACCES, vqSaveStatus::playError, "sv_stat_error",
         "svsave:fail,Permission denied"},
        {"rename", &znFailingFileSteps::failRenameIn, EIO, vqSaveStatus::playError, "sv_stat_error",
         "svsave:fail,Input/output error"},
    };
    std::string expected = chunk("flgG", "old");
    int32_t round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "r" + std::to_string(round++);
        ASSERT_TRUE(putRecord(*storage, name.c_str(), "new"));
        steps.error = c.error;
        steps.*c.step = 1;
        EXPECT_EQ(playUpdate(*storage), vqSaveStatus::saving);
        EXPECT_EQ(playUpdate(*storage), c.status);
        EXPECT_STREQ(storage->line1(), c.text);
        EXPECT_EQ(recordedError(), c.recorded);
        EXPECT_TRUE(storage->changed()) << "the change still waits";
        EXPECT_EQ(saved("game.sav"), expected);
        EXPECT_EQ(files(), std::vector<std::string>{"game.sav"}) << "no temporary file left";
        for (int32_t update = 1; update < 10; ++update)
            EXPECT_EQ(playUpdate(*storage, okButton), c.status) << "too early";
        EXPECT_EQ(playUpdate(*storage, directions), c.status) << "directions are no key";
        EXPECT_EQ(playUpdate(*storage, okButton), vqSaveStatus::idle);
        EXPECT_FALSE(errorRecorded()) << "gone with its notice: " << recordedError();
        // Without a new change the save is tried again only once the wait has run out.
        int32_t waited = 0;
        while (waited <= vqSaveStorage::retryUpdates && playUpdate(*storage) == vqSaveStatus::idle) ++waited;
        EXPECT_EQ(waited, vqSaveStorage::retryUpdates);
        EXPECT_EQ(storage->status(), vqSaveStatus::saving);
        EXPECT_EQ(savedAgain, round - 1);
        EXPECT_EQ(playUpdate(*storage), vqSaveStatus::idle);
        expected += chunk(name, "new");
        EXPECT_EQ(saved("game.sav"), expected);
        EXPECT_EQ(savedAgain, round) << "the save that went in again is told";
    }
    // An error recorded before stays when a notice closes.
    ASSERT_TRUE(errorSet("else"));
    ASSERT_TRUE(putRecord(*storage, "r", "again"));
    steps.error = EIO;
    steps.failWriteIn = 1;
    playUpdate(*storage);
    EXPECT_EQ(playUpdate(*storage), vqSaveStatus::playError);
    for (int32_t update = 0; update < 10; ++update) playUpdate(*storage, okButton);
    for (int32_t update = 0; update < vqSaveStorage::retryUpdates + 2; ++update) playUpdate(*storage);
    EXPECT_EQ(saved("game.sav"), expected + chunk("r", "again"));
    EXPECT_EQ(recordedError(), "else");
    hostSetFileSteps(nullptr);
}

// Counts, update by update, what a player meets while the saves fail.
struct PlaySeen {
    std::vector<int32_t> attempts; // the updates that started a save
    int32_t shown = 0;             // notices shown
    int32_t held = 0;              // updates whose scenes were held (neither 256 nor 257)
};

void playFor(vqSaveStorage& storage, int32_t updates, uint32_t pressed, PlaySeen& seen) {
    for (int32_t update = 1; update <= updates; ++update) {
        const int32_t before = storage.status();
        const int32_t after = SaveFixture::playUpdate(storage, pressed);
        if (after == vqSaveStatus::saving && before != vqSaveStatus::saving) seen.attempts.push_back(update);
        if ((after == vqSaveStatus::playNoSpace || after == vqSaveStatus::playError) && after != before)
            ++seen.shown;
        if (after != vqSaveStatus::idle && after != vqSaveStatus::saving) ++seen.held;
    }
}

size_t linesOf(const std::string& log, const std::string& line) {
    size_t n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
}

// A full disk that stays full. A player pressing a key in every update meets its notice once: the
// first failure holds the scenes for the ten updates before the key, the tries after it fail
// quietly, one every retryUpdates + 2 updates, while play goes on. A save that a saver asked to be
// told of (the player's) is shown again; another fault is shown; once the disk has room the change
// goes in, the waiting saver hears so, and a fault after it is shown again.
TEST_F(SaveMachineTest, ALastingFaultIsShownOnceAndTriedAgainQuietlyWhilePlayGoesOn) {
    ASSERT_TRUE(logOpen());
    auto storage = prepared(vqSaveStorage::modeMemory);
    ASSERT_TRUE(storage && storage->preparationFinished());
    int32_t savedAgain = 0;
    storage->setSavedAgainTell([&] { ++savedAgain; });
    EXPECT_EQ(playUpdate(*storage), vqSaveStatus::idle);
    znFailingFileSteps steps;
    steps.error = ENOSPC;
    steps.failEveryWrite = true;
    hostSetFileSteps(&steps);
    ASSERT_TRUE(putRecord(*storage, "flgG", "unsaved"));
    PlaySeen seen;
    playFor(*storage, 2000, okButton, seen);
    // Update 1 starts the save, 2 shows its failure, 12 takes the key (the tenth update of 259);
    // the wait then runs 600 updates, and each quiet round is a save's update, its failure's and
    // the wait: 613, 613 + 602 and so on.
    EXPECT_EQ(seen.attempts, (std::vector<int32_t>{1, 613, 1215, 1817}));
    EXPECT_EQ(seen.shown, 1) << "shown when it first happened only";
    EXPECT_EQ(seen.held, 10) << "the scenes held for the notice alone";
    EXPECT_TRUE(storage->changed());
    EXPECT_EQ(getRecordOnDisk(*storage, "flgG"), "<none>") << "not on disk";

    // The player asks for a save: tried at once, and its failure shown again; the saver hears of it.
    HeardTells asked;
    ASSERT_TRUE(putRecord(*storage, "profileR", "asked"));
    storage->tellWhenWritten(asked.tell());
    seen = PlaySeen();
    playFor(*storage, 12, okButton, seen);
    EXPECT_EQ(seen.attempts, std::vector<int32_t>{1});
    EXPECT_EQ(seen.shown, 1);
    EXPECT_EQ(asked.heard, std::vector<std::string>{"failed"});
    EXPECT_EQ(storage->status(), vqSaveStatus::idle) << "closed by the key";
    // Another change of the game's own: tried at once, and quietly.
    ASSERT_TRUE(putRecord(*storage, "lasttime.bin", "12345678"));
    seen = PlaySeen();
    playFor(*storage, 3, 0, seen);
    EXPECT_EQ(seen.attempts, std::vector<int32_t>{1});
    EXPECT_EQ(seen.shown, 0);
    EXPECT_EQ(asked.heard, std::vector<std::string>{"failed"}) << "a saver hears of a failure once";
    // The fault turns into another (the folder became read-only): shown.
    steps.error = EROFS;
    ASSERT_TRUE(putRecord(*storage, "flgG", "unsaved 2"));
    seen = PlaySeen();
    playFor(*storage, 2, 0, seen);
    EXPECT_EQ(storage->status(), vqSaveStatus::playError);
    EXPECT_STREQ(storage->line1(), "sv_stat_error");
    for (int32_t update = 0; update < 10; ++update) playUpdate(*storage, okButton);
    ASSERT_EQ(storage->status(), vqSaveStatus::idle);

    // Room again: the next try after the wait goes in, the saver hears it, nothing else tells it.
    steps.failEveryWrite = false;
    seen = PlaySeen();
    playFor(*storage, vqSaveStorage::retryUpdates + 2, 0, seen);
    EXPECT_EQ(seen.attempts, std::vector<int32_t>{vqSaveStorage::retryUpdates + 1});
    EXPECT_EQ(seen.held, 0);
    EXPECT_FALSE(storage->changed());
    EXPECT_EQ(asked.heard, (std::vector<std::string>{"failed", "written"}));
    EXPECT_EQ(savedAgain, 0) << "the saver's own word tells it";
    EXPECT_FALSE(errorRecorded()) << recordedError();
    EXPECT_EQ(saved("game.sav"),
              chunk("profileR", "asked") + chunk("lasttime.bin", "12345678") + chunk("flgG", "unsaved 2"));
    EXPECT_EQ(getRecordOnDisk(*storage, "profileR"), "asked");
    // A fault after it is a new one: shown at its first failure.
    steps.error = ENOSPC;
    steps.failEveryWrite = true;
    ASSERT_TRUE(putRecord(*storage, "flgG", "later"));
    seen = PlaySeen();
    playFor(*storage, 2, 0, seen);
    EXPECT_EQ(seen.shown, 1);
    EXPECT_EQ(storage->status(), vqSaveStatus::playNoSpace);
    hostSetFileSteps(nullptr);

    logClose();
    const std::string log = host.readFile("dlog/20260115.txt");
    // Each notice recorded its cause, and its key took it away again.
    EXPECT_EQ(linesOf(log, ",Err:svsave:fail,No space left on device\n"), 3u) << log;
    EXPECT_EQ(linesOf(log, ",Err:svsave:fail,Read-only file system\n"), 1u) << log;
    EXPECT_EQ(linesOf(log, ",Err:"), 4u) << log;
    EXPECT_EQ(linesOf(log, ",svfail:shown,fail,No space left on device\n"), 3u) << log;
    EXPECT_EQ(linesOf(log, ",svfail:shown,fail,Read-only file system\n"), 1u) << log;
    EXPECT_EQ(linesOf(log, ",svfail:quiet,"), 4u) << log;
    EXPECT_EQ(linesOf(log, ",svagain:"), 1u) << log;
}

// The savers' tells and the view of the disk wait for the job that writes what they stored; in
// the file mode every record is on disk when it is closed.
TEST_F(SaveMachineTest, TellsAndTheDisksViewWaitForTheSaveThatHoldsTheirChange) {
    auto disk = prepared(vqSaveStorage::modeDisk);
    HeardTells atOnce;
    ASSERT_TRUE(putRecord(*disk, "profile0", "file"));
    disk->tellWhenWritten(atOnce.tell());
    EXPECT_EQ(atOnce.heard, std::vector<std::string>{"written"});
    EXPECT_EQ(getRecordOnDisk(*disk, "profile0"), "file");
    disk.reset();

    putSaved("game.sav", chunk("profile0", "loaded"));
    auto storage = prepared(vqSaveStorage::modeMemory);
    ASSERT_TRUE(storage && storage->preparationFinished());
    playUpdate(*storage);
    EXPECT_EQ(getRecordOnDisk(*storage, "profile0"), "loaded") << "the loaded image is the disk's";
    HeardTells nothingWaits;
    storage->tellWhenWritten(nothingWaits.tell());
    EXPECT_EQ(nothingWaits.heard, std::vector<std::string>{"written"}) << "nothing unsaved";

    auto gate = std::make_shared<LatchGate>();
    storage->setJobGate(gate);
    HeardTells first, second;
    ASSERT_TRUE(putRecord(*storage, "profile0", "saved"));
    storage->tellWhenWritten(first.tell());
    storage->updateStatus(0);
    ASSERT_TRUE(gate->waitEntered(1));
    EXPECT_EQ(getRecord(*storage, "profile0"), "saved");
    EXPECT_EQ(getRecordOnDisk(*storage, "profile0"), "loaded") << "its save still runs";
    // While the job runs: a change after it waits for the next save.
    ASSERT_TRUE(putRecord(*storage, "profile1", "later"));
    storage->tellWhenWritten(second.tell());
    gate->open();
    ASSERT_TRUE(waitIdle(*storage));
    EXPECT_TRUE(first.heard.empty()) << "not before the job is collected";
    EXPECT_EQ(playUpdate(*storage), vqSaveStatus::idle);
    EXPECT_EQ(first.heard, std::vector<std::string>{"written"});
    EXPECT_TRUE(second.heard.empty());
    EXPECT_EQ(getRecordOnDisk(*storage, "profile0"), "saved");
    EXPECT_EQ(getRecordOnDisk(*storage, "profile1"), "<none>");
    EXPECT_EQ(playUpdate(*storage), vqSaveStatus::saving);
    EXPECT_EQ(playUpdate(*storage), vqSaveStatus::idle);
    EXPECT_EQ(second.heard, std::vector<std::string>{"written"});
    EXPECT_EQ(getRecordOnDisk(*storage, "profile1"), "later");
    // A storage released first tells nothing more.
    HeardTells dropped;
    ASSERT_TRUE(putRecord(*storage, "profile2", "never"));
    storage->tellWhenWritten(dropped.tell());
    storage->release();
    EXPECT_TRUE(dropped.heard.empty());
}

TEST_F(SaveMachineTest, ReloadHooksReadTheLoadedImageOnce) {
    putSaved("game.sav", chunk("flgG", "saved flags"));
    auto storage = make(vqSaveStorage::modeMemory);
    // As game init: read before the image is there.
    EXPECT_EQ(getRecord(*storage, "flgG"), "<none>");
    EXPECT_TRUE(storage->missingRecord());
    std::vector<std::string> seen;
    const int owner = 0, other = 0;
    storage->addReloadHook(&owner, [&] { seen.push_back(getRecord(*storage, "flgG")); });
    storage->addReloadHook(&other, [&] { seen.push_back("removed"); });
    storage->removeReloadHooks(&other);
    runPrepare(*storage);
    EXPECT_EQ(seen, std::vector<std::string>{"saved flags"});
    for (int32_t update = 0; update < 10; ++update) prepareUpdate(*storage);
    EXPECT_EQ(seen.size(), 1u);
}

// Paths the jobs of this system never take (a broken storage), as the table has them.
TEST_F(SaveMachineTest, BrokenStoragePaths) {
    auto storage = prepared(vqSaveStorage::modeMemory);
    // 3 restores: the restore job is not supported, which is an error.
    ASSERT_TRUE(storage->setStatus(vqSaveStatus::brokenBackup));
    EXPECT_EQ(prepareUpdate(*storage), vqSaveStatus::restoreStart);
    EXPECT_EQ(prepareUpdate(*storage), vqSaveStatus::restoreWait);
    EXPECT_EQ(prepareUpdate(*storage), vqSaveStatus::error);
    EXPECT_NE(recordedError().find("restore result 15"), std::string::npos) << recordedError();
    // 4 cleans: any result of the clean ends in 11, and 30 updates later the start-up begins again.
    ASSERT_TRUE(storage->setStatus(vqSaveStatus::brokenNoBackup));
    EXPECT_EQ(prepareUpdate(*storage), vqSaveStatus::cleanStart);
    auto gate = std::make_shared<LatchGate>();
    storage->setJobGate(gate);
    storage->updatePrepare();
    EXPECT_EQ(storage->status(), vqSaveStatus::cleanWait) << "9 goes on to 10 in the same update";
    EXPECT_TRUE(storage->isJobBusy());
    gate->open();
    ASSERT_TRUE(waitIdle(*storage));
    EXPECT_EQ(prepareUpdate(*storage), vqSaveStatus::cleanEnd);
    EXPECT_EQ(gate->entered(), std::vector<std::string>{"vq-clean"});
    for (int32_t update = 1; update < 30; ++update)
        EXPECT_EQ(prepareUpdate(*storage), vqSaveStatus::cleanEnd);
    EXPECT_EQ(prepareUpdate(*storage), vqSaveStatus::start);
    // 258 in play: a key after 10 updates starts the clean, whose result 15 ends in 262.
    ASSERT_TRUE(storage->setStatus(vqSaveStatus::broken));
    EXPECT_STREQ(storage->line1(), "sv_stat_broken");
    EXPECT_STREQ(storage->line2(), "sv_sub_pushkey");
    for (int32_t update = 1; update < 10; ++update)
        EXPECT_EQ(playUpdate(*storage, okButton), vqSaveStatus::broken);
    EXPECT_EQ(playUpdate(*storage, okButton), vqSaveStatus::playClean);
    EXPECT_EQ(playUpdate(*storage), vqSaveStatus::playError);
    // 259 waits for a key as 262 does, from the tenth update on.
    ASSERT_TRUE(storage->setStatus(vqSaveStatus::playNoSpace));
    for (int32_t update = 1; update < 10; ++update)
        EXPECT_EQ(playUpdate(*storage, okButton), vqSaveStatus::playNoSpace);
    EXPECT_EQ(playUpdate(*storage, okButton), vqSaveStatus::idle);
}

TEST_F(SaveMachineTest, StatusTexts) {
    auto storage = make(vqSaveStorage::modeMemory);
    ASSERT_TRUE(storage->setStatus(vqSaveStatus::broken));
    EXPECT_STREQ(storage->line2(), "sv_sub_pushkey");
    ASSERT_TRUE(storage->setStatus(vqSaveStatus::idle));
    EXPECT_STREQ(storage->line1(), "");
    EXPECT_STREQ(storage->line2(), "");
    ASSERT_TRUE(storage->setStatus(vqSaveStatus::error));
    EXPECT_FALSE(storage->setStatus(13)) << "unknown";
    EXPECT_STREQ(storage->line1(), "") << "cleared all the same";
    EXPECT_EQ(storage->status(), vqSaveStatus::error);
    // A text missing from the event sections is reported; one of 62 bytes fits, 63 do not.
    texts.texts.erase("sv_stat_saving");
    texts.texts["sv_stat_setup"] = std::string(62, 'x');
    texts.texts["sv_stat_clean"] = std::string(63, 'x') + "\nsecond line";
    errorInit();
    EXPECT_TRUE(storage->setStatus(vqSaveStatus::saving));
    EXPECT_STREQ(storage->line1(), "");
    EXPECT_EQ(recordedError(), "inv-section: sv_stat_saving");
    EXPECT_TRUE(storage->setStatus(vqSaveStatus::playSetup));
    EXPECT_EQ(std::string(storage->line1()), std::string(62, 'x'));
    errorInit();
    EXPECT_TRUE(storage->setStatus(vqSaveStatus::playClean));
    EXPECT_STREQ(storage->line1(), "");
    EXPECT_EQ(recordedError(), "scrtxtov:sv_stat_clean");
}

TEST(SaveDrawing, MarkerFramesAndLinePositions) {
    RecordingSaveTarget target;
    // s = 2: frame f's source is (24 f, 216)-(24 f + 24, 240), drawn at (32, 24).
    const struct {
        int32_t status, blink, frame;
    } frames[] = {{0, 0, 0}, {0, 1, 0},  {1, 2, 1}, {2, 5, 2},  {0, 6, 3},
                  {0, 8, 0}, {6, 15, 3}, {8, 3, 4}, {8, 100, 4}};
    for (const auto& f : frames) {
        const vqSaveDrawPlan plan = planSavePrepare(f.status, f.blink, "text", "", target);
        SCOPED_TRACE(::testing::Message() << "status " << f.status << " blink " << f.blink);
        ASSERT_TRUE(plan.marker.shown);
        EXPECT_FLOAT_EQ(plan.marker.left, 24.0f * float(f.frame));
        EXPECT_FLOAT_EQ(plan.marker.top, 216);
        EXPECT_FLOAT_EQ(plan.marker.right, 24.0f * float(f.frame) + 24);
        EXPECT_FLOAT_EQ(plan.marker.bottom, 240);
        EXPECT_FLOAT_EQ(plan.marker.x, 32);
        EXPECT_FLOAT_EQ(plan.marker.y, 24);
        ASSERT_TRUE(plan.lines[0].text);
        EXPECT_FLOAT_EQ(plan.lines[0].x, 56);
        EXPECT_FLOAT_EQ(plan.lines[0].y, 24);
        EXPECT_FALSE(plan.lines[1].text) << "an empty line is not drawn";
    }
    const vqSaveDrawPlan two = planSavePrepare(0, 0, "one", "two", target);
    EXPECT_FLOAT_EQ(two.lines[1].x, 56);
    EXPECT_FLOAT_EQ(two.lines[1].y, 24 + 18) << "one line step lower";
    // The final statuses show their texts without the marker; play statuses draw nothing here.
    for (int32_t status : {vqSaveStatus::error, vqSaveStatus::noSpace}) {
        const vqSaveDrawPlan plan = planSavePrepare(status, 4, "failed", "", target);
        EXPECT_FALSE(plan.marker.shown);
        ASSERT_TRUE(plan.lines[0].text);
        EXPECT_STREQ(plan.lines[0].text, "failed");
    }
    const vqSaveDrawPlan play = planSavePrepare(vqSaveStatus::saving, 4, "saving", "", target);
    EXPECT_FALSE(play.marker.shown);
    EXPECT_FALSE(play.lines[0].text);
    target.markerImage = false;
    EXPECT_FALSE(planSavePrepare(0, 0, "text", "", target).marker.shown) << "no dialog image";
}

TEST(SaveDrawing, PlayLinesEndRightAligned) {
    RecordingSaveTarget target;
    // 640 - 32 s - width: "saving" is 42 wide, "push a key" 70.
    drawSavePlan(planSaveStatus("saving", "push a key", target), target);
    ASSERT_EQ(target.texts.size(), 2u);
    EXPECT_EQ(target.texts[0].text, "saving");
    EXPECT_FLOAT_EQ(target.texts[0].x, 640 - 64 - 42);
    EXPECT_FLOAT_EQ(target.texts[0].y, 24);
    EXPECT_FLOAT_EQ(target.texts[1].x, 640 - 64 - 70);
    EXPECT_FLOAT_EQ(target.texts[1].y, 42);
    EXPECT_TRUE(target.markers.empty());
}

TEST_F(SaveMachineTest, DrawingFollowsTheMachines) {
    putSaved("game.sav", std::string(testMemSize + 1, 'x'));
    auto storage = make(vqSaveStorage::modeMemory);
    RecordingSaveTarget target;
    prepareUpdate(*storage);
    storage->drawPrepare(target);
    ASSERT_EQ(target.texts.size(), 1u);
    EXPECT_EQ(target.texts[0].text, "sv_prep_start");
    EXPECT_EQ(target.markers.size(), 1u);
    runPrepare(*storage);
    target = RecordingSaveTarget();
    storage->drawPrepare(target);
    ASSERT_EQ(target.texts.size(), 1u);
    EXPECT_EQ(target.texts[0].text, "sv_prep_error") << "drawn in 255 as in every start-up status";
    EXPECT_TRUE(target.markers.empty());

    auto play = prepared(vqSaveStorage::modeDisk);
    playUpdate(*play);
    ASSERT_TRUE(play->setStatus(vqSaveStatus::broken));
    target = RecordingSaveTarget();
    play->drawStatus(target);
    ASSERT_EQ(target.texts.size(), 2u);
    EXPECT_EQ(target.texts[1].text, "sv_sub_pushkey");
    target = RecordingSaveTarget();
    play->drawPrepare(target);
    EXPECT_TRUE(target.texts.empty()) << "the splash texts are not drawn in play";
}

} // namespace
