#pragma once
// The recorded error text, as tests compare it: the message errorSet holds, "" when none is
// recorded.

#include "engine/data/error.h"

#include <string>

inline std::string recordedError() {
    if (!errorRecorded()) return "";
    char text[1024];
    errorText(text, sizeof text);
    return text;
}
