/*
 * Makes, empties and frees what the player owns, and keeps its output settings. init allocates the
 * tables and helpers, clearProject drops what one project put into them, and release clears first
 * and then frees the rest. The counts tell how many slots of each table are in use, and
 * initialised_ guards the setters and release.
 */
#include "music/service.h"

#include "music/detail/project.h"

#include <cmath>

znmlService::znmlService() = default;

znmlService::~znmlService() {
    release();
}

int znmlService::init() {
    if (initialised_) return znmlErrNotInit;
    auto fail = [this](int code) {
        initialised_ = true; // lets release free what was made
        release();
        return code;
    };
    text_ = new (std::nothrow) znmlText;
    master_ = new (std::nothrow) znmlMaster(io);
    events_ = new (std::nothrow) znmlEvelist;
    noiseBuilder_ = new (std::nothrow) znmlPulse_NoiseBuilder;
    if (!text_ || !master_ || !events_ || !noiseBuilder_) return fail(znmlErrNotInit);
    text_->io = events_->io = noiseBuilder_->io = io;
    if (!noiseBuilder_->init()) return fail(znmlErrNoiseBuilder);
    // The braces set the slots to null, so release can delete the overdrives even when making them
    // stopped halfway.
    delays_ = new (std::nothrow) znmlDelay* [maxDelays] {};
    overDrives_ = new (std::nothrow) znmlOverDrive* [maxOverDrives] {};
    woices_ = new (std::nothrow) znmlWoice* [maxWoices] {};
    units_ = new (std::nothrow) znmlUnit* [maxUnits] {};
    if (!delays_ || !overDrives_ || !woices_ || !units_) return fail(znmlErrMemory);
    for (int i = 0; i < maxOverDrives; ++i) {
        overDrives_[i] = new (std::nothrow) znmlOverDrive;
        if (!overDrives_[i]) return fail(znmlErrMemory);
        overDrives_[i]->io = io;
    }
    groupSums_ = new (std::nothrow) int64_t[groupSumCount]{};
    pitch_ = new (std::nothrow) znmlPulse_Frequency;
    if (!groupSums_ || !pitch_ || !pitch_->init()) return fail(znmlErrBuffers);
    pitch_->io = io;
    initialised_ = true;
    return znmlOk;
}

void znmlService::clearProject() {
    if (text_) text_->release();
    if (events_) events_->release();
    for (int i = 0; i < woiceCount_; ++i) delete woices_[i], woices_[i] = nullptr;
    for (int i = 0; i < unitCount_; ++i) delete units_[i], units_[i] = nullptr;
    for (int i = 0; i < delayCount_; ++i) delete delays_[i], delays_[i] = nullptr;
    // The overdrives stay allocated for the next project, so only their count goes back to zero.
    woiceCount_ = unitCount_ = delayCount_ = overDriveCount_ = 0;
    if (master_) master_->reset();
    loaded_ = false;
    version_ = 0;
    tonesRate_ = 0;
    currentEvent_ = znmlEvelist::none;
}

bool znmlService::release() {
    if (!initialised_) return false;
    // Must come before the tables are freed, as it deletes the objects they point to. After an
    // init that failed halfway the counts are zero, so it does not touch a missing table.
    clearProject();
    delete text_, text_ = nullptr;
    delete master_, master_ = nullptr;
    delete events_, events_ = nullptr;
    delete noiseBuilder_, noiseBuilder_ = nullptr;
    delete pitch_, pitch_ = nullptr;
    if (overDrives_)
        for (int i = 0; i < maxOverDrives; ++i) delete overDrives_[i];
    delete[] overDrives_, overDrives_ = nullptr;
    delete[] delays_, delays_ = nullptr;
    delete[] woices_, woices_ = nullptr;
    delete[] units_, units_ = nullptr;
    delete[] groupSums_, groupSums_ = nullptr;
    initialised_ = false;
    stopped_ = true;
    return true;
}

void znmlService::setOutputFormat(int32_t channels, int32_t rate) {
    if (!initialised_) return;
    if ((channels != 1 && channels != 2) || rate <= 0) {
        channels_ = rate_ = frameBytes_ = 0;
        return;
    }
    channels_ = channels;
    rate_ = rate;
    frameBytes_ = channels * 2;
}

bool znmlService::setMasterVolume(float volume) {
    if (!initialised_) return false;
    // NaN fails both comparisons and so gives 0.
    masterVolume_ = volume > 1.0f ? 1.0f : volume > 0.0f ? volume : 0.0f;
    return true;
}

void znmlService::setLoop(bool loop) {
    if (initialised_) loop_ = loop;
}

int32_t znmlService::totalSamples() const {
    if (!initialised_ || !loaded_ || master_->tempo == 0) return 0;
    // The leading double keeps the whole product out of integer arithmetic, where it could
    // overflow. Six measures of 4 beats at tempo 120 and 44100 Hz give 24 * 44100 * 60 / 120 =
    // 529200 frames.
    return znmlTrunc32(double(master_->beatNum) * master_->measureCount * rate_ * 60.0 / master_->tempo);
}
