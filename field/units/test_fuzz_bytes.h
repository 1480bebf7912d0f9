#pragma once
// The fuzz entries' reader of their input: bytes, little-endian words and short texts, zeros once
// the input is used up.

#include <cstddef>
#include <cstdint>
#include <string>

class FuzzBytes {
public:
    FuzzBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t word() { return static_cast<uint16_t>(byte() | byte() << 8); }
    int16_t signedWord() { return static_cast<int16_t>(word()); }
    // A length byte (at most `most`), then that many bytes.
    std::string text(size_t most) {
        std::string s;
        const size_t n = byte() % (most + 1);
        for (size_t i = 0; i < n; ++i) s += static_cast<char>(byte());
        return s;
    }

private:
    const uint8_t* data_;
    size_t size_, at_ = 0;
};
