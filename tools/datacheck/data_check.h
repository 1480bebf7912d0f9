#pragma once
// The data check: what the demo package holds is measured and followed before it is packed, and the
// package is refused (the build stops) for any of these, each named with its file, section, line
// and language:
//
// Texts that do not fit, with font0's real metrics (its section and character table, from the
// generated tree) and the windows' sizes from their sections:
// - every typed line of every event section (text/NAME.zneve and NAME@LANG.zneve), followed as the
//   runner types it: the talk window's line holds "num_x" cells' worth of characters and breaks
//   a longer line after that many characters, wherever it stands in a word, so a longer line is
//   refused; a line must also fit its window in pixels: the message box (num_x cells of font0) or,
//   after blln, the balloon ("talk_w"), narrowed by the face ("face_w" and its margins) once one is
//   shown; and a page, the lines typed since the last clear or key wait, must fit the window's
//   lines ("line_def", else "num_y"). Jumps, calls and choices carry the window on into the
//   sections they lead to; every section is also followed from its start. Inline texts count with
//   their longest form: a named integer with the digits of its limits (section "integer"), a goods
//   name with its longest display text, the last added amount with its digits;
// - the words (text/words.txt) and area names (text/areas.txt): within the screen less the list
//   frame's padding on both sides;
// - the manual (text/manual.txt): lines of at most 56 characters within the page's text area
//   (screen width - 48), at most 10 lines a page and 16 pages;
// - the credits texts (every other text/*.txt): lines of at most 127 bytes within the screen, at
//   most 24 lines a group and 31 groups;
// - the map's room names (sections "rm-NAME", at most 31 bytes) within the pop-over's box
//   ("info_rect" of section "world") less the font's frame padding on both sides, and the save
//   storage's status lines (sections "sv_...", at most 62 bytes) left of their margin;
// - the area names and the empty slot's word in a save slot's box (section "slothead"): a name
//   beside the play time, the word beside the slot number;
// - the actions' words of the key configuration within their columns (section "key-config");
// - the goods' names (invR, equR) within a cell of the item and equipment lists (sections "item"
//   and "equip");
// - any character font0 has no cell for (it would draw as the empty cell).
//
// Texts that a table's separator cuts, in every language's file: a word, an area name, a manual
// line or the window's title ("name" of section "app") that holds the separator outside quotes is
// shown up to it only, and a staff roll leaves out a row of three cells or more.
//
// Manual lines that name a key the game does not use: a key of section "key-default" bound to a
// button that neither the player's behaviour nor the command menu reads (the shot, the arm), as a
// word of its own.
//
// References that do not resolve:
// - every label of a jump, call, choice, skip and scene request (the current file's sections, then
//   the resident files' "fix" and "explain"); every room that a transfer, phase or map command
//   names (a room of the world source with a room source); every gate or unit a transfer or a
//   position names (a placed unit's name in that room), and a transfer names one; the section a
//   transfer starts there;
//   every picture (stiL, stil, facL as "face-NAME", the rooms' back and layer images), sound
//   (souv, sous, soul, sovo, ldSE), music (muLd), credits text (crdL), area key (area) and goods
//   name (invP, invM, invS, namI, equP, equM, equS: defined by some invR or equR);
// - the explanation of every goods an invR or equR defines ("NAME-exp", which the goods list shows
//   beside the goods under its cursor): the section must be there and hold some text;
// - the events a room's units start: a touch trigger (npc 3) or a talk point (npcs 20 and 105: a
//   sign, a chest) its name, a room-edge line (npcs 27 to 30) "toL2", "toU2", "toR2" or "toD2" and
//   its name.
//
// Frames that draw as a grid: a frame of section "frames" whose repeated middles (its edges'
// middles and its inside, as the inner rectangle cuts "dialog") are not plain along the way they
// repeat.
//
// Rooms that cannot be reached: every room with a room source must be reachable from a "start"
// room of data/src/reach.txt through the room changes of the events (a room's own file and the
// resident files), or from a "develop" room there (test rooms that a development build reaches
// from its debug scenes). The map opened by "wrld" reaches the rooms that "room ...;show" and
// "stgB" open.
//
// data/src/reach.txt: one statement a line, '#' comments: "start ROOM" or "develop ROOM".

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace dc {

// Files by their path under a tree's root ("text/r01.zneve"), read whole.
using Files = std::map<std::string, std::string>;

struct Refusal {
    std::string file;     // "data/text/r01.zneve", or as the tree names it
    std::string section;  // "" where none applies
    int32_t line = 0;     // 1-based, 0 where none applies
    std::string language; // "en", "ja", ...; "" where none applies
    std::string what;
    std::string text() const;
};

// Every refusal of the checks, in a stable order without repeats. `data` is the data tree,
// `generated` the generated one (fonts, pictures, sounds, music); `prefix` goes before the paths
// in messages ("data/").
std::vector<Refusal> checkData(const Files& data, const Files& generated,
                               const std::string& prefix = "data/");

// The parts, for tests.
std::vector<Refusal> checkTexts(const Files& data, const Files& generated, const std::string& prefix);
std::vector<Refusal> checkReferences(const Files& data, const Files& generated, const std::string& prefix);
std::vector<Refusal> checkReach(const Files& data, const std::string& prefix);
std::vector<Refusal> checkTables(const Files& data, const std::string& prefix);
std::vector<Refusal> checkFrames(const Files& data, const Files& generated, const std::string& prefix);

// datacheck DATA_DIR GENERATED_DIR STAMP: prints every refusal and fails, or writes STAMP.
int checkerMain(int argc, const char* const* argv, std::string& out, std::string& err);

} // namespace dc
