/*
 * Turns mouse state into a self-hiding bar and into system requests. Each update() hit-tests the
 * pointer, restarts the timer on a move and hands over to the step for the current mode: hidden,
 * shown, or held while a button is down. The steps post to vqSysRequest and change nothing else
 * outside the toolbar. draw() reads the state update() left, including the last mouse position.
 * Hit tests and drawing each work out their positions from the current stretch and screen width,
 * so the formulas for the rows must stay alike in both.
 */
#include "ui/screen/toolbar.h"

#include "engine/data/memory.h"
#include "engine/data/strings.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/font.h"
#include "ui/draw/texture_slots.h"
#include "ui/input/input.h"
#include "ui/screen/screen_metrics.h"
#include "ui/screen/sys_request.h"
#include "ui/screen/ui_services.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The pictures of buttons 1 to 5 in the icon area, in units of the stretch.
constexpr znRectF buttonSources[5] = {
    {116, 44, 128, 56}, {104, 68, 116, 80}, {116, 68, 128, 80}, {104, 44, 116, 56}, {116, 116, 128, 128}};
constexpr znRectF pressedSource{104, 116, 116, 128};
// The bar pictures are 104 wide: a cap of capWidth at each end and a middle of 88 between them.
constexpr znRectF barSource{0, 96, 104, 112};
constexpr znRectF hoveredBarSource{0, 112, 104, 128};
constexpr znRectF markerSource{0, 88, 32, 96};
constexpr znRectF signSource{0, 80, 8, 88};
// Digits lie side by side, 8 units apart, starting with 1; drawRows() steps right from here.
constexpr znRectF firstDigitSource{8, 80, 16, 88};
constexpr float capWidth = 8;

znRectF scaled(const znRectF& r, float s) {
    return {r.left * s, r.top * s, r.right * s, r.bottom * s};
}

} // namespace

vqToolbar::vqToolbar() = default;

vqToolbar::~vqToolbar() {
    freeAndNull(title);
}

// May be called again, since the former title is freed first. The result tells only whether the
// title could be copied; a null version becomes "unknown", and a long one is cut to 15 bytes.
bool vqToolbar::init(const char* windowTitle, const char* versionText) {
    freeAndNull(title);
    const bool ok = strDup(title, windowTitle ? windowTitle : "");
    std::snprintf(version, sizeof version, "%s", versionText ? versionText : "unknown");
    cutUtf8Bytes(version, sizeof version - 1);
    iconArea = areaFont1;
    backgroundTexture = textureDebug;
    return ok;
}

int32_t vqToolbar::hitButton(float x, float y) const {
    const float s = currentStretch(), w = baseScreenWidth();
    if (y < 0 || y >= 12 * s) return 0;
    for (int32_t n = 1; n <= 5; ++n) {
        // At stretch 1 and width 320, button 2 is centred at 302 and takes x from 297 up to but
        // not including 307. Squares are 10 wide at a step of 12, so a gap of 2 between neighbours
        // hits nothing.
        const float cx = w - 6 * s - 12 * s * static_cast<float>(n - 1), cy = 6 * s;
        if (x >= cx - 5 * s && x < cx + 5 * s && y >= cy - 5 * s && y < cy + 5 * s) return n;
    }
    return 0;
}

bool vqToolbar::hitRow(float x, float y, int32_t& outIndex) const {
    outIndex = -1;
    const float s = currentStretch(), w = baseScreenWidth();
    // The left edge is truncated just as in drawRows(), so the clickable area matches the picture:
    // width 322 gives 241, not 241.5.
    if (rowCount <= 0 || x < std::trunc(3 * w / 4) || x >= w) return false;
    for (int32_t i = 0; i < rowCount; ++i) {
        const float top = 16 * s + 16 * s * static_cast<float>(i);
        if (y >= top && y < top + 16 * s) {
            outIndex = i;
            return true;
        }
    }
    return false;
}

int32_t vqToolbar::openRowCount() const {
    // Without the callback, or with a result below 1, one row is still offered, if it fits.
    const int32_t largest = largestMagnification ? std::max(1, largestMagnification()) : 1;
    // Row i reaches down to 32 s + 16 s i; rows past the screen's bottom are left out.
    const float s = currentStretch(), h = baseScreenHeight();
    // Height 240 at stretch 1 gives 208 / 16 + 1 = 14 rows. The test comes first because a
    // slightly negative quotient truncates to 0 and would count one row: height 20 gives -12 / 16,
    // then 1.
    const int32_t fit = h >= 32 * s ? static_cast<int32_t>((h - 32 * s) / (16 * s)) + 1 : 0;
    return std::min(largest, fit);
}

void vqToolbar::setSceneMode(bool debugScene) {
    mode = debugScene ? modeOff : modeHidden;
    timer = 0;
    rowCount = 0;
}

void vqToolbar::update(const vqInput& input, vqSysRequest& request) {
    const float x = input.mouseX, y = input.mouseY;
    const bool held = (input.mouseHeld & 1) != 0, press = (input.mousePressed & 1) != 0;
    const bool moved = x != lastX && y != lastY;
    // Recorded even while switched off, so that the first update after switching on compares with
    // the latest position and not a stale one.
    lastX = x;
    lastY = y;
    if (mode == modeOff) return;
    const int32_t button = hitButton(x, y);
    overBar = y >= 0 && y < 16 * currentStretch();
    overRow = rowCount > 0 && hitRow(x, y, hoveredRow);
    // hitRow() is not called while no rows are open, so the index has to be reset here.
    if (!overRow) hoveredRow = -1;
    // A purely horizontal or vertical movement is no move: it neither shows the bar nor keeps it.
    if (moved) timer = showUpdates;
    switch (mode) {
    case modeHidden:
        // This press only reveals the bar. Returning before updateShown() keeps it from also
        // working a button under the pointer, and leaves the timer at the full 120.
        if (press) {
            mode = modeShown;
            timer = showUpdates;
            return;
        }
        if (!moved) return;
        mode = modeShown;
        updateShown(button, press, request);
        return;
    case modeShown:
        updateShown(button, press, request);
        return;
    case modeHeld:
        // The timer does not run down in this mode, so the bar cannot hide during a press.
        updateHeld(button, held, request);
        return;
    default:
        return;
    }
}

// Checks in order: time run out, open rows, the bar, anywhere else. The timer is tested before it
// is lowered, so the bar spends one update at 0, fully transparent, before it hides.
void vqToolbar::updateShown(int32_t button, bool press, vqSysRequest& request) {
    if (timer <= 0) {
        mode = modeHidden;
        return;
    }
    --timer;
    if (overRow) {
        if (press) {
            // Row 0 stands for magnification 1. The request is refused while one with a higher
            // code is pending, but the rows close either way.
            request.post(vqSysRequest::setMagnification, hoveredRow + 1);
            rowCount = 0;
        }
        return;
    }
    if (overBar) {
        // Followed on every update over the bar, so at the press it already names the button that
        // updateHeld() compares with. A press between the buttons gives 0 and leaves open rows
        // alone.
        heldButton = button;
        if (!press) return;
        if (button == 2)
            rowCount = rowCount > 0 ? 0 : openRowCount();
        else if (button != 0)
            rowCount = 0;
        if (button != 0) {
            mode = modeHeld;
            updateHeld(button, true, request);
        }
        return;
    }
    if (press) {
        mode = modeHidden;
        timer = 0;
    }
}

void vqToolbar::updateHeld(int32_t button, bool held, vqSysRequest& request) {
    // Leaving the button abandons the press: sliding back onto it does not take it up again.
    if (button != heldButton) {
        mode = modeShown;
        return;
    }
    // The request goes out at the release, and only if the pointer is still on the button that was
    // pressed.
    if (held) return;
    mode = modeShown;
    switch (heldButton) {
    case 1:
        request.post(vqSysRequest::askQuit, 0);
        break;
    case 3:
        request.post(vqSysRequest::minimise, 0);
        break;
    case 4:
        request.post(vqSysRequest::volumeMixer, 0);
        break;
    case 5:
        request.post(vqSysRequest::instflip, 0);
        break;
    default:
        break; // button 2 acted at its press
    }
}

// Half strength away from the bar and rows, then scaled down over the last 60 updates: timer 30
// gives 0.5 over the bar and 0.25 elsewhere.
float vqToolbar::opacity() const {
    float o = overBar || overRow ? 1.0f : 0.5f;
    if (timer < fadeUpdates) o *= static_cast<float>(std::max(0, timer)) / static_cast<float>(fadeUpdates);
    return o;
}

void vqToolbar::drawButton(vqDraw& context, const znRectF& clip, const znRectF& source, int32_t button,
                           float x, float y, float alpha) const {
    context.putCentredClippedAlpha(x, y, iconArea, source, &clip, alpha);
    // The overlay goes on after the button's picture, at the same centre. `source` arrives already
    // stretched, while the constant still needs scaling.
    if (mode == modeHeld && button == heldButton)
        context.putCentredClippedAlpha(x, y, iconArea, scaled(pressedSource, currentStretch()), &clip, alpha);
}

void vqToolbar::drawRows(float alpha, vqDraw& context, const znRectF& clip) const {
    const float s = currentStretch(), w = baseScreenWidth();
    const float left = std::trunc(3 * w / 4);
    const int32_t current = static_cast<int32_t>(context.magnification);
    for (int32_t i = 0; i < rowCount; ++i) {
        const float top = 16 * s + 16 * s * static_cast<float>(i);
        context.putBar(capWidth * s, iconArea, scaled(i == hoveredRow ? hoveredBarSource : barSource, s),
                       left, top, w, &clip, alpha);
        const float cx = (left + w) / 2, cy = top + 8 * s;
        if (i + 1 == current)
            context.putClippedAlpha(cx - 16 * s, cy - 4 * s, iconArea, scaled(markerSource, s), clip, alpha);
        // Sign and digit are 8 wide each and meet at the row's centre, so the pair is centred. In
        // row 1 at stretch 1 and width 320 they stand at x 272 and 280, y 36.
        context.putClippedAlpha(cx - 8 * s, cy - 4 * s, iconArea, scaled(signSource, s), clip, alpha);
        // The shift is in unstretched image units, so it is added before scaling: row 2 reads its
        // digit from 8 + 16 = 24.
        const float shift = 8 * static_cast<float>(i);
        const znRectF digit{firstDigitSource.left + shift, firstDigitSource.top,
                            firstDigitSource.right + shift, firstDigitSource.bottom};
        context.putClippedAlpha(cx, cy - 4 * s, iconArea, scaled(digit, s), clip, alpha);
    }
}

void vqToolbar::draw(vqDraw& context, const znRectF& clip) const {
    if (mode == modeHidden || mode == modeOff) return;
    const float s = currentStretch(), w = baseScreenWidth();
    const float o = opacity();
    context.putBar(capWidth * s, iconArea, scaled(barSource, s), 0, 0, w, &clip, o);
    // No button counts as hovered while one is held; drawButton() marks the held one instead.
    const int32_t hovered = mode == modeShown ? hitButton(lastX, lastY) : 0;
    const bool flipOn = instflip && *instflip;
    for (int32_t n = 1; n <= 5; ++n) {
        if (n == 5 && !flipOn) continue;
        znRectF source = scaled(buttonSources[n - 1], s);
        // Button 5's hovered picture would lie below the icon image: it keeps its own.
        if (n == hovered && n != 5) {
            const float h = source.height();
            source.top += h;
            source.bottom += h;
        }
        const float offset = 12 * s * static_cast<float>(n - 1);
        drawButton(context, clip, source, n, w - 8 * s - offset, 8 * s, o);
    }
    if (gFont1 && gFont1->loaded) {
        // Centres the text in the bar's height: a cell height of 8 at stretch 1 gives y = 4.
        const float y = (16 * s - static_cast<float>(gFont1->cellHeight)) / 2;
        const float end = gFont1->drawText(8 * s, y, alignLeft, o, &clip, title ? title : "");
        // The version starts one cell after the title's end: "Kix" in cells 8 wide ends at 32, so
        // the bracket stands at 40.
        gFont1->drawfAlpha(end + static_cast<float>(gFont1->cellWidth), y, o, "[v%s]", version);
    }
    drawRows(o, context, clip);
}
