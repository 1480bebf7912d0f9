#pragma once
// The camera as units see it: the view rectangle in room pixels (left and top from the camera
// focus, width and height the base screen size) and the camera's horizontal speed. The field's
// camera focus implements it; tests use a fixed rectangle.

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
};

// A view that stays where it is put.
class vqFixedUnitView : public vqUnitView {
public:
    vqViewRect rect{0, 0, 320, 240};
    float speedX = 0;
    vqViewRect viewRect() const override { return rect; }
    float cameraSpeedX() const override { return speedX; }
};
