/*
 * Tests the font maker in three ways: the built tool run as a process, the build's font0 compared
 * with the hex files pixel by pixel, and fgBuild called directly on tiny fonts made in memory. The
 * helpers turn outputs back into comparable values: a table text becomes code points and then
 * cells, a PNG becomes a surface, a process status becomes an exit code. The first two tests read
 * the generated data tree, so the build must have written its fonts before they run.
 */
#include "tools/fontgen/fontgen.h"

#include "engine/data/stream.h"
#include "engine/graphics/surface.h"
#include "tests/support/test_host.h"
#include "ui/screen/language_dialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool loadPicture(const fs::path& p, znSurface& out) {
    FILE* file = std::fopen(p.string().c_str(), "rb");
    znStream stream;
    // The file is closed here only when the stream did not attach to it; after a successful
    // attachRead this function leaves it to the stream.
    if (!file || !stream.attachRead(file)) {
        if (file) std::fclose(file);
        return false;
    }
    return out.loadPngAt(stream, 1, "1");
}

// Decodes UTF-8 into code points. The text must be well formed: the lead byte alone decides how
// many bytes are read, and nothing checks the ones that follow.
std::vector<uint32_t> scalars(const std::string& text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        const uint8_t b = static_cast<uint8_t>(text[i]);
        // For "・" (E3 83 BB) the lead byte gives n = 3 and c = 3; the next two bytes make it 0xC3
        // and then 0x30FB.
        const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        uint32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k < n; ++k) c = (c << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
        out.push_back(c);
        i += n;
    }
    return out;
}

int run(const std::string& command) {
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code, so it is unpacked here. A command
    // ended by a signal gives -1, which cannot pass for success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The cells of a character table: code -> (column, row), blanks empty.
std::map<uint32_t, std::pair<int, int>> cellsOf(const std::string& table) {
    std::map<uint32_t, std::pair<int, int>> cells;
    int row = 0, column = 0;
    for (uint32_t c : scalars(table)) {
        if (c == '\n') {
            ++row, column = 0;
        } else {
            // A space still advances the column, so the characters after it keep their place: " A"
            // puts A in column 1. If a character stood twice, emplace would keep its first cell.
            if (c != ' ') cells.emplace(c, std::make_pair(column, row));
            ++column;
        }
    }
    return cells;
}

fgGlyph glyphOf(std::initializer_list<uint8_t> rows) {
    fgGlyph g;
    g.width = 8;
    int r = 0;
    // Values fill the left byte of each row from the top, at most 16 of them; rows not given stay
    // clear.
    for (uint8_t v : rows) g.rows[r++][0] = v;
    return g;
}

// A small font of 8 x 8 cells, 2 x 2 of them, on a 16 x 24 image.
fgDescription smallFont() {
    // The 16 x 16 region has four cells and the box takes one, so three characters fit. The 8
    // pixel rows below the region let a test place a picture where no glyph goes.
    fgDescription d;
    d.name = "tiny";
    d.halved = true;
    d.cellW = d.cellH = 8;
    d.regionW = d.regionH = 16;
    d.imageW = 16;
    d.imageH = 24;
    return d;
}

TEST(Fontgen, TwoRunsOfTheToolGiveTheSameBytes) {
    znTestHost host;
    const std::string source = testSourceDir();
    for (const char* out : {"a", "b"}) {
        const std::string command = std::string("\"") + ZN_FONTGEN_TOOL + "\" " + ZN_UNIFONT_DIR + " \"" +
                                    source + "/data\" \"" + host.path(out) + "\" \"" + source +
                                    "/tools/fontgen/font0.desc\" \"" + source + "/tools/fontgen/font1.desc\"";
        ASSERT_EQ(run(command), 0) << command;
    }
    for (const char* file : {"img/font0.png", "img/font0.fntbl", "system/font0.ini", "img/font1.png",
                             "img/font1.fntbl", "system/font1.ini"}) {
        const std::string a = host.readFile(std::string("a/") + file);
        // Without this check two empty results would compare as equal.
        EXPECT_FALSE(a.empty()) << file;
        EXPECT_EQ(a, host.readFile(std::string("b/") + file)) << file;
        EXPECT_EQ(a, readAll(fs::path(ZN_GENDATA_DIR) / file)) << "the build's own " << file;
    }
}

// Every character of every demo text and of the language dialog has a cell in font0, and the
// cell's pixels are its Unifont glyph (unifont_jp's for Japanese texts): white where the glyph is
// set, clear elsewhere.
TEST(Fontgen, EveryDemoTextCharacterIsItsUnifontGlyph) {
    std::map<uint32_t, fgGlyph> unifont, japanese;
    std::string error;
    ASSERT_TRUE(fgReadHex(std::string(ZN_UNIFONT_DIR) + "/unifont.hex", unifont, error)) << error;
    ASSERT_TRUE(fgReadHex(std::string(ZN_UNIFONT_DIR) + "/unifont_jp.hex", japanese, error)) << error;
    const auto cells = cellsOf(readAll(fs::path(ZN_GENDATA_DIR) / "img/font0.fntbl"));
    znSurface image;
    ASSERT_TRUE(loadPicture(fs::path(ZN_GENDATA_DIR) / "img/font0.png", image));
    ASSERT_EQ(image.width, 512);
    std::map<uint32_t, bool> used; // code -> of a Japanese text
    for (const auto& e : fs::directory_iterator(fs::path(testSourceDir()) / "data/text")) {
        const bool ja = e.path().filename().string().find("@ja.") != std::string::npos;
        // The flag is sticky: a character found in both a Japanese and another text is expected
        // from unifont_jp, in whatever order the folder is listed. Control characters, spaces and
        // the byte order mark U+FEFF are left out.
        for (uint32_t c : scalars(readAll(e.path())))
            if (c > 0x20 && c != 0xFEFF) used[c] = used[c] || ja;
    }
    // The language dialog's texts: its static text, Cancel and the Japanese radio take unifont_jp's
    // glyphs (简, of the Chinese radio only, Unifont's).
    for (const char* text :
         {vqLanguageDialog::heading, vqLanguageDialog::okText, vqLanguageDialog::cancelText})
        for (uint32_t c : scalars(text))
            if (c > 0x20) used[c] = true;
    // Only the label 日本語 sets the flag; the characters of other labels keep what earlier texts
    // gave them.
    for (const vqLanguageRadio& radio : languageRadios)
        for (uint32_t c : scalars(radio.label)) used[c] = used[c] || std::string(radio.label) == "日本語";
    // at() throws when the character is absent, so this line also proves that the dialog's labels
    // were collected.
    ASSERT_FALSE(used.at(0x7B80)) << "简";
    // Guards against a walk that finds few texts and so passes with almost nothing compared.
    ASSERT_GT(used.size(), 250u);
    int checked = 0;
    for (const auto& [code, ja] : used) {
        const auto cell = cells.find(code);
        ASSERT_NE(cell, cells.end()) << "U+" << std::hex << code;
        const fgGlyph& g = (ja ? japanese : unifont).at(code);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const uint8_t* p = image.pixel(cell->second.first * 16 + x, cell->second.second * 16 + y);
                // For a glyph 8 pixels wide, x from 8 to 15 must be clear, so the right half of
                // its cell is checked as well.
                const bool on = x < g.width && g.pixel(x, y);
                ASSERT_EQ(p[3], on ? 255 : 0)
                    << "U+" << std::hex << code << " at " << std::dec << x << "," << y;
                if (on) {
                    ASSERT_EQ(p[0], 255);
                }
            }
        ++checked;
    }
    EXPECT_EQ(checked, static_cast<int>(used.size()));
    // Cell (0, 0) is named by no entry, and the hollow box is drawn there.
    for (const auto& [code, cell] : cells) EXPECT_NE(cell, std::make_pair(0, 0));
    // (1, 2) lies on the outline of the box and (3, 5) inside it, which shows that it is hollow.
    EXPECT_EQ(image.pixel(1, 2)[3], 255);
    EXPECT_EQ(image.pixel(3, 5)[3], 0);
}

TEST(Fontgen, HalvedGlyphsJoinTwoRowsAndWideOnesBothWays) {
    fgDescription d = smallFont();
    // The bits stand at (0, 0), (1, 3) and (7, 15). Halving the rows gives (0, 0), (1, 1) and (7,
    // 7), and cell (1, 0) adds 8 to each x.
    fgGlyph narrow = glyphOf({0x80, 0x00, 0x00, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01});
    fgGlyph wide;
    wide.width = 16;
    wide.rows[0][0] = 0x40; // (1, 0) -> (0, 0)
    wide.rows[3][1] = 0x01; // (15, 3) -> (7, 1)
    const std::map<uint32_t, fgGlyph> glyphs{{'A', narrow}, {0x4E00, wide}};
    fgFont font;
    std::string error;
    ASSERT_TRUE(fgBuild(d, {{'A', false, "t"}, {0x4E00, false, "t"}}, glyphs, glyphs, font, error)) << error;
    // Reads the alpha byte, the last of four, in rows of 16 pixels: (9, 1) is byte (16 + 9) * 4 +
    // 3 = 103.
    const auto on = [&](int x, int y) { return font.rgba[(static_cast<size_t>(y) * 16 + x) * 4 + 3] == 255; };
    // 'A' in cell (1, 0): rows 0 and 1 join into row 0, rows 2 and 3 into row 1, row 15 into 7.
    EXPECT_TRUE(on(8, 0));
    EXPECT_TRUE(on(9, 1));
    EXPECT_TRUE(on(15, 7));
    EXPECT_FALSE(on(8, 1));
    // The wide glyph in cell (0, 1).
    EXPECT_TRUE(on(0, 8));
    EXPECT_TRUE(on(7, 9));
    // The bit at x = 1 would show up here if the wide glyph were halved in height only.
    EXPECT_FALSE(on(1, 8));
    // The leading space holds the place of the box's cell. With two cells in a row, U+4E00 starts
    // the second line.
    EXPECT_EQ(font.table, " A\n\xE4\xB8\x80\n");
}

TEST(Fontgen, Refusals) {
    const std::map<uint32_t, fgGlyph> glyphs{
        {'A', glyphOf({0xFF})}, {'B', glyphOf({0xFF})}, {'C', glyphOf({0xFF})}};
    std::string error;
    fgFont font;
    // A character without a glyph, naming it and its file.
    ASSERT_FALSE(fgBuild(smallFont(), {{'A', false, "words@fr.txt"}, {0xE9, false, "words@fr.txt"}}, glyphs,
                         glyphs, font, error));
    EXPECT_NE(error.find("U+00E9"), std::string::npos) << error;
    EXPECT_NE(error.find("words@fr.txt"), std::string::npos) << error;
    // Four characters and the box overflow four cells, naming the font.
    error.clear();
    // D has no glyph in the map either, so this also requires the overflow to be named in that
    // case.
    ASSERT_FALSE(fgBuild(smallFont(),
                         {{'A', false, "t"}, {'B', false, "t"}, {'C', false, "t"}, {'D', false, "t"}}, glyphs,
                         glyphs, font, error));
    EXPECT_NE(error.find("tiny"), std::string::npos) << error;
    EXPECT_NE(error.find("overflow"), std::string::npos) << error;

    // A glyph cell over a pixel of the picture.
    znTestHost host;
    znSurface art;
    ASSERT_TRUE(art.create(16, 24, "art"));
    art.pixel(12, 3)[3] = 255; // inside cell (1, 0)
    art.pixel(4, 20)[3] = 255; // below the region: allowed
    {
        // The block ends the stream's life before fgBuild opens the same file.
        znStream out;
        ASSERT_TRUE(out.openWrite(host.path("art.png").c_str()));
        ASSERT_TRUE(art.savePng(out));
    }
    fgDescription d = smallFont();
    d.art = host.path("art.png");
    error.clear();
    ASSERT_FALSE(fgBuild(d, {{'A', false, "t"}}, glyphs, glyphs, font, error));
    EXPECT_NE(error.find("U+0041"), std::string::npos) << error;
    EXPECT_NE(error.find("art.png"), std::string::npos) << error;
    // Only the pixel inside the cell is cleared. The one at (4, 20) stays, so the next build shows
    // that pixels below the region are accepted and kept.
    art.pixel(12, 3)[3] = 0;
    {
        znStream out;
        ASSERT_TRUE(out.openWrite(host.path("art.png").c_str()));
        ASSERT_TRUE(art.savePng(out));
    }
    error.clear();
    ASSERT_TRUE(fgBuild(d, {{'A', false, "t"}}, glyphs, glyphs, font, error)) << error;
    EXPECT_EQ(font.rgba[(20 * 16 + 4) * 4 + 3], 255) << "the picture stays";

    // No Unifont: the message names the package.
    std::map<uint32_t, fgGlyph> none;
    error.clear();
    EXPECT_FALSE(fgReadHex(host.path("missing/unifont.hex"), none, error));
    EXPECT_NE(error.find("unifont"), std::string::npos) << error;
}

} // namespace
