// Saves rounds of records in a loop until it is killed:
//   save_crash im_disk|on_mem PROGRAM_FOLDER [profiles]
// It prepares the storage in PROGRAM_FOLDER/save as the game does, writes "ready", then for
// every completed round (all records in place: files in "im_disk", the image written by the
// worker in "on_mem") writes the round's number, one line each, to stdout. The rounds are of the
// records rec0..rec3, or with "profiles" of the profile fixture's game through the profiles
// (tools/save_crash/profile_crash_round.h), its play machine run after each step as the game runs
// it once an update.
#include "engine/data/error.h"
#include "engine/data/folder.h"
#include "engine/platform/host.h"
#include "game/save/save_storage.h"
#include "tools/save_crash/profile_crash_round.h"
#include "tools/save_crash/save_crash_record.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

void say(const std::string& line) {
    const std::string text = line + "\n";
    // One write per line, so a kill never leaves half a number.
    if (::write(1, text.data(), text.size()) != ssize_t(text.size())) _exit(5);
}

// The worker's end marks would flood the test's output.
class Silent : public zniHostDebugOut {
public:
    void write(const char*) override {}
};

void breathe() {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

std::string readRecord(vqSaveStorage& storage, const char* name) {
    int32_t size = 0;
    std::string bytes;
    if (storage.openRead(name) && storage.size(size)) {
        bytes.resize(size_t(size));
        if (!storage.read(bytes.data(), 1, size)) bytes.clear();
    }
    storage.close();
    return bytes;
}

} // namespace

// Runs the play machine until the image holds every change ("on_mem"); false on its error.
bool settle(vqSaveStorage& storage) {
    if (storage.mode() != vqSaveStorage::modeMemory) return true;
    // The play machine takes the change through the worker: 256, 257, then 256 again.
    do {
        storage.updateStatus(0);
        if (storage.status() == vqSaveStatus::playError || storage.status() == vqSaveStatus::playNoSpace)
            return false;
        if (storage.isJobBusy()) breathe();
    } while (storage.status() != vqSaveStatus::idle || storage.changed());
    return true;
}

// Profile rounds from the one the resume record holds: that round may have stopped halfway.
int runProfiles(vqSaveStorage& storage) {
    vqProfileFixture game(&storage);
    if (!game.ready) return 4;
    const std::string resume = readRecord(storage, "profileR");
    const int64_t held = crashProfileRound(resume.empty() ? nullptr : &resume, -1);
    for (uint32_t round = uint32_t(std::max<int64_t>(1, held));; ++round) {
        for (int32_t step = 0; step < crashProfileSteps; ++step) {
            if (!crashProfileStep(game, round, step)) return 4;
            if (storage.mode() == vqSaveStorage::modeMemory) storage.updateStatus(0);
        }
        if (!settle(storage)) return 4;
        say(std::to_string(round));
    }
}

int main(int argc, char** argv) {
    const bool profiles = argc == 4 && std::strcmp(argv[3], "profiles") == 0;
    if ((argc != 3 && !profiles) ||
        (std::strcmp(argv[1], "im_disk") != 0 && std::strcmp(argv[1], "on_mem") != 0)) {
        std::fprintf(stderr, "usage: save_crash im_disk|on_mem PROGRAM_FOLDER [profiles]\n");
        return 2;
    }
    static Silent silent;
    hostSetDebugOut(&silent);
    hostSetProgramFolder(argv[2]);
    errorInit();
    znFolder folder;
    vqSaveConfig config;
    config.mode = std::strcmp(argv[1], "im_disk") == 0 ? vqSaveStorage::modeDisk : vqSaveStorage::modeMemory;
    config.memSize = 64 * 1024;
    config.memName = "game.sav";
    vqSaveStorage storage;
    if (!folder.setBase("save") || !storage.init(config, &folder)) return 3;
    while (!storage.preparationFinished()) {
        storage.updatePrepare();
        if (storage.status() == vqSaveStatus::error || storage.status() == vqSaveStatus::noSpace) {
            char text[256];
            errorText(text, sizeof text);
            std::fprintf(stderr, "start-up failed: %s\n", text);
            return 3;
        }
        if (storage.isJobBusy()) breathe();
    }
    say("ready");
    if (profiles) return runProfiles(storage);

    // Go on after the last round that is whole on disk: records are written in order, so a kill
    // in "im_disk" may leave the first ones a round ahead.
    int64_t last = INT64_MAX;
    for (uint32_t i = 0; i < uint32_t(crashRecordCount); ++i) {
        const std::string name = "rec" + std::to_string(i);
        last = std::min(last, std::max<int64_t>(0, crashRound(readRecord(storage, name.c_str()), i)));
    }
    for (uint32_t round = uint32_t(last) + 1;; ++round) {
        for (uint32_t i = 0; i < uint32_t(crashRecordCount); ++i) {
            const std::string bytes = crashRecord(round, i);
            const std::string name = "rec" + std::to_string(i);
            if (!storage.openWrite(name.c_str())) return 4;
            const bool written = storage.write(bytes.data(), 1, int32_t(bytes.size()));
            if (!storage.close() || !written) return 4;
        }
        if (!settle(storage)) return 4;
        say(std::to_string(round));
    }
}
