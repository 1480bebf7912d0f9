#pragma once
#include "ui/draw/texture_slots.h"
// The on-screen log: the most recent short lines of what the game did ("scene[%s]", flag
// changes, event starts), shown over a dim background while the debug switch "show logs" is on.
// A new line slides in from the right; a full log drops its oldest line and the rest scroll up.
// The game's log also copies every line into the day log, as text.

#include <cstdint>

class vqDraw;
class vqFont;

class vqScreenLog {
public:
    static constexpr int32_t lineBytes = 99;
    struct Line {
        bool used = false;
        char text[lineBytes + 1] = {};
        int32_t slide = 0; // 32 down to 0
    };

    vqScreenLog() = default;
    ~vqScreenLog() { release(); }
    vqScreenLog(const vqScreenLog&) = delete;
    vqScreenLog& operator=(const vqScreenLog&) = delete;

    // As many slots as rows of `font` fit in `height`; "** znMEM-z **" when none does.
    bool create(float height, bool echoToDayLog, vqFont* font);
    void release();
    // A line formatted with printf rules, kept as at most 99 bytes cut on a character boundary.
    bool push(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void update();
    void draw(float x, float y, vqDraw& context);
    void clear();

    bool echo = false;
    int32_t backgroundSlot = textureDebug;
    Line* lines = nullptr;
    vqFont* font = nullptr;
    int32_t capacity = 0;
    int32_t current = 0;
    int32_t scroll = 0; // 10 down to 0
};
