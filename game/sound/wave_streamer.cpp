#include "game/sound/wave_streamer.h"

#include "engine/data/log.h"

#include <cstring>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>

bool vqDeviceWaveQueue::supports(int32_t rate, int32_t channels, int32_t bits) {
    return znWaveOut::formatSupported(rate, channels, bits);
}

bool vqDeviceWaveQueue::open(int32_t rate, int32_t channels, int32_t bits, znWaveNotify* notify) {
    return out_.open(rate, channels, bits, notify);
}

vqWaveOut::vqWaveOut(vqWaveQueue* queue) {
    if (!queue) {
        deviceQueue_ = std::make_unique<vqDeviceWaveQueue>();
        queue = deviceQueue_.get();
    }
    queue_ = queue;
}

vqWaveOut::~vqWaveOut() {
    close();
}

void vqWaveOut::silence(void* data, uint32_t bytes) const {
    std::memset(data, bits_ == 8 ? 128 : 0, bytes);
}

void vqWaveOut::freeBuffers() {
    for (std::vector<uint8_t>& b : buffers_) std::vector<uint8_t>().swap(b);
}

bool vqWaveOut::open(int32_t rate, int32_t channels, int32_t bits, vqWaveFill fill, void* owner) {
    if (open_ || thread_.joinable() || !fill || !queue_->supports(rate, channels, bits)) return false;
    rate_ = rate;
    channels_ = channels;
    bits_ = bits;
    fill_ = fill;
    owner_ = owner;
    returnedAfterStop_ = 0;
    stranded_[0] = stranded_[1] = false;
    refills_.store(0);
    znWaveMessage stale;
    while (notify_.take(stale, 0)) {
    }
    const uint32_t bytes = static_cast<uint32_t>(bufferFrames * channels * (bits == 8 ? 1 : 2));
    for (int i = 0; i < 2; ++i) {
        buffers_[i].assign(bytes, 0);
        silence(buffers_[i].data(), bytes);
        headers_[i] = znWaveHeader{};
        headers_[i].data = buffers_[i].data();
        headers_[i].bytes = bytes;
    }
    lock_.create();
    try {
        thread_ = std::thread([this] { threadLoop(); });
    } catch (const std::system_error&) {
        freeBuffers();
        lock_.destroy();
        return false;
    }
    // The thread refills nothing before open is set: it waits for the lock held here.
    lock_.enter();
    bool ok = queue_->open(rate, channels, bits, &notify_);
    const bool queueOpen = ok;
    for (int i = 0; ok && i < 2; ++i) ok = queue_->prepare(&headers_[i]) && queue_->write(&headers_[i]);
    if (ok) open_ = true;
    lock_.leave();
    if (ok) return true;
    bool closedPosted = false;
    if (queueOpen) {
        queue_->reset();
        closedPosted = queue_->close();
    }
    if (!closedPosted) notify_.post({znWaveMessageKind::closed, nullptr});
    thread_.join();
    freeBuffers();
    lock_.destroy();
    return false;
}

void vqWaveOut::threadLoop() {
    // The highest priority we may take, best effort: lowering the nice value needs a privilege.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), -20);
    for (;;) {
        znWaveMessage m;
        // Every second without a message still tries the buffers the queue refused.
        const bool taken = notify_.take(m, 1000);
        if (taken && m.kind == znWaveMessageKind::closed) {
            logPrintf("wvmp-r[close]");
            return;
        }
        const bool done = taken && m.kind == znWaveMessageKind::done && m.header;
        lock_.enter();
        // A refused buffer holds the older sound: it goes before the one just returned.
        if (open_) resendStranded();
        if (done) {
            znWaveHeader& h = *m.header;
            if (!open_)
                ++returnedAfterStop_;
            else if ((h.flags & waveDone) && !(h.flags & waveInQueue))
                refill(h);
        }
        lock_.leave();
    }
}

bool vqWaveOut::send(znWaveHeader& h) {
    const size_t index = size_t(&h - headers_);
    if (!queue_->prepare(&h) || !queue_->write(&h)) {
        // Never queued, it would never come back: kept aside and written again later.
        if (!stranded_[index]) logPrintf("wvmp-r[wrt]");
        stranded_[index] = true;
        return false;
    }
    stranded_[index] = false;
    refills_.fetch_add(1);
    return true;
}

void vqWaveOut::resendStranded() {
    for (znWaveHeader& h : headers_) {
        if (!stranded_[&h - headers_]) continue;
        queue_->unprepare(&h);
        send(h);
    }
}

void vqWaveOut::refill(znWaveHeader& h) {
    queue_->unprepare(&h);
    uint32_t written = 0;
    const bool filled = !paused_.load() && fill_(owner_, h.data, written, h.bytes);
    if (!filled)
        silence(h.data, h.bytes);
    else if (written < h.bytes)
        silence(static_cast<uint8_t*>(h.data) + written, h.bytes - written);
    send(h);
}

void vqWaveOut::sync() {
    if (!lock_.exists()) return;
    lock_.enter();
    lock_.leave();
}

bool vqWaveOut::close() {
    if (!open_) return false;
    lock_.enter();
    logPrintf("wvmp-r[0010]:%d", 1);
    logPrintf("wvmp-r[0020]");
    open_ = false;
    lock_.leave();
    bool ok = queue_->reset();
    logPrintf("wvmp-r[0030]");
    const bool closed = queue_->close();
    ok = ok && closed;
    logPrintf("wvmp-r[0040]");
    // A queue that failed to close posted nothing: the thread still has to hear that it ends.
    if (!closed) notify_.post({znWaveMessageKind::closed, nullptr});
    thread_.join();
    logPrintf("wvmp-r[0050] %d", returnedAfterStop_);
    // A queue that could not be stopped may still read the buffers: they stay until then.
    if (ok) freeBuffers();
    logPrintf("wvmp-r[0060]");
    lock_.destroy();
    logPrintf("wvmp-r[0070]");
    return ok;
}
