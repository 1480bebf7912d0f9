#pragma once
// For benchmarks: a save storage of one mode in a fresh folder under the system's temporary
// folder, through its start-up, so that "im_disk" writes pay for the disk's sync as the game's do.

#include "engine/data/error.h"
#include "engine/data/folder.h"
#include "engine/platform/host.h"
#include "game/save/save_storage.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// The worker's end marks would flood the output.
class BenchSilentOut : public zniHostDebugOut {
public:
    void write(const char*) override {}
};

// A storage of one mode, ready for play; `ready` tells.
struct BenchStorage {
    explicit BenchStorage(int32_t mode) {
        hostSetDebugOut(&silent);
        errorInit();
        base = (std::filesystem::temp_directory_path() / "zn-save-bench-XXXXXX").string();
        if (!mkdtemp(base.data())) return;
        hostSetProgramFolder(base);
        vqSaveConfig config;
        config.mode = mode;
        config.memSize = 1024 * 1024;
        config.memName = "game.sav";
        if (!folder.setBase("save") || !storage.init(config, &folder)) return;
        for (int i = 0; i < 1000 && !storage.preparationFinished(); ++i) {
            storage.updatePrepare();
            while (storage.isJobBusy()) {
            }
        }
        ready = storage.preparationFinished();
    }
    ~BenchStorage() {
        storage.release();
        hostSetProgramFolder("");
        hostSetDebugOut(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(base, ec);
    }
    BenchSilentOut silent;
    std::string base;
    znFolder folder;
    vqSaveStorage storage;
    bool ready = false;
};
