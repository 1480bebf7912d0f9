#pragma once
// The command table of the event scripts: 188 rows in a fixed order, each a four-byte code matched
// byte for byte (case matters), the declared parameter count the load check reads, the family that
// carries the command out, and the fields its handler reads when it runs.
//
// A command in a script is '<', the four code bytes and, when it has parameters, "[a;b;...]". The
// row's position in the table is the command's number, which the family entries receive.

#include <cstdint>

// Who carries a command out: the reader itself (talk window, flow), or one family entry of the
// script seam that the owning service fills.
enum vqScriptFamily : int32_t {
    familyTalk,   // the talk window: text placement, balloon, faces, choices, key waits
    familyFlow,   // jumps, calls, waits, lock levels, scripted buttons
    familyState,  // flags, integers, goods, achievements
    familySound,  // music and sound effects
    familyUnit,   // npcs, the player, the field, rooms and transfers
    familyCamera, // the camera and map-layer scrolling
    familyScene,  // scene requests, saving, system requests, credits, faders, banner
    familyDrama,  // the drama stage
    familyCount
};

// A field of a command: 0 an integer (the integer reader), n > 0 a text of at most n - 1 bytes.
constexpr int8_t paramInt = 0;

struct vqScriptCommandRow {
    char code[4];         // not NUL-terminated
    int8_t declaredCount; // what the load check reads
    vqScriptFamily family;
    int8_t readCount; // what the handler reads when run (algn reads one though declared none)
    int8_t fields[4]; // paramInt or a text field size, for the first readCount parameters
};

constexpr int32_t scriptCommandCount = 188;
extern const vqScriptCommandRow scriptCommandTable[scriptCommandCount];

// The row whose code equals the four bytes at `code`; false after the last row.
bool findScriptCommand(int32_t& outRow, const char* code);
// The row of a code given as a NUL-terminated text of four characters; -1 when none.
int32_t scriptCommandRow(const char* code);

// Rows the reader refers to by name.
enum vqScriptRow : int32_t {
    rowAlgn = 1,
    rowBlNE = 7,
    rowFadO = 41,
    rowJmpS = 89,
    rowLck0 = 94,
    rowLck5 = 99,
    rowNodc = 119,
    rowNodE = 120,
    rowOURL = 124,
    rowShwS = 146,
};
