#pragma once
// The one pending system request; a lower code never replaces a pending one. The main window
// serves it at the start of the next displayed frame; scenes and scripts post them.

#include <cstdint>

class vqSysRequest {
public:
    enum : int32_t {
        none = 0,
        setMagnification = 1,
        nextMagnification = 2,
        restart = 3,
        quit = 4,
        askQuit = 5,
        minimise = 6,
        volumeMixer = 7,
        instflip = 8,
        report = 9,
    };
    bool post(int32_t requestCode, int32_t requestValue) {
        if (requestCode < code) return false;
        code = requestCode;
        value = requestValue;
        return true;
    }
    void clear() { code = 0, value = 0; }
    int32_t code = 0;
    int32_t value = 0;
};
