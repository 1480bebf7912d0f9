/*
 * Streams queued PCM buffers into the device's mix and tells the streaming thread what happened
 * through a message queue. A header is prepared, written to the tail of a linked list, consumed
 * from the head by the mixer, and handed back with a done message. The device lock guards the list
 * between the streaming side and the mixing side. Closing needs an empty list, so a reset comes
 * first when buffers are still queued.
 */
#include "engine/platform/wave_out.h"

#include "engine/data/little_endian.h"

#include <chrono>

void znWaveNotify::post(const znWaveMessage& message) {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        messages_.push_back(message);
    }
    // Notified after the mutex is released, so the woken thread doesn't run straight into a held
    // lock.
    ready_.notify_one();
}

bool znWaveNotify::take(znWaveMessage& out, int32_t timeoutMs) {
    std::unique_lock<std::mutex> hold(mutex_);
    // A negative timeout counts as 0, which makes the call a plain poll.
    if (!ready_.wait_for(hold, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                         [this] { return !messages_.empty(); }))
        return false;
    out = messages_.front();
    messages_.pop_front();
    return true;
}

size_t znWaveNotify::pending() {
    std::lock_guard<std::mutex> hold(mutex_);
    return messages_.size();
}

znWaveOut::~znWaveOut() {
    if (open_) {
        // The reset empties the queue, without which close would refuse. Both post messages, so
        // the notify object must outlive this one.
        reset();
        close();
    }
}

bool znWaveOut::formatSupported(int32_t rate, int32_t channels, int32_t bits) {
    return rate == audioRate && (channels == 1 || channels == 2) && (bits == 8 || bits == 16);
}

bool znWaveOut::open(int32_t rate, int32_t channels, int32_t bits, znWaveNotify* notify) {
    if (open_ || !notify || !formatSupported(rate, channels, bits)) return false;
    if (audioDeviceOpen() != znAudioOpen::ok) return false;
    channels_ = channels;
    bits_ = bits;
    notify_ = notify;
    head_ = tail_ = nullptr;
    // A failed attach undoes the device open, so each successful open is matched by one close.
    if (!audioDeviceAttach(this)) {
        audioDeviceClose();
        return false;
    }
    open_ = true;
    notify_->post({znWaveMessageKind::opened, nullptr});
    return true;
}

// The flags of a queued header change on the device thread, so they are tested under its lock.
bool znWaveOut::prepare(znWaveHeader* header) {
    if (!open_ || !header || !header->data || header->bytes == 0) return false;
    znAudioDeviceGuard device;
    if (header->flags & waveInQueue) return false;
    header->flags |= wavePrepared;
    return true;
}

bool znWaveOut::unprepare(znWaveHeader* header) {
    if (!open_ || !header) return false;
    znAudioDeviceGuard device;
    if (header->flags & waveInQueue) return false;
    header->flags &= ~wavePrepared;
    return true;
}

bool znWaveOut::write(znWaveHeader* header) {
    if (!open_ || !header || !(header->flags & wavePrepared) || (header->flags & waveInQueue)) return false;
    znAudioDeviceGuard device;
    // Clearing the done flag and the played count lets a returned header be written again without
    // a new prepare.
    header->flags = (header->flags & ~waveDone) | waveInQueue;
    header->played = 0;
    header->next = nullptr;
    if (tail_)
        tail_->next = header;
    else
        head_ = header;
    tail_ = header;
    return true;
}

void znWaveOut::finish(znWaveHeader* header) {
    // The flags and link are settled before the post: once the message is out, the streaming
    // thread may reuse the header.
    header->flags = (header->flags & ~waveInQueue) | waveDone;
    header->next = nullptr;
    notify_->post({znWaveMessageKind::done, header});
}

bool znWaveOut::reset() {
    if (!open_) return false;
    znAudioDeviceGuard device;
    while (head_) {
        znWaveHeader* h = head_;
        // The next link is read first because finish clears it.
        head_ = h->next;
        finish(h);
    }
    tail_ = nullptr;
    return true;
}

bool znWaveOut::close() {
    if (!open_) return false;
    {
        znAudioDeviceGuard device;
        if (head_) return false; // still playing
    }
    audioDeviceDetach(this);
    audioDeviceClose();
    open_ = false;
    notify_->post({znWaveMessageKind::closed, nullptr});
    notify_ = nullptr;
    return true;
}

void znWaveOut::mixInto(int32_t* sum, int32_t frames) {
    // Bytes per frame over all channels: 2 channels of 16 bits give 2 * 2 = 4.
    const uint32_t frameBytes = static_cast<uint32_t>(channels_ * (bits_ / 8));
    int32_t f = 0;
    // The frame position carries over from one buffer to the next, so playback runs on without a
    // gap.
    while (f < frames && head_) {
        znWaveHeader* h = head_;
        const uint8_t* bytes = static_cast<const uint8_t*>(h->data);
        while (f < frames && h->played + frameBytes <= h->bytes) {
            const uint8_t* p = bytes + h->played;
            int32_t l, r;
            if (bits_ == 16) {
                l = leGetI16(p);
                r = channels_ == 2 ? leGetI16(p + 2) : l;
            } else {
                // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255
                // becomes 32512.
                l = (p[0] - 128) * 256;
                r = channels_ == 2 ? (p[1] - 128) * 256 : l;
            }
            sum[2 * f] += l;
            sum[2 * f + 1] += r;
            h->played += frameBytes;
            ++f;
        }
        // With 4-byte frames, a 10-byte buffer plays bytes 0 to 7, then 8 + 4 > 10 ends it. A
        // 3-byte buffer ends without a sound.
        if (h->played + frameBytes > h->bytes) { // a partial last frame is dropped
            head_ = h->next;
            if (!head_) tail_ = nullptr;
            finish(h);
        }
    }
}
