// The real program under a real X server, at magnification 1, in English and Japanese: the text rows
// of the screens where other pictures stood on them. Each screen starts from a boot event of the
// test's own: the slot scene, the Rusty Key's talk in u01, the shrine's banner and first talk under
// the HUD, and the staff roll in s02. A row is clear when its box holds exactly the white of its
// glyphs (nothing is drawn over them) and, beside a frame, none of the frame's colours (no frame
// runs under them).
#include "app/shell/test_program.h"

#include <array>
#include <optional>

namespace programtest {
namespace {

// A text of font0 and where its top-left corner may lie, in base pixels.
struct Row {
    std::string text;
    int left, right, top, bottom;
};

// The glyphs of a row at the origin, as a mask of its box.
struct Glyphs {
    explicit Glyphs(const std::string& text) {
        const Caption c = expectedText(text, 0, 0, 1);
        width = c.right, height = c.bottom;
        mask.assign(size_t(width * height), false);
        for (const auto& [x, y] : c.white)
            if (x < width && y < height) mask[size_t(y * width + x)] = true;
    }
    int width = 0, height = 0;
    std::vector<bool> mask;
};

using Colour = std::array<uint8_t, 3>;

bool clearAt(const Shot& s, const Glyphs& g, int left, int top, const std::vector<Colour>& frames) {
    if (left < 0 || top < 0 || left + g.width > s.width || top + g.height > s.height) return false;
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            if (s.white(left + x, top + y) != g.mask[size_t(y * g.width + x)]) return false;
            for (const Colour& f : frames)
                if (s.near(left + x, top + y, f[0], f[1], f[2], 0)) return false;
        }
    return true;
}

bool rowClear(const Shot& s, const Row& row, const std::vector<Colour>& frames = {}) {
    const Glyphs g(row.text);
    for (int top = row.top; top <= row.bottom; ++top)
        for (int left = row.left; left <= row.right; ++left)
            if (clearAt(s, g, left, top, frames)) return true;
    return false;
}

Colour colourAt(const Shot& s, int x, int y) {
    const uint8_t* p = s.at(x, y);
    return {p[0], p[1], p[2]};
}

// The colours of the HUD in the top corners (the gem box and the life cells at the left, the
// coins at the right), white aside.
std::vector<Colour> hudColours(const Shot& s) {
    std::set<Colour> found;
    for (const auto& [left, top, right, bottom] :
         {std::array<int, 4>{4, 4, 52, 28}, std::array<int, 4>{4, 28, 64, 40}, std::array<int, 4>{284, 4, 316, 26}})
        for (int y = top; y < bottom; ++y)
            for (int px = left; px < right; ++px)
                if (!s.white(px, y)) found.insert(colourAt(s, px, y));
    return {found.begin(), found.end()};
}

// A row centred on the screen's middle, at a height of a range.
Row centred(const std::string& text, int top, int bottom) {
    const int left = 160 - Glyphs(text).width / 2;
    return {text, left - 1, left + 1, top, bottom};
}

// The program on a package whose boot room runs `intro` as its first event (every language's boot
// file left out), at magnification 1, with the staff roll given, where a screen's rows are waited
// for.
class Screen {
public:
    Screen(Display& x, const char* test, const char* language, const std::string& intro,
           const std::string& roll = "")
        : x_(x) {
        ProgramFolder::Added boot{"text", "00boot", "zneve", "*[INTRO]\n" + intro + "\n*[IN]\n<fadI <exit\n"};
        std::vector<std::pair<std::string, std::string>> without = {{"text", "00boot"}};
        std::vector<ProgramFolder::Added> with = {boot, shortSplash()};
        if (!roll.empty()) {
            without.emplace_back("text", "staff");
            with.push_back({"text", "staff", "txt", roll});
        }
        if (program_.writePackage(test, language, without, with).empty()) return;
        program_.storeMagnification(1);
        runTool({"xdotool", "mousemove", "5", "5"});
        child_.emplace(start(program_, "errors.txt"));
        if (child_->pid > 0) window = x.waitForWindow(child_->pid, 30s);
    }
    ~Screen() {
        if (window) x_.askToClose(window);
        if (child_ && child_->pid > 0) finish(*child_, 20s);
    }
    // Polls the window until `clear` holds for a picture (kept under the name), false past the limit.
    template <typename Clear>
    bool waitUntil(Clear clear, const char* keepAs, std::chrono::seconds limit = 20s) {
        const auto until = std::chrono::steady_clock::now() + limit;
        Shot shot;
        bool held = false;
        while (!held && window && std::chrono::steady_clock::now() < until) {
            x_.waitFrames(window, 2, 1s);
            shot = take(x_, window);
            held = shot.width == 320 && clear(shot);
        }
        keep(shot, keepAs);
        return held;
    }
    bool logged(const std::string& line) { return window && waitForLog(x_, window, program_, line, 1, 20s); }
    std::string errors() const { return (child_ ? readAll(child_->errors) : "") + program_.dayLog(); }

    Window window = 0;

private:
    Display& x_;
    ProgramFolder program_{false};
    std::optional<Child> child_;
};

struct Texts {
    const char* language;
    std::string prompt, edit, back, key, banner, welcome;
};

TEST(TextRowsProgram, NothingCoversTheTextRowsInEnglishAndJapanese) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    const Texts languages[] = {
        {"en", "Choose a slot to play.", "Edit slots", "Back", "I try the Rusty Key...", "The Shrine",
         "Welcome to the Shrine of"},
        {"ja", "\xE9\x81\x8A\xE3\x81\xB6\xE3\x82\xB9\xE3\x83\xAD\xE3\x83\x83\xE3\x83\x88\xE3\x82\x92\xE9\x81\xB8\xE3"
               "\x82\x93\xE3\x81\xA7\xE3\x81\x8F\xE3\x81\xA0\xE3\x81\x95\xE3\x81\x84\xE3\x80\x82",
         "\xE3\x82\xB9\xE3\x83\xAD\xE3\x83\x83\xE3\x83\x88\xE7\xB7\xA8\xE9\x9B\x86", "\xE3\x82\x82\xE3\x81\xA9\xE3\x82\x8B",
         // The words before the two dots of the end, whose cells the table may give either width.
         "\xE9\x8C\x86\xE3\x81\xB3\xE3\x81\x9F\xE9\x8D\xB5\xE3\x82\x92\xE4\xBD\xBF\xE3\x81\xA3\xE3\x81\xA6\xE3\x81\xBF"
         "\xE3\x82\x88\xE3\x81\x86",
         "\xE5\xA4\x9C\xE6\x98\x8E\xE3\x81\x91\xE3\x81\xAE\xE7\xA4\xBE",
         "\xE5\xA4\x9C\xE6\x98\x8E\xE3\x81\x91\xE3\x81\xAE\xE7\xA4\xBE\xE3\x81\xB8\xE3\x82\x88\xE3\x81\x86\xE3\x81\x93"
         "\xE3\x81\x9D\xE3\x80\x82"}};
    for (const Texts& t : languages) {
        SCOPED_TRACE(t.language);
        const std::string name = std::string("rows_") + t.language;
        {
            // The slot scene: its prompt above the first slot's box, no colour of the boxes' frames
            // (the highlighted one's, sampled at its left edge, and a plain one's) in its row;
            // Edit slots and Back a line apart.
            Screen screen(x, "rows_slots", t.language, "<fadI <slot[start;-;-]");
            ASSERT_NE(screen.window, 0u) << screen.errors();
            const auto clear = [&](const Shot& s) {
                const std::vector<Colour> frames = {colourAt(s, 56, 58), colourAt(s, 56, 94)};
                return rowClear(s, {t.prompt, 16, 16, 20, 32}, frames) && rowClear(s, centred(t.edit, 146, 156)) &&
                       rowClear(s, centred(t.back, 158, 176));
            };
            EXPECT_TRUE(screen.waitUntil(clear, (name + "_1_slots").c_str())) << screen.errors();
        }
        {
            // The Rusty Key's picture in the middle of the screen while Kix tries it at the door,
            // his words in the balloon over him.
            Screen screen(x, "rows_key", t.language, "<fadI <[GoodsDefs]<flgP[got_key]<trns[u01;u01Door;u01Door]");
            ASSERT_NE(screen.window, 0u) << screen.errors();
            const auto clear = [&](const Shot& s) { return rowClear(s, {t.key, 24, 44, 8, 140}); };
            EXPECT_TRUE(screen.waitUntil(clear, (name + "_2_key").c_str())) << screen.errors();
        }
        std::vector<Colour> hud;
        {
            // The shrine: the area's banner at the top middle and Tessa's first words, with the HUD
            // in the top corners, whose colours the roll's row is then held to have none of.
            Screen screen(x, "rows_shrine", t.language, "<trns[s01;pos1;INTRO]");
            ASSERT_NE(screen.window, 0u) << screen.errors();
            const auto clear = [&](const Shot& s) {
                if (!rowClear(s, centred(t.banner, 20, 36)) || !rowClear(s, {t.welcome, 28, 44, 80, 140})) return false;
                hud = hudColours(s);
                return true;
            };
            EXPECT_TRUE(screen.waitUntil(clear, (name + "_3_shrine").c_str())) << screen.errors();
            EXPECT_GT(hud.size(), 3u) << "the HUD shows";
        }
        {
            // The staff roll's line as it passes the HUD's rows (the gem box, the life cells, the
            // coins), none of the HUD's colours under or over it; its stop marker 15 rows lower.
            // Held OK (with the skip flag) brings it up fast, then it rolls at its pace.
            const std::string line = "The staff roll passes the top corners";
            Screen screen(x, "rows_roll", t.language, "<flgP[scene_skip]<trns[s02;pos1;theEnd]",
                          "1;" + line + "\n" + std::string(14, '\n') + "s;*stop\n");
            ASSERT_NE(screen.window, 0u) << screen.errors();
            ASSERT_TRUE(screen.logged(",*[theEnd]\n")) << screen.errors();
            playKeys(x, screen.window, "keydown z frames 40 keyup z");
            const auto clear = [&](const Shot& s) { return rowClear(s, centred(line, 4, 24), hud); };
            EXPECT_TRUE(screen.waitUntil(clear, (name + "_4_roll").c_str())) << screen.errors();
        }
    }
}

} // namespace
} // namespace programtest
