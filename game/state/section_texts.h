#pragma once
// Display texts kept in event sections: the first text line of a named section. The event reader
// answers in the game; until it is wired in, and in tests, a table does.

#include <cstdint>
#include <map>
#include <string>

class vqSectionTexts {
public:
    virtual ~vqSectionTexts() = default;
    // Copies the section's first text line, NUL-terminated, into `destination`; a text that does
    // not leave one spare byte fails. A missing section fails, recorded when `report` is set.
    virtual bool copySectionText(const char* name, char* destination, int32_t size, bool report) = 0;
};

// Texts by section name, with the reader's failures and error keys.
class vqTableSectionTexts : public vqSectionTexts {
public:
    bool copySectionText(const char* name, char* destination, int32_t size, bool report) override;
    std::map<std::string, std::string> texts;
};
