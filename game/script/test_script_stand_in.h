#pragma once
// For tests that run event files whose commands reach services the test does not make (a boot
// room's INTRO without a field, say): the real program's seam, except that a command nothing
// carries out logs "script stand-in:XXXX" once per row and succeeds without effect. Only tests
// link it; the game's seam fails such a command instead (program_seam.h).

#include "engine/data/log.h"
#include "game/script/program_seam.h"

class vqScriptStandIn : public vqProgramScriptSeam {
protected:
    bool missing(vqScriptCommand& command) override {
        if (command.row >= 0 && command.row < scriptCommandCount && !logged_[command.row]) {
            logged_[command.row] = true;
            const char* code = command.entry ? command.entry->code : "????";
            logPrintf("script stand-in:%c%c%c%c", code[0], code[1], code[2], code[3]);
        }
        return true;
    }

private:
    bool logged_[scriptCommandCount] = {};
};
