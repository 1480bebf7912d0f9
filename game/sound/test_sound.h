#pragma once
// Doubles and fixtures of the sound tests: a queue that hands buffers back one at a time, a queue
// over the real device that keeps a copy of every buffer written, sound units that record what is
// done with them, catalogs made in memory, a short test tune and the library's own render of it.

#include "engine/audio/sound_bank.h"
#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/pack/datapack.h"
#include "engine/data/stream.h"
#include "game/sound/bgm.h"
#include "game/sound/se_bank.h"
#include "game/sound/wave_streamer.h"
#include "music/service.h"
#include "music/write/zmwrite.h"
#include "tests/support/test_host.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace soundtest {

using Samples = std::vector<int16_t>;
constexpr int32_t bufferFrames = vqWaveOut::bufferFrames;

// Keeps a copy of every buffer written, in order; waits are on that count.
class WrittenLog {
public:
    void add(const znWaveHeader* h) {
        std::lock_guard<std::mutex> hold(mutex_);
        const auto* p = static_cast<const int16_t*>(h->data);
        buffers_.emplace_back(p, p + h->bytes / 2);
        ready_.notify_all();
    }
    // False when the count was not reached in 20 s (a hang, never a slow machine).
    bool waitFor(size_t count) {
        std::unique_lock<std::mutex> hold(mutex_);
        return ready_.wait_for(hold, std::chrono::seconds(20), [&] { return buffers_.size() >= count; });
    }
    size_t count() {
        std::lock_guard<std::mutex> hold(mutex_);
        return buffers_.size();
    }
    std::vector<Samples> buffers() {
        std::lock_guard<std::mutex> hold(mutex_);
        return buffers_;
    }
    // The buffers written so far, which the log then forgets (for long renders).
    std::vector<Samples> take() {
        std::lock_guard<std::mutex> hold(mutex_);
        return std::exchange(buffers_, {});
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<Samples> buffers_;
};

// The queue of the interleaving tests: nothing plays; the test hands buffers back one by one.
class ScriptedQueue : public vqWaveQueue {
public:
    bool supports(int32_t rate, int32_t channels, int32_t bits) override {
        return rate == 44100 && (channels == 1 || channels == 2) && (bits == 8 || bits == 16);
    }
    bool open(int32_t, int32_t, int32_t, znWaveNotify* notify) override {
        std::lock_guard<std::mutex> hold(mutex_);
        if (refuseOpen) return false;
        notify_ = notify;
        notify_->post({znWaveMessageKind::opened, nullptr});
        return true;
    }
    bool prepare(znWaveHeader* h) override {
        h->flags |= wavePrepared;
        return true;
    }
    bool unprepare(znWaveHeader* h) override {
        h->flags &= ~wavePrepared;
        return true;
    }
    bool write(znWaveHeader* h) override {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            if (refuseWrites_ > 0) {
                --refuseWrites_;
                ++refused_;
                refusedSignal_.notify_all();
                return false;
            }
            h->flags = (h->flags & ~waveDone) | waveInQueue;
            queued_.push_back(h);
        }
        written.add(h);
        return true;
    }
    bool reset() override {
        std::lock_guard<std::mutex> hold(mutex_);
        while (!queued_.empty()) giveBack();
        return true;
    }
    bool close() override {
        std::lock_guard<std::mutex> hold(mutex_);
        notify_->post({znWaveMessageKind::closed, nullptr});
        return true;
    }
    // Hands the oldest buffer back and waits for the streamer to write it again.
    bool refill() {
        const size_t before = written.count();
        {
            std::lock_guard<std::mutex> hold(mutex_);
            if (queued_.empty()) return false;
            giveBack();
        }
        return written.waitFor(before + 1);
    }
    Samples last() { return written.buffers().back(); }
    // Hands the oldest buffer back and waits until `count` writes were refused.
    bool refillRefused(int32_t count = 1) {
        std::unique_lock<std::mutex> hold(mutex_);
        if (queued_.empty()) return false;
        const int32_t before = refused_;
        giveBack();
        return refusedSignal_.wait_for(hold, std::chrono::seconds(20),
                                       [&] { return refused_ >= before + count; });
    }
    size_t queuedCount() {
        std::lock_guard<std::mutex> hold(mutex_);
        return queued_.size();
    }

    // The next `count` writes are refused (the buffer not taken).
    void refuseWrites(int32_t count) {
        std::lock_guard<std::mutex> hold(mutex_);
        refuseWrites_ = count;
    }

    WrittenLog written;
    bool refuseOpen = false;

private:
    void giveBack() {
        znWaveHeader* h = queued_.front();
        queued_.pop_front();
        h->flags = (h->flags & ~waveInQueue) | waveDone;
        notify_->post({znWaveMessageKind::done, h});
    }
    std::mutex mutex_;
    std::condition_variable refusedSignal_;
    int32_t refuseWrites_ = 0, refused_ = 0;
    znWaveNotify* notify_ = nullptr;
    std::deque<znWaveHeader*> queued_;
};

// The real device's queue, keeping a copy of what was written.
class RecordingDeviceQueue : public vqDeviceWaveQueue {
public:
    bool write(znWaveHeader* h) override {
        // Copied first: once queued the device reads it, and the streamer writes it only after it
        // comes back.
        written.add(h);
        unorderedWrites.fetch_add(1, std::memory_order_relaxed);
        {
            std::lock_guard<std::mutex> hold(mutex_);
            if (std::find(headers_.begin(), headers_.end(), h) == headers_.end()) headers_.push_back(h);
        }
        return vqDeviceWaveQueue::write(h);
    }
    // Waits until both buffers are in the device's queue: with the device stopped, nothing comes
    // back to the streamer after that.
    bool waitAllQueued() {
        for (int i = 0; i < 200000; ++i) {
            {
                std::lock_guard<std::mutex> hold(mutex_);
                znAudioDeviceGuard device; // the queue's flags change under it
                if (headers_.size() == 2 &&
                    std::all_of(headers_.begin(), headers_.end(),
                                [](znWaveHeader* h) { return (h->flags & waveInQueue) != 0; }))
                    return true;
            }
            std::this_thread::yield();
        }
        return false;
    }
    WrittenLog written;
    // The buffers written, counted without ordering the threads: a test that must leave the
    // streaming thread unordered with its own (for ThreadSanitizer) waits on this, read relaxed.
    std::atomic<size_t> unorderedWrites{0};

private:
    std::mutex mutex_;
    std::vector<znWaveHeader*> headers_;
};

// Sound units that play nothing and record every call as "play:name", "loop:name", "stop:name",
// "end:name", "vol:name=0.50". Loading a stream whose bytes are "bad" fails; each load moves the
// fake clock on by loadTicks.
class RecordingUnits : public vqSeUnits {
public:
    bool init() override { return initResult; }
    void release() override { calls.push_back("release"); }
    bool load(znAudioUnit*& out, znStream& stream, int32_t kind) override {
        int32_t size = 0;
        stream.getSize(&size);
        std::string bytes(static_cast<size_t>(size), '\0');
        if (size > 0) stream.read(bytes.data(), 1, bytes.size());
        if (clock) clock->hundredNs += loadTicks;
        loads.push_back(kind);
        if (bytes == "bad") return false;
        out = new znAudioUnit;
        return true;
    }
    void play(znAudioUnit& u, bool loop) override { calls.push_back((loop ? "loop:" : "play:") + name(u)); }
    void stop(znAudioUnit& u) override { calls.push_back("stop:" + name(u)); }
    void endLoop(znAudioUnit& u) override { calls.push_back("end:" + name(u)); }
    void setVolume(znAudioUnit& u, float v) override {
        char text[64];
        std::snprintf(text, sizeof text, "vol:%s=%.2f", name(u).c_str(), v);
        calls.push_back(text);
    }
    static std::string name(znAudioUnit& u) { return u.name() ? u.name() : "?"; }

    std::vector<std::string> calls;
    std::vector<int32_t> loads;
    bool initResult = true;
    znFakeClock* clock = nullptr;
    uint64_t loadTicks = 0;
};

// The bank over recording units (`units` points at them), with the list of `catalog` read and
// every effect of it loaded; null when any step fails.
inline std::unique_ptr<vqSe> recordingBank(const znCatalog& catalog, RecordingUnits*& units) {
    auto recording = std::make_unique<RecordingUnits>();
    units = recording.get();
    auto se = std::make_unique<vqSe>(std::move(recording));
    if (!se->init() || !se->readList(catalog)) return nullptr;
    int32_t total = 0, done = 0;
    for (int i = 0; i < 1000; ++i) {
        if (!se->loadStep(total, done)) return nullptr;
        if (done >= total) return se;
    }
    return nullptr;
}

// A catalog imported from a package made in memory: {"group/name.ext", bytes}.
inline bool makeCatalog(znCatalog& catalog, const std::map<std::string, std::string>& files) {
    dpPackage package;
    for (const auto& [path, bytes] : files) {
        const size_t slash = path.find('/'), dot = path.rfind('.');
        const std::string group = path.substr(0, slash);
        auto it = std::find_if(package.groups.begin(), package.groups.end(),
                               [&](const dpGroup& g) { return g.name == group; });
        if (it == package.groups.end()) {
            package.groups.push_back(dpGroup{});
            it = package.groups.end() - 1;
            it->name = group;
        }
        dpEntry e;
        e.name = path.substr(slash + 1, dot - slash - 1);
        e.extension = path.substr(dot + 1);
        e.data = bytes;
        it->entries.push_back(e);
    }
    const std::string bytes = dpEncode(package);
    znStream s;
    return s.openMemory(bytes.data(), static_cast<int32_t>(bytes.size())) && catalog.importStream(s);
}

inline std::string bytesOf(const zmw::Bytes& b) {
    return std::string(b.begin(), b.end());
}

inline const char* bgmIni = "volume = 0.6\nchannel = 2\nbps = 16\nsps = 44100\n";

// One second (two measures at 240 beats a minute) of a two-voice organ that never falls silent,
// looping from its start.
inline zmw::Tune testTune(int midiBase = 57) {
    zmw::Tune t;
    t.tempo = 240;
    t.units = {{"a", 0}, {"b", 1}};
    zmw::Woice w;
    w.kind = zmw::WoiceKind::voice;
    w.name = "organ";
    zmw::VoiceUnit u;
    u.volume = 100;
    u.voiceFlags = 3;
    u.wave = zmw::VoiceWave{1, 0, {{1, 128}, {2, 64}, {3, 32}}};
    u.envelope = zmw::VoiceEnvelope{100, {{1, 128}}, {1, 0}};
    w.voice.units = {u};
    t.woices = {w};
    for (int unit = 0; unit < 2; ++unit) {
        t.events.push_back({0, unit, zmw::evWoice, 0});
        t.events.push_back({0, unit, zmw::evVolume, 100});
        for (int beat = 0; beat < 8; ++beat) {
            const int midi = midiBase + unit * 7 + (beat % 4) * 2;
            t.events.push_back({beat * 480, unit, zmw::evKey, 0x6000 + (midi - 45) * 256});
            t.events.push_back({beat * 480, unit, zmw::evNote, 480});
        }
    }
    t.lastMeasure = 2;
    return t;
}

inline std::string testTuneBytes(int midiBase = 57) {
    return bytesOf(zmw::writeProject(testTune(midiBase), 5));
}

// The library's own render of a project in buffers of the streamer's size, at master volume 0.6.
class Reference {
public:
    explicit Reference(const std::string& project, float fadeIn = 0, bool loop = true) {
        service_.init();
        service_.setOutputFormat(2, 44100);
        znStream s;
        ok_ = s.openMemory(project.data(), static_cast<int32_t>(project.size())) && service_.read(&s) == 0 &&
              service_.buildTones() == 0;
        znmlPrepare p;
        p.fadeInSeconds = fadeIn;
        p.masterVolume = 0.6f;
        ok_ = ok_ && service_.prepare(&p);
        service_.setLoop(loop);
    }
    bool ok() const { return ok_; }
    Samples next() {
        Samples b(static_cast<size_t>(bufferFrames) * 2);
        if (!service_.render(b.data(), static_cast<int32_t>(b.size() * 2))) std::fill(b.begin(), b.end(), 0);
        return b;
    }
    znmlService& service() { return service_; }

private:
    znmlService service_;
    bool ok_ = false;
};

// Runs the music's update until a load in progress has been collected; the last update's result.
inline bool pumpWhileLoading(vqBgm& bgm) {
    bool ok = bgm.update();
    for (int i = 0; i < 20000 && bgm.loaderState() == vqBgm::loaderLoading; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ok = bgm.update();
    }
    return ok;
}

// The recorded error's text.
inline std::string recorded() {
    char text[256];
    errorText(text, sizeof text);
    return text;
}

inline int countLines(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

// A piece opener that holds the loader until the test lets it go, then opens from the catalog.
struct Gate {
    const znCatalog* catalog = nullptr;
    std::mutex mutex;
    std::condition_variable signal;
    bool open = false;
    std::atomic<bool> entered{false}, returned{false};
    void let() {
        std::lock_guard<std::mutex> hold(mutex);
        open = true;
        signal.notify_all();
    }
    static bool openPiece(void* context, znStream*& out, const char* name) {
        Gate& g = *static_cast<Gate*>(context);
        g.entered = true;
        {
            std::unique_lock<std::mutex> hold(g.mutex);
            g.signal.wait(hold, [&] { return g.open; });
        }
        const bool ok = g.catalog->openBgm(out, name);
        g.returned = true;
        return ok;
    }
};

inline bool isSilent(const Samples& s) {
    return std::all_of(s.begin(), s.end(), [](int16_t v) { return v == 0; });
}

} // namespace soundtest
