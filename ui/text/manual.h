#pragma once
// The in-game manual: up to 16 pages of at most 10 lines of 56 characters, each with an optional
// picture, read from text/manual.txt of the package. Pages lie side by side one screen width
// (less 24 s) apart and slide to the current one; the current page and its neighbours are drawn in
// the page frame (image area 2, the "manframe" picture), their pictures from area 12.
//
// The file is a text table with ';' between cells, double quotes and backslash escapes, blanks
// kept. By the first cell of a row:
//   "//"   a comment
//   "/"    the next rows belong to the next page
//   "img"  the second cell is the page's picture, {left,top,right,bottom} in area 12 (base pixels)
//   other  with a second cell, that cell is the page's next line; a row of one cell is ignored
// Refused: a 17th page ("page-ov"), an "img" without a picture ("man-img") or with one that does
// not parse ("man-img:%s"), an 11th line on a page ("man-code ovr").

#include "engine/graphics/rect.h"
#include "ui/draw/frames.h"
#include "ui/draw/texture_slots.h"
#include "ui/text/message_parts.h"

#include <cstdint>

class vqDraw;
class znCatalog;
class znTextTable;

class vqManualPage {
public:
    static constexpr int32_t lineLimit = 10;
    static constexpr int32_t lineLength = 56;

    vqManualPage() = default;
    vqManualPage(const vqManualPage&) = delete;
    vqManualPage& operator=(const vqManualPage&) = delete;

    // Ten lines of 56 characters, its number, picture area 12.
    bool create(int32_t pageNumber);
    void release();
    // "man-code ovr" and false when the page holds ten lines; a longer text is cut at 56.
    bool addLine(const char* text);

    int32_t pictureArea = areaFuMap;
    int32_t number = 0;
    int32_t lineCount = 0;
    vqMsgLine lines[lineLimit];
    znRectF picture; // empty unless both sides are positive
    float centreX = 0, centreY = 0;
};

class vqManual {
public:
    static constexpr int32_t pageLimit = 16;

    vqManual() = default;
    ~vqManual() { release(); }
    vqManual(const vqManual&) = delete;
    vqManual& operator=(const vqManual&) = delete;

    // The pages and the page frame; "** znMEM **", released.
    bool create();
    void release();
    void clearPage(vqManualPage& page);
    // text "manual" of the package; true when the whole file was read.
    bool load(const znCatalog& catalog);
    // The same from the file's table as read.
    bool loadTable(const znTextTable& table);
    // The table form of the file: ';', quotes and escapes, blanks kept.
    static void setTableForm(znTextTable& table);

    // Every page at its place at once; one update of the slide (32 s at most).
    void snapPages();
    void slidePages();
    void draw(vqDraw& context) const;

    // Where a page rests: half the screen plus its distance from the current page in page widths.
    float targetX(const vqManualPage& page) const;

    vqManualPage pages[pageLimit];
    int32_t pageCount = 0; // the pages the load made
    vqFrame frame;         // area 2: outer (0, 0)-(104, 96), inner (8, 8)-(96, 88), padding 8
    int32_t currentPage = 0;
    bool made = false;
};
