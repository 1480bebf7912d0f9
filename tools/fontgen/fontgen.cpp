/*
 * Builds bitmap fonts from Unifont's glyph lists: for each description it writes a PNG of
 * character cells, a text table naming the character of each cell, and an ini file. Both glyph
 * maps are read once and shared; then each description passes through reading, collecting
 * characters and building before its files are written. The order of the collected characters is
 * the contract between picture and table, since a character's place in the list fixes its cell.
 * Each step returns false with a message in `error`, and the first failure ends the run, leaving
 * the files of earlier descriptions in place.
 */
#include "tools/fontgen/fontgen.h"

#include "engine/data/region.h"
#include "engine/data/stream.h"
#include "engine/data/text_table.h"
#include "engine/graphics/surface.h"
#include "ui/screen/language_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Binary mode hands the bytes over unchanged, so carriage returns survive and the line readers
// below strip them.
bool readFile(const fs::path& path, std::string& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path.string() + ": cannot be read";
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// Replaces any existing file. A failure to create the folders or to open the file is not tested on
// its own: either one leaves the stream failed, and the flush reports it.
bool writeFile(const fs::path& path, const std::string& bytes, std::string& error) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush()) {
        error = path.string() + ": cannot be written";
        return false;
    }
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Encodes by range into one to four bytes and does not check that the value is a valid scalar. For
// example 0x30FB takes three: 0xE0 | 3, 0x80 | 3, 0x80 | 0x3B, which is E3 83 BB.
std::string utf8(uint32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// The scalar values of a UTF-8 text; false at the first invalid sequence.
bool decode(const std::string& text, std::vector<uint32_t>& out) {
    for (size_t i = 0; i < text.size();) {
        const uint8_t b = static_cast<uint8_t>(text[i]);
        // The lead byte gives the length of the sequence. A stray continuation byte (10xxxxxx)
        // matches no case and gives 0, which is refused; a sequence cut off by the end of the text
        // is refused before its missing bytes are read.
        int n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        if (n == 0 || i + n > text.size()) return false;
        uint32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k < n; ++k) {
            const uint8_t t = static_cast<uint8_t>(text[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E3 83 BB starts as 3, becomes 0xC3 and ends as
            // 0x30FB.
            c = (c << 6) | (t & 0x3F);
        }
        out.push_back(c);
        i += n;
    }
    return true;
}

// Names a character in error messages by code and by shape. The buffer holds "U+", the at most
// eight hex digits of a 32-bit value and the terminator.
std::string describe(uint32_t c) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", c);
    return std::string(buffer) + " (" + utf8(c) + ")";
}

bool parseTable(const std::string& bytes, char separator, znTextTable& table) {
    znStream stream;
    if (!stream.openMemory(bytes.data(), static_cast<int32_t>(bytes.size()))) return false;
    table.setForm(separator);
    return table.load(&stream);
}

bool isJapanese(const fs::path& file) {
    return file.filename().string().find("@ja.") != std::string::npos;
}

// Gathers the characters of all sets, one entry for each code however often it occurs. The entry
// keeps the first source that named it, for error messages, until a Japanese source replaces it;
// later sources change nothing. Whether a character is marked Japanese therefore does not depend
// on the order of the sets.
struct Collector {
    std::map<uint32_t, fgChar> chars;
    void add(uint32_t c, bool japanese, const std::string& source) {
        // Control characters, the space, DEL and the byte order mark get no cell of their own. The
        // space already holds the first place in the table that fgBuild writes.
        if (c <= 0x20 || c == 0x7F || c == 0xFEFF) return;
        auto it = chars.find(c);
        if (it == chars.end())
            chars[c] = {c, japanese, source};
        else if (japanese && !it->second.japanese)
            it->second = {c, true, source}; // a character of a Japanese text takes the Japanese glyph
    }
    // The whole text is decoded before anything is added, so a text that is not UTF-8 contributes
    // no characters.
    bool addText(const std::string& text, bool japanese, const std::string& source, std::string& error) {
        std::vector<uint32_t> codes;
        if (!decode(text, codes)) {
            error = source + ": not UTF-8";
            return false;
        }
        for (uint32_t c : codes) add(c, japanese, source);
        return true;
    }
};

} // namespace

// Reads lines of the form "code:digits", where the digits are the 16 rows of a glyph from top to
// bottom. A code given twice keeps its last glyph. On failure `out` may already hold the glyphs of
// the lines before the bad one.
bool fgReadHex(const std::string& path, std::map<uint32_t, fgGlyph>& out, std::string& error) {
    std::string text;
    if (!readFile(path, text, error)) {
        error += " (Unifont's glyphs: install the Debian package unifont)";
        return false;
    }
    std::istringstream lines(text);
    int lineNumber = 0;
    for (std::string line; std::getline(lines, line);) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const size_t colon = line.find(':');
        const std::string digits = colon == std::string::npos ? "" : line.substr(colon + 1);
        // One to six digits of code cannot overflow the 32-bit value. The digits after the colon
        // must be 32 (16 rows of one byte, a glyph 8 wide) or 64 (two bytes a row, 16 wide), which
        // keeps the indexing below within the string.
        if (colon == std::string::npos || colon == 0 || colon > 6 ||
            (digits.size() != 32 && digits.size() != 64)) {
            error = path + ":" + std::to_string(lineNumber) + ": not a glyph line";
            return false;
        }
        uint32_t code = 0;
        for (size_t i = 0; i < colon; ++i) {
            const int d = hexDigit(line[i]);
            if (d < 0) {
                error = path + ":" + std::to_string(lineNumber) + ": not a glyph line";
                return false;
            }
            code = code * 16 + static_cast<uint32_t>(d);
        }
        fgGlyph g;
        g.width = digits.size() == 32 ? 8 : 16;
        const int bytesPerRow = g.width / 8;
        for (int r = 0; r < 16; ++r)
            for (int b = 0; b < bytesPerRow; ++b) {
                // Two digits make a byte. In a glyph 16 wide, row 3 byte 1 is byte 3 * 2 + 1 = 7,
                // so its digits are at 14 and 15.
                const int hi = hexDigit(digits[(r * bytesPerRow + b) * 2]);
                const int lo = hexDigit(digits[(r * bytesPerRow + b) * 2 + 1]);
                if (hi < 0 || lo < 0) {
                    error = path + ":" + std::to_string(lineNumber) + ": not a glyph line";
                    return false;
                }
                g.rows[r][b] = static_cast<uint8_t>(hi * 16 + lo);
            }
        out[code] = g;
    }
    return true;
}

// Reads a file of two kinds of parts: "[tool]" holds the settings of this program, and
// "[<name>.ini]" names the font and holds the text that fgMain copies to that ini file. Text is
// appended to `d.section` and sets to `d.sets`, so `d` must be fresh for each file.
bool fgReadDescription(const std::string& path, fgDescription& d, std::string& error) {
    std::string text;
    if (!readFile(path, text, error)) return false;
    std::istringstream lines(text);
    std::string part;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Any line starting with a bracket opens a part, even inside the ini text, so that text
        // cannot contain section headers of its own.
        if (!line.empty() && line.front() == '[') {
            part = line;
            if (part != "[tool]") {
                // Seven characters is the shortest form with a name, "[x.ini]". Removing the
                // bracket in front and the five characters at the end leaves the name:
                // "[font.ini]" has 10 characters and gives the 4 of "font".
                if (part.size() < 7 || part.substr(part.size() - 5) != ".ini]") {
                    error = path + ": unknown part " + part;
                    return false;
                }
                d.name = part.substr(1, part.size() - 6);
            }
            continue;
        }
        if (part != "[tool]") {
            // The ini text is kept line by line, blank lines and comments included, but without
            // the part's header. Lines before the first part are dropped.
            if (!part.empty()) d.section += line + "\n";
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            error = path + ": \"" + line + "\" is no key";
            return false;
        }
        // A string of blanks only becomes empty: the first erase removes everything, and in the
        // second npos + 1 wraps to 0.
        auto trim = [](std::string s) {
            s.erase(0, s.find_first_not_of(" \t"));
            s.erase(s.find_last_not_of(" \t") + 1);
            return s;
        };
        const std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
        std::istringstream v(value);
        if (key == "glyphs") {
            if (value != "full" && value != "halved") {
                error = path + ": glyphs is full or halved";
                return false;
            }
            d.halved = value == "halved";
        } else if (key == "cell") {
            v >> d.cellW >> d.cellH;
        } else if (key == "region") {
            v >> d.regionW >> d.regionH;
        } else if (key == "image") {
            v >> d.imageW >> d.imageH;
        } else if (key == "art") {
            // The picture's path is relative to the description's folder, not to the working
            // directory; "-" means no picture.
            d.art = value == "-" ? "" : (fs::path(path).parent_path() / value).string();
        } else if (key == "chars") {
            for (std::string set; v >> set;) d.sets.push_back(set);
        } else {
            error = path + ": unknown key " + key;
            return false;
        }
    }
    // The sizes are checked only after the whole file is read, so the keys may come in any order.
    // fgBuild relies on these limits: a region of at least one cell means it never divides by zero
    // columns, and a region within the image keeps every cell inside the pixel buffer.
    const int32_t expected = d.halved ? 8 : 16;
    if (d.name.empty() || d.cellW != expected || d.cellH != expected || d.regionW < d.cellW ||
        d.regionH < d.cellH || d.imageW < d.regionW || d.imageH < d.regionH || d.imageW > 4096 ||
        d.imageH > 4096) {
        error = path + ": needs a [<name>.ini] part, cells of " + std::to_string(expected) +
                " pixels and a region within the image";
        return false;
    }
    return true;
}

// Turns the names in `d.sets` into one list of characters without duplicates. `out` is replaced
// only once every set has succeeded.
bool fgCollect(const fgDescription& d, const std::string& dataFolder, std::vector<fgChar>& out,
               std::string& error) {
    Collector c;
    const fs::path data(dataFolder);
    const std::string self = "the description of " + d.name;
    std::vector<fs::path> texts;
    std::error_code ec;
    // A folder that cannot be opened yields no files rather than an error, and the sets that read
    // the texts then add nothing.
    for (const auto& e : fs::directory_iterator(data / "text", ec))
        if (e.is_regular_file()) texts.push_back(e.path());
    // Directory order is unspecified; sorting makes the source named for a character the same on
    // every run.
    std::sort(texts.begin(), texts.end());
    for (const std::string& set : d.sets) {
        if (set == "ascii") {
            for (uint32_t ch = 0x21; ch <= 0x7E; ++ch) c.add(ch, false, self);
        } else if (set == "arrows") {
            for (uint32_t ch : {0x2190u, 0x2191u, 0x2193u, 0x2192u}) c.add(ch, false, self);
        } else if (set == "dot") {
            // This code is marked as not Japanese, so it takes its glyph from unifont.hex unless a
            // Japanese text contains it too.
            c.add(0x30FB, false, self);
        } else if (set == "text") {
            for (const fs::path& file : texts) {
                std::string bytes;
                // The file is taken as plain text, so every character in it counts, not just those
                // of certain cells.
                if (!readFile(file, bytes, error) ||
                    !c.addText(bytes, isJapanese(file), file.string(), error))
                    return false;
            }
        } else if (set == "app") {
            std::string bytes;
            const fs::path file = data / "system" / "app.ini";
            znTextTable table;
            const char* name = nullptr;
            if (!readFile(file, bytes, error)) return false;
            if (!parseTable(bytes, '=', table) || !table.getCell(name, 1, "name")) {
                error = file.string() + ": no name";
                return false;
            }
            if (!c.addText(name, false, file.string(), error)) return false;
        } else if (set == "dialog") {
            // The language dialog's template texts: the static text and Cancel give their Japanese
            // beside the English, and each radio names its language in that language.
            for (const char* text :
                 {vqLanguageDialog::heading, vqLanguageDialog::okText, vqLanguageDialog::cancelText})
                if (!c.addText(text, true, self, error)) return false;
            // Only the radio of the language "ja" is marked Japanese; the other labels take the
            // general glyphs.
            for (const vqLanguageRadio& radio : languageRadios)
                if (!c.addText(radio.label, radio.language == languageIndexOfCode("ja"), self, error))
                    return false;
        } else if (set == "word14") {
            // From each file whose name starts with "words" this takes a single cell: the second
            // one of the fifteenth row that has at least two cells. Shorter rows are not counted,
            // and a file with fewer such rows adds nothing.
            for (const fs::path& file : texts) {
                if (file.filename().string().rfind("words", 0) != 0) continue;
                std::string bytes;
                znTextTable table;
                if (!readFile(file, bytes, error)) return false;
                if (!parseTable(bytes, ';', table)) {
                    error = file.string() + ": not a word list";
                    return false;
                }
                int32_t n = 0;
                for (int32_t r = 0; r < table.rowCount; ++r) {
                    const znTextTableRow& row = table.rows[r];
                    if (row.cellCount < 2) continue;
                    if (n++ == 14 && row.cells[1] &&
                        !c.addText(row.cells[1], isJapanese(file), file.string(), error))
                        return false;
                }
            }
        } else {
            error = "unknown set of characters " + set;
            return false;
        }
    }
    // The map runs in ascending code order, so the list is ASCII first and the rest after it, each
    // by code. This order decides the cells.
    out.clear();
    for (const auto& [code, ch] : c.chars)
        if (code < 0x80) out.push_back(ch);
    for (const auto& [code, ch] : c.chars)
        if (code >= 0x80) out.push_back(ch);
    return true;
}

// Draws the cells from the image's top left corner, row by row: cell 0 is the box and `chars[i]`
// goes to cell i + 1. The table gets one line for each row of cells in use, its characters in the
// same order.
bool fgBuild(const fgDescription& d, const std::vector<fgChar>& chars,
             const std::map<uint32_t, fgGlyph>& unifont, const std::map<uint32_t, fgGlyph>& japanese,
             fgFont& out, std::string& error) {
    // Part cells at the right and bottom of the region are left out. A region of 128 x 64 with
    // cells of 16 has 8 columns and 4 rows, 32 cells, and so takes 31 characters beside the box.
    const int32_t columns = d.regionW / d.cellW, rows = d.regionH / d.cellH;
    const int64_t cells = static_cast<int64_t>(chars.size()) + 1;
    if (cells > static_cast<int64_t>(columns) * rows) {
        error = d.name + ": " + std::to_string(chars.size()) +
                " characters and the box overflow its region of " + std::to_string(columns * rows) + " cells";
        return false;
    }
    out.width = d.imageW;
    out.height = d.imageH;
    out.rgba.assign(static_cast<size_t>(d.imageW) * d.imageH * 4, 0);
    std::vector<uint8_t> art;
    if (!d.art.empty()) {
        FILE* file = std::fopen(d.art.c_str(), "rb");
        znStream stream;
        znSurface picture;
        const bool attached = file && stream.attachRead(file); // the stream closes the file from here
        if (file && !attached) std::fclose(file);
        if (!attached || !picture.loadPngAt(stream, 1, "1") || picture.width != d.imageW ||
            picture.height != d.imageH) {
            error = d.art + ": not a " + std::to_string(d.imageW) + " x " + std::to_string(d.imageH) +
                    " PNG picture";
            return false;
        }
        // `art` stays as loaded while glyphs are drawn into `out.rgba`, so the overlap test in
        // `place` sees only the picture. The size check above guarantees that the source holds as
        // many bytes as are copied.
        art.assign(picture.pixels, picture.pixels + out.rgba.size());
        out.rgba = art;
    }
    const auto set = [&](int32_t x, int32_t y) {
        uint8_t* p = &out.rgba[(static_cast<size_t>(y) * d.imageW + x) * 4];
        p[0] = p[1] = p[2] = p[3] = 255;
    };
    // Finds the cell of an index and draws there, unless the picture has a pixel of non-zero alpha
    // in it. With 8 columns and cells of 16, index 9 lies at (16, 16).
    const auto place = [&](int64_t index, const std::string& what, auto&& draw) {
        const int32_t cx = static_cast<int32_t>(index % columns) * d.cellW;
        const int32_t cy = static_cast<int32_t>(index / columns) * d.cellH;
        if (!art.empty())
            for (int32_t y = 0; y < d.cellH; ++y)
                for (int32_t x = 0; x < d.cellW; ++x)
                    if (art[(static_cast<size_t>(cy + y) * d.imageW + cx + x) * 4 + 3] != 0) {
                        error = d.name + ": the cell of " + what + " at (" + std::to_string(cx) + ", " +
                                std::to_string(cy) + ") lies over the picture " + d.art;
                        return false;
                    }
        draw(cx, cy);
        return true;
    };
    // The hollow box of unknown characters.
    if (!place(0, "the box", [&](int32_t cx, int32_t cy) {
            const int32_t top = d.halved ? 1 : 2, bottom = d.halved ? 6 : 13;
            for (int32_t x = 1; x <= 6; ++x) set(cx + x, cy + top), set(cx + x, cy + bottom);
            for (int32_t y = top; y <= bottom; ++y) set(cx + 1, cy + y), set(cx + 6, cy + y);
        }))
        return false;
    std::string table;
    // The space stands for cell 0, where the box is drawn, so the first character of the list
    // comes second on the line and matches cell 1.
    std::string line = " ";
    for (size_t i = 0; i < chars.size(); ++i) {
        const fgChar& ch = chars[i];
        // There is no fallback between the two lists: a character marked Japanese must be in
        // unifont_jp.hex, any other in unifont.hex.
        const auto& glyphs = ch.japanese ? japanese : unifont;
        const auto found = glyphs.find(ch.scalar);
        if (found == glyphs.end()) {
            error = d.name + ": no glyph for " + describe(ch.scalar) + " of " + ch.source + " in " +
                    (ch.japanese ? "unifont_jp.hex" : "unifont.hex");
            return false;
        }
        const fgGlyph& g = found->second;
        const int64_t index = static_cast<int64_t>(i) + 1;
        if (!place(index, describe(ch.scalar), [&](int32_t cx, int32_t cy) {
                // At full size the glyph is copied as it is; one that is 8 wide fills only the
                // left half of its cell.
                if (!d.halved) {
                    for (int32_t y = 0; y < 16; ++y)
                        for (int32_t x = 0; x < g.width; ++x)
                            if (g.pixel(x, y)) set(cx + x, cy + y);
                    return;
                }
                // A halved pixel is set when any source pixel it covers is set, so thin strokes
                // survive. Pixel (3, 5) covers rows 10 and 11, and columns 6 and 7 of a glyph 16
                // wide; a glyph 8 wide halves in height only and gives column 3.
                const int32_t step = g.width / 8; // 16 x 16 glyphs halve both ways
                for (int32_t y = 0; y < 8; ++y)
                    for (int32_t x = 0; x < 8; ++x) {
                        bool on = false;
                        for (int32_t dy = 0; dy < 2; ++dy)
                            for (int32_t dx = 0; dx < step; ++dx)
                                on = on || g.pixel(x * step + dx, y * 2 + dy);
                        if (on) set(cx + x, cy + y);
                    }
            }))
            return false;
        // The line is closed before the character that opens a new row of cells is added. With 8
        // columns the first line holds the space and characters 1 to 7, and character 8 starts the
        // second.
        if (index % columns == 0) {
            table += line + "\n";
            line.clear();
        }
        line += utf8(ch.scalar);
    }
    // The last line still waits here: it holds at least the space or one character, even when
    // `chars` is empty.
    table += line + "\n";
    out.table = table;
    return true;
}

// Returns 0 on success, 2 for too few arguments and 1 for any other failure, with the message in
// `err` for the caller to print.
int fgMain(int argc, const char* const* argv, std::string& err) {
    if (argc < 5) {
        err = "usage: fontgen <unifont folder> <data folder> <output folder> <description>...\n";
        return 2;
    }
    const fs::path unifontFolder(argv[1]), output(argv[3]);
    std::map<uint32_t, fgGlyph> unifont, japanese;
    std::string error;
    if (!fgReadHex((unifontFolder / "unifont.hex").string(), unifont, error) ||
        !fgReadHex((unifontFolder / "unifont_jp.hex").string(), japanese, error)) {
        err = "fontgen: " + error + "\n";
        return 1;
    }
    for (int i = 4; i < argc; ++i) {
        fgDescription d;
        std::vector<fgChar> chars;
        fgFont font;
        if (!fgReadDescription(argv[i], d, error) || !fgCollect(d, argv[2], chars, error) ||
            !fgBuild(d, chars, unifont, japanese, font, error)) {
            err = "fontgen: " + error + "\n";
            return 1;
        }
        znSurface image;
        if (!image.create(font.width, font.height, d.name.c_str())) {
            err = "fontgen: " + d.name + ": no memory for the image\n";
            return 1;
        }
        // Copies the pixels in one block, which needs the surface to store its rows without gaps
        // in the same four-byte layout as `font.rgba`.
        std::memcpy(image.pixels, font.rgba.data(), font.rgba.size());
        const fs::path png = output / "img" / (d.name + ".png");
        std::error_code ec;
        // The result is not tested here; if the folder is missing, opening the PNG fails and is
        // reported.
        fs::create_directories(png.parent_path(), ec);
        znStream stream;
        if (!stream.openWrite(png.string().c_str()) || !image.savePng(stream)) {
            err = "fontgen: " + png.string() + ": cannot be written\n";
            return 1;
        }
        stream.close();
        // The table goes beside the PNG under the same name, the ini text into the "system"
        // folder.
        if (!writeFile(output / "img" / (d.name + ".fntbl"), font.table, error) ||
            !writeFile(output / "system" / (d.name + ".ini"), d.section, error)) {
            err = "fontgen: " + error + "\n";
            return 1;
        }
    }
    return 0;
}
