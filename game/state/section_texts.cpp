/*
 * Looks a section up in an in-memory map and copies its text, up to the first line break or '<',
 * into the caller's buffer, which is left as an empty string when the lookup or the length check
 * fails.
 */
#include "game/state/section_texts.h"

#include "engine/data/error.h"

#include <cstring>

bool vqTableSectionTexts::copySectionText(const char* name, char* destination, int32_t size, bool report) {
    if (!destination || size <= 0) return false;
    destination[0] = '\0';
    const auto found = name ? texts.find(name) : texts.end();
    if (found == texts.end()) {
        if (report) errorSet("inv-section: %s", name ? name : "");
        return false;
    }
    // The first line, up to a line break or a command.
    const std::string& text = found->second;
    const size_t length = std::min(text.find_first_of("\r\n<"), text.size());
    // With size 8, six characters pass and seven fail; with size 1 even an empty text fails. This
    // error is recorded whatever `report` says.
    if (static_cast<int64_t>(length) > static_cast<int64_t>(size) - 2) {
        errorSet("scrtxtov:%s", name);
        return false;
    }
    std::memcpy(destination, text.data(), length);
    destination[length] = '\0';
    return true;
}
