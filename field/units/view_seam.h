#pragma once
// The camera as units see it: the view rectangle in room pixels (left and top from the camera
// focus, width and height the base screen size), the camera's horizontal speed, and the moves the
// camera units make (an axis onto a unit's coordinate, back onto the player, a shake). The field's
// camera focus implements it; tests use a fixed rectangle that records the moves.

#include <cstdint>

struct vqViewRect {
    float left, top, width, height;
    float right() const { return left + width; }
    float bottom() const { return top + height; }
};

class vqUnitView {
public:
    virtual ~vqUnitView() = default;
    virtual vqViewRect viewRect() const = 0;
    virtual float cameraSpeedX() const = 0;

    // The x axis follows *x (a unit's coordinate): focus mode 4. Without snap the camera glides.
    virtual void followX(const float* x, bool snap) = 0;
    // The y axis follows *y: focus mode 3.
    virtual void followY(const float* y, bool snap) = 0;
    // Both axes back on the player with the default offset: focus mode 0.
    virtual void followPlayerAgain(bool snap) = 0;
    // The view shakes for `frames` updates (shake mode 1 across, 2 both ways, else up and down).
    virtual void startShake(int32_t frames, int32_t mode) = 0;
};

// A view that stays where it is put and keeps the last camera moves made on it.
class vqFixedUnitView : public vqUnitView {
public:
    vqViewRect rect{0, 0, 320, 240};
    float speedX = 0;
    int32_t mode = 0; // as the camera focus numbers it
    const float* followedX = nullptr;
    const float* followedY = nullptr;
    int32_t shakeCounter = 0, shakeMode = 0;

    vqViewRect viewRect() const override { return rect; }
    float cameraSpeedX() const override { return speedX; }
    void followX(const float* x, bool) override { followedX = x, mode = 4; }
    void followY(const float* y, bool) override { followedY = y, mode = 3; }
    void followPlayerAgain(bool) override { mode = 0; }
    void startShake(int32_t frames, int32_t shake) override { shakeCounter = frames, shakeMode = shake; }
};
