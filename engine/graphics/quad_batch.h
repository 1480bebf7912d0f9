#pragma once
// The quads of a frame as triangles in one growable vertex array, six vertices a quad in the order
// (left, top), (right, top), (left, bottom), (right, top), (right, bottom), (left, bottom). Shared
// by the back ends that draw a texture run with one call.

#include "engine/data/memory.h"
#include "engine/graphics/rect.h"

#include <cstdint>
#include <cstring>

template <class Vertex> class znQuadBatch {
public:
    znQuadBatch() = default;
    ~znQuadBatch() { freeAndNull(vertices_); }
    znQuadBatch(const znQuadBatch&) = delete;
    znQuadBatch& operator=(const znQuadBatch&) = delete;

    // Room for `count` vertices to start with (kept once made); false when out of memory.
    bool reserve(int32_t count) {
        if (vertices_) return true;
        if (!zeroAlloc(vertices_, sizeof(Vertex) * static_cast<size_t>(count))) return false;
        capacity_ = count;
        return true;
    }
    // One quad at `position` with texture coordinates `texture`; `make(x, y, u, v)` gives a vertex.
    // False when the array cannot grow.
    template <class Make> bool add(const znRectF& p, const znRectF& t, Make&& make) {
        if (count_ + 6 > capacity_ && !grow()) return false;
        Vertex* v = vertices_ + count_;
        v[0] = make(p.left, p.top, t.left, t.top);
        v[1] = make(p.right, p.top, t.right, t.top);
        v[2] = make(p.left, p.bottom, t.left, t.bottom);
        v[3] = v[1];
        v[4] = make(p.right, p.bottom, t.right, t.bottom);
        v[5] = v[2];
        count_ += 6;
        return true;
    }
    const Vertex* data() const { return vertices_; }
    int32_t count() const { return count_; }
    void clear() { count_ = 0; }

private:
    bool grow() {
        const int32_t capacity = capacity_ > 0 ? capacity_ * 2 : 6;
        Vertex* grown = nullptr;
        if (!zeroAlloc(grown, sizeof(Vertex) * static_cast<size_t>(capacity))) return false;
        if (vertices_) std::memcpy(grown, vertices_, sizeof(Vertex) * static_cast<size_t>(count_));
        freeAndNull(vertices_);
        vertices_ = grown;
        capacity_ = capacity;
        return true;
    }

    Vertex* vertices_ = nullptr;
    int32_t count_ = 0, capacity_ = 0;
};
