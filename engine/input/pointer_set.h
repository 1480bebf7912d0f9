#pragma once
// The points of a pointing device: a point is added when the first mouse button goes down, the
// nearest one follows the mouse while it is held and is removed when it goes up.

#include <cstdint>

// What the window's mouse latch gives the pointer set for one update: the position in client
// pixels and the first button's held, went-down and went-up states.
struct znPointerMouse {
    int32_t x = 0, y = 0;
    bool held = false, pressed = false, released = false;
};

// Ids start at 1 and only grow: users keep 0 for "no point".
struct znPointerPoint {
    float startX = 0, startY = 0, x = 0, y = 0;
    int32_t id = 0;
    uint8_t flags[2] = {};
};

class znPointerSet {
public:
    znPointerSet() = default;
    ~znPointerSet() { release(); }
    znPointerSet(const znPointerSet&) = delete;
    znPointerSet& operator=(const znPointerSet&) = delete;

    bool init(int32_t capacity); // room for `capacity` points, none held
    void release();
    // The area the points live in; both sides must be non-zero before anything else works.
    void setArea(int32_t width, int32_t height) {
        width_ = width;
        height_ = height;
    }

    bool add(float x, float y);
    bool nearest(float x, float y, int32_t& outIndex) const;
    bool removeNearest(float x, float y);
    bool moveNearest(float x, float y);
    // `scale` is the window magnification; 0 is refused rather than divided by.
    bool onMouse(const znPointerMouse& mouse, float scale);

    int32_t count() const { return count_; }
    int32_t capacity() const { return capacity_; }
    int32_t addedTotal() const { return added_; }
    int32_t removedTotal() const { return removed_; }
    const znPointerPoint* point(int32_t index) const {
        return index >= 0 && index < count_ ? &points_[index] : nullptr;
    }
    // The same for users that mark points in their flag bytes.
    znPointerPoint* point(int32_t index) { return index >= 0 && index < count_ ? &points_[index] : nullptr; }
    // The point of an id, null when it is gone.
    znPointerPoint* pointWithId(int32_t id);

private:
    bool usable() const { return points_ && width_ != 0 && height_ != 0; }

    znPointerPoint* points_ = nullptr;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
    int32_t nextId_ = 1;
    int32_t width_ = 0, height_ = 0;
    int32_t added_ = 0;
    int32_t removed_ = 0;
};
