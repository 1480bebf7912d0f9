// Fuzz entry: a font's character table, then text drawn with it. The input is the table's bytes,
// a zero byte, and lines of text (one string each) drawn, measured and formatted.
#include "ui/draw/test_hand_font.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static znHandFont c;
    const char* bytes = reinterpret_cast<const char*>(data);
    const size_t split = std::find(bytes, bytes + size, '\0') - bytes;
    c.font.parseTable(bytes, static_cast<int32_t>(split));
    std::string rest(bytes + (split < size ? split + 1 : size), bytes + size);
    size_t start = 0;
    for (int lines = 0; start <= rest.size() && lines < 64; ++lines) {
        size_t end = rest.find('\n', start);
        if (end == std::string::npos) end = rest.size();
        const std::string line = rest.substr(start, end - start);
        c.draw.table.resetQueues();
        c.font.textWidth(line.c_str());
        c.font.drawText(10, 10, lines % 3, 1.0f, nullptr, line.c_str());
        c.font.drawf(0, 0, "%s", line.c_str());
        int32_t value = 0;
        std::memcpy(&value, line.data(), std::min(line.size(), sizeof value));
        c.font.drawNumber(32, 0, value, lines % 3, (lines & 1) != 0);
        start = end + 1;
    }
    errorClear();
    return 0;
}
