#pragma once
// Shared by the save storage's tests: a save folder on the test host, storages of either mode
// with the status texts in a table, update-by-update stepping that waits for every job before the
// next update (so each run takes the same steps), and a draw target that records what it is asked.

#include "engine/data/folder.h"
#include "game/save/save_storage.h"
#include "game/state/section_texts.h"
#include "tests/support/test_host.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

inline constexpr int32_t testMemSize = 512;

// Waits until no job runs; false after 10 s.
inline bool waitIdle(vqSaveStorage& storage) {
    for (int i = 0; i < 10000; ++i) {
        if (!storage.isJobBusy()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

class SaveFixture {
public:
    SaveFixture() {
        folderMade = folder.setBase("save");
        // Every status section shows its own name.
        for (const char* name :
             {"sv_prep_start",        "sv_prep_setup",       "sv_prep_load",       "sv_prep_brkn_bkup_ok",
              "sv_prep_brkn_bkup_no", "sv_prep_rstr_start",  "sv_prep_rstr_wait",  "sv_prep_rstr_result",
              "sv_prep_complete",     "sv_prep_clean_start", "sv_prep_clean_wait", "sv_prep_clean_end",
              "sv_prep_no_space",     "sv_prep_error",       "sv_stat_saving",     "sv_stat_broken",
              "sv_stat_no_space",     "sv_stat_clean",       "sv_stat_setup",      "sv_stat_error",
              "sv_sub_pushkey"})
            texts.texts[name] = name;
    }

    std::unique_ptr<vqSaveStorage> make(int32_t mode, int32_t memSize = testMemSize) {
        auto storage = std::make_unique<vqSaveStorage>();
        vqSaveConfig config;
        config.mode = mode;
        config.memSize = memSize;
        config.memName = "game.sav";
        if (!storage->init(config, &folder)) return nullptr;
        storage->setTexts(&texts);
        return storage;
    }
    // One start-up update, then the job it started is waited for.
    static int32_t prepareUpdate(vqSaveStorage& storage) {
        storage.updatePrepare();
        waitIdle(storage);
        return storage.status();
    }
    // Start-up updates until finished or in a final status; gives the count.
    static int32_t runPrepare(vqSaveStorage& storage, int32_t limit = 200) {
        int32_t updates = 0;
        while (updates < limit && !storage.preparationFinished() && storage.status() != vqSaveStatus::error &&
               storage.status() != vqSaveStatus::noSpace) {
            prepareUpdate(storage);
            ++updates;
        }
        return updates;
    }
    static int32_t playUpdate(vqSaveStorage& storage, uint32_t pressed = 0) {
        storage.updateStatus(pressed);
        waitIdle(storage);
        return storage.status();
    }
    // A storage through its start-up, ready for play.
    std::unique_ptr<vqSaveStorage> prepared(int32_t mode, int32_t memSize = testMemSize) {
        auto storage = make(mode, memSize);
        if (storage) runPrepare(*storage);
        return storage;
    }

    std::string savePath(const std::string& name) const { return host.path("save/" + name); }
    std::string saved(const std::string& name) const { return host.readFile("save/" + name); }
    void putSaved(const std::string& name, const std::string& bytes) const {
        host.writeFile("save/" + name, bytes);
    }
    // Every name in the save folder, sorted (temporary files included).
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(host.path("save"), ec))
            names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    znTestHost host;
    znFolder folder;
    bool folderMade = false;
    vqTableSectionTexts texts;
};

// Writes one record whole; true when it is in place.
inline bool putRecord(vqRecordIo& io, const char* name, const std::string& bytes) {
    if (!io.openWrite(name)) return false;
    const bool written = io.write(bytes.data(), 1, int32_t(bytes.size()));
    return io.close() && written;
}

// Reads one record whole, as the store hands it or as the disk holds it; "<none>" when it cannot
// be read.
inline std::string readRecordWhole(vqRecordIo& io, const char* name, bool onDisk) {
    if (!(onDisk ? io.openReadOnDisk(name) : io.openRead(name))) return "<none>";
    int32_t size = 0;
    std::string bytes;
    bool ok = io.size(size);
    if (ok) {
        bytes.resize(size_t(size));
        ok = io.read(bytes.data(), 1, size);
    }
    io.close();
    return ok ? bytes : "<none>";
}
inline std::string getRecord(vqRecordIo& io, const char* name) {
    return readRecordWhole(io, name, false);
}
inline std::string getRecordOnDisk(vqRecordIo& io, const char* name) {
    return readRecordWhole(io, name, true);
}

// What a saver's tell heard, in order: "written" or "failed".
struct HeardTells {
    std::vector<std::string> heard;
    vqRecordIo::WriteTell tell() {
        return [this](bool written) { heard.push_back(written ? "written" : "failed"); };
    }
};

// Holds every job at its start until opened; tells which jobs came by.
class LatchGate : public vqSaveJobGate {
public:
    void enter(const char* jobName) override {
        std::unique_lock<std::mutex> hold(mutex_);
        entered_.push_back(jobName);
        signal_.notify_all();
        signal_.wait(hold, [&] { return open_; });
    }
    void leave(const char*) override {
        std::lock_guard<std::mutex> hold(mutex_);
        ++left_;
        signal_.notify_all();
    }
    void open() {
        std::lock_guard<std::mutex> hold(mutex_);
        open_ = true;
        signal_.notify_all();
    }
    // Waits until `count` jobs have ended; false after 10 s.
    bool waitLeft(size_t count) {
        std::unique_lock<std::mutex> hold(mutex_);
        return signal_.wait_for(hold, std::chrono::seconds(10), [&] { return left_ >= count; });
    }
    // Waits until `count` jobs have come to the gate; false after 10 s.
    bool waitEntered(size_t count) {
        std::unique_lock<std::mutex> hold(mutex_);
        return signal_.wait_for(hold, std::chrono::seconds(10), [&] { return entered_.size() >= count; });
    }
    std::vector<std::string> entered() {
        std::lock_guard<std::mutex> hold(mutex_);
        return entered_;
    }

private:
    std::mutex mutex_;
    std::condition_variable signal_;
    bool open_ = false;
    size_t left_ = 0;
    std::vector<std::string> entered_;
};

// Stretch 2, a 640-pixel screen, line step 18 and 7 pixels a character.
class RecordingSaveTarget : public vqSaveDrawTarget {
public:
    struct Text {
        std::string text;
        float x, y;
    };
    float stretch() override { return 2; }
    float screenWidth() override { return 640; }
    bool hasMarkerImage() override { return markerImage; }
    float lineStep() override { return 18; }
    float textWidth(const char* text) override { return 7.0f * float(std::strlen(text)); }
    void drawMarker(const vqSaveMarkerDraw& marker) override { markers.push_back(marker); }
    void drawText(const char* text, float x, float y) override { texts.push_back({text, x, y}); }

    bool markerImage = true;
    std::vector<vqSaveMarkerDraw> markers;
    std::vector<Text> texts;
};
