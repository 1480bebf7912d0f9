#pragma once
// The font maker: builds the game's bitmap fonts from GNU Unifont's hex files (Debian package
// "unifont"), the texts of the data tree and a font description, and writes the font's three
// resources into a generated data tree: img/<name>.png (white glyphs on transparent pixels),
// img/<name>.fntbl (the character table) and system/<name>.ini (the font section).
//
// A description is a text of "[tool]" keys and then a "[<name>.ini]" section copied as it stands:
//   glyphs = full | halved    full: 8 x 16 glyphs fill a cell's left half, 16 x 16 the cell;
//                             halved: two rows into one (a pixel set when either is), and
//                             16 x 16 glyphs both ways, for 8 x 8 cells
//   cell = W H                the cell size
//   region = W H              the part of the image the glyph cells fill (from the top left)
//   image = W H               the image size
//   art = FILE | -            a picture (beside the description) the image starts from; a glyph
//                             cell over a pixel of it that is not transparent is refused
//   chars = SET...            ascii (0x21..0x7E), text (every character of group "text"), app
//                             (the "app" name), arrows (the four arrows), dot ("・"), word14
//                             (word 14 of every language), dialog (the texts of the language
//                             dialog, ui/screen/language_dialog.h)
// Cell (0, 0) is named by no entry: it holds a hollow box for unknown characters. Then come the
// ASCII characters and after them the others by code point, row by row. Characters of Japanese
// texts ("@ja") take the glyphs of unifont_jp.hex, all others those of unifont.hex.
//
// Same inputs, same bytes: nothing of the time or the machine goes in.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct fgGlyph {
    int32_t width = 0; // 8 or 16
    uint8_t rows[16][2] = {};
    bool pixel(int32_t x, int32_t y) const { return (rows[y][x / 8] >> (7 - x % 8)) & 1; }
};

// A hex file: lines of "XXXX:" and 32 or 64 hexadecimal digits.
bool fgReadHex(const std::string& path, std::map<uint32_t, fgGlyph>& out, std::string& error);

struct fgDescription {
    std::string name;
    bool halved = false;
    int32_t cellW = 0, cellH = 0, regionW = 0, regionH = 0, imageW = 0, imageH = 0;
    std::string art; // path, empty for none
    std::vector<std::string> sets;
    std::string section; // the "[<name>.ini]" text
};
bool fgReadDescription(const std::string& path, fgDescription& out, std::string& error);

// One character to draw and where it came from (for messages).
struct fgChar {
    uint32_t scalar;
    bool japanese;
    std::string source;
};
// The characters of the sets in table order: ASCII first, then by code point.
bool fgCollect(const fgDescription& d, const std::string& dataFolder, std::vector<fgChar>& out,
               std::string& error);

struct fgFont {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
    std::string table; // the .fntbl text
};
bool fgBuild(const fgDescription& d, const std::vector<fgChar>& chars,
             const std::map<uint32_t, fgGlyph>& unifont, const std::map<uint32_t, fgGlyph>& japanese,
             fgFont& out, std::string& error);

// The command line: fontgen <unifont folder> <data folder> <output folder> <description>...
int fgMain(int argc, const char* const* argv, std::string& err);
