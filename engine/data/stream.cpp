/*
 * Moves bytes to or from a single source: a write file, a read file or a borrowed memory block. An
 * opener prepares and checks the new source first and calls close() only once nothing can fail, so
 * a failed open leaves the earlier source in use. The reading methods build on read(), which moves
 * position_ only on success, while readSome() does its own partial transfer. The coded reads also
 * share codePrevious_ and codeKey_, which close() zeroes, so setCoding() has to follow the opener.
 */
#include "engine/data/stream.h"

#include "engine/data/memory.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Counts the terminating NUL, so one printf() call writes at most 259 characters.
constexpr size_t formatSize = 260;

// size × count as a byte total, false when it cannot be an int32 stream length.
bool byteTotal(size_t elementSize, size_t count, int64_t& total) {
    // Dividing instead of multiplying keeps the test itself from wrapping: for 0x10000 × 0x10000
    // the limit is 0x7FFF elements, so the count is refused. A zero element size skips the
    // division and gives a total of 0.
    if (elementSize != 0 && count > static_cast<size_t>(INT32_MAX) / elementSize) return false;
    total = static_cast<int64_t>(elementSize * count);
    return true;
}

} // namespace

// Can run repeatedly, because each pointer is nulled after its release. The memory block is only
// forgotten, since the caller owns it.
void znStream::close() {
    if (writeFile_) std::fclose(writeFile_);
    if (readFile_) std::fclose(readFile_);
    writeFile_ = nullptr;
    readFile_ = nullptr;
    freeAndNull(format_);
    memory_ = nullptr;
    size_ = 0;
    position_ = 0;
    codePrevious_ = 0;
    codeKey_ = 0;
}

// The block is viewed, not copied, so it has to outlive its use here. The position starts at 0
// because close() has just reset it.
bool znStream::openMemory(const void* block, int32_t size) {
    if (!block || size <= 0) return false;
    close();
    memory_ = static_cast<const uint8_t*>(block);
    size_ = size;
    return true;
}

bool znStream::openWriteFile(const char* path, bool append, unsigned mode) {
    if (!path) return false;
    // open() rather than fopen(), which makes every file 0666 less the umask.
    const int flags = append ? O_RDWR | O_CREAT | O_APPEND : O_WRONLY | O_CREAT | O_TRUNC;
    // O_CLOEXEC keeps the descriptor from leaking into programs started by exec.
    const int fd = open(path, flags | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) return false;
    FILE* f = fdopen(fd, append ? "a+b" : "wb");
    // A failed fdopen() has not taken over the descriptor, so it is closed by hand; from here on
    // fclose() releases both.
    if (!f) {
        ::close(fd);
        return false;
    }
    // In append mode the position right after opening is 0, not the length: go to the end first.
    if (std::fseek(f, 0, SEEK_END) != 0) {
        std::fclose(f);
        return false;
    }
    const off_t pos = ftello(f);
    if (pos < 0 || pos > INT32_MAX) {
        std::fclose(f);
        return false;
    }
    close();
    writeFile_ = f;
    size_ = static_cast<int32_t>(pos);
    position_ = size_;
    return true;
}

bool znStream::openWrite(const char* path, unsigned mode) {
    return openWriteFile(path, false, mode);
}

bool znStream::openAppend(const char* path, unsigned mode) {
    return openWriteFile(path, true, mode);
}

// On success the stream owns the file and close() will fclose it; on failure it still belongs to
// the caller. The size is found by seeking to the end, so the file must be seekable.
bool znStream::attachRead(FILE* file) {
    if (!file) return false;
    if (fseeko(file, 0, SEEK_END) != 0) return false;
    const off_t end = ftello(file);
    if (end < 0 || end > INT32_MAX) return false;
    if (fseeko(file, 0, SEEK_SET) != 0) return false;
    close();
    readFile_ = file;
    size_ = static_cast<int32_t>(end);
    return true;
}

bool znStream::getSize(int32_t* out) const {
    if (!out || (!memory_ && !writeFile_ && !readFile_)) return false;
    *out = size_;
    return true;
}

bool znStream::read(void* buffer, size_t elementSize, size_t count) {
    if (writeFile_) return false;
    int64_t total = 0;
    if (!byteTotal(elementSize, count, total)) return false;
    if (total > 0 && !buffer) return false;
    // The 64-bit sum keeps position_ within int32 once the total is added.
    if (static_cast<int64_t>(position_) + total > INT32_MAX) return false;
    if (readFile_) {
        if (std::fread(buffer, elementSize, count, readFile_) != count) return false;
    } else if (memory_) {
        // Exact or nothing: at position 6 of 10, a request for 5 bytes is refused and copies none.
        if (static_cast<int64_t>(position_) + total > size_) return false;
        if (total > 0) std::memcpy(buffer, memory_ + position_, static_cast<size_t>(total));
    } else {
        return false;
    }
    position_ += static_cast<int32_t>(total);
    return true;
}

// Reaching the end is not a failure: the result is still true and outBytes tells how much arrived,
// possibly 0.
bool znStream::readSome(void* buffer, size_t elementSize, size_t count, size_t* outBytes) {
    if (writeFile_ || (!readFile_ && !memory_)) return false;
    int64_t want = 0;
    // An oversized request is capped, not refused, because the stream's own end limits it anyway.
    if (!byteTotal(elementSize, count, want)) want = INT32_MAX;
    want = std::min<int64_t>(want, static_cast<int64_t>(INT32_MAX) - position_);
    if (want > 0 && !buffer) return false;
    size_t got = 0;
    if (readFile_) {
        // An element size of 1 makes fread() report bytes, so a partly read element is counted
        // too.
        if (want > 0) got = std::fread(buffer, 1, static_cast<size_t>(want), readFile_);
    } else {
        const int64_t left = std::max<int64_t>(0, static_cast<int64_t>(size_) - position_);
        got = static_cast<size_t>(std::min(want, left));
        if (got) std::memcpy(buffer, memory_ + position_, got);
    }
    position_ += static_cast<int32_t>(got);
    if (outBytes) *outBytes = got;
    return true;
}

// A zero length succeeds with a null pointer, not an empty string. A negative or oversized length
// fails with out unchanged and the four length bytes already consumed.
bool znStream::readBlock(char*& out) {
    int32_t length = 0;
    if (!read(&length, sizeof length, 1)) return false;
    if (length < 0) return false;
    if (length == 0) {
        out = nullptr;
        return true;
    }
    // A length beyond what the stream still holds is refused before anything is allocated.
    if (static_cast<int64_t>(length) > static_cast<int64_t>(size_) - position_) return false;
    char* block = nullptr;
    // The extra zeroed byte terminates the text.
    if (!zeroAlloc(block, static_cast<size_t>(length) + 1)) return false;
    if (!read(block, 1, static_cast<size_t>(length))) {
        freeAndNull(block);
        out = nullptr;
        return false;
    }
    out = block;
    return true;
}

// Each output byte is the previous stored byte minus the key minus the current stored byte, modulo
// 256. With previous 0x5A, key 0x17 and input 0x10 the result is 0x33.
bool znStream::readCoded(void* buffer, size_t elementSize, size_t count) {
    int64_t total = 0;
    if (!byteTotal(elementSize, count, total)) return false;
    if (total > 0 && !buffer) return false;
    uint8_t* o = static_cast<uint8_t*>(buffer);
    for (int64_t i = 0; i < total; ++i) {
        uint8_t in = 0;
        if (!read(&in, 1, 1)) return false;
        o[i] = static_cast<uint8_t>(codePrevious_ - codeKey_ - in);
        // The stored byte, not the decoded one, feeds the next step, so splitting a read over
        // several calls gives the same output.
        codePrevious_ = in;
    }
    return true;
}

bool znStream::readCodedString(char*& out) {
    uint8_t n = 0;
    if (!readCoded(&n, 1, 1)) return false;
    // An empty string leaves out as the caller set it, so initialise it before the call.
    if (n == 0) return true;
    char* s = nullptr;
    if (!zeroAlloc(s, static_cast<size_t>(n) + 1)) return false;
    if (!readCoded(s, 1, n)) {
        freeAndNull(s);
        out = nullptr;
        return false;
    }
    out = s;
    return true;
}

bool znStream::write(const void* data, size_t elementSize, size_t count) {
    // Empty writes succeed before the file is checked, even with nothing open.
    if (elementSize == 0 || count == 0) return true;
    if (!writeFile_ || !data) return false;
    int64_t total = 0;
    if (!byteTotal(elementSize, count, total)) return false;
    if (static_cast<int64_t>(position_) + total > INT32_MAX) return false;
    if (std::fwrite(data, elementSize, count, writeFile_) != count) return false;
    position_ += static_cast<int32_t>(total);
    // Overwriting inside the file leaves the size alone; only writing past the end raises it.
    if (position_ > size_) size_ = position_;
    return true;
}

bool znStream::printf(const char* format, ...) {
    if (!writeFile_ || !format) return false;
    // The buffer is made on first use and kept until close().
    if (!format_ && !zeroAlloc(format_, formatSize)) return false;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(format_, formatSize, format, args);
    va_end(args);
    if (n < 0) return false;
    // vsnprintf() returns the untruncated length, so 300 characters must be cut to the 259 really
    // stored.
    const size_t length = std::min<size_t>(static_cast<size_t>(n), formatSize - 1);
    return std::fwrite(format_, 1, length, writeFile_) == length;
}

bool znStream::seek(int origin, int32_t offset) {
    if (origin < 0 || origin > 2) return false;
    const int64_t from = origin == 0 ? 0 : origin == 1 ? position_ : size_;
    const int64_t target = from + offset;
    if (FILE* f = writeFile_ ? writeFile_ : readFile_) {
        if (target < 0 || target > INT32_MAX) return false;
        // Seek to the computed offset so the file and the kept position cannot drift apart.
        if (fseeko(f, static_cast<off_t>(target), SEEK_SET) != 0) return false;
        position_ = static_cast<int32_t>(target);
        return true;
    }
    if (!memory_) return false;
    // Memory allows a target from 0 up to and including size_, whereas a file may be positioned
    // beyond its end.
    if (target < 0 || target > size_) return false;
    position_ = static_cast<int32_t>(target);
    return true;
}

bool znStream::sync() {
    if (!writeFile_) return false;
    // The stdio buffer has to reach the kernel first, or fsync() would miss the bytes still held
    // in it.
    if (std::fflush(writeFile_) != 0) return false;
    return fsync(fileno(writeFile_)) == 0;
}

void deleteStream(znStream*& stream) {
    // Deleting null does nothing, so a holder already cleared can be passed again.
    delete stream;
    stream = nullptr;
}
