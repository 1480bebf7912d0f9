#pragma once
// What every part of the library shares: a buffer that reports failure instead of throwing,
// saturating conversions, and the size caps that keep any input from asking for a giant
// allocation.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

// A zero-filled buffer of plain values that reports failure instead of throwing.
template <class T> class znmlBuffer {
public:
    znmlBuffer() = default;
    ~znmlBuffer() { release(); }
    znmlBuffer(const znmlBuffer&) = delete;
    znmlBuffer& operator=(const znmlBuffer&) = delete;
    znmlBuffer(znmlBuffer&& o) noexcept : data_(o.data_), size_(o.size_) {
        o.data_ = nullptr;
        o.size_ = 0;
    }
    znmlBuffer& operator=(znmlBuffer&& o) noexcept {
        if (this != &o) {
            release();
            data_ = o.data_;
            size_ = o.size_;
            o.data_ = nullptr;
            o.size_ = 0;
        }
        return *this;
    }

    bool alloc(size_t count) {
        release();
        if (count == 0) return true;
        data_ = static_cast<T*>(std::calloc(count, sizeof(T)));
        if (!data_) return false;
        size_ = count;
        return true;
    }
    // Keeps the contents; new elements are zero.
    bool grow(size_t count) {
        if (count <= size_) return true;
        T* p = static_cast<T*>(std::realloc(data_, count * sizeof(T)));
        if (!p) return false;
        std::memset(static_cast<void*>(p + size_), 0, (count - size_) * sizeof(T));
        data_ = p;
        size_ = count;
        return true;
    }
    void release() {
        std::free(data_);
        data_ = nullptr;
        size_ = 0;
    }
    // Takes over a block made with the std::malloc family holding `count` elements.
    void adopt(T* block, size_t count) {
        release();
        data_ = block;
        size_ = block ? count : 0;
    }
    // Hands the block over to the caller, who frees it with std::free.
    T* take() {
        T* p = data_;
        data_ = nullptr;
        size_ = 0;
        return p;
    }
    void zero() {
        if (data_) std::memset(static_cast<void*>(data_), 0, size_ * sizeof(T));
    }

    T* data() { return data_; }
    const T* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }

private:
    T* data_ = nullptr;
    size_t size_ = 0;
};

// Saturating conversions for values computed in wider types.
inline int32_t znmlSat32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}
// Truncation toward zero of a double into int64, saturating; NaN gives 0.
inline int64_t znmlTrunc64(double v) {
    if (!(v == v)) return 0;
    if (v >= 9.2e18) return INT64_MAX;
    if (v <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(v);
}
inline int32_t znmlTrunc32(double v) {
    return znmlSat32(znmlTrunc64(v));
}

// Largest tone the builders make, in frames (about six minutes at 44100 Hz), and the most a project's
// tones may hold together, so that no input can ask for a giant allocation.
constexpr int64_t znmlMaxToneFrames = int64_t(1) << 24;
constexpr int64_t znmlMaxProjectToneFrames = int64_t(1) << 26;
// The most envelope table entries a project's woices may hold together.
constexpr int64_t znmlMaxProjectEnvelopeEntries = int64_t(1) << 25;
