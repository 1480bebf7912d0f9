/*
 * Moves a view over a room. computeTarget() turns the player's position, facing, pose and fall
 * into a target point, and each axis then eases toward the float it points at, or scrolls, within
 * its bounds. Axes keep pointers, not copies, so a followed value must outlive the following.
 * load() comes first because it resets the whole object, bounds and bases included; the bounds
 * must be set before start(), which snaps and clamps at once. Shake is an offset added when the
 * view is read, so it leaves the positions alone.
 */
#include "field/play/camera/camera_focus.h"

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/text_table.h"
#include "field/units/unit.h"

#include <cstdlib>
#include <initializer_list>
#include <utility>

int32_t runtimeRandom() {
    return std::rand();
}

void seedRuntimeRandom(uint32_t seed) {
    std::srand(seed);
}

// Checks the whole string before strtof, which alone would also take exponents, hex and trailing
// text. It needs 1 to 16 digits, counted on both sides of the point: "7." and ".5" pass, "-" and
// "1e3" fail. On failure out is unchanged.
bool parseDecimal(const char* text, float& out) {
    if (!text) return false;
    const char* p = text;
    if (*p == '+' || *p == '-') ++p;
    int32_t digits = 0;
    while (*p >= '0' && *p <= '9') ++p, ++digits;
    if (*p == '.') {
        ++p;
        while (*p >= '0' && *p <= '9') ++p, ++digits;
    }
    if (digits == 0 || *p != '\0' || digits > 16) return false;
    out = std::strtof(text, nullptr);
    return true;
}

bool readSectionDecimal(const znTextTable& table, const char* key, float& out) {
    const char* text = nullptr;
    if (!table.getCell(text, 1, key)) return false;
    if (!parseDecimal(text, out)) {
        errorSet("%s(%s)", table.name ? table.name : "", key);
        return false;
    }
    return true;
}

// ---- axis

float vqFocusAxis::goal() const {
    float v = second ? (*followed + *second) / 2 : *followed;
    // During a glide the part still to go is held back: from 0 to 300 with 29 of 30 updates left,
    // the goal is 300 - 290 = 10.
    if (countdown > 0 && changeDelay > 0) v -= (v - previous) * float(countdown) / float(changeDelay);
    return v;
}

void vqFocusAxis::setTarget(const float* value, bool snap) {
    speed = 0;
    wrap = false;
    wrapShift = 0;
    // Only a different pointer replacing an existing one starts a glide; setting the same pointer
    // again does not restart it.
    if (!snap && followed && followed != value) {
        previous = position;
        countdown = changeDelay;
    }
    followed = value;
    second = nullptr;
    if (snap) {
        countdown = 0;
        if (value) position = *value;
        // The position already equals the value, so this update serves to apply the bounds or the
        // fixed base.
        update();
    }
}

// Mirrors goal() and the step in update() without changing the countdown, so a change to either
// belongs here too. Speed, bounds and the final jump are not included.
float vqFocusAxis::nextStep() const {
    if (!followed) return 0;
    // The glide as the next update will see it: its countdown one lower.
    float v = second ? (*followed + *second) / 2 : *followed;
    const int32_t next = countdown - 1;
    if (countdown > 0 && next > 0 && changeDelay > 0) v -= (v - previous) * float(next) / float(changeDelay);
    return (v - position) / divisor;
}

void vqFocusAxis::update() {
    if (fixed) {
        position = base;
        return;
    }
    if (speed != 0) position += speed;
    if (followed) {
        // Lowered before goal() reads it, so the first update already moves the goal and the one
        // that reaches 0 sees the full value.
        if (countdown > 0) --countdown;
        const float v = goal();
        const float step = (v - position) / divisor;
        // Easing alone would never arrive. With divisor 8 and minimum 0.5, a distance of 4 gives a
        // step of 0.5, which is not above the minimum, so the axis lands on the goal.
        if (step > minimumStep || step < -minimumStep)
            position += step;
        else
            position = v;
    }
    // A wrapping scroll lands beyond the opposite bound; that bound must not stop it.
    if (position > upper) {
        if (speed > 0 && wrap) {
            // With base 160 and upper 472, a scroll to 474 shifts by -312 to 162. The shift stays
            // set until the caller clears it.
            wrapShift = -(upper - base);
            position += wrapShift;
        } else if (!(wrap && speed < 0)) {
            speed = 0;
            position = upper;
        }
    }
    if (position < lower) {
        // After that wrap, 162 may lie below a lower bound of 168; clamping it would stop the
        // scroll, so an upward wrapping scroll passes.
        if (speed < 0 && wrap) {
            wrapShift = upper - base;
            position += wrapShift;
        } else if (!(wrap && speed > 0)) {
            speed = 0;
            position = lower;
        }
    }
}

// ---- camera focus

bool vqCameraFocus::load(const znCatalog& catalog, vqFieldUnit* unit, float width, float height) {
    *this = vqCameraFocus{};
    znTextTable table;
    if (!catalog.loadIni(table, "fld_focus", true)) {
        errorSet("fld_focus");
        return false;
    }
    float delayDown = 0, delayChange = 0;
    const struct {
        const char* key;
        float* value;
    } keys[] = {{"mpc_x_fwd", &forward},     {"mpc_y_def", &defaultOffset},  {"mpc_y_down", &downOffset},
                {"mpc_y_up", &upOffset},     {"mpc_mv_min", &targetMinimum}, {"mpc_mv_div", &targetDivisor},
                {"mpc_dwn_dly", &delayDown}, {"sub_mv_min", &axisMinimum},   {"sub_mv_div", &axisDivisor},
                {"change_dly", &delayChange}};
    for (const auto& k : keys) {
        // The player is assigned only at the end, so after a failure here it is null and
        // computeTarget() does nothing.
        if (!readSectionDecimal(table, k.key, *k.value)) {
            errorSet("fld_focus");
            return false;
        }
    }
    for (const auto& divisor :
         {std::pair{"mpc_mv_div", targetDivisor}, std::pair{"sub_mv_div", axisDivisor}}) {
        if (!(divisor.second > 0)) {
            errorSet("fld_focus.ini(%s)", divisor.first);
            return false;
        }
    }
    // Fractions are cut off. A negative down delay is kept because computeTarget() takes it as no
    // timed down offset, while a negative change delay becomes 0, no glide.
    downDelay = int32_t(delayDown);
    changeDelay = int32_t(delayChange);
    if (changeDelay < 0) changeDelay = 0;
    x = vqFocusAxis(axisDivisor, axisMinimum, changeDelay);
    y = vqFocusAxis(axisDivisor, axisMinimum, changeDelay);
    player = unit;
    viewWidth = width;
    viewHeight = height;
    return true;
}

void vqCameraFocus::start() {
    mode = 0;
    verticalOffset = defaultOffset;
    leftOffset = rightOffset = 0;
    shakeCounter = shakeMode = 0;
    x.shake = y.shake = 0;
    // Must precede the setTarget() calls, which read the target at once when snapping.
    computeTarget(true);
    x.setTarget(&targetX, true);
    y.setTarget(&targetY, true);
}

void vqCameraFocus::followPlayer(float offset, bool snap) {
    mode = 0;
    verticalOffset = offset;
    computeTarget(snap);
    // If the axis already follows targetX, no glide starts without snap; the target's own easing
    // smooths the change.
    x.setTarget(&targetX, snap);
    y.setTarget(&targetY, snap);
}

void vqCameraFocus::followPlayerByFacing(float left, float right, bool snap) {
    mode = 1;
    leftOffset = left;
    rightOffset = right;
    computeTarget(snap);
    x.setTarget(&targetX, snap);
    y.setTarget(&targetY, snap);
}

void vqCameraFocus::resetAxes() {
    for (vqFocusAxis* a : {&x, &y}) {
        // Arms a glide from here: setTarget() starts none when nothing was followed, but the next
        // value set without snap still uses this countdown.
        a->previous = a->position;
        a->countdown = a->changeDelay;
        a->followed = a->second = nullptr;
        a->speed = 0;
        a->wrap = false;
        a->wrapShift = 0;
    }
}

bool vqCameraFocus::isSettled() const {
    for (const vqFocusAxis* a : {&x, &y}) {
        if (!a->followed || a->fixed) continue;
        const float step = a->nextStep();
        const bool moving = step > a->minimumStep || step < -a->minimumStep;
        // An axis at a bound counts as settled, since a target outside the room would otherwise
        // keep it moving forever.
        if (moving && a->position > a->lower && a->position < a->upper) return false;
    }
    return true;
}

// Advances the fall counter and, without snap, the easing, so the number of calls sets the pace of
// both.
void vqCameraFocus::computeTarget(bool snap) {
    const vqFieldUnit* p = player;
    if (!p) return;
    float b = verticalOffset;
    if (p->stateFlags & unitStateHalfSpeedHurt) {
        if (downDelay >= 0 && ++downCounter > downDelay) {
            b = downOffset;
            // Held at the delay so the next call passes it again and the offset stays, without the
            // counter growing.
            downCounter = downDelay;
        }
    } else {
        // Only a steady fall counts: contact, hiding, a changed speed or no downward speed
        // restarts the counter.
        if (downDelay < 0 || (p->contact & (contactCell776 | contactGround)) ||
            (p->drawFlags & unitDrawHidden) || p->vy != lastVy || p->vy <= 0) {
            downCounter = 0;
            lastVy = p->vy;
        } else {
            ++downCounter;
        }
        switch (p->pose) {
        case 0:
            if (downDelay >= 0 && downCounter > downDelay) {
                b = downOffset;
                downCounter = downDelay;
            }
            // Comes after the fall check, so in pose 0 the facing offset wins over the down
            // offset.
            if (mode == 1) b = p->direction == 0 ? leftOffset : rightOffset;
            break;
        case 1:
        case 2:
            b = upOffset;
            break;
        case 3:
        case 4:
            b = downOffset;
            break;
        default:
            break;
        }
    }
    const float px = p->direction == 0 ? p->x - forward : p->x + forward;
    const float py = p->y + b;
    if (snap) {
        targetX = px;
        targetY = py;
        return;
    }
    for (auto [target, point] : {std::pair{&targetX, px}, std::pair{&targetY, py}}) {
        const float d = (point - *target) / targetDivisor;
        if (d > targetMinimum || d < -targetMinimum)
            *target += d;
        else
            *target = point;
    }
}

void vqCameraFocus::updateShake() {
    // Lowered before the test, so a count of 3 gives two shaken updates and the third clears the
    // offset.
    if (shakeCounter > 0) --shakeCounter;
    if (shakeCounter == 0) {
        x.shake = y.shake = 0;
        return;
    }
    if (shakeMode == 1) {
        // The remainder is 0 or 1, so the offset is -1 or 0; the % 3 form below gives -1, 0 or 1.
        x.shake = float(runtimeRandom() % 2 - 1);
        y.shake = 0;
    } else if (shakeMode == 2) {
        x.shake = float(runtimeRandom() % 2 - 1);
        y.shake = float(runtimeRandom() % 2 - 1);
    } else {
        x.shake = float(runtimeRandom() % 3 - 1);
        y.shake = float(runtimeRandom() % 3 - 1);
    }
}

void vqCameraFocus::followUnit(vqFieldUnit* unit, bool followX, bool followY, bool snap) {
    if (!unit) return;
    if (followX) x.setTarget(&unit->x, snap);
    if (followY) y.setTarget(&unit->y, snap);
}

void vqCameraFocus::setScroll(float speedX, float speedY, bool wrapAround) {
    for (auto [a, s] : {std::pair{&x, speedX}, std::pair{&y, speedY}}) {
        a->speed = s;
        a->wrap = wrapAround;
        a->wrapShift = 0;
        // With a followed value left in place, update() would add the speed and also ease back
        // toward that value.
        a->followed = a->second = nullptr;
    }
}

void vqCameraFocus::followX(const float* value, bool snap) {
    x.setTarget(value, snap);
    // The mode records the latest call only: followX() and then followY() leaves 3 with both axes
    // redirected.
    mode = 4;
}

void vqCameraFocus::followY(const float* value, bool snap) {
    y.setTarget(value, snap);
    mode = 3;
}

void vqCameraFocus::startShake(int32_t frames, int32_t shake) {
    shakeCounter = frames;
    shakeMode = shake;
}

vqViewRect vqCameraFocus::viewRect() const {
    return {x.position - x.base + x.shake, y.position - y.base + y.shake, viewWidth, viewHeight};
}

int32_t vqCameraFocus::viewLeft() const {
    // The cast cuts toward zero, so 139.5 gives 139 and -0.5 gives 0.
    return int32_t(x.position - x.base + x.shake);
}

int32_t vqCameraFocus::viewTop() const {
    return int32_t(y.position - y.base + y.shake);
}
