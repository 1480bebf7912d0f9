/*
 * Turns an edition code into its position in a fixed table, kept in a global.
 */
#include "game/state/edition.h"

#include <cstring>

int32_t gameEdition = 0;

bool selectEdition(const char* code) {
    // The position is the edition number: "zep" gives 2.
    static constexpr const char* codes[] = {"qib", "wul", "zep", "yat", "vor", "kix"};
    for (int32_t i = 0; i < 6; ++i) {
        if (std::strcmp(code, codes[i]) == 0) {
            gameEdition = i;
            return true;
        }
    }
    return false;
}
