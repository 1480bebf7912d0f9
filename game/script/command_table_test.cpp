// The command table against the list of codes, counts and families as the scripts' grammar gives
// it, row by row.
#include "game/script/command_table.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Code, declared count, family: T talk, F flow, G game state, S sound, U units and rooms,
// C camera, X scene and system, D drama.
const char* const golden = R"(
achi 1 G, algn 0 T, area 1 X, areS 0 X, atte 0 T, blln 1 T, bllR 0 T, blNE 0 T
boot 0 X, cage 1 U, chgN 2 U, chkP 1 U, cler 0 T, crdG 1 X, crdL 1 X, crdt 1 X
cRsv 1 F, curN 1 U, dbgr 0 F, dely 1 F, dl10 0 F, dl15 0 F, dl20 0 F, dl30 0 F
dl2s 0 F, dl3s 0 F, dl4s 0 F, dl60 0 F, drma 2 X, efct 2 X, equM 1 G, equP 1 G
equR 3 G, equS 3 G, exit 0 F, facC 0 T, face 2 T, facL 1 T, fade 1 X, fadI 0 X
fadM 0 X, fadO 0 X, fadS 1 X, fadX 0 X, fcsA 3 C, fcsH 1 C, fcsM 1 C, fcsN 2 C
fcsO 3 C, fcsS 0 C, fcsV 1 C, fcsY 2 C, fldQ 2 C, fldS 3 C, flgC 2 G, flgF 2 G
flgG 3 G, flgI 0 G, flgM 1 G, flgO 2 F, flgP 1 G, flgR 1 G, fllr 0 U, fltr 4 U
focs 1 C, frez 0 F, full 0 U, gate 0 U, gaug 2 U, goal 0 U, gpfC 3 F, gpfM 1 G
gpfP 1 G, hide 0 T, hidI 1 T, intA 2 G, intP 1 T, intS 2 G, invM 1 G, invP 1 G
invR 3 G, invS 1 T, jWUL 1 F, jmpC 3 F, jmpF 2 F, jmpG 2 F, jmPh 2 F, jmpI 4 F
jmpP 1 F, jmpS 1 T, jump 1 F, kila 0 U, kyOf 1 F, kyOn 1 F, lck0 0 F, lck1 0 F
lck2 0 F, lck3 0 F, lck4 0 F, lck5 0 F, ldIm 3 X, ldSE 1 S, lett 2 X, life 2 U
load 0 X, lump 1 T, manu 2 X, muCo 1 S, muFI 1 S, muFO 1 S, muLd 1 S, muLp 0 S
muOc 0 S, muRe 0 S, muSt 0 S, muVo 1 S, muWS 1 S, namI 1 T, ncon 0 X, nodc 0 T
nodE 0 T, npcM 0 U, npcR 0 U, numP 0 T, oURL 0 F, phas 2 U, pkup 1 U, plEq 1 U
plMv 2 U, plPo 2 U, plSf 2 U, plSt 0 U, posN 3 U, prm2 2 U, rand 2 F, rely 0 X
repo 0 X, rmvN 1 U, room 2 U, sav0 0 X, sav1 0 X, save 0 X, savN 0 X, sftN 3 U
shut 0 X, shwI 1 T, shwS 1 U, shwT 0 T, skip 1 F, skpE 1 F, skpS 1 F, skLT 1 X
slNo 1 X, slot 3 X, soul 1 S, soum 1 S, sous 1 S, souv 1 S, sovo 2 S, stgB 1 U
stiF 4 D, stil 2 D, stiL 2 D, stiM 3 D, stiP 3 D, stiU 3 D, stop 0 F, swtA 2 U
swtD 2 U, term 0 F, trD2 2 U, trIn 0 U, trL2 2 U, trns 3 U, trR2 2 U, trU2 2 U
txtP 2 T, txtV 1 T, txtW 1 T, upro 1 X, wrld 1 U, wtCr 0 F, wtFa 0 F, wtFc 0 F
wtFi 0 F, wtNB 2 F, wtNp 1 F, wtPl 0 F
)";

// The letters are those of the golden list. 'D' has no case of its own and comes out of the
// default branch, so a mistyped letter would be compared as familyDrama and show up as a mismatch
// unless the row really is a drama row.
vqScriptFamily familyOf(char letter) {
    switch (letter) {
    case 'T':
        return familyTalk;
    case 'F':
        return familyFlow;
    case 'G':
        return familyState;
    case 'S':
        return familySound;
    case 'U':
        return familyUnit;
    case 'C':
        return familyCamera;
    case 'X':
        return familyScene;
    default:
        return familyDrama;
    }
}

// Reads the golden text as triples of code, count and family letter and holds the n-th triple
// against row n, so an inserted, removed or swapped row shows up as a mismatch from that position
// on.
TEST(CommandTable, IsTheGoldenListInOrder) {
    std::string text = golden;
    // With commas and line breaks turned into blanks, "achi 1 G, algn 0 T" splits into plain words
    // that the stream can take three at a time.
    for (char& c : text)
        if (c == ',' || c == '\n') c = ' ';
    std::istringstream words(text);
    std::string code, family;
    int count = 0;
    int32_t row = 0;
    // The loop ends at the end of the text, but also at a triple whose count is not a number; the
    // check of the final row after the loop tells the two apart.
    while (words >> code >> count >> family) {
        // This has to stop the test rather than just record a failure, because a surplus golden
        // entry would index past the end of the table.
        ASSERT_LT(row, scriptCommandCount);
        const vqScriptCommandRow& entry = scriptCommandTable[row];
        // The code has no terminating NUL, so the length of four must be given.
        EXPECT_EQ(std::string(entry.code, 4), code) << "row " << row;
        EXPECT_EQ(entry.declaredCount, count) << code;
        EXPECT_EQ(entry.family, familyOf(family[0])) << code;
        // What a command reads when run is what the load check reads, but for algn.
        EXPECT_EQ(entry.readCount, code == "algn" ? 1 : count) << code;
        int32_t found = -1;
        // Looking the code up must lead back to this same row. Two rows sharing a code could not
        // both pass.
        EXPECT_TRUE(findScriptCommand(found, code.c_str()));
        EXPECT_EQ(found, row) << code;
        ++row;
    }
    EXPECT_EQ(row, 188);
}

// Codes that differ in case or in one byte are not found. Row 55 for "flgF" follows from the
// golden list: it is the eighth entry of the seventh line, and with eight entries a line that is 6
// * 8 + 7.
TEST(CommandTable, CodesMatchByteForByte) {
    int32_t row = -1;
    EXPECT_FALSE(findScriptCommand(row, "flgf")) << "case matters";
    EXPECT_FALSE(findScriptCommand(row, "FLGF"));
    EXPECT_FALSE(findScriptCommand(row, "jum "));
    EXPECT_TRUE(findScriptCommand(row, "flgF"));
    EXPECT_EQ(row, 55);
    EXPECT_EQ(scriptCommandRow("jWUL"), 82);
    EXPECT_EQ(scriptCommandRow("jump"), 90);
    // A text shorter or longer than four characters gives -1, even where its first four bytes are
    // a valid code, as in "jumps".
    EXPECT_EQ(scriptCommandRow("jum"), -1);
    EXPECT_EQ(scriptCommandRow("jumps"), -1);
}

// The enum values are written by hand, so a row inserted into the table would shift them silently;
// looking up each code ties the number to its row.
TEST(CommandTable, NamedRowsAreTheirCodes) {
    const std::pair<vqScriptRow, const char*> named[] = {
        {rowAlgn, "algn"}, {rowBlNE, "blNE"}, {rowFadO, "fadO"}, {rowJmpS, "jmpS"}, {rowLck0, "lck0"},
        {rowLck5, "lck5"}, {rowNodc, "nodc"}, {rowNodE, "nodE"}, {rowOURL, "oURL"}, {rowShwS, "shwS"},
    };
    for (const auto& [row, code] : named) EXPECT_EQ(scriptCommandRow(code), row) << code;
}

} // namespace
