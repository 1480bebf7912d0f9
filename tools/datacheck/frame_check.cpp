// The windows' frames against their picture: a frame is drawn in nine parts, its corners once and
// its middles repeated to fill what it surrounds, so a middle that is not plain along the way it
// repeats draws as a grid of small pieces.
#include "tools/datacheck/data_check.h"

#include "engine/data/stream.h"
#include "engine/data/text_table.h"
#include "engine/graphics/surface.h"
#include "ui/screen/config_values.h"

#include <cstring>

namespace dc {

namespace {

constexpr const char* frameNames[7] = {"normal", "noexpand", "selected", "subject", "integer", "blur0", "blur1"};

struct Box {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

bool rectOf(const char* value, Box& out) {
    float v[4] = {};
    if (!value || !parseRectValue(v, value)) return false;
    out = {static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]), static_cast<int32_t>(v[2]),
           static_cast<int32_t>(v[3])};
    return true;
}

// Whether the pixels of a piece are the same along x (every row one colour), along y, or both.
bool plain(const znSurface& image, const Box& piece, bool alongX, bool alongY) {
    for (int32_t y = piece.top; y < piece.bottom; ++y)
        for (int32_t x = piece.left; x < piece.right; ++x) {
            const int32_t rx = alongX ? piece.left : x, ry = alongY ? piece.top : y;
            if (std::memcmp(image.pixel(x, y), image.pixel(rx, ry), 4) != 0) return false;
        }
    return true;
}

int32_t lineOfKey(const std::string& bytes, const std::string& key) {
    int32_t line = 1;
    for (size_t at = 0; at < bytes.size();) {
        const size_t end = bytes.find('\n', at);
        const std::string row = bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
        const size_t start = row.find_first_not_of(" \t");
        if (start != std::string::npos && row.compare(start, key.size(), key) == 0) return line;
        if (end == std::string::npos) break;
        at = end + 1, ++line;
    }
    return 0;
}

} // namespace

std::vector<Refusal> checkFrames(const Files& data, const Files& generated, const std::string& prefix) {
    std::vector<Refusal> out;
    const auto section = data.find("system/frames.ini");
    const auto picture = generated.find("img/dialog.png");
    if (section == data.end() || picture == generated.end()) return out;
    const std::string file = prefix + section->first;
    znTextTable table;
    table.setForm('=');
    table.trim = 1;
    znStream stream;
    znSurface image;
    znStream png;
    if (!stream.openMemory(section->second.data(), static_cast<int32_t>(section->second.size())) ||
        !table.load(&stream)) {
        out.push_back({file, "", 0, "", "the frames do not read"});
        return out;
    }
    if (!png.openMemory(picture->second.data(), static_cast<int32_t>(picture->second.size())) ||
        !image.loadPngAt(png, 1, "1")) {
        out.push_back({"img/dialog.png", "", 0, "", "the frames' picture does not read"});
        return out;
    }
    for (const char* name : frameNames) {
        const znTextTableRow* row = nullptr;
        for (int32_t r = 0; r < table.rowCount && !row; ++r)
            if (table.rows[r].cellCount > 0 && table.rows[r].cells[0] && std::strcmp(table.rows[r].cells[0], name) == 0)
                row = &table.rows[r];
        const auto refuse = [&](const std::string& what) {
            out.push_back({file, name, lineOfKey(section->second, name), "", what});
        };
        // "-" is no frame, "same" the row before, checked there; the section's reader names the rest.
        if (!row || row->cellCount < 2 || !row->cells[1] || std::strcmp(row->cells[1], "-") == 0 ||
            std::strcmp(row->cells[1], "same") == 0)
            continue;
        Box o, i;
        if (!rectOf(row->cells[1], o)) continue;
        const bool ownInner = row->cellCount > 2 && row->cells[2] && std::strcmp(row->cells[2], "-") != 0;
        if (!ownInner) i = o;
        else if (!rectOf(row->cells[2], i)) continue;
        if (o.left < 0 || o.top < 0 || o.right > image.width || o.bottom > image.height || o.right <= o.left ||
            o.bottom <= o.top) {
            refuse("the frame's rectangle is not inside img/dialog.png");
            continue;
        }
        if (i.left < o.left || i.top < o.top || i.right > o.right || i.bottom > o.bottom) {
            refuse("the frame's inner rectangle is not inside its outer one");
            continue;
        }
        // The middles: the top and bottom edges repeat along x, the left and right ones along y,
        // the inside both ways.
        const struct {
            Box piece;
            bool alongX, alongY;
            const char* what;
        } pieces[5] = {
            {{i.left, o.top, i.right, i.top}, true, false, "its top edge"},
            {{i.left, i.bottom, i.right, o.bottom}, true, false, "its bottom edge"},
            {{o.left, i.top, i.left, i.bottom}, false, true, "its left edge"},
            {{i.right, i.top, o.right, i.bottom}, false, true, "its right edge"},
            {{i.left, i.top, i.right, i.bottom}, true, true, "its inside"},
        };
        for (const auto& p : pieces)
            if (!plain(image, p.piece, p.alongX, p.alongY)) {
                refuse(std::string("the middle of ") + p.what +
                       " repeats to fill a window and is not plain along the way: the frame draws as a grid"
                       " of pieces of img/dialog.png");
                break;
            }
    }
    return out;
}

} // namespace dc
