/*
 * Turns result codes into text, and connects the library's I/O callbacks to a znStream passed
 * around as an opaque pointer. The callbacks narrow the interface to 32-bit sizes and refuse
 * negative ones before the cast to size_t. On top of them, znmlData decodes variable-length
 * integers and does bounded skips. A skip first measures the rest of the stream by seeking to its
 * end and back, so it needs a stream that can seek.
 */
#include "music/base.h"

#include "engine/data/stream.h"

const char* znmlResultText(int code) {
    switch (code) {
    case znmlOk:
        return "success";
    case znmlErrOldUnit:
        return "invalid old unit chunk or Ogg Vorbis instrument data";
    case znmlErrNotInit:
        return "service not initialised";
    case znmlErrUnknownCount:
        return "unknown chunk tag while counting events";
    case znmlErrAntiOper:
        return "project refuses to be read";
    case znmlErrRead:
        return "short read";
    case znmlErrEvents:
        return "event chunk shorter than announced, or bad master events";
    case znmlErrNewer:
        return "newer format than supported, or too many units";
    case znmlErrValue:
        return "invalid value or unknown tag";
    case znmlErrMagic:
        return "wrong magic of a voice file or noise design";
    case znmlErrNoiseUnits:
        return "bad unit count of a noise design";
    case znmlErrMemory:
        return "out of memory";
    case znmlErrBuffers:
        return "playback buffers could not be made";
    case znmlErrOggOpen:
        return "Ogg Vorbis stream cannot be opened";
    case znmlErrPcmConvert:
        return "PCM conversion failed";
    case znmlErrPcmCopy:
        return "PCM copy failed or bad sample width";
    case znmlErrNoiseRender:
        return "noise instrument could not be rendered";
    case znmlErrNoiseBuilder:
        return "noise builder missing or its tables failed";
    case znmlErrWaveKind:
        return "unknown wave kind in a voice file";
    case znmlErrWoices:
        return "more than 100 woices";
    case znmlErrOldChunk:
        return "old-format chunk in a newer project";
    case znmlErrOldTuning:
        return "old-file tuning fix-up failed";
    case znmlErrOldKeys:
        return "old-file key fix-up failed";
    default:
        return "unknown result code";
    }
}

bool readMusicIo(void* stream, void* destination, int32_t size, int32_t count) {
    if (!stream || size < 0 || count < 0) return false;
    return static_cast<znStream*>(stream)->read(destination, static_cast<size_t>(size),
                                                static_cast<size_t>(count));
}

// An empty write succeeds before the stream is even looked at, so a null stream passes here, while
// readMusicIo refuses a null stream whatever the size.
bool writeMusicIo(void* stream, const void* source, int32_t size, int32_t count) {
    if (size == 0 || count == 0) return true;
    if (!stream || size < 0 || count < 0) return false;
    return static_cast<znStream*>(stream)->write(source, static_cast<size_t>(size),
                                                 static_cast<size_t>(count));
}

bool seekMusicIo(void* stream, int origin, int32_t offset) {
    return stream && static_cast<znStream*>(stream)->seek(origin, offset);
}

bool tellMusicIo(void* stream, int32_t* out) {
    if (!stream || !out) return false;
    *out = static_cast<znStream*>(stream)->position();
    return true;
}

// The order of the braces must follow the member order of znmlIoCallbacks: read, write, seek,
// position.
znmlIoCallbacks znmlDefaultIo() {
    return {readMusicIo, writeMusicIo, seekMusicIo, tellMusicIo};
}

// The bytes 0xAC 0x02 give 0x2C + (2 << 7) = 300. On failure out keeps its old value, but the
// bytes already read stay consumed.
bool znmlData::readVarInt(void* stream, uint32_t& out) const {
    uint32_t value = 0;
    for (int i = 0; i < 5; ++i) {
        uint8_t b;
        if (!readValue(stream, b)) return false;
        // Four bytes have filled bits 0 to 27, so the fifth has room for only four more. A
        // continuation bit here would make the number longer than five bytes and is refused.
        if (i == 4) {
            if (b & 0x80) return false;
            value |= static_cast<uint32_t>(b & 0x0F) << 28;
            break;
        }
        value |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
        if (!(b & 0x80)) break;
    }
    out = value;
    return true;
}

// The whole distance is checked before moving, so a chunk size beyond the end of the stream fails
// with the position unchanged.
bool znmlData::skip(void* stream, int64_t bytes) const {
    if (bytes < 0) return false;
    if (bytes == 0) return true;
    const int64_t left = bytesLeft(stream);
    // A negative count means the length is unknown; the skip then relies on the seek callback
    // alone.
    if (left >= 0 && bytes > left) return false;
    if (bytes > INT32_MAX || !io.seek) return false;
    return io.seek(stream, 1, static_cast<int32_t>(bytes));
}

// Moves the stream to its end and back, so a caller sees the old position again unless the seek
// back fails.
int64_t znmlData::bytesLeft(void* stream) const {
    if (!io.position || !io.seek) return -1;
    int32_t here = 0, end = 0;
    if (!io.position(stream, &here)) return -1;
    if (!io.seek(stream, 2, 0)) return -1;
    // The outcome is kept rather than returned at once, because the position must be restored even
    // when the end cannot be told.
    const bool told = io.position(stream, &end);
    if (!io.seek(stream, 0, here)) return -1;
    if (!told || end < here) return -1;
    return int64_t(end) - here;
}
