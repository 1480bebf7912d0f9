#pragma once
// Timing of game logic: a fixed number of updates per second (60, or the fast rate of the options
// toggled with F3) decoupled from the display by an accumulator in whole rate units; instflip runs
// one update a frame and paces frames to 16 ms. Also the file "refrate.bin" that keeps the chosen
// rate; the key and mouse latches are the interface's (ui/input/input_latch.h).

#include "ui/input/input_latch.h"

#include <cstdint>

class znStream;
class znTextTable;
class zniLoopClock;

struct vqFrameTimer {
    int32_t baseRate = 60;
    int32_t fastRate = 60;
    int32_t currentRate = 60;
    int32_t displayRate = 60;
    int32_t accumulator = 0;
    bool instflip = false;
};

// Rates a stored or chosen value may take; anything else means the base rate.
constexpr int32_t minimumRate = 10;
constexpr int32_t maximumRate = 960;

// "option.ini" in the writable root, parsed like a configuration section.
bool openOptionIni(znTextTable& out);
// What a first start writes there when there is no "option.ini": the OpenGL renderer, quick talk off.
inline constexpr char defaultOptionText[] = "draw = OpenGL\nquicktalk = no\n";
// Writes the default options when nothing of that name is there; a file the player changed (or
// cannot read) is kept. True when a file of that name is there afterwards.
bool writeDefaultOptions();
// instflip "yes", and speedmode: fast rate = truncate(60 x min(speedmode, 16)); a speedmode that is
// not a finite number is ignored.
void applyFrameOptions(vqFrameTimer& timer, const znTextTable& options);
// "rfr210330b" then the int32 rate; a rate outside 10..960 gives the base rate.
bool readRefreshRate(znStream& stream, vqFrameTimer& timer);
bool writeRefreshRate(znStream& stream, const vqFrameTimer& timer);
void refreshRateBytes(const vqFrameTimer& timer, uint8_t (&out)[14]);
// The rate F3 switches to: fast from base, base from anything else; below 10 the base rate.
int32_t toggledRate(const vqFrameTimer& timer);

// Without vertical sync a present comes back at once and the accumulator would run logic many
// times too fast: a frame that ends well before one display period after the previous one sleeps
// out the rest of the period.
class vqFramePacer {
public:
    void afterPresent(zniLoopClock& clock, int32_t displayRate);
    void reset() { last_ = 0; }

private:
    uint64_t last_ = 0;
};
