#pragma once
// The main window has no caption of its own; the toolbar stands in for it. When the mouse moves
// over the window a translucent bar shows along the top of the game screen with the window's
// title, the program's version and five buttons at its right end: quit, magnification, minimise,
// the volume mixer and the instflip switch (shown only while instflip is on, yet it answers
// clicks). The magnification button opens a column of rows, one a magnification. Clicks become
// system requests; the bar hides 120 updates after the mouse last moved.
//
// Buttons count from the right: button n is a 10 s square centred at (w - 6 s - 12 s (n - 1), 6 s)
// for the pointer and drawn centred at (w - 8 s - 12 s (n - 1), 8 s); s is the stretch, w the
// screen width. Its picture lies in the font1 image, the hovered one an icon height lower.

#include "engine/graphics/rect.h"
#include "ui/draw/texture_slots.h"

#include <cstdint>

class vqDraw;
class vqSysRequest;
struct vqInput;

class vqToolbar {
public:
    enum Mode : int32_t { modeHidden = 0, modeShown = 1, modeHeld = 2, modeOff = 3 };
    static constexpr int32_t showUpdates = 120;
    static constexpr int32_t fadeUpdates = 60;

    vqToolbar();
    ~vqToolbar();
    vqToolbar(const vqToolbar&) = delete;
    vqToolbar& operator=(const vqToolbar&) = delete;

    // The window's title (at most 99 characters) and the program's version text.
    bool init(const char* windowTitle, const char* versionText);
    // The button 1..5 at (x, y) in base pixels, 0 for none.
    int32_t hitButton(float x, float y) const;
    // The open magnification row at (x, y); index -1 when none.
    bool hitRow(float x, float y, int32_t& outIndex) const;
    void update(const vqInput& input, vqSysRequest& request);
    void draw(vqDraw& context, const znRectF& clip) const;
    void drawButton(vqDraw& context, const znRectF& clip, const znRectF& source, int32_t button, float x,
                    float y, float alpha) const;
    void drawRows(float alpha, vqDraw& context, const znRectF& clip) const;
    // A scene was entered: switched off in the debug scenes, else hidden; the rows close.
    void setSceneMode(bool debugScene);
    // The opacity the bar draws at now.
    float opacity() const;
    // The rows that open: the largest magnification, no more than fit above the screen's bottom.
    int32_t openRowCount() const;

    char* title = nullptr; // owned
    char version[16] = "unknown";
    int32_t iconArea = areaFont1;
    int32_t backgroundTexture = textureDebug;
    int32_t mode = modeHidden;
    int32_t heldButton = 0;
    int32_t timer = 0;
    float lastX = 0, lastY = 0;
    int32_t rowCount = 0;
    int32_t hoveredRow = -1;
    bool overBar = false, overRow = false;
    const bool* instflip = nullptr; // the frame timer's
    // The largest magnification that fits the screen (the main window's); none means 1.
    int32_t (*largestMagnification)() = nullptr;

private:
    // Step 4 of the update (mode 1), and the held button's release (mode 2).
    void updateShown(int32_t button, bool press, vqSysRequest& request);
    void updateHeld(int32_t button, bool held, vqSysRequest& request);
};
