#pragma once
// The float rectangle every drawing call takes: left, top, right, bottom.

struct znRectF {
    float left = 0, top = 0, right = 0, bottom = 0;

    void clear() { left = top = right = bottom = 0; }
    float width() const { return right - left; }
    float height() const { return bottom - top; }
};
