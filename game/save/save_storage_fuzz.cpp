// The input is a save image as the load finds it on disk. It must be refused or taken whole: an
// accepted image is saved back byte for byte, and every record in it reads through the record
// interface exactly as its bytes say, in an order of reads, seeks and short strings that the
// input picks; its records are listed in its order, and one is removed. The same bytes are then
// read as one "im_disk" record file the same way.
#include "engine/data/error.h"
#include "engine/data/folder.h"
#include "engine/platform/host.h"
#include "game/save/save_storage.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32_t imageSize = 64 * 1024;

void check(bool condition) {
    if (!condition) __builtin_trap();
}

uint32_t get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

class Silent : public zniHostDebugOut {
public:
    void write(const char*) override {}
};

struct Storages {
    Silent silent;
    std::string base;
    znFolder folder;
    vqSaveStorage memory, disk;
    bool ready = false;

    Storages() {
        hostSetDebugOut(&silent); // the worker's end marks
        errorInit();
        // Files of the fuzz run go where syncing them costs nothing, when there is such a place.
        base = access("/dev/shm", W_OK) == 0 ? "/dev/shm/zn-save-fuzz-XXXXXX" : "/tmp/zn-save-fuzz-XXXXXX";
        if (!mkdtemp(base.data())) return;
        hostSetProgramFolder(base);
        vqSaveConfig config;
        config.mode = vqSaveStorage::modeMemory;
        config.memSize = imageSize;
        config.memName = "game.sav";
        vqSaveConfig diskConfig;
        diskConfig.mode = vqSaveStorage::modeDisk;
        ready = folder.setBase("save") && memory.init(config, &folder) && disk.init(diskConfig, &folder);
    }
    ~Storages() {
        memory.release();
        disk.release();
        hostSetDebugOut(nullptr);
        std::error_code ec;
        if (base.find("zn-save-fuzz-") != std::string::npos) std::filesystem::remove_all(base, ec);
    }
};

// The input's own choices, after its bytes.
class Choices {
public:
    Choices(const uint8_t* data, size_t size) {
        for (size_t i = 0; i < size; ++i) state_ = (state_ ^ data[i]) * 1099511628211ull;
    }
    uint32_t next(uint32_t below) {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return below ? uint32_t(state_ >> 33) % below : 0;
    }

private:
    uint64_t state_ = 14695981039346656037ull;
};

// Reads the open record in the picked order and checks every answer against its bytes.
void exercise(vqRecordIo& io, const std::string& bytes, Choices& choices) {
    int32_t size = -1;
    check(io.size(size) && size == int32_t(bytes.size()));
    int64_t at = 0;
    for (int step = 0; step < 24; ++step) {
        switch (choices.next(4)) {
        case 0: {
            const int32_t n = int32_t(choices.next(uint32_t(size) + 3));
            std::string got(size_t(n), '\0');
            const bool ok = io.read(got.data(), 1, n);
            check(ok == (at + n <= size));
            if (ok) {
                check(got == bytes.substr(size_t(at), size_t(n)));
                at += n;
            }
            break;
        }
        case 1: {
            const int32_t n = int32_t(choices.next(uint32_t(size) * 2 + 3)) - size - 1;
            const bool ok = io.seek(n, 1);
            check(ok == (at + n >= 0 && at + n <= size));
            if (ok) at += n;
            break;
        }
        case 2: {
            char text[16] = {};
            const bool ok = io.readShortString(text);
            const bool whole =
                at < size && uint8_t(bytes[size_t(at)]) < 16 && at + 1 + uint8_t(bytes[size_t(at)]) <= size;
            check(ok == whole);
            if (ok) {
                const size_t length = uint8_t(bytes[size_t(at)]);
                check(std::memcmp(text, bytes.data() + at + 1, length) == 0 && text[length] == '\0');
                at += 1 + int64_t(length);
            } else if (at < size) {
                at += 1; // the length byte was taken, the rest left
            }
            break;
        }
        default:
            check(io.size(size) && size == int32_t(bytes.size()));
            break;
        }
    }
    check(io.close());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Storages s;
    if (!s.ready || size > size_t(imageSize) + 16) return 0;
    Choices choices(data, size);
    std::string why;
    const bool accepted = s.memory.acceptImage(data, int32_t(size), why);
    int32_t end = -1;
    check(s.memory.image().findEnd(&end));
    if (!accepted) {
        check(end == 0 && !why.empty()); // refused whole: nothing of it is kept
    } else {
        check(end == int32_t(size) && std::memcmp(s.memory.image().image(), data, size) == 0);
        // Every record of the image, by the format, through the record interface.
        std::vector<std::string> walked;
        for (int32_t p = 0; p < end;) {
            const uint8_t* c = s.memory.image().image() + p;
            const uint32_t length = get32(c + 12);
            const std::string name(reinterpret_cast<const char*>(c + 16), length);
            const uint32_t dataSize = get32(c + 20 + length);
            const std::string bytes(reinterpret_cast<const char*>(c + 24 + length), dataSize);
            p += int32_t(8 + get32(c + 4));
            walked.push_back(name);
            if (!isSaveRecordName(name.c_str()) || std::strlen(name.c_str()) != length)
                continue; // a NUL inside
            // The first chunk of a name is the one that is read.
            int32_t first = -1;
            check(s.memory.image().findChunk(name.c_str(), &first, nullptr));
            if (s.memory.image().image() + first != c) continue;
            check(s.memory.openRead(name.c_str()));
            exercise(s.memory, bytes, choices);
        }
        // Saved back: the job writes exactly the bytes that were loaded.
        check(s.memory.requestSave());
        int32_t result = -1;
        check(s.memory.waitJob(-1, result) && result == vqSaveResult::done);
        std::ifstream in(s.memory.imagePath(), std::ios::binary);
        const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        check(written == std::string(reinterpret_cast<const char*>(data), size));
        // Listed in the image's order; a removed record takes only its first chunk away.
        std::vector<std::string> listed;
        check(s.memory.listRecords(listed) && listed == walked);
        if (!listed.empty()) {
            const size_t pick = choices.next(uint32_t(listed.size()));
            const std::string gone = listed[pick];
            if (isSaveRecordName(gone.c_str()) && std::strlen(gone.c_str()) == gone.size()) {
                check(s.memory.removeRecord(gone.c_str()));
                listed.erase(std::find(listed.begin(), listed.end(), gone));
                std::vector<std::string> left;
                check(s.memory.listRecords(left) && left == listed);
            }
        }
    }
    // The same bytes as one record file.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(s.folder.base() + "/fuzzrec", std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    check(s.disk.openRead("fuzzrec"));
    exercise(s.disk, bytes, choices);
    return 0;
}
