#pragma once
// The root of every music-library object: its copy of the I/O callbacks, the result codes and the
// small readers that all chunk readers share.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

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

// A zero-filled buffer of plain values that reports failure instead of throwing.
template <class T> class znmlBuffer {
public:
    znmlBuffer() = default;
    ~znmlBuffer() { release(); }
    znmlBuffer(const znmlBuffer&) = delete;
    znmlBuffer& operator=(const znmlBuffer&) = delete;
    znmlBuffer(znmlBuffer&& o) noexcept : data_(o.data_), size_(o.size_) {
        o.data_ = nullptr;
        o.size_ = 0;
    }
    znmlBuffer& operator=(znmlBuffer&& o) noexcept {
        if (this != &o) {
            release();
            data_ = o.data_;
            size_ = o.size_;
            o.data_ = nullptr;
            o.size_ = 0;
        }
        return *this;
    }

    bool alloc(size_t count) {
        release();
        if (count == 0) return true;
        data_ = static_cast<T*>(std::calloc(count, sizeof(T)));
        if (!data_) return false;
        size_ = count;
        return true;
    }
    // Keeps the contents; new elements are zero.
    bool grow(size_t count) {
        if (count <= size_) return true;
        T* p = static_cast<T*>(std::realloc(data_, count * sizeof(T)));
        if (!p) return false;
        std::memset(static_cast<void*>(p + size_), 0, (count - size_) * sizeof(T));
        data_ = p;
        size_ = count;
        return true;
    }
    void release() {
        std::free(data_);
        data_ = nullptr;
        size_ = 0;
    }
    // Takes over a block made with the std::malloc family holding `count` elements.
    void adopt(T* block, size_t count) {
        release();
        data_ = block;
        size_ = block ? count : 0;
    }
    // Hands the block over to the caller, who frees it with std::free.
    T* take() {
        T* p = data_;
        data_ = nullptr;
        size_ = 0;
        return p;
    }
    void zero() {
        if (data_) std::memset(static_cast<void*>(data_), 0, size_ * sizeof(T));
    }

    T* data() { return data_; }
    const T* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }

private:
    T* data_ = nullptr;
    size_t size_ = 0;
};

// Saturating conversions for values computed in wider types.
inline int32_t znmlSat32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}
// Truncation toward zero of a double into int64, saturating; NaN gives 0.
inline int64_t znmlTrunc64(double v) {
    if (!(v == v)) return 0;
    if (v >= 9.2e18) return INT64_MAX;
    if (v <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(v);
}
inline int32_t znmlTrunc32(double v) {
    return znmlSat32(znmlTrunc64(v));
}

// Largest tone the builders make, in frames (about six minutes at 44100 Hz), and the most a project's
// tones may hold together, so that no input can ask for a giant allocation.
constexpr int64_t znmlMaxToneFrames = int64_t(1) << 24;
constexpr int64_t znmlMaxProjectToneFrames = int64_t(1) << 26;
// The most envelope table entries a project's woices may hold together.
constexpr int64_t znmlMaxProjectEnvelopeEntries = int64_t(1) << 25;
