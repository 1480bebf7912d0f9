/*
 * Turns wave descriptions and stored audio into samples. The pitch table is filled once from the
 * root that octaveRoot finds, and the oscillator computes one sample of a cycle per call from
 * points it borrows by pointer. The PCM holder keeps interleaved bytes whose head, body and tail
 * are counted in frames; its converters fill a new buffer and swap it in only when the whole
 * conversion has worked. The Ogg holder takes compressed bytes from a stream with read, and decode
 * later runs the Vorbis library over them in memory to fill a 16-bit PCM.
 */
#include "music/detail/pulse.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>

// ---- pitch table ----

double znmlPulse_Frequency::octaveRoot() {
    // Digit by digit: the largest value with 17 decimal places whose 192nd power stays below 2.
    double root = 1.0;
    double unit = 1.0;
    for (int place = 0; place < 17; ++place) {
        unit /= 10.0;
        // Digits run downwards, so the first that fits is the largest, and a place where none fits
        // stays 0. The third place takes 3: 1.003 to the 192nd is about 1.78, while 1.004 gives
        // about 2.15.
        for (int digit = 9; digit >= 1; --digit) {
            const double trial = root + unit * digit;
            if (std::pow(trial, 192.0) < 2.0) {
                root = trial;
                break;
            }
        }
    }
    return root;
}

bool znmlPulse_Frequency::init() {
    if (!table_.alloc(size)) return false;
    const double a = octaveRoot();
    for (int i = 0; i < size; ++i) {
        // The octave is an exact power of two, so pow only covers the steps inside an octave.
        // Entry 1536 is 2^0 times a^0, exactly 1.0, and entry 1344, one octave lower, is 0.5.
        const double octave = std::ldexp(1.0, i / 192 - 8);
        table_[i] = static_cast<float>(octave * std::pow(a, i % 192));
    }
    return true;
}

// ---- oscillator ----

double znmlPulse_Oscillator::overtoneSample(int32_t index) const {
    const double twoPi = 2.0 * 3.14159265358979323846;
    double sum = 0.0;
    for (int32_t p = 0; p < pointCount; ++p) {
        const int32_t h = points[p].x;
        // A harmonic 0 is sin(0) everywhere: it adds nothing.
        if (h == 0) continue;
        // A harmonic's level is divided by its number, so equal y values get weaker as h rises. At
        // volume 128 the single point {1, 128} peaks at 1.0 a quarter of the way through the
        // cycle.
        sum += std::sin(h * twoPi * index / sampleCount) * points[p].y / h / 128.0;
    }
    return volume * sum / 128.0;
}

double znmlPulse_Oscillator::coordinateSample(int32_t index) const {
    if (pointCount <= 0 || sampleCount <= 0) return 0.0;
    // Maps the sample index onto the x axis of the points, in 64 bits because the product can pass
    // 32. With 400 samples and a resolution of 256, index 100 lands on x = 64.
    const int64_t x = int64_t(index) * resolution / sampleCount;
    int32_t p = 0;
    while (p < pointCount && x >= points[p].x) ++p;
    double y;
    if (p == 0) {
        // Before the first point the wave holds that point's level.
        y = points[0].y;
    } else {
        const znmlPoint& a = points[p - 1];
        double x1, y1;
        if (p < pointCount) {
            x1 = points[p].x;
            y1 = points[p].y;
        } else {
            // Behind the last point the line runs to the first point's level at x = resolution, so
            // the end of the cycle meets its start.
            x1 = resolution;
            y1 = points[0].y;
        }
        // Points that share an x or run backwards would give a zero or negative span; the level of
        // the earlier point is held instead of dividing by it.
        if (x == a.x || x1 <= a.x)
            y = a.y;
        else
            y = a.y + (y1 - a.y) * double(x - a.x) / (x1 - a.x);
    }
    return volume * y / 128.0 / 128.0;
}

// ---- PCM ----

void znmlPulse_PCM::release() {
    data.release();
    channels = sampleRate = bitsPerSample = head = body = tail = 0;
}

int znmlPulse_PCM::create(int32_t ch, int32_t rate, int32_t bits, int32_t bodyFrames) {
    data.release();
    if (bits != 8 && bits != 16) return znmlErrPcmCopy;
    if (ch <= 0 || bodyFrames < 0) return znmlErrValue;
    channels = ch;
    sampleRate = rate;
    bitsPerSample = bits;
    head = 0;
    body = bodyFrames;
    tail = 0;
    const int64_t bytes = int64_t(ch) * bits / 8 * bodyFrames;
    if (!data.alloc(static_cast<size_t>(bytes))) return znmlErrMemory;
    // 8-bit samples are unsigned, so silence is 128 and not 0.
    if (bits == 8 && !data.empty()) std::memset(data.data(), 128, data.size());
    return znmlOk;
}

bool znmlPulse_PCM::copyFrom(const znmlPulse_PCM& source) {
    channels = source.channels;
    sampleRate = source.sampleRate;
    bitsPerSample = source.bitsPerSample;
    head = source.head;
    body = source.body;
    tail = source.tail;
    if (!data.alloc(source.data.size())) return false;
    if (!source.data.empty()) std::memcpy(data.data(), source.data.data(), source.data.size());
    return true;
}

bool znmlPulse_PCM::toStereo() {
    if (channels == 2) return true;
    if (channels != 1) return false;
    const size_t width = bitsPerSample / 8;
    // Head, body and tail count frames, so they stay valid while the bytes double.
    const size_t samples = data.size() / width;
    znmlBuffer<uint8_t> out;
    if (!out.alloc(data.size() * 2)) return false;
    for (size_t i = 0; i < samples; ++i) {
        std::memcpy(&out[i * 2 * width], &data[i * width], width);
        std::memcpy(&out[(i * 2 + 1) * width], &data[i * width], width);
    }
    data = std::move(out);
    channels = 2;
    return true;
}

bool znmlPulse_PCM::to16Bit() {
    if (bitsPerSample == 16) return true;
    if (bitsPerSample != 8) return false;
    znmlBuffer<uint8_t> out;
    if (!out.alloc(data.size() * 2)) return false;
    for (size_t i = 0; i < data.size(); ++i) {
        // Moves the unsigned midpoint to zero: 0 becomes -32768, 128 becomes 0 and 255 becomes
        // 32512.
        const int16_t s = static_cast<int16_t>(data[i] * 256 - 32768);
        std::memcpy(&out[i * 2], &s, 2);
    }
    data = std::move(out);
    bitsPerSample = 16;
    return true;
}

bool znmlPulse_PCM::to44100() {
    if (sampleRate == 44100) return true;
    if (sampleRate <= 0) return false;
    const int32_t fb = frameBytes();
    if (fb <= 0) return false;
    const int32_t divisor = (bitsPerSample == 16 && channels == 2)  ? 4
                            : (bitsPerSample == 8 && channels == 1) ? 1
                                                                    : 2;
    // Rounds up in bytes, then cuts to whole frames; the divisor equals the frame size of the
    // format. Five 16-bit stereo frames at 48000 Hz are 20 bytes, 18.375 after scaling, 19 rounded
    // up, and so 4 frames.
    auto rescale = [&](int32_t frames) {
        const int64_t bytes = int64_t(frames) * fb;
        return (bytes * 44100 + sampleRate - 1) / sampleRate / divisor;
    };
    const int64_t newHead = rescale(head), newBody = rescale(body), newTail = rescale(tail);
    const int64_t total = newHead + newBody + newTail;
    if (total > znmlMaxToneFrames) return false;
    const int64_t oldTotal = totalFrames();
    znmlBuffer<uint8_t> out;
    if (!out.alloc(static_cast<size_t>(total * fb))) return false;
    for (int64_t i = 0; i < total; ++i) {
        int64_t src = i * sampleRate / 44100;
        // The three parts are rounded separately, so their sum can reach past the source; the last
        // source frame is then repeated.
        if (src >= oldTotal) src = oldTotal - 1;
        if (src < 0) break;
        std::memcpy(&out[static_cast<size_t>(i * fb)], &data[static_cast<size_t>(src * fb)], fb);
    }
    data = std::move(out);
    head = static_cast<int32_t>(newHead);
    body = static_cast<int32_t>(newBody);
    tail = static_cast<int32_t>(newTail);
    sampleRate = 44100;
    return true;
}

// ---- Ogg Vorbis ----

void znmlPulse_Oggv::release() {
    bytes.release();
    channels = sampleRate = sampleCount = byteSize = 0;
}

int znmlPulse_Oggv::read(void* stream) {
    release();
    int32_t header[4];
    if (!readBytes(stream, header, sizeof header)) return znmlErrOldUnit;
    if (header[3] <= 0) return znmlErrOldUnit;
    const int64_t left = bytesLeft(stream);
    if (left >= 0 && header[3] > left) return znmlErrRead;
    if (!bytes.alloc(static_cast<size_t>(header[3]))) return znmlErrOldUnit;
    if (!readBytes(stream, bytes.data(), header[3])) {
        bytes.release();
        return znmlErrOldUnit;
    }
    // The fields are set only once the bytes are in, so a failed read leaves the holder empty.
    channels = header[0];
    sampleRate = header[1];
    sampleCount = header[2];
    byteSize = header[3];
    return znmlOk;
}

namespace {
// A read cursor over borrowed bytes. The position stays within 0..size, which keeps the
// subtraction in oggMemoryRead from wrapping.
struct OggMemory {
    const uint8_t* data;
    size_t size;
    size_t position;
};

size_t oggMemoryRead(void* buffer, size_t size, size_t count, void* source) {
    auto* m = static_cast<OggMemory*>(source);
    if (size == 0) return 0;
    // Only whole items are handed out; a count below the requested one tells the library that the
    // data ends.
    const size_t whole = std::min(count, (m->size - m->position) / size);
    std::memcpy(buffer, m->data + m->position, whole * size);
    m->position += whole * size;
    return whole;
}

int oggMemorySeek(void* source, ogg_int64_t offset, int origin) {
    auto* m = static_cast<OggMemory*>(source);
    ogg_int64_t base = origin == SEEK_SET   ? 0
                       : origin == SEEK_CUR ? ogg_int64_t(m->position)
                                            : ogg_int64_t(m->size);
    if (origin != SEEK_SET && origin != SEEK_CUR && origin != SEEK_END) return -1;
    const ogg_int64_t target = base + offset;
    if (target < 0) return -1;
    // A target past the end stops at the end, while one before the start is refused above.
    m->position = static_cast<size_t>(std::min<ogg_int64_t>(target, ogg_int64_t(m->size)));
    return 0;
}

long oggMemoryTell(void* source) {
    return static_cast<long>(static_cast<OggMemory*>(source)->position);
}
// Nothing to close: the bytes stay with the znmlPulse_Oggv.
int oggMemoryClose(void*) {
    return 0;
}
} // namespace

int znmlPulse_Oggv::decode(znmlPulse_PCM& out) const {
    out.release();
    if (bytes.empty()) return znmlErrOggOpen;
    // The library keeps a pointer to this cursor, so it must live until ov_clear. Once the open
    // has succeeded, every way out passes through ov_clear.
    OggMemory memory{bytes.data(), bytes.size(), 0};
    OggVorbis_File file;
    const ov_callbacks callbacks{oggMemoryRead, oggMemorySeek, oggMemoryClose, oggMemoryTell};
    if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0) return znmlErrOggOpen;
    const vorbis_info* info = ov_info(&file, -1);
    const ogg_int64_t total = ov_pcm_total(&file, -1);
    if (!info || (info->channels != 1 && info->channels != 2) || info->rate <= 0 || info->rate > INT32_MAX ||
        total <= 0) {
        ov_clear(&file);
        return znmlErrOggOpen;
    }
    if (total > znmlMaxToneFrames) {
        ov_clear(&file);
        return znmlErrMemory;
    }
    const int streamChannels = info->channels;
    const int code =
        out.create(streamChannels, static_cast<int32_t>(info->rate), 16, static_cast<int32_t>(total));
    if (code != znmlOk) {
        ov_clear(&file);
        return code == znmlErrMemory ? znmlErrMemory : znmlErrOggOpen;
    }
    const size_t capacity = out.data.size();
    size_t filled = 0;
    char piece[4096];
    int bitstream = 0;
    int result = znmlOk;
    int holes = 0;
    while (filled < capacity) {
        // The arguments ask for little-endian, two-byte, signed samples, the layout of a 16-bit
        // PCM on a little-endian machine.
        const long got = ov_read(&file, piece, sizeof piece, 0, 2, 1, &bitstream);
        if (got == 0) break;
        // OV_HOLE is itself negative, so it has to be tested before the general error check. The
        // count of holes bounds the loop on badly damaged data.
        if (got == OV_HOLE) { // a gap in the data: decoding goes on after it
            if (++holes > 4096) break;
            continue;
        }
        if (got < 0) {
            result = znmlErrOldUnit;
            break;
        }
        // A later link may have another channel count; its frames would not fit this buffer.
        const vorbis_info* now = ov_info(&file, bitstream);
        if (!now || now->channels != streamChannels) break;
        const size_t n = std::min(static_cast<size_t>(got), capacity - filled);
        std::memcpy(out.data.data() + filled, piece, n);
        filled += n;
    }
    ov_clear(&file);
    if (result != znmlOk) out.release();
    return result;
}
