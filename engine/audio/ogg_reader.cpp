/*
 * Feeds a znStream to vorbisfile through four callbacks and hands the decoded samples out in
 * pieces of the caller's size. A reader needs init, then open, then readFrames until atEnd or a
 * failure; release drops the stream and leaves the reader ready for another open. Decoded bytes
 * pass through buffer_, where pendingOffset_ and pendingBytes_ mark what is still owed to the
 * caller between calls.
 */
#include "engine/audio/ogg_reader.h"

#include "engine/data/memory.h"
#include "engine/data/stream.h"

#include <vorbis/vorbisfile.h>

#include <climits>
#include <cstring>

// The answer counts whole items, not bytes: 10 bytes read as items of 4 give 2. A failed read
// gives 0, the same as no data.
size_t oggStreamRead(void* buffer, size_t size, size_t count, void* stream) {
    if (!stream || size == 0) return 0;
    size_t bytes = 0;
    if (!static_cast<znStream*>(stream)->readSome(buffer, size, count, &bytes)) return 0;
    return bytes / size;
}

int oggStreamSeek(void* stream, int64_t offset, int origin) {
    // The stream seeks with 32 bits, so a wider offset is refused before the cast: 2^40 would be
    // cut to 0 and land at the start.
    if (!stream || offset < INT32_MIN || offset > INT32_MAX) return 1;
    int o = 0;
    switch (origin) {
    case SEEK_SET:
        o = 0;
        break;
    case SEEK_CUR:
        o = 1;
        break;
    case SEEK_END:
        o = 2;
        break;
    default:
        return 1;
    }
    return static_cast<znStream*>(stream)->seek(o, static_cast<int32_t>(offset)) ? 0 : 1;
}

int oggStreamClose(void* stream) {
    if (stream) static_cast<znStream*>(stream)->close();
    return 0;
}

long oggStreamTell(void* stream) {
    if (!stream) return -1;
    return static_cast<znStream*>(stream)->position();
}

bool znOggReader::init() {
    if (initialised_) return true;
    if (!zeroAlloc(decoder_, sizeof(OggVorbis_File))) return false;
    // Both blocks or neither: a half-made reader stays uninitialised and init can be tried again.
    if (!zeroAlloc(buffer_, bufferBytes)) {
        freeAndNull(decoder_);
        return false;
    }
    initialised_ = true;
    return true;
}

// ov_clear closes the stream through oggStreamClose, so it runs just for an open decoder. Pending
// bytes are left for the caller to reset.
void znOggReader::clearDecoder() {
    if (open_ && decoder_) ov_clear(decoder_);
    if (decoder_) std::memset(decoder_, 0, sizeof(OggVorbis_File));
    open_ = false;
}

bool znOggReader::open(znStream& stream, int32_t& outChannels, int32_t& outRate, int32_t& outBits,
                       int64_t& outFrames) {
    if (!initialised_) return false;
    clearDecoder();
    end_ = false;
    framesDecoded_ = 0;
    pendingBytes_ = pendingOffset_ = 0;
    const ov_callbacks callbacks = {oggStreamRead, oggStreamSeek, oggStreamClose, oggStreamTell};
    if (ov_open_callbacks(&stream, decoder_, nullptr, 0, callbacks) != 0) {
        // A failed open has cleared the decoder itself and left the stream to its owner: ov_clear
        // is only for an opened decoder. (What the library loses on some failures no call of
        // ours can free: tests/lsan.supp.)
        std::memset(decoder_, 0, sizeof(OggVorbis_File));
        end_ = true;
        return false;
    }
    open_ = true;
    const vorbis_info* info = ov_info(decoder_, -1);
    const ogg_int64_t total = ov_pcm_total(decoder_, -1);
    // The decoder did open here, so clearDecoder closes the stream too, unlike the failed open
    // above. The out parameters stay untouched.
    if (!info || info->channels < 1 || info->rate < 1 || info->rate > INT32_MAX || total <= 0) {
        clearDecoder();
        end_ = true;
        return false;
    }
    channels_ = info->channels;
    rate_ = static_cast<int32_t>(info->rate);
    bits_ = 16;
    totalFrames_ = total;
    frameBytes_ = channels_ * 2;
    totalBytes_ = static_cast<int64_t>(frameBytes_) * totalFrames_;
    bitstream_ = 0;
    outChannels = channels_;
    outRate = rate_;
    outBits = bits_;
    outFrames = totalFrames_;
    return true;
}

bool znOggReader::readFrames(void* buffer, int32_t n, int32_t& outCount) {
    outCount = 0;
    if (!buffer || n < 0) return false;
    if (!open_ && pendingBytes_ == 0) return false;
    char* out = static_cast<char*>(buffer);
    // Counted in bytes: 1000 stereo frames make room for 4000, so from a piece of 4096 bytes 96
    // stay pending at offset 4000.
    const int64_t room = static_cast<int64_t>(n) * frameBytes_;
    int64_t written = 0;
    for (;;) {
        // What the last piece had beyond the room of the previous call comes first.
        if (pendingBytes_ > 0) {
            const int64_t take = pendingBytes_ < room - written ? pendingBytes_ : room - written;
            std::memcpy(out + written, buffer_ + pendingOffset_, static_cast<size_t>(take));
            written += take;
            pendingOffset_ += static_cast<int32_t>(take);
            pendingBytes_ -= static_cast<int32_t>(take);
        }
        if (written >= room || !open_) break;
        const long got = ov_read(decoder_, buffer_, bufferBytes, 0, 2, 1, &bitstream_);
        // outCount is still 0 here, even if earlier pieces already went into the buffer.
        if (got < 0) return false; // a hole or a damaged packet
        if (got == 0) {
            clearDecoder();
            end_ = true;
            break;
        }
        pendingOffset_ = 0;
        pendingBytes_ = static_cast<int32_t>(got);
    }
    const int32_t frames = static_cast<int32_t>(written / frameBytes_);
    framesDecoded_ += frames;
    // Ending on the announced total sets atEnd together with the last frames, with no extra empty
    // read; anything pending beyond the total is dropped.
    if (open_ && framesDecoded_ >= totalFrames_) {
        clearDecoder();
        pendingBytes_ = 0;
        end_ = true;
    }
    outCount = frames;
    return true;
}

// The two blocks are kept, so the next open allocates neither again.
void znOggReader::release() {
    clearDecoder();
    pendingBytes_ = 0;
    end_ = false;
}

void znOggReader::destroy() {
    clearDecoder();
    freeAndNull(decoder_);
    freeAndNull(buffer_);
    initialised_ = false;
}
