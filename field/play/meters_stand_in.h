#pragma once
// Stand-in for the HUD meters and the stopwatch until their issue lands: a meter loads its section
// ("type" none, capcell, meter or unique; any other word fails with the section's name), keeps its
// bindings and flash state and draws nothing; the stopwatch ticks and keeps its two saved words.

#include <cstdint>

class vqRecordIo;
class znCatalog;

class vqMeter {
public:
    bool load(const znCatalog& catalog, const char* section);
    void bindShort(const int16_t* value, const int16_t* maximum);
    void bindInt(const int32_t* value, const int32_t* maximum);
    void resync();
    void update();
    int32_t boundValue() const;
    int32_t boundMaximum() const;

    int32_t kind = 0; // 0 none, 1 cells, 2 bar, 3 unique
    int16_t flashUp = 0, flashDown = 0, flashPeriod = 2;
    const int16_t* value16 = nullptr;
    const int16_t* maximum16 = nullptr;
    const int32_t* value32 = nullptr;
    const int32_t* maximum32 = nullptr;
    int32_t lastValue = 0;
    int16_t flashCounter = 0;
    int32_t previousValue = 0;
};

class vqStopwatch {
public:
    static constexpr int32_t defaultFirstWord = 610;

    void tick() {
        if (running & 0xff) value += step;
        ++ticks;
    }
    // Running off, the second word, the tick count and the value 0.
    void reset();
    // The first kept word, then the second, 4 bytes each.
    bool writeSlot(vqRecordIo& io) const;
    // On any failure the first word becomes 610 and the second 0.
    bool readSlot(vqRecordIo& io);

    uint16_t running = 0;
    int32_t step = 1;
    int32_t value = 0;
    int32_t defaultWord = defaultFirstWord;
    int32_t secondWord = 0;
    int32_t firstWord = 0;
    uint32_t ticks = 0;
};
