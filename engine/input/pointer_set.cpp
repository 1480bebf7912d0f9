/*
 * Tracks points in a packed array, oldest first, and feeds mouse updates into it. onMouse divides
 * client pixels by the scale, then adds, moves or removes a point through the other methods. Both
 * init and setArea must come first, or these calls return false.
 */
#include "engine/input/pointer_set.h"

#include "engine/data/memory.h"

#include <cmath>

bool znPointerSet::init(int32_t capacity) {
    release();
    if (capacity <= 0) return false;
    if (!zeroAlloc(points_, sizeof(znPointerPoint) * static_cast<size_t>(capacity))) return false;
    capacity_ = capacity;
    nextId_ = 1;
    return true;
}

void znPointerSet::release() {
    freeAndNull(points_);
    count_ = capacity_ = 0;
}

bool znPointerSet::add(float x, float y) {
    if (!usable() || count_ >= capacity_) return false;
    znPointerPoint& p = points_[count_];
    p = znPointerPoint{};
    p.startX = p.x = x;
    p.startY = p.y = y;
    p.id = nextId_;
    ++count_;
    ++nextId_;
    ++added_;
    return true;
}

znPointerPoint* znPointerSet::pointWithId(int32_t id) {
    for (int32_t i = 0; i < count_; ++i)
        if (points_[i].id == id) return &points_[i];
    return nullptr;
}

// Distance is |dx| + |dy|, so a point 3 across and 4 down counts 7; a tie keeps the older point.
// If none is nearer than width plus height, the oldest point is taken.
bool znPointerSet::nearest(float x, float y, int32_t& outIndex) const {
    if (!usable() || count_ == 0) return false;
    float best = static_cast<float>(width_) + static_cast<float>(height_);
    int32_t index = 0;
    for (int32_t i = 0; i < count_; ++i) {
        const float d = std::fabs(x - points_[i].x) + std::fabs(y - points_[i].y);
        if (d < best) {
            best = d;
            index = i;
        }
    }
    outIndex = index;
    return true;
}

bool znPointerSet::removeNearest(float x, float y) {
    int32_t index = 0;
    if (!nearest(x, y, index)) return false;
    // Shifting keeps the order but moves points to other slots, so hold an id rather than a
    // pointer.
    for (int32_t i = index; i + 1 < count_; ++i) points_[i] = points_[i + 1];
    --count_;
    ++removed_;
    return true;
}

bool znPointerSet::moveNearest(float x, float y) {
    int32_t index = 0;
    if (!nearest(x, y, index)) return false;
    points_[index].x = x;
    points_[index].y = y;
    return true;
}

bool znPointerSet::onMouse(const znPointerMouse& mouse, float scale) {
    if (scale == 0 || !usable()) return false;
    const float x = static_cast<float>(mouse.x) / scale;
    const float y = static_cast<float>(mouse.y) / scale;
    bool ok = true;
    // This order lets a click that starts and ends within one update add a point before the
    // release looks for one to remove.
    if (mouse.pressed && !add(x, y)) ok = false;
    if (mouse.held && !moveNearest(x, y)) ok = false;
    if (mouse.released && !removeNearest(x, y)) ok = false;
    return ok;
}
