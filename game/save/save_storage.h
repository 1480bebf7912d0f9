#pragma once
// The only path by which game progress reaches storage. Savers write and read named records
// through the record interface; section "save" chooses where the records live:
//   "im_disk": one file per record in the save folder, the record's name as it stands. A written
//              record is composed in memory and replaces its file in one step when it is closed.
//   "on_mem":  chunks of a memory image (znChunkStore) of mem_size bytes. The image file
//              <mem_name> of the save folder holds the used part of the image, the chunks back to
//              back and nothing else; a worker job loads it at start-up and writes it again, in one
//              replace, after every change. A start-up machine and a play machine poll the worker
//              once per update and show their status texts.
// Nothing is lost by a crash or a failed write: a record or image that could not be written
// whole leaves the previous one in place, temporary files of a killed write are removed at the
// next start, and a session whose image could not be loaded never writes the image file.
// A loaded image is taken only when its chunk list ends exactly at the end of the file.
//
// A save is told as done only once its job is collected as written: the savers' tells
// (tellWhenWritten) and a slot's header (openReadOnDisk reads the image as last written) wait for
// it. A failed save keeps its change for a later one. A fault is shown over play (259 for no room,
// a full disk or quota: ENOSPC, EDQUOT; 262 for every other), the scenes held until a key, when it
// first happens, when it turns into the other one, and when the failed save held one that a saver
// asked to be told of (the player's own: the menu's save, a crystal, a relay line); the retries in
// between fail quietly while play goes on. The save that goes in again is told: its savers' words,
// or the saved-again tell when none waited. Day log: "svfail:shown|quiet,<cause>" for every failed
// save, "svagain:<bytes>" for the save that ended a fault. A shown failure records "svsave:<cause>"
// (the error screen shows it beside the notice), which the key that closes the notice clears.
//
// Threads: everything runs on the main thread except the job. What a job touches (its buffer,
// byte count, result, cause and path) is shared between the storage and the running job, so a
// storage released while a job still runs frees nothing under it. Results are read only after
// the job's thread has ended (waitJob).

#include "engine/data/chunk_store.h"
#include "engine/platform/host.h"
#include "game/save/buffered_records.h"
#include "game/save/save_draw.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class znCatalog;
class znFolder;
class znwThread;
class vqSectionTexts;
struct vqSaveJob;
struct vqSaveFileGuard;

// The status numbers of both machines: 0..12 and 255 at start-up, 256..262 during play.
struct vqSaveStatus {
    static constexpr int32_t start = 0, setup = 1, load = 2, brokenBackup = 3, brokenNoBackup = 4,
                             restoreStart = 5, restoreWait = 6, restoreResult = 7, complete = 8,
                             cleanStart = 9, cleanWait = 10, cleanEnd = 11, noSpace = 12, error = 255;
    static constexpr int32_t idle = 256, saving = 257, broken = 258, playNoSpace = 259, playClean = 260,
                             playSetup = 261, playError = 262;
};

// The result of a job.
struct vqSaveResult {
    static constexpr int32_t done = 0, notReady = 1, writeFailed = 2, noSpace = 3, brokenBackup = 4,
                             brokenNoBackup = 5, unreadable = 10, nothingToLoad = 12, restoreFailed = 13,
                             tooLarge = 14, unsupported = 15;
};

struct vqSaveConfig {
    int32_t mode = 0;    // 1 "im_disk", 2 "on_mem"
    int32_t memSize = 0; // "on_mem": the image capacity
    std::string memName; // "on_mem": the image file's name
};

// Section "save": "mode" ("im_disk" or "on_mem", exactly), and in "on_mem" "mem_size" (a positive
// 32-bit decimal) and "mem_name" (one plain path component). Failures are recorded.
bool readSaveConfig(const znCatalog& catalog, vqSaveConfig& out);

// Called at the start and at the end of every job on the worker thread; tests hold jobs here.
class vqSaveJobGate {
public:
    virtual ~vqSaveJobGate() = default;
    virtual void enter(const char* jobName) = 0;
    virtual void leave(const char* jobName) { (void)jobName; }
};

class vqSaveStorage : public vqBufferedRecords {
public:
    static constexpr int32_t modeNone = 0, modeDisk = 1, modeMemory = 2;
    // The largest record file read in "im_disk"; larger ones are unreadable, and no record is
    // written larger.
    static constexpr int32_t largestDiskRecord = 16 * 1024 * 1024;

    vqSaveStorage();
    ~vqSaveStorage() override;
    vqSaveStorage(const vqSaveStorage&) = delete;
    vqSaveStorage& operator=(const vqSaveStorage&) = delete;

    // Refused when ready. The save folder is not owned and must outlive the storage. Removes the
    // temporary files that killed writes left there. A failed init leaves nothing allocated.
    bool init(const znCatalog& catalog, const znFolder* saveFolder);
    bool init(const vqSaveConfig& config, const znFolder* saveFolder);
    void release();

    // The record interface is the buffered one's (main thread only; all false when not ready).

    // Worker jobs ("on_mem"; refused while a job runs). The save job writes the used part of the
    // image; it is refused while a record is open and in a session whose image was not loaded.
    bool requestSetup();
    bool requestClean();
    bool requestLoad();
    bool requestRestore();
    bool requestSave();
    bool isJobBusy();
    // Negative seconds wait without limit. True once the job's thread has ended, with its result.
    bool waitJob(float seconds, int32_t& result);
    // The same; a loaded image (result 0, or 12 for no file) then replaces the memory image. An
    // image whose chunk list does not end exactly at its end is refused: result 10.
    bool waitLoadJob(float seconds, int32_t& result);

    // The machines: status texts, one start-up update (game state 2), one play update (the scene
    // manager, with the pressed-edge mask of the game buttons) and their drawings.
    bool setStatus(int32_t status);
    bool updatePrepare();
    // A save that failed is tried again on the next record written, or after retryUpdates of 256
    // (a lasting fault, such as a full disk, never stops play but for its one notice).
    static constexpr int32_t retryUpdates = 600;
    void updateStatus(uint32_t pressedButtons);
    void drawPrepare(vqSaveDrawTarget& target) const;
    void drawStatus(vqSaveDrawTarget& target) const;

    // The teardown, around the shell's bounded waits for the worker: a job started and not yet
    // collected; no job busy; the collecting wait.
    bool workerRunning() const;
    bool workerIdle();
    // Then, while a change is still unsaved (a failed save collected by the join counts, and so
    // does a save job never collected), the image is written once more on the calling thread
    // (unless a job is writing the file at this moment); logs "svlast:...". True when nothing was
    // left unsaved; otherwise `why` tells the cause.
    bool saveBeforeRelease();
    bool saveBeforeRelease(std::string& why);
    // When the disk last held every change (the last save that went in, or the image loaded at
    // start-up; the host clock's local time and tick), and the save folder: what a loss tells.
    const znLocalTime& onDiskSince() const { return onDiskSince_; }
    uint32_t onDiskTick() const { return onDiskTick_; }
    std::string folderPath() const;

    // Records are told written once a save that holds them has gone in ("on_mem"), at once else.
    void tellWhenWritten(WriteTell tell) override;
    // Told when a save goes in after a fault was shown and no saver's tell waited for it.
    void setSavedAgainTell(std::function<void()> tell) { savedAgainTell_ = std::move(tell); }

    // The event sections that give the status texts (not owned; none: empty lines).
    void setTexts(vqSectionTexts* texts) { texts_ = texts; }
    void setJobGate(std::shared_ptr<vqSaveJobGate> gate) { gate_ = std::move(gate); }

    bool ready() const { return ready_; }
    int32_t mode() const { return mode_; }
    int32_t status() const { return status_; }
    bool preparationFinished() const { return preparationFinished_; }
    bool changed() const { return changed_; }
    bool imageLoaded() const { return imageLoaded_; }
    const char* line1() const { return line1_; }
    const char* line2() const { return line2_; }
    int32_t blinkCounter() const { return blinkCounter_; }
    const znChunkStore& image() const { return image_; }
    const std::string& imagePath() const { return imagePath_; }

    // The load check on bytes in hand (what waitLoadJob does with a loaded file): copies them into
    // the image and zeroes the rest, and the image counts as loaded and unchanged; a chunk list
    // that does not end exactly at `count` clears the image and fails with the cause in `why`.
    bool acceptImage(const uint8_t* bytes, int32_t count, std::string& why);

protected:
    bool available() const override { return ready_; }
    Load loadRecord(const char* name, std::vector<uint8_t>& out) override;
    Load loadRecordOnDisk(const char* name, std::vector<uint8_t>& out) override;
    bool storeRecord(const std::string& name, const std::vector<uint8_t>& data) override;
    bool listStored(std::vector<std::string>& out) override;
    bool removeStored(const char* name) override;
    int64_t recordLimit(const std::string& name) const override;

private:
    bool jobAllowed();
    bool startJob(int32_t kind, const char* name);
    void removeLeftovers();
    // Start-up steps.
    bool prepareStep();
    bool jobWaitStep(int32_t& result, bool& waiting);
    bool failPrepare(int32_t status, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // A collected save job: what it wrote is on disk, or its change waits again.
    void collectSave(int32_t result);
    // What went in: the view of the disk, the time, the tells of the change it held.
    void markWritten(const uint8_t* bytes, int32_t count, uint64_t change);
    // Play: a save that failed, shown (status 259 or 262) or quietly tried again later.
    void saveFailed(int32_t status, const std::string& cause);
    // Clears the error record when it holds what the storage recorded with its notice.
    void forgetRecordedFault();

    // Machine state.
    int32_t framesInStatus_ = 0;
    int32_t blinkCounter_ = 0;
    int32_t status_ = vqSaveStatus::start;
    int32_t playWait_ = 0;
    // Updates of 256 before an unsaved change that failed is tried again without a new one.
    int32_t retryWait_ = 0;
    char line1_[64] = {};
    char line2_[64] = {};
    bool preparationFinished_ = false;
    vqSectionTexts* texts_ = nullptr;

    bool ready_ = false;
    int32_t mode_ = modeNone;
    const znFolder* folder_ = nullptr;

    // The savers' tells, each with the change it waits for (changeSequence_ when it came).
    struct PendingTell {
        uint64_t change;
        WriteTell tell;
        bool failureTold;
    };
    std::vector<PendingTell> tells_;
    std::function<void()> savedAgainTell_;
    // Every stored change counts one; a save job holds those up to jobChange_.
    uint64_t changeSequence_ = 0;
    uint64_t jobChange_ = 0;
    // The status of the fault shown since the last save that went in (0: none), whether the last
    // failure told a saver that waited, and why it failed.
    int32_t faultShown_ = 0;
    bool saverTold_ = false;
    std::string failureCause_;
    // The error record's text when the storage recorded it with a notice still standing.
    std::string recordedKey_;
    znLocalTime onDiskSince_;
    uint32_t onDiskTick_ = 0;

    // "on_mem".
    znChunkStore image_;
    // The image as the disk holds it: as loaded, then as each save that went in wrote it.
    znChunkStore onDisk_;
    std::string memName_;
    std::string imagePath_;
    int32_t capacity_ = 0;
    std::unique_ptr<znwThread> worker_;
    std::shared_ptr<vqSaveJob> job_;
    std::shared_ptr<vqSaveFileGuard> fileGuard_;
    std::shared_ptr<vqSaveJobGate> gate_;
    uint64_t saveSequence_ = 0;
    bool changed_ = false;
    // A record was written since the last save started (a save request of the player's).
    bool freshChange_ = false;
    // A save job was started and its result not yet collected.
    bool saveUncollected_ = false;
    bool imageLoaded_ = false;
    std::string loadCause_;
};
