// Saves rounds of records in a loop until it is killed:
//   save_crash im_disk|on_mem PROGRAM_FOLDER
// It prepares the storage in PROGRAM_FOLDER/save as the game does, writes "ready", then for
// every completed round (all records in place: files in "im_disk", the image written by the
// worker in "on_mem") writes the round's number, one line each, to stdout.
#include "engine/data/error.h"
#include "engine/data/folder.h"
#include "engine/platform/host.h"
#include "tools/save_crash/save_crash_record.h"
#include "game/state/save_storage.h"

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

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "im_disk") != 0 && std::strcmp(argv[1], "on_mem") != 0)) {
        std::fprintf(stderr, "usage: save_crash im_disk|on_mem PROGRAM_FOLDER\n");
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
        if (config.mode == vqSaveStorage::modeMemory) {
            // The play machine takes the change through the worker: 256, 257, then 256 again.
            do {
                storage.updateStatus(0);
                if (storage.status() == vqSaveStatus::playError) return 4;
                if (storage.isJobBusy()) breathe();
            } while (storage.status() != vqSaveStatus::idle || storage.changed());
        }
        say(std::to_string(round));
    }
}
