#pragma once
// The camera of room play: two one-dimensional followers (x and y) that move the view's centre
// toward a followed value each update (the target point ahead of the player, a unit's coordinate,
// or nothing) or scroll it at a constant speed, keep it inside the room's bounds or wrap it, and
// carry a shake offset. It is the units' view seam: the view's top-left in room pixels is
// (position - base + shake) on each axis.
//
// Section "fld_focus": mpc_x_fwd, mpc_y_def, mpc_y_down, mpc_y_up, mpc_mv_min, mpc_mv_div,
// mpc_dwn_dly, sub_mv_min, sub_mv_div, change_dly, every key required; decimal numbers with a sign
// and a fraction ("-12.5"), anything else fails with the key. A divisor of 0 or less would divide
// by zero and fails too.

#include "field/units/view_seam.h"

#include <cstdint>

class znCatalog;
class znTextTable;
struct vqFieldUnit;

// The runtime generator: the C library's (the camera shake and pictures only, never play), behind
// one pair of functions so that tests can seed it.
int32_t runtimeRandom();
void seedRuntimeRandom(uint32_t seed);

// A decimal number: optional sign, digits, an optional fraction ("-12.5", "3", ".5"); false for
// anything else, with nothing recorded.
bool parseDecimal(const char* text, float& out);
// A decimal value of a section key; false and the key recorded for a missing key or anything else.
bool readSectionDecimal(const znTextTable& table, const char* key, float& out);

class vqFocusAxis {
public:
    vqFocusAxis() = default;
    vqFocusAxis(float axisDivisor, float axisMinimum, int32_t delay)
        : changeDelay(delay), minimumStep(axisMinimum), divisor(axisDivisor) {}

    // Follows *value (averaged with a second value when one is set). Without snap a new followed
    // value is glided to over the change delay; with snap the position jumps and updates at once.
    void setTarget(const float* value, bool snap);
    void update();
    // The step the next update would take toward the followed value (0 without one).
    float nextStep() const;

    float upper = 0, lower = 0;
    float position = 0;
    float base = 0; // half the view; the view's first pixel is position - base
    bool fixed = false;
    float shake = 0;
    const float* followed = nullptr;
    const float* second = nullptr;
    int32_t changeDelay = 0, countdown = 0;
    float previous = 0;
    float minimumStep = 0, divisor = 1;
    float speed = 0;
    float wrapShift = 0; // set when the axis wraps, taken by the field step
    bool wrap = false;

private:
    float goal() const;
};

class vqCameraFocus : public vqUnitView {
public:
    // Reads "fld_focus"; the view size is the screen's. False with the key recorded.
    bool load(const znCatalog& catalog, vqFieldUnit* player, float viewWidth, float viewHeight);

    // Mode 0 with the default offset, target and axes snapped onto the player.
    void start();
    void followPlayer(float verticalOffset, bool snap);
    void followPlayerByFacing(float leftOffset, float rightOffset, bool snap);
    // Both axes stop where they are.
    void resetAxes();
    bool isSettled() const;
    void computeTarget(bool snap);
    void updateShake();
    // The focus commands' parts: both axes (or one) follow a unit's coordinates.
    void followUnit(vqFieldUnit* unit, bool followX, bool followY, bool snap);
    void setScroll(float speedX, float speedY, bool wrapAround);

    // The view seam.
    vqViewRect viewRect() const override;
    float cameraSpeedX() const override { return x.speed; }
    void followX(const float* value, bool snap) override;
    void followY(const float* value, bool snap) override;
    void followPlayerAgain(bool snap) override { followPlayer(defaultOffset, snap); }
    void startShake(int32_t frames, int32_t mode) override;
    // The view's top-left as the draw takes it (whole pixels).
    int32_t viewLeft() const;
    int32_t viewTop() const;

    int32_t mode = 0; // 0 player, 1 player by facing, 2 a unit, 3 y on a unit, 4 x on a unit
    vqFocusAxis x, y;
    vqFieldUnit* player = nullptr;
    float forward = 0, defaultOffset = 0, downOffset = 0, upOffset = 0;
    float targetMinimum = 0, targetDivisor = 1;
    int32_t downDelay = 0;
    float axisMinimum = 0, axisDivisor = 1;
    int32_t changeDelay = 0;
    int32_t downCounter = 0;
    float lastVy = 0;
    float targetX = 0, targetY = 0;
    float verticalOffset = 0, leftOffset = 0, rightOffset = 0;
    int32_t shakeCounter = 0, shakeMode = 0;
    float viewWidth = 0, viewHeight = 0;
};
