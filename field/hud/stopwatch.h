#pragma once
// The room's stopwatch: a counter of updates drawn in font1 as minutes, seconds and hundredths
// ("01'02\"08"), right-aligned. Stopped, it blinks: hidden 4 updates in 15. Two words of it are
// kept in the saved field state, 8 bytes: the first kept word, then the second (int32 each,
// little-endian); a record that cannot give both restores 610 and 0.

#include <cstdint>

class vqFont;
class vqRecordIo;

class vqStopwatch {
public:
    static constexpr int32_t defaultFirstWord = 610;
    static constexpr int32_t textSize = 24;

    // Every field step: the value grows by the step while running; the tick count always grows.
    void tick() {
        if (isRunning()) value += static_cast<uint32_t>(step);
        ++ticks;
    }
    // The field's play reset: stopped, the value, the second kept word and the tick count 0.
    void reset();
    void start() { running = 1; }
    void stop() { running = 0; }
    bool isRunning() const { return (running & 0xff) != 0; }
    // Shown while running, else when the tick count mod 15 is above 3.
    bool visible() const { return isRunning() || ticks % 15 > 3; }
    // The value as "%02u'%02u\"%02u": minutes, seconds, hundredths (60 updates a second).
    void text(char (&out)[textSize]) const;
    // In the font (the game's font1), right-aligned at (x, y), when visible; nothing without one.
    void draw(vqFont* font, float x, float y) const;

    bool writeSlot(vqRecordIo& io) const;
    // On any failure the first kept word becomes 610, the second 0, and the result is false.
    bool readSlot(vqRecordIo& io);

    uint16_t running = 0; // tested by its low byte
    int32_t step = 1;
    uint32_t value = 0; // in updates
    int32_t defaultWord = defaultFirstWord;
    int32_t secondWord = 0;
    int32_t firstWord = 0;
    uint32_t ticks = 0;
};
