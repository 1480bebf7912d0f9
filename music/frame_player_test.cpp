// The span renderer against a player that takes one frame at a time, each step in the order the
// frame loop is written out. Both play the same loaded project; their frames must be equal.

#include "music/test_fixture.h"
#include "music/write/demo.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace musictest;

namespace {

// Plays a read and tone-built project frame by frame. It takes the project, its tones and the built
// effect lengths from the service and keeps every playback state of its own.
class FramePlayer {
public:
    // The service must be loaded with its tones built, and must outlive the player: units keep
    // pointers to its woices and tones.
    FramePlayer(const znmlService& s, const znmlPrepare& p) : s_(s) {
        pitch_.init();
        channels_ = s.channels();
        rate_ = s.sampleRate();
        const znmlMaster& m = s.master();
        tempo_ = m.tempo;
        beatClock_ = m.beatClock;
        beatNum_ = m.beatNum;
        // A measure of 0 means not given: the prepare value comes first, then the master's, then
        // the measure count.
        const int64_t endMeasure = p.lastMeasure   ? p.lastMeasure
                                   : m.lastMeasure ? m.lastMeasure
                                                   : m.measureCount;
        const int64_t repeatMeasure = p.repeatMeasure ? p.repeatMeasure : m.repeatMeasure;
        loop_ = (p.flags & 1) != 0;
        masterVolume_ = p.masterVolume;
        // Output samples per clock: at 44100 Hz, tempo 120 and 480 clocks a beat this is 2646000 /
        // 57600 = 45.9375, so a measure of 1920 clocks takes 88200 samples.
        spc_ = static_cast<float>(double(rate_) * 60.0 / (double(tempo_) * beatClock_));
        rateFactor_ = static_cast<float>(44100.0 / rate_);
        endSample_ = samples(double(endMeasure) * beatNum_ * beatClock_);
        repeatSample_ = samples(double(repeatMeasure) * beatNum_ * beatClock_);
        position_ = samples(double(p.startMeasure) * beatNum_ * beatClock_);
        smoothing_ = rate_ / 250;
        if (p.fadeInSeconds > 0) {
            // Fade lengths count blocks of 256 frames: 0.5 s at 44100 Hz gives 22050 >> 8 = 86. A
            // fade-in shorter than one block has length 0 and is left off, because the length is a
            // divisor in frame().
            fadeLength_ = static_cast<int32_t>(double(rate_) * p.fadeInSeconds) >> 8;
            if (fadeLength_ > 0) fadeDirection_ = 1;
        }
        for (int i = 0; i < s.delayCount(); ++i) {
            const znmlDelay& d = s.delay(i);
            delays_.push_back({d.group,
                               d.length,
                               d.rateInt,
                               0,
                               {std::vector<int32_t>(d.length), std::vector<int32_t>(d.length)}});
        }
        units_.resize(static_cast<size_t>(s.unitCount()));
        current_ = s.events().head();
        resetUnits();
    }

    // The counter starts at the full length in frames and runs down, so the fade begins at full
    // level whatever a fade-in had reached.
    void fadeOut(float seconds) {
        fadeDirection_ = -1;
        fadeLength_ = static_cast<int32_t>(double(rate_) * seconds) >> 8;
        fadeCounter_ = fadeLength_ << 8;
    }

    // One frame into out[channels]; false when playback has ended with it.
    bool frame(int32_t* out) {
        // Envelopes step before the events are applied, so a note that starts in this frame is
        // mixed with its starting volume and takes its first table entry one frame later.
        for (Unit& u : units_)
            for (int i = 0; i < u.toneCount; ++i) stepEnvelope(u.tones[i]);

        // Truncation decides the frame an event falls on: with 45.9375 samples per clock, position
        // 45 is still clock 0 and position 46 is the first of clock 1.
        const int64_t c = static_cast<int64_t>(double(position_) / spc_);
        while (current_ != znmlEvelist::none && s_.events().at(current_).clock <= c) {
            const znmlEvent& e = s_.events().at(current_);
            apply(e, c);
            current_ = e.next;
        }

        // Written after the events and before the groups read it, so a pan delay of 0 hears the
        // current frame.
        for (Unit& u : units_)
            for (int k = 0; k < 2; ++k) u.ring[k][ringPosition_] = mix(u, k);

        for (int k = 0; k < channels_; ++k) {
            int64_t groups[znmlService::groupCount] = {};
            // The mask wraps the read within the 64 slots: position 0 with a delay of 10 reads
            // slot 54.
            for (const Unit& u : units_) groups[u.group] += u.ring[k][(ringPosition_ - u.panDelay[k]) & 63];
            for (int i = 0; i < s_.overDriveCount(); ++i) {
                const znmlOverDrive& od = s_.overDrive(i);
                if (!od.on) continue;
                // Overdrive clips first and amplifies afterwards, and it runs before the delays,
                // so the echoes repeat the driven sound.
                const int64_t v = std::clamp<int64_t>(groups[od.group], -od.clip, od.clip);
                groups[od.group] = static_cast<int64_t>(double(v) * od.amplification);
            }
            for (Delay& d : delays_) {
                if (!d.length) continue;
                int32_t& slot = d.buffers[k][size_t(d.index)];
                // The slot holds this group's output from d.length frames ago. The sum is written
                // back, so echoes feed on themselves: at rate 40, a 1000 returns as 400, then 160.
                groups[d.group] = znmlSat32(groups[d.group] + int64_t(slot) * d.rate / 100);
                slot = static_cast<int32_t>(groups[d.group]);
            }
            int64_t sample = 0;
            for (int64_t g : groups) sample += g;
            // The shift makes the fade move in steps of 256 frames, not frame by frame.
            if (fadeDirection_ != 0) sample = sample * (fadeCounter_ >> 8) / fadeLength_;
            // The limit also makes the later cast to int16_t exact.
            const double scaled = std::clamp(double(sample) * masterVolume_, -32767.0, 32767.0);
            out[k] = static_cast<int32_t>(scaled);
        }

        ++position_;
        ringPosition_ = (ringPosition_ + 1) & 63;
        // Units advance only after mixing, so a note's first frame plays from position 0.
        for (Unit& u : units_) advance(u);
        for (Delay& d : delays_)
            if (d.length && ++d.index >= d.length) d.index = 0;

        if (fadeDirection_ < 0) {
            // Tested before the decrement, so the frame that finds the counter at 0 is still put
            // out, silent, and is the last.
            if (fadeCounter_ <= 0) return false;
            --fadeCounter_;
        } else if (fadeDirection_ > 0 && ++fadeCounter_ >= fadeLength_ << 8) {
            fadeDirection_ = 0;
        }

        if (position_ < endSample_) return true;
        // A repeat point at or past the end has nothing to loop over.
        if (!loop_ || repeatSample_ >= endSample_) return false;
        // Starting again at the first event rebuilds the unit settings: the next frame applies the
        // whole list up to the repeat point, and notes already over by then only silence their
        // unit. The pan rings and delay buffers are not cleared, so echoes carry across the jump.
        position_ = repeatSample_;
        current_ = s_.events().head();
        resetUnits();
        return true;
    }

private:
    // life counts the frames left, release included, and onCount those before the release. counter
    // is the envelope table index while the note is on and the frames since release afterwards.
    struct Tone {
        double position = 0;
        float step = 0;
        int32_t envelopeVolume = 0, life = 0, onCount = 0, releaseStart = 0, counter = 0, releaseClocks = 0;
        const znmlTone* tone = nullptr;
        uint32_t flags = 0;
    };
    // A glide runs from keyStart to keyStart + glideDelta, with keyNow as the key in use. Each
    // channel has its own ring of past output for the pan delay.
    struct Unit {
        int64_t keyNow = 0x6000, keyStart = 0x6000, glideDelta = 0;
        int32_t glideCounter = 0, glideLength = 0;
        int32_t pan[2] = {64, 64}, panDelay[2] = {0, 0};
        int32_t ring[2][64] = {};
        int32_t volume = 104, velocity = 104, group = 0;
        float tuning = 1.0f;
        const znmlWoice* woice = nullptr;
        int toneCount = 0;
        Tone tones[znmlWoice::maxVoices];
    };
    // The constructor fills this by position, so the member order matters.
    struct Delay {
        int32_t group, length, rate, index;
        std::vector<int32_t> buffers[2];
    };

    int64_t samples(double clocks) const { return static_cast<int64_t>(clocks * spc_); }

    void resetUnits() {
        for (Unit& u : units_) {
            u.group = 0;
            u.velocity = u.volume = 104;
            u.tuning = 1.0f;
            u.glideLength = u.glideCounter = 0;
            u.pan[0] = u.pan[1] = 64;
            u.panDelay[0] = u.panDelay[1] = 0;
            // Cleared before bind(), which changes nothing for an index out of range; with no
            // woices the unit then stays silent.
            u.woice = nullptr;
            u.toneCount = 0;
            bind(u, 0);
        }
    }

    // Rebinding drops the tones that still sound and puts the key back to 0x6000, so a note has to
    // start after the woice event to be heard. An index out of range keeps the present woice.
    void bind(Unit& u, int32_t index) {
        if (index < 0 || index >= s_.woiceCount()) return;
        const znmlWoice& w = s_.woice(index);
        u.woice = &w;
        u.keyNow = u.keyStart = 0x6000;
        u.glideDelta = 0;
        for (Tone& t : u.tones) t = Tone{};
        u.toneCount = std::min(w.voiceCount, znmlWoice::maxVoices);
        for (int i = 0; i < u.toneCount; ++i) {
            const znmlVoiceUnit& v = w.voices[i];
            Tone& t = u.tones[i];
            t.tone = &w.tones[i];
            t.flags = v.voiceFlags;
            t.releaseClocks = static_cast<int32_t>(double(t.tone->release) / spc_);
            // A beat-fitted body spans one beat: 2646000 is 44100 x 60, so 22050 frames at tempo
            // 120 and tuning 1 give a step of 1.0. Otherwise the step comes from the pitch table:
            // basic key 0x4500 gives 0x6000 / 16 = index 1536.
            if (v.voiceFlags & znmlVoiceBeatFit)
                t.step = static_cast<float>(t.tone->body * double(tempo_) / (2646000.0 * v.tuning));
            else
                t.step = pitch_.at(std::clamp((0xA500 - v.basicKey) / 16, 0, znmlPulse_Frequency::size - 1)) *
                         v.tuning;
        }
    }

    static void stepEnvelope(Tone& t) {
        if (t.life <= 0 || !t.tone->envelopeLength) return;
        // While the note is on, the volume follows the table and holds its last entry beyond the
        // end. After that it falls in a line to 0: from 90 with a release of 100, count 25 gives
        // 90 - 22 = 68. A release of 0 never reaches the division.
        if (t.onCount > 0) {
            if (t.counter < t.tone->envelopeLength) t.envelopeVolume = t.tone->envelope[size_t(t.counter++)];
        } else {
            const int32_t release = t.tone->release;
            t.envelopeVolume =
                t.counter < release
                    ? static_cast<int32_t>(t.releaseStart - int64_t(t.releaseStart) * t.counter / release)
                    : 0;
            ++t.counter;
        }
    }

    void apply(const znmlEvent& e, int64_t c) {
        if (e.unit >= units_.size()) return;
        Unit& u = units_[e.unit];
        switch (e.kind) {
        case znmlEventNoteOn: {
            const int64_t endClock = int64_t(e.clock) + e.value;
            // Measured from the frame's clock, not the event's, so a note reached late is
            // shortened: one at clock 100 with length 50, applied at clock 120, sounds for 30
            // clocks.
            const int64_t g = samples(double(endClock - c));
            if (g <= 0) {
                for (Tone& t : u.tones) t.life = 0;
                break;
            }
            // A glide still under way is completed here, so the new note starts on its target key.
            u.keyStart += u.glideDelta;
            u.keyNow = u.keyStart;
            u.glideDelta = 0;
            for (int i = 0; i < u.toneCount; ++i) {
                Tone& t = u.tones[i];
                if (t.tone->body <= 0 || t.tone->samples.empty()) {
                    t.life = 0;
                    continue;
                }
                int64_t life = g;
                if (t.tone->release > 0) {
                    // A release may run until the unit's next note or the end of the tune. With
                    // 22050 frames on, a release of 4410 and the next note 24000 frames away, life
                    // is 24000 and not 26460.
                    int64_t until = endSample_ - samples(double(c));
                    for (int32_t j = e.next; j != znmlEvelist::none; j = s_.events().at(j).next) {
                        const znmlEvent& n = s_.events().at(j);
                        // The list is ordered by clock, so nothing after this point can cut the
                        // release short.
                        if (n.clock > endClock + t.releaseClocks) break;
                        if (n.kind == znmlEventNoteOn && n.unit == e.unit) {
                            until = samples(double(n.clock - c));
                            break;
                        }
                    }
                    life = std::min<int64_t>(t.tone->release + g, until);
                }
                if (life > 0) {
                    t.life = static_cast<int32_t>(life);
                    t.onCount = static_cast<int32_t>(g);
                    t.position = 0;
                    t.counter = 0;
                    t.envelopeVolume = t.releaseStart = t.tone->envelopeLength ? 0 : 128;
                }
            }
            break;
        }
        case znmlEventKey:
            // The glide starts from the key sounding now, even in the middle of an earlier glide.
            u.keyStart = u.keyNow;
            u.glideDelta = e.value - u.keyNow;
            u.glideCounter = 0;
            break;
        case znmlEventPanVolume:
            // 64 leaves both channels full. A lower value weakens channel 1 and a higher one
            // channel 0: 32 gives 64 and 32, 96 gives 32 and 64. Mono ignores pan.
            u.pan[0] = u.pan[1] = 64;
            if (channels_ == 2 && e.value < 64) u.pan[1] = e.value;
            if (channels_ == 2 && e.value >= 64) u.pan[0] = 128 - e.value;
            break;
        case znmlEventVelocity:
            u.velocity = e.value;
            break;
        case znmlEventVolume:
            u.volume = e.value;
            break;
        case znmlEventPortamento:
            u.glideLength = static_cast<int32_t>(double(e.value) * spc_);
            break;
        case znmlEventWoice:
            bind(u, e.value);
            break;
        case znmlEventGroup:
            // The group indexes a fixed array in frame(), so a value outside it is dropped.
            if (e.value >= 0 && e.value < znmlService::groupCount) u.group = e.value;
            break;
        case znmlEventTuning:
            // The event carries the bits of a float in its integer value.
            std::memcpy(&u.tuning, &e.value, 4);
            break;
        case znmlEventPanTime:
            u.panDelay[0] = u.panDelay[1] = 0;
            // The ring holds 64 slots: no delay reaches past them.
            if (channels_ == 2)
                u.panDelay[e.value >= 64 ? 0 : 1] =
                    std::min(std::min(e.value >= 64 ? e.value - 64 : 64 - e.value, 63) * 44100 / rate_, 63);
            break;
        default:
            break;
        }
    }

    // One unit's output for one channel. The divisions truncate one after another, so their order
    // affects the result: 1000 at velocity and volume 104 becomes 812, then 659. Reordering them
    // could break the exact match with the service.
    int32_t mix(const Unit& u, int k) const {
        int64_t sum = 0;
        for (int i = 0; i < u.toneCount; ++i) {
            const Tone& t = u.tones[i];
            if (t.life <= 0) continue;
            // The fraction is cut off, so a frame is repeated or skipped but not interpolated.
            const size_t frame = static_cast<size_t>(t.position);
            const auto& samples = t.tone->samples;
            auto at = [&](int channel) {
                return frame * 2 + channel < samples.size() ? samples[frame * 2 + channel] : 0;
            };
            const int64_t sample = channels_ == 1 ? (at(0) + at(1)) / 2 : at(k);
            int64_t e = sample * u.velocity / 128 * u.volume / 128 * u.pan[k] / 64;
            if (t.tone->envelopeLength) e = e * t.envelopeVolume / 128;
            // Scales the last frames down to avoid an abrupt stop: at 44100 Hz smoothing_ is 176,
            // so a life of 88 halves the value.
            if ((t.flags & znmlVoiceSmoothEnd) && t.life < smoothing_) e = t.life * e / smoothing_;
            sum += e;
        }
        return znmlSat32(sum);
    }

    void advance(Unit& u) const {
        if (u.glideLength > 0 && u.glideDelta != 0) {
            if (u.glideCounter < u.glideLength) {
                ++u.glideCounter;
                // With a delta of 1000 over 100 frames, frame 25 stands 250 above keyStart. On
                // reaching the length, the delta is folded into keyStart and the glide is over.
                u.keyNow = static_cast<int64_t>(
                    double(u.glideCounter) * double(u.glideDelta) / u.glideLength + double(u.keyStart));
            }
            if (u.glideCounter >= u.glideLength) {
                u.keyStart += u.glideDelta;
                u.glideDelta = 0;
                u.keyNow = u.keyStart;
            }
        } else {
            // Without a portamento length the key jumps straight to its target.
            u.keyNow = u.keyStart + u.glideDelta;
        }
        // Tones are stored at 44100 Hz, so output at 22050 Hz must step through them twice as
        // fast.
        const float pitch = pitch_.forKey(u.keyNow) * rateFactor_;
        for (int i = 0; i < u.toneCount; ++i) {
            Tone& t = u.tones[i];
            if (t.life <= 0) continue;
            if (--t.life <= 0) continue;
            --t.onCount;
            t.position += double(t.step) * double(u.tuning) * double(pitch);
            if (t.position >= t.tone->body) {
                if (t.flags & znmlVoiceLoop) {
                    // Subtracting the body keeps the fraction of the position, so the loop stays
                    // in tune; a step longer than the whole body falls back to 0.
                    t.position -= t.tone->body;
                    if (t.position >= t.tone->body) t.position = 0;
                } else {
                    t.life = 0;
                }
            }
            // onCount passes 0 once per note. The volume reached is frozen here as the start of
            // the release, and the counter begins again to count release frames.
            if (t.onCount == 0 && t.tone->envelopeLength) {
                t.releaseStart = t.envelopeVolume;
                t.counter = 0;
            }
        }
    }

    const znmlService& s_;
    znmlPulse_Frequency pitch_;
    int32_t channels_ = 2, rate_ = 44100;
    float tempo_ = 120;
    int32_t beatClock_ = 480, beatNum_ = 4;
    bool loop_ = true;
    float masterVolume_ = 1, spc_ = 0, rateFactor_ = 1;
    int64_t position_ = 0, endSample_ = 0, repeatSample_ = 0;
    int32_t smoothing_ = 0, fadeDirection_ = 0, fadeCounter_ = 0, fadeLength_ = 0, ringPosition_ = 0;
    int32_t current_ = znmlEvelist::none;
    std::vector<Unit> units_;
    std::vector<Delay> delays_;
};

// Renders `frames` frames with the service in calls of `pieces` frames in turn, and the same frames
// with the frame player; both start from `p`, and a fade-out starts after `fadeAfter` frames.
struct Renders {
    std::vector<int16_t> spans, frames;
    bool spansStopped = false;
    int64_t framePlayerEnd = -1; // the frame that ended playback, or -1
};

class SpanRendering : public Player {
protected:
    Renders renderBoth(const zmw::Tune& t, int32_t frames, std::vector<int32_t> pieces, znmlPrepare p = {},
                       int32_t fadeAfter = -1, float fadeSeconds = 0) {
        Renders r;
        EXPECT_TRUE(load(t, 5, &p));
        const int32_t channels = service.channels();
        // Made after load(), because it copies the format, tempo and delay lengths from the loaded
        // service.
        FramePlayer reference(service, p);
        r.spans.assign(size_t(frames) * channels, 0);
        r.frames.assign(size_t(frames) * channels, 0);
        for (int32_t done = 0, i = 0; done < frames; ++i) {
            if (done == fadeAfter) service.fadeOut(fadeSeconds);
            int32_t n = std::min(pieces[size_t(i) % pieces.size()], frames - done);
            // Ends a call exactly at fadeAfter, so the service starts its fade on the same frame
            // as the player: with pieces of 4096 and a fade at 1000, the calls are 1000, 4096 and
            // 2904 frames.
            if (fadeAfter > done) n = std::min(n, fadeAfter - done);
            EXPECT_TRUE(service.render(r.spans.data() + size_t(done) * channels, n * service.frameBytes()));
            done += n;
        }
        r.spansStopped = service.isStopped();
        int32_t out[2];
        for (int32_t f = 0; f < frames; ++f) {
            if (f == fadeAfter) reference.fadeOut(fadeSeconds);
            const bool more = reference.frame(out);
            for (int k = 0; k < channels; ++k)
                r.frames[size_t(f) * channels + k] = static_cast<int16_t>(out[k]);
            // Frames after the end keep the zeros they were assigned, so the comparison also fails
            // if the service makes sound after stopping.
            if (!more) {
                r.framePlayerEnd = f;
                break;
            }
        }
        return r;
    }

    // The first frame where the two differ, or -1.
    static int64_t firstDifference(const Renders& r, int channels) {
        // Both vectors have the same size, as mismatch() needs here. Dividing by the channels
        // turns a sample index into a frame: stereo sample 7 lies in frame 3.
        const auto m = std::mismatch(r.spans.begin(), r.spans.end(), r.frames.begin());
        return m.first == r.spans.end() ? -1 : (m.first - r.spans.begin()) / channels;
    }
    // Two silent renders would compare equal, so the tests use this to show that something was
    // played.
    static bool sounds(const std::vector<int16_t>& v) {
        return std::any_of(v.begin(), v.end(), [](int16_t x) { return x != 0; });
    }
};

constexpr int32_t demoFrames = 9 * 88200; // nine measures at tempo 120

TEST_F(SpanRendering, DemoTuneThroughItsLoop) {
    znmlPrepare p;
    p.flags = 1;
    // The uneven piece sizes move the call boundaries about, since the output must not depend on
    // how the frames are split. Looping is on, so neither side may end.
    const Renders r = renderBoth(zmw::demoTune(), demoFrames + 100000, {4096, 1000, 333, 1, 64, 65}, p);
    EXPECT_TRUE(sounds(r.frames));
    EXPECT_EQ(firstDifference(r, 2), -1);
    EXPECT_EQ(r.framePlayerEnd, -1);
    EXPECT_FALSE(r.spansStopped);
}

TEST_F(SpanRendering, StressProject) {
    const Renders r = renderBoth(zmw::stressTune(), 3 * 44100, {4096, 777});
    EXPECT_TRUE(sounds(r.frames));
    EXPECT_EQ(firstDifference(r, 2), -1);
}

TEST_F(SpanRendering, DemoTuneInMonoAndAt22050) {
    // The format is set before renderBoth() loads the tune, so tones, delays and the frame player
    // all use it.
    service.setOutputFormat(1, 44100);
    Renders r = renderBoth(zmw::demoTune(), 5 * 44100, {4096, 100});
    EXPECT_TRUE(sounds(r.frames));
    EXPECT_EQ(firstDifference(r, 1), -1);

    // Half the rate: pan times and glides in samples halve, the pitch steps double.
    service.setOutputFormat(2, 22050);
    r = renderBoth(zmw::demoTune(), 5 * 22050, {4096, 100});
    EXPECT_TRUE(sounds(r.frames));
    EXPECT_EQ(firstDifference(r, 2), -1);
}

TEST_F(SpanRendering, FadesInAndOutEndingInsideASpan) {
    // Out over 0.1 s: length trunc(4410) >> 8 = 17, so playback ends 17 x 256 + 1 = 4353 frames
    // after the fade starts at frame 1000, inside a span of 64.
    Renders r = renderBoth(zmw::demoTune(), 8000, {4096}, {}, 1000, 0.1f);
    EXPECT_EQ(r.framePlayerEnd, 1000 + 4352);
    EXPECT_TRUE(r.spansStopped);
    // Frames 4000 to 4999 lie within the fade, where its factor goes from 5/17 down to 1/17, so
    // the tune must still be heard there.
    EXPECT_TRUE(sounds(std::vector<int16_t>(r.frames.begin() + 2 * 4000, r.frames.begin() + 2 * 5000)));
    EXPECT_EQ(firstDifference(r, 2), -1);

    znmlPrepare p;
    // 86 blocks of 256 are 22016 frames, so 30000 frames also cover the return to full level.
    p.fadeInSeconds = 0.5f;
    r = renderBoth(zmw::demoTune(), 30000, {4096, 3}, p);
    EXPECT_EQ(firstDifference(r, 2), -1);
}

TEST_F(SpanRendering, ShortLoopAtTempo130) {
    // Two measures at 130, repeating from the second: the end, 2 x 1920 x 42.4038467 = 162830.77...,
    // falls inside a span, and notes reach past it into their release.
    zmw::Woice w = levelWoice({48, -20});
    w.voice.units[0].envelope = zmw::VoiceEnvelope{100, {{1, 128}, {5, 90}}, {20, 0}};
    // Loop the body and fade the tone's last samples.
    w.voice.units[0].voiceFlags = 1 | 2;
    zmw::Tune t = oneUnit(130, w);
    t.woices.push_back(rampWoice(3000));
    t.units.push_back({"u1", 2});
    t.lastMeasure = 2;
    t.repeatMeasure = 1;
    t.delays = {{0, 2, 40, 8}};
    for (int beat = 0; beat < 8; ++beat) {
        t.events.push_back({beat * 480 + 7, 0, zmw::evNote, 400});
        t.events.push_back({beat * 480 + 7, 0, zmw::evKey, 0x6000 + beat * 300});
        t.events.push_back({beat * 480 + 100, 1, zmw::evNote, 333});
    }
    // It also starts before the unit's note from 3367 to 3767 is over, and so cuts it short.
    t.events.push_back({3600, 0, zmw::evNote, 700}); // past the end
    znmlPrepare p;
    p.flags = 1;
    // After the first pass each loop adds about 81415 frames, so this length goes round four times
    // and some 5000 frames into a fifth.
    const Renders r = renderBoth(t, 3 * 162830 + 5000, {4096, 999}, p);
    EXPECT_TRUE(sounds(r.frames));
    EXPECT_EQ(firstDifference(r, 2), -1);
    EXPECT_EQ(r.framePlayerEnd, -1);
}

} // namespace
