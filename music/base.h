#pragma once
// The music library's I/O front: the result codes every operation gives, the I/O callbacks the
// library reads and writes through (znmlDefaultIo: over a znStream), and znmlData, the root of
// every library object, which holds its copy of the callbacks and the small readers that the
// chunk readers share.

#include <cstdint>

// Integer result codes; 0 is success. The library never records or logs.
enum znmlResult : int {
    znmlOk = 0,
    znmlErrOldUnit = 1,      // an old unit chunk or the Ogg data of an instrument is invalid
    znmlErrNotInit = 2,      // the service is not initialised
    znmlErrUnknownCount = 3, // unknown tag met while counting events
    znmlErrAntiOper = 4,     // the project refuses to be read
    znmlErrRead = 7,         // short read
    znmlErrEvents = 8,       // fewer events than announced, or master events break their rules
    znmlErrNewer = 9,        // newer format, or too many units
    znmlErrValue = 10,       // invalid value or unknown tag
    znmlErrMagic = 11,       // wrong magic of a voice file or noise design
    znmlErrNoiseUnits = 12,  // unit-count byte of a noise design has its top bit set
    znmlErrMemory = 13,
    znmlErrBuffers = 14,
    znmlErrOggOpen = 15,
    znmlErrPcmConvert = 18,
    znmlErrPcmCopy = 19,
    znmlErrNoiseRender = 20,
    znmlErrNoiseBuilder = 21,
    znmlErrWaveKind = 22,
    znmlErrWoices = 24,
    znmlErrOldChunk = 25,
    znmlErrOldTuning = 26,
    znmlErrOldKeys = 27,
};

// A short English name of a result code, for tools.
const char* znmlResultText(int code);

// Every callback takes the opaque stream handle first.
struct znmlIoCallbacks {
    bool (*read)(void* stream, void* destination, int32_t size, int32_t count);
    bool (*write)(void* stream, const void* source, int32_t size, int32_t count);
    bool (*seek)(void* stream, int origin, int32_t offset); // 0 start, 1 position, 2 end
    bool (*position)(void* stream, int32_t* out);
};

// The defaults over a znStream.
bool readMusicIo(void* stream, void* destination, int32_t size, int32_t count);
bool writeMusicIo(void* stream, const void* source, int32_t size, int32_t count);
bool seekMusicIo(void* stream, int origin, int32_t offset);
bool tellMusicIo(void* stream, int32_t* out);
znmlIoCallbacks znmlDefaultIo();

class znmlData {
public:
    znmlData() : io(znmlDefaultIo()) {}
    explicit znmlData(const znmlIoCallbacks& callbacks) : io(callbacks) {}
    virtual ~znmlData() = default;

    uint8_t flags = 0;
    znmlIoCallbacks io;

    bool readBytes(void* stream, void* destination, int32_t size) const {
        if (size == 0) return true;
        return io.read && io.read(stream, destination, size, 1);
    }
    template <class T> bool readValue(void* stream, T& out) const {
        return readBytes(stream, &out, sizeof(T));
    }
    // 7 bits a byte, lowest first; at most 5 bytes, bits above 32 dropped.
    bool readVarInt(void* stream, uint32_t& out) const;
    bool readVarInt(void* stream, int32_t& out) const {
        uint32_t u;
        if (!readVarInt(stream, u)) return false;
        out = static_cast<int32_t>(u);
        return true;
    }
    bool skip(void* stream, int64_t bytes) const;
    // Bytes from the position to the end of the stream; -1 when the stream cannot tell.
    int64_t bytesLeft(void* stream) const;
};
