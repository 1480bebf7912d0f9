/*
 * Plays one background piece at a time. Requests from the main thread only set fields; update()
 * turns them, one step per call, into a job for the loader or a play command, while a stop or
 * volume change is posted at once. render(), called for each refill of the output, takes the
 * posted command and moves the output state, which update() reads back to learn when the loader
 * may run again. Nothing is accepted before init() succeeds, and a piece must be named, then
 * loaded, then played, with update() called in between. The profile functions at the end save and
 * restore just the request, not the sound.
 */
#include "game/sound/bgm.h"

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/log.h"
#include "engine/data/stream.h"
#include "engine/data/text_table.h"
#include "game/save/record_io.h"
#include "music/service.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

bool openFromCatalog(void* context, znStream*& out, const char* name) {
    return static_cast<const znCatalog*>(context)->openBgm(out, name);
}

void sleepMs(int32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The restart waits at most this many rounds of 10 ms for the output to go idle.
constexpr int32_t restartRounds = 200;

} // namespace

vqBgm::vqBgm() = default;

vqBgm::~vqBgm() {
    release();
}

void vqBgm::setPieceOpener(vqBgmOpenPiece open, void* context) {
    openPiece_ = open;
    openContext_ = context;
}

// Sets ready_ last, so a refill that comes while the output is still opening gets false from
// render(). Any failure goes through release(), which copes with whatever part was made.
bool vqBgm::init(const znCatalog& catalog) {
    if (ready()) return false;
    znTextTable table;
    const char* keys[4] = {"volume", "channel", "bps", "sps"};
    const char* values[4] = {};
    bool ok = catalog.loadIni(table, "bgm", true);
    // Stops at the first missing key; the conversions below run only when all four values were
    // found, so none of them meets a null pointer.
    for (int i = 0; ok && i < 4; ++i) ok = table.getCell(values[i], 1, keys[i]);
    const float volume = ok ? std::strtof(values[0], nullptr) : 0.0f;
    const int32_t channels = ok ? static_cast<int32_t>(std::strtol(values[1], nullptr, 10)) : 0;
    const int32_t bits = ok ? static_cast<int32_t>(std::strtol(values[2], nullptr, 10)) : 0;
    const int32_t rate = ok ? static_cast<int32_t>(std::strtol(values[3], nullptr, 10)) : 0;
    // The player renders 16-bit frames and the device runs at one rate: anything else would play
    // as noise, or at the wrong speed.
    if (ok && (rate != 44100 || (channels != 1 && channels != 2) || bits != 16)) {
        logPrintf("bgm-fmt:%d,%d,%d", channels, bits, rate);
        ok = false;
    }
    if (ok) {
        commandLock_.create();
        loader_ = std::make_unique<znwThread>();
        service_ = std::make_unique<znmlService>();
        ok = loader_->init() && service_->init() == 0;
    }
    if (ok) {
        service_->setOutputFormat(channels, rate);
        service_->setMasterVolume(volume);
        configuredVolume_ = volume;
        catalog_ = &catalog;
        // An opener set beforehand is kept. The default one is set again on each init, because its
        // context must be the catalog given now and not that of an earlier init.
        if (!openPiece_ || openPiece_ == openFromCatalog)
            setPieceOpener(openFromCatalog, const_cast<znCatalog*>(&catalog));
        loaderState_ = loaderIdle;
        command_ = 0;
        volumeChangePending_ = false;
        outputState_ = outputIdle;
        playRequest_ = loadRequest_ = loading_ = loaded_ = resume_ = false;
        output_ = std::make_unique<vqWaveOut>(queue_);
        ok = output_->open(rate, channels, bits, sampleCallback, this);
    }
    if (!ok) {
        release();
        errorSet("prep-bgm");
        return false;
    }
    ready_.store(true);
    return true;
}

// A null name counts as the empty one. True needs a finished load as well as the same name, so it
// is false between requestName() and the end of the load.
bool vqBgm::isCurrent(const char* name) {
    if (!ready()) return false;
    if (!name) name = "";
    if (std::strlen(name) >= nameBytes) {
        errorSet("bgmn-ov:%s", name);
        return false;
    }
    return loaded_ && std::strcmp(requestedName_, name) == 0;
}

bool vqBgm::isLoadPending() const {
    return ready() && requestedName_[0] && !loaded_;
}

// The flags are cleared before the length check: a name that is too long leaves the old name in
// place but no longer loaded. 15 bytes fit, 16 are refused, since the last byte must stay zero.
bool vqBgm::requestName(const char* name) {
    if (!ready()) return false;
    loaded_ = false;
    resume_ = false;
    const size_t length = name ? std::strlen(name) : 0;
    if (length >= nameBytes) {
        errorSet("bgmn-ov:%s", name);
        return false;
    }
    std::memset(requestedName_, 0, sizeof requestedName_);
    if (length) std::memcpy(requestedName_, name, length);
    return true;
}

// With no name set this still returns true, but nothing is queued.
bool vqBgm::requestLoad() {
    if (!ready()) return false;
    resume_ = false;
    loaded_ = false;
    loadRequest_ = requestedName_[0] != 0;
    return true;
}

// Only records the play; update() posts it once no load is waiting or running. A second request
// before that replaces the first. Just a looped piece is marked to resume.
bool vqBgm::requestPlay(float fadeInSeconds, bool loop) {
    if (!ready()) return false;
    playRequest_ = true;
    playArgument_ = fadeInSeconds;
    playLoop_ = loop;
    resume_ = loop;
    return true;
}

// The block holds a single command, so a stop replaces a play that no refill has taken yet.
void vqBgm::postStop(float seconds) {
    commandLock_.enter();
    command_ = 1;
    commandArgument_ = seconds;
    commandLock_.leave();
}

bool vqBgm::requestStop(float seconds) {
    if (!ready()) return false;
    resume_ = false;
    playRequest_ = false;
    postStop(seconds);
    return true;
}

// volumeRequest_ is the main thread's copy, kept for the profile record; volumeFactor_ goes to the
// output thread. The factor scales the configured volume: 0.6 configured and 0.5 here give 0.3.
bool vqBgm::setVolume(float volume) {
    if (!ready()) return false;
    volumeRequest_ = volume;
    commandLock_.enter();
    volumeChangePending_ = true;
    volumeFactor_ = volume;
    commandLock_.leave();
    return true;
}

// Needs a started job. If the wait runs out, loading_ stays true so that release() still waits for
// the job. A failure or timeout leads to loaderFailed, which only a new init leaves.
bool vqBgm::collectLoad(double seconds) {
    uint8_t result = 0;
    const bool ended = loader_->wait(seconds, &result);
    if (ended) loading_ = false;
    if (ended && result) {
        loaded_ = true;
        // The output thread takes a pending volume change in every refill, idle or not, and
        // writes the master volume under this lock: a volume set during the load meets this.
        commandLock_.enter();
        service_->setMasterVolume(configuredVolume_);
        commandLock_.leave();
        loaderState_ = loaderIdle;
        return true;
    }
    errorSet("vbgm-jo");
    loaderState_ = loaderFailed;
    return false;
}

// A load goes before a play. With both requested in one frame, one call starts the job, a later
// one collects it, and the call after that posts the play. The state then stays loaderPlayPosted
// until the output has ended, which keeps the next load out of a player still in use.
bool vqBgm::update() {
    if (!ready()) return false;
    switch (loaderState_) {
    case loaderIdle:
        // A name cleared since the load was asked for (a slot read, a new game) leaves nothing to
        // load; a job for no name would fail and stop the music for good.
        if (loadRequest_ && !requestedName_[0]) loadRequest_ = false;
        if (loadRequest_) {
            loadRequest_ = false;
            // The worker reads this copy, so the main thread may name another piece while the job
            // runs.
            std::memcpy(loadingName_, requestedName_, nameBytes);
            loading_ = true;
            if (!loader_->start(loadJobEntry, this, "bgm-ld")) {
                loading_ = false;
                errorSet("vbgm-be");
                loaderState_ = loaderFailed;
                return false;
            }
            loaderState_ = loaderLoading;
        } else if (playRequest_) {
            playRequest_ = false;
            commandLock_.enter();
            command_ = 2;
            commandArgument_ = playArgument_;
            commandLoop_ = playLoop_;
            commandStartSample_ = 0;
            commandLock_.leave();
            loaderState_ = loaderPlayPosted;
        }
        return true;
    case loaderLoading:
        // Asking first keeps the frame from blocking in the wait while the job is still reading.
        if (loader_->isBusy()) return true;
        return collectLoad(0.1);
    case loaderPlayPosted:
        if (!isPlayPending()) loaderState_ = loaderIdle;
        return true;
    default:
        return false;
    }
}

// A posted play counts before any refill has taken it. Otherwise update() would see an idle output
// in that gap, go back to loaderIdle and could start a load just as the play begins.
bool vqBgm::isPlayPending() {
    if (!ready()) return false;
    commandLock_.enter();
    const bool pending = command_ == 2 || outputState_ == outputPlaying || outputState_ == outputFading;
    commandLock_.leave();
    return pending;
}

bool vqBgm::isBusy() {
    if (!ready()) return false;
    commandLock_.enter();
    const int32_t output = outputState_;
    const int32_t command = command_;
    commandLock_.leave();
    switch (loaderState_) {
    case loaderLoading:
    case loaderPlayPosted:
        return true;
    case loaderFailed:
        return false;
    default:
        return command == 2 || loading_ || playRequest_ || loadRequest_ || output == outputPlaying ||
               output == outputFading;
    }
}

int32_t vqBgm::outputState() {
    if (!ready()) return outputIdle;
    commandLock_.enter();
    const int32_t state = outputState_;
    commandLock_.leave();
    return state;
}

void vqBgm::setPaused(bool paused) {
    if (output_) output_->setPaused(paused);
}

void vqBgm::stopForRestart() {
    if (!ready()) return;
    resume_ = false;
    playRequest_ = false;
    postStop(0.1f);
    // A load always ends: take it first, so that what remains is only the output's.
    if (loaderState_ == loaderLoading) collectLoad(-1);
    // update() has to run in the loop, as it alone takes the loader from loaderPlayPosted back to
    // idle, and isBusy() stays true until then. 200 rounds of 10 ms make the 2 s limit.
    for (int32_t round = 0; round < restartRounds && isBusy(); ++round) {
        update();
        sleepMs(10);
    }
    if (!isBusy()) return;
    // The output never came round (paused, or the device stopped calling back).
    commandLock_.enter();
    outputState_ = outputIdle;
    command_ = 0;
    commandLock_.leave();
    // A refill that read the old state finishes before anything may load into the player.
    output_->sync();
    if (loaderState_ == loaderPlayPosted) loaderState_ = loaderIdle;
    logPrintf("bgmrst:idle");
}

void vqBgm::shutdown() {
    if (!ready()) return;
    resume_ = false;
    playRequest_ = false;
    postStop(0);
    // Logs 0, 2, 4, 6 and 8 if the output never goes idle, sleeping about half a second in all.
    for (int32_t round = 0; round < 5; ++round) {
        update();
        logPrintf("bgmexit(%d).", round * 2);
        if (!isBusy()) break;
        sleepMs(100);
    }
}

// Also serves a failed init and the destructor, so each pointer is tested before use.
void vqBgm::release() {
    // The job reads into the player: it is collected before anything goes. The output goes next,
    // so that no refill meets a service half released.
    if (loading_ && loader_) loader_->wait(-1, nullptr);
    loading_ = false;
    if (output_) output_->close();
    ready_.store(false);
    output_.reset();
    if (service_) service_->release();
    service_.reset();
    loader_.reset();
    commandLock_.destroy();
    catalog_ = nullptr;
}

uint8_t vqBgm::loadJobEntry(void* self) {
    return static_cast<vqBgm*>(self)->loadJob() ? 1 : 0;
}

// Runs on the loader's thread. The two service calls report success as 0, and tones are built only
// after a good read; the stream is deleted either way.
bool vqBgm::loadJob() {
    znStream* stream = nullptr;
    if (!openPiece_ || !openPiece_(openContext_, stream, loadingName_)) return false;
    const bool ok = service_->read(stream) == 0 && service_->buildTones() == 0;
    deleteStream(stream);
    return ok;
}

bool vqBgm::sampleCallback(void* owner, void* buffer, uint32_t& written, uint32_t length) {
    return static_cast<vqBgm*>(owner)->render(buffer, written, length);
}

// Starts at the configured volume, so a factor from an earlier setVolume() does not carry over to
// a new play.
void vqBgm::startPlay() {
    znmlPrepare p;
    p.startSample = commandStartSample_;
    p.fadeInSeconds = commandArgument_;
    p.masterVolume = configuredVolume_;
    if (!service_->prepare(&p)) {
        outputState_ = outputFailed;
        return;
    }
    service_->setLoop(commandLoop_);
    outputState_ = outputPlaying;
}

void vqBgm::startFadeOut(float seconds) {
    // Written as a negation so that NaN ends the music at once too, like zero and negative times.
    if (!(seconds > 0)) {
        outputState_ = outputIdle; // no longer rendered
        return;
    }
    service_->fadeOut(seconds);
    outputState_ = outputFading;
}

// A false return means this refill has no music, and written is left untouched. The state is
// copied under the lock and the samples are made after it is released, so the main thread never
// waits for the rendering.
bool vqBgm::render(void* buffer, uint32_t& written, uint32_t length) {
    if (!ready()) return false;
    commandLock_.enter();
    switch (outputState_) {
    case outputIdle:
        if (command_ == 2) startPlay();
        break;
    case outputPlaying:
        if (!service_->initialised() || service_->isStopped())
            outputState_ = outputIdle;
        else if (command_ == 1)
            startFadeOut(commandArgument_);
        break;
    case outputFading:
        if (command_ == 1)
            startFadeOut(commandArgument_);
        else if (command_ == 2)
            startPlay();
        else if (service_->isStopped())
            outputState_ = outputIdle;
        break;
    default: // start failed: commands are dropped
        break;
    }
    // Comes after the command, so a volume change pending in the same refill as a play wins over
    // the configured volume set by startPlay().
    if (volumeChangePending_) {
        volumeChangePending_ = false;
        service_->setMasterVolume(configuredVolume_ * volumeFactor_);
    }
    // Cleared whether or not it was acted on: a stop that arrives while idle must not linger and
    // end the next piece.
    command_ = 0;
    const int32_t state = outputState_;
    commandLock_.leave();
    if (state != outputPlaying && state != outputFading) return false;
    if (!service_->render(buffer, static_cast<int32_t>(length))) return false;
    written = length;
    return true;
}

// The name field is always 65 bytes, at most 15 of them name and the rest zero.
bool vqBgm::writeSlot(vqRecordIo& io) const {
    char name[slotNameBytes] = {};
    std::memcpy(name, requestedName_, strnlen(requestedName_, nameBytes - 1));
    return io.write(name, 1, slotNameBytes) && recordWriteU8(io, resume_ ? 1 : 0) &&
           recordWriteF32(io, volumeRequest_);
}

namespace {
struct vqBgmSlot {
    char name[vqBgm::slotNameBytes] = {};
    uint8_t resume = 0;
    float volume = 0;
};
// Must read in the order writeSlot() writes. A short name fills the first 16 bytes and leaves the
// others zero.
bool readBgmSlot(vqRecordIo& io, bool shortName, vqBgmSlot& out) {
    return io.read(out.name, 1, shortName ? vqBgm::oldSlotNameBytes : vqBgm::slotNameBytes) &&
           recordReadU8(io, out.resume) && recordReadF32(io, out.volume);
}
} // namespace

bool vqBgm::checkSlot(vqRecordIo& io, bool shortName) {
    vqBgmSlot slot;
    return readBgmSlot(io, shortName, slot);
}

// Resets the request only; music already playing and its volume are not touched.
void vqBgm::clearSlotState() {
    std::memset(requestedName_, 0, sizeof requestedName_);
    loaded_ = false;
    resume_ = false;
    volumeRequest_ = 1.0f;
}

// Reads the whole part into a local first, so a failed read changes nothing. It neither loads nor
// plays, and the volume is only stored: the caller has to make those requests.
bool vqBgm::readSlot(vqRecordIo& io, bool shortName) {
    vqBgmSlot slot;
    if (!readBgmSlot(io, shortName, slot)) return false;
    const char* name = slot.name;
    const uint8_t resume = slot.resume;
    const float volume = slot.volume;
    // Older records need not end the name: at most 15 bytes are kept.
    std::memset(requestedName_, 0, sizeof requestedName_);
    std::memcpy(requestedName_, name, strnlen(name, nameBytes - 1));
    resume_ = resume != 0;
    // NaN and infinity become 1 and -0.5 becomes 0, while 2.5 stays, as there is no upper limit.
    volumeRequest_ = !std::isfinite(volume) ? 1.0f : volume < 0 ? 0.0f : volume;
    loaded_ = false;
    return true;
}
