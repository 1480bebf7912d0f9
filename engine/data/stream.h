#pragma once
// The one byte stream: over a read file, a write file or a memory block it views without owning.
// Sizes and positions are int32 as in the formats; every bounds test is done in 64 bits.

#include <cstddef>
#include <cstdint>
#include <cstdio>

class znStream {
public:
    znStream() = default;
    ~znStream() { close(); }
    znStream(const znStream&) = delete;
    znStream& operator=(const znStream&) = delete;

    void close();

    bool openMemory(const void* block, int32_t size);
    // A file the open makes gets `mode` less the umask; a file that exists keeps its own.
    bool openWrite(const char* path, unsigned mode = 0666);
    bool openAppend(const char* path, unsigned mode = 0666);
    bool attachRead(FILE* file);

    bool getSize(int32_t* out) const;
    int32_t position() const { return position_; }

    bool read(void* buffer, size_t elementSize, size_t count);
    bool readSome(void* buffer, size_t elementSize, size_t count, size_t* outBytes);
    bool readBlock(char*& out); // int32 length, then bytes; NUL-terminated owned copy
    bool readCoded(void* buffer, size_t elementSize, size_t count);
    bool readCodedString(char*& out);

    bool write(const void* data, size_t elementSize, size_t count);
    bool printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    bool seek(int origin, int32_t offset); // 0 start, 1 position, 2 end

    // Flushes a write stream's file and its data to the disk.
    bool sync();

    void setCoding(uint8_t previous, uint8_t key) {
        codePrevious_ = previous;
        codeKey_ = key;
    }

private:
    bool openWriteFile(const char* path, bool append, unsigned mode);

    const uint8_t* memory_ = nullptr;
    FILE* writeFile_ = nullptr;
    FILE* readFile_ = nullptr;
    int32_t size_ = 0;
    int32_t position_ = 0;
    char* format_ = nullptr;
    uint8_t codePrevious_ = 0;
    uint8_t codeKey_ = 0;
};

void deleteStream(znStream*& stream);
