// Texts against their windows: font0's metrics, the talk window's and the balloon's sizes, the
// runner's way of typing event text, and the layouts of the words, area names, manual and credits.
#include "tools/datacheck/data_check.h"
#include "tools/datacheck/data_parts.h"

#include "engine/data/stream.h"
#include "engine/data/strings.h"
#include "engine/data/text_table.h"
#include "game/script/command_table.h"
#include "game/state/slot_header.h"
#include "ui/draw/font.h"
#include "ui/screen/config_values.h"
#include "ui/screen/ui_services.h"
#include "ui/text/message_parts.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <tuple>

namespace dc {

namespace {

// The refusal texts further down spell out these limits (56, 10, 16, 127, 24, 31) as literal
// words, so a change to one of them has to be made in its message too.
constexpr int32_t manualLineChars = 56;
constexpr int32_t manualLines = 10;
constexpr int32_t manualPages = 16;
constexpr size_t creditsLineBytes = 127;
constexpr int32_t creditsGroupLines = 24;
constexpr int32_t creditsGroups = 31;
// A call met with four return places already on the stack ends its path, so events that call
// themselves cannot grow the state without end.
constexpr int32_t callDepth = 4;
// This has to stay above the window's line capacity: typedChars stops here, and endTyped() can
// only see an overlong line while the count can still pass the capacity.
constexpr int32_t typedCap = 400;
// Tokens followed per language before the walk gives up: far more than any real event text needs.
constexpr int64_t walkBudget = 4000000;

// Only ever lowers `ok`, so a caller can read a whole row of keys and test the flag once at the
// end. A missing or empty value clears it; text that is not a number reads as 0 and leaves it as
// it was.
int32_t number(const std::map<std::string, std::string>& section, const char* key, bool& ok) {
    const auto it = section.find(key);
    if (it == section.end() || it->second.empty()) {
        ok = false;
        return 0;
    }
    return std::atoi(it->second.c_str());
}

// font0 and the windows, as the game makes them.
struct Metrics {
    vqFont font;
    // The capacity counts characters, boxWidth is in pixels, and lines is how many window lines
    // may fill before a key wait or a clear is due.
    int32_t capacity = 0, boxWidth = 0, lines = 0;
    int32_t balloonWidth = 0, faceSpace = 0;
    int32_t screenWidth = 0;
    int32_t labelWidth = 0; // the map's pop-over ("info_rect" of section "world"), else the screen
    std::string fontPath;
    std::map<std::string, std::string> integers; // each named integer's widest text

    // What a character takes on a line: a blank and a character without a cell the byte width.
    int32_t advance(uint32_t code) const {
        // The underscore counts as a blank here because type() also stores it as one in the typed
        // line.
        if (code == ' ' || code == '_' || !font.find(code)) return font.byteWidth;
        return font.charWidth(code);
    }
    bool hasGlyph(uint32_t code) const { return code == ' ' || code == '_' || font.find(code); }
};

// On failure `why` receives a noun phrase, since checkTexts() appends it to "cannot be measured
// without". The caller gets no usable metrics in that case.
bool loadMetrics(const Files& data, const Files& generated, Metrics& m, std::string& why) {
    std::map<std::string, std::string> game, app, script, font;
    if (!readSection(data, "game", game) || !readSection(data, "app", app) ||
        !readSection(data, "script", script)) {
        why = "the sections game, app and script";
        return false;
    }
    // The section game may name another font: font0 = big leads to the section big and the table
    // img/big.fntbl. Without the key, font0 itself serves as both names.
    const std::string fontName = game.count("font0") ? game["font0"] : "font0";
    m.fontPath = "img/" + fontName + ".fntbl";
    const auto table = generated.find(m.fontPath);
    if (!readSection(generated, fontName, font) || table == generated.end()) {
        why = "font0's section and character table in the generated tree";
        return false;
    }
    bool ok = true;
    // Every figure of the font's section is in unstretched units and is multiplied once: a grid_w
    // of 12 with a stretch of 2 makes cells 24 wide. A key added here needs the same factor, or it
    // would not match the others.
    const int32_t stretch = number(font, "stretch", ok);
    m.font.cellWidth = number(font, "grid_w", ok) * stretch;
    m.font.cellHeight = number(font, "grid_h", ok) * stretch;
    m.font.byteWidth = number(font, "w_byte", ok) * stretch;
    m.font.narrowWidth = number(font, "w_ilI", ok) * stretch;
    m.font.wideWidth = number(font, "w_mwMW", ok) * stretch;
    m.font.digitWidth = number(font, "w_nmbr", ok) * stretch;
    m.font.spacingX = number(font, "intvlx", ok) * stretch;
    m.font.spacingY = number(font, "intvly", ok) * stretch;
    m.font.framePadX = number(font, "frm_padx", ok) * stretch;
    m.font.columnPad = number(font, "clmn_pad", ok) * stretch;
    // Loaded without a draw context: it measures, and its release frees the table.
    m.font.loaded = true;
    if (!ok || !m.font.parseTable(table->second.data(), static_cast<int32_t>(table->second.size()))) {
        why = "font0's section and character table in the generated tree";
        return false;
    }
    // `ok` is still true at this point, as the font's keys have passed, so the next test speaks
    // for the keys of script and app alone.
    const int32_t numX = number(script, "num_x", ok), numY = number(script, "num_y", ok);
    const int32_t lineDef = number(script, "line_def", ok);
    m.balloonWidth = number(script, "talk_w", ok);
    // The face and both its margins come off the balloon's width: 48 + 4 + 4 takes 56, which
    // leaves 144 of a balloon of 200.
    m.faceSpace =
        number(script, "face_w", ok) + number(script, "face_mgn_l", ok) + number(script, "face_mgn_r", ok);
    m.screenWidth = number(app, "screenw", ok);
    if (!ok) {
        why = "a key of the sections script and app";
        return false;
    }
    std::map<std::string, std::string> world;
    // Neither the section world nor its rectangle is required. A rectangle with its left edge at
    // 10 and its right edge at 110 gives a label width of 100.
    float info[4] = {};
    m.labelWidth = readSection(data, "world", world) && world.count("info_rect") &&
                           parseRectValue(info, world["info_rect"].c_str())
                       ? static_cast<int32_t>(info[2] - info[0])
                       : m.screenWidth;
    // The message text as the event reader makes it: its line capacity and box width.
    vqFont* saved = gFont0;
    // The global font is swapped for the measuring one only while the text is created. It goes
    // back before the result is tested, so the failure return cannot leave it pointing into `m`,
    // which dies with the check.
    gFont0 = &m.font;
    vqMsgText text;
    const bool made = text.create(numX, numY, znRectF{});
    gFont0 = saved;
    if (!made) {
        why = "the talk window of section script";
        return false;
    }
    m.capacity = text.lineCapacity;
    m.boxWidth = text.boxWidth;
    // line_def counts only from 1 to num_y: with num_y 4, a 3 is taken as it is, while 0 or 5 fall
    // back to 4.
    m.lines = lineDef > 0 && lineDef <= numY ? lineDef : numY;
    // Every named integer as wide as its limits make it: "intNN = name = minimum = initial = maximum".
    const auto section = data.find("system/integer.ini");
    znTextTable cells;
    if (section != data.end() && readTable(section->second, '=', true, cells))
        for (int32_t r = 0; r < cells.rowCount; ++r) {
            const znTextTableRow& row = cells.rows[r];
            // A row needs all five cells, because the name is cell 1 and the limits are cells 2 to
            // 4. Shorter rows leave their integer unknown, and intP then types "0" for it.
            if (row.cellCount < 5 || !row.cells[1]) continue;
            std::string widest;
            for (int32_t c = 2; c <= 4; ++c) {
                // Passing through a number drops leading zeros and stray text, so 007 counts as
                // one digit. The longest result by characters wins, a minus sign included, and a
                // tie keeps the earlier: -5, 0 and 100 give "100".
                const std::string v = row.cells[c] ? std::to_string(std::atol(row.cells[c])) : "";
                if (v.size() > widest.size()) widest = v;
            }
            m.integers[row.cells[1]] = widest;
        }
    return true;
}

// The code points of a UTF-8 text as the fonts take them; false for invalid text.
bool codesOf(const std::string& text, std::vector<uint32_t>& out) {
    out.clear();
    for (size_t at = 0; at < text.size();) {
        uint32_t code = 0;
        int32_t length = 0;
        // A length of zero is refused along with invalid bytes, as the loop would otherwise stay
        // on the same byte for good. After a failure `out` still holds the codes read before it.
        if (!utf8Char(text.c_str() + at, &code, &length) || length <= 0) return false;
        out.push_back(code);
        at += static_cast<size_t>(length);
    }
    return true;
}

int32_t widthOf(const Metrics& m, const std::vector<uint32_t>& codes) {
    int32_t w = 0;
    // Spacing stands between characters only: three characters of 10 with a spacing of 1 measure
    // 32, not 33.
    for (size_t i = 0; i < codes.size(); ++i) w += (i ? m.font.spacingX : 0) + m.advance(codes[i]);
    return w;
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Gathers refusals into the caller's vector and drops repeats. The walk reaches one line along
// many paths, and languages can share a file, so the same finding comes up often. The vector is
// held by reference and must outlive this object.
class Findings {
public:
    explicit Findings(std::vector<Refusal>& out) : out_(out) {}
    void add(Refusal r) {
        // The key copies the strings before the refusal is moved into the list. Section and
        // language are not part of it: the same file, line and wording count as one finding.
        const auto key = std::make_tuple(r.file, r.line, r.what);
        if (seen_.insert(key).second) out_.push_back(std::move(r));
    }
    void add(const Refusal& where, std::string what) {
        Refusal r = where;
        r.what = std::move(what);
        add(std::move(r));
    }

private:
    std::vector<Refusal>& out_;
    std::set<std::tuple<std::string, int32_t, std::string>> seen_;
};

// ---- the talk window, followed through the events of one language

struct Talk {
    enum Window : int32_t { box, balloon, balloonFace };
    int32_t window = box;
    int32_t unread = 0;           // window lines with text typed since the last clear or key wait
    bool lineUnread = false;      // the current window line is one of them
    bool lineText = false;        // the current line has text (a line end then breaks it)
    int32_t chars = 0, width = 0; // of the current window line
    // The typed line since its last break: its text, size, narrowest window and where it began.
    std::string typed;
    // The limit is the narrowest window that was open while the line was typed, as a face can
    // shrink the balloon in the middle of a line.
    int32_t typedChars = 0, typedWidth = 0, limit = 0;
    // Where the first character of the typed line stands; endTyped() reports an overlong line
    // there and not at its break.
    size_t typedFile = 0, typedAt = 0;
    // The number last set by intA, which numP types.
    std::string amount = "0";
    // Labels kept for later: cRsv sets the one a call to "-" uses, skip sets the one skpE uses for
    // "-".
    std::string reserved, skip;
    // Return places of the open calls, as file and offset, the innermost last.
    std::vector<std::pair<size_t, size_t>> stack;

    // Every field has to be listed. With one left out, two different states would compare equal
    // and push() would drop a path that still had to be followed. The tie holds references, so the
    // result must not outlive the Talk.
    auto key() const {
        return std::tie(window, unread, lineUnread, lineText, chars, width, typed, typedChars, typedWidth,
                        limit, typedFile, typedAt, amount, reserved, skip, stack);
    }
    bool operator<(const Talk& o) const { return key() < o.key(); }
};

// Follows the events of one language through every branch it knows, typing their text into a Talk
// as it goes. push() and jump() queue a place together with its Talk, follow() takes them off the
// queue, and run() goes along one until it ends or moves elsewhere. The script, metrics, findings
// and prefix are held by reference and must outlive the walk.
class Walker {
public:
    Walker(const Script& script, const Metrics& m, Findings& findings, const std::string& prefix)
        : s_(script), m_(m), findings_(findings), prefix_(prefix) {
        // Goods names with their longest display text (invR and equR anywhere in the language).
        for (const EventFile& f : s_.files)
            for (size_t at = 0; at < f.text.size();) {
                const Token k = f.token(at);
                if (k.kind == Token::end || k.kind == Token::bad) break;
                // The second parameter is the goods' key and the third its name. Looking the key
                // up creates an empty entry, so the first name that is not empty replaces it, and
                // after that only a longer one in bytes does.
                if (k.kind == Token::command && (k.name == "invR" || k.name == "equR") &&
                    k.params.size() == 3 && k.params[2].size() > goods_[k.params[1]].size())
                    goods_[k.params[1]] = k.params[2];
                // Always moves at least one byte on, so a token that does not advance cannot hold
                // the loop.
                at = k.next > at ? k.next : at + 1;
            }
    }

    // Every event section is a start of its own, with an empty message box. The starts share
    // visited_ and the budget, so one that runs into a state already followed adds no further work
    // from there.
    void walkAll() {
        for (size_t f = 0; f < s_.files.size(); ++f)
            for (const auto& [name, offset] : s_.files[f].sections)
                if (!isTextSection(name)) follow(f, offset, Talk{});
    }

private:
    // The same place with a different Talk is a different step, because the text still open on the
    // line decides what fits after it.
    struct Step {
        size_t file, at;
        Talk talk;
        bool operator<(const Step& o) const {
            return std::tie(file, at, talk) < std::tie(o.file, o.at, o.talk);
        }
    };

    int32_t windowWidth(const Talk& t) const {
        return t.window == Talk::box       ? m_.boxWidth
               : t.window == Talk::balloon ? m_.balloonWidth
                                           : m_.balloonWidth - m_.faceSpace;
    }
    static const char* windowName(int32_t w) {
        return w == Talk::box       ? "the message box"
               : w == Talk::balloon ? "the balloon"
                                    : "the balloon beside a face";
    }

    void refuse(size_t file, size_t at, const std::string& what) {
        const EventFile& f = s_.files[file];
        findings_.add({prefix_ + f.path, f.sectionAt(at), f.lineAt(at), f.language, what});
    }

    // The typed line ends: too many characters for a window line, or too wide for its window.
    void endTyped(Talk& t) {
        // The character count is tested first and the width only if it passes, so one line gives
        // one finding. With nothing typed all figures are 0 and neither test holds, so this may be
        // called at any point of a path.
        if (t.typedChars > m_.capacity)
            refuse(t.typedFile, t.typedAt,
                   "the typed line " + quoted(t.typed) + " has " + std::to_string(t.typedChars) +
                       " characters: the talk window breaks a line after " + std::to_string(m_.capacity) +
                       ", inside a word or not");
        else if (t.typedWidth > t.limit)
            refuse(t.typedFile, t.typedAt,
                   "the typed line " + quoted(t.typed) + " is " + std::to_string(t.typedWidth) +
                       " pixels wide: " + windowName(t.window) + " holds " + std::to_string(t.limit));
        t.typed.clear();
        t.typedChars = t.typedWidth = 0;
        t.limit = 0;
    }
    // The count of unread lines stays: the line is finished but still on the page. Clearing
    // lineUnread makes the next character count as a new line.
    void lineBreak(Talk& t) {
        endTyped(t);
        t.chars = t.width = 0;
        t.lineUnread = t.lineText = false;
    }
    void clearPage(Talk& t) {
        // Judges the line still open before the page is dropped; a line ended by a clear would
        // otherwise never be measured.
        lineBreak(t);
        t.unread = 0;
    }
    // The player has read the page, yet the line itself goes on: its characters and width are
    // kept, and text typed after the wait on the same line counts as the first unread line again.
    static void readingPoint(Talk& t) {
        t.unread = 0;
        t.lineUnread = false;
    }

    void type(Talk& t, size_t file, size_t at, uint32_t code, const std::string& bytes) {
        if (!m_.hasGlyph(code))
            refuse(file, at,
                   "the character " + quoted(bytes) + " has no cell in font0 (" + m_.fontPath + ")");
        // Only the window line starts over. With a capacity of 30 the 31st character becomes the
        // first of the next window line, while typedChars goes on to 31 and makes endTyped()
        // refuse the line.
        if (t.chars >= m_.capacity) {
            // The window moves to its next line by itself (the typed line is refused for it).
            t.chars = t.width = 0;
            t.lineUnread = false;
        }
        if (!t.lineUnread) {
            t.lineUnread = true;
            // Counted at the first character of a line, so lines without text take nothing from
            // the page. With 3 lines to a page, the fourth one with text is refused.
            if (++t.unread > m_.lines) {
                refuse(file, at,
                       "a page holds more than " + std::to_string(m_.lines) +
                           " lines before a key wait or a clear: the first scroll away unread");
                // Held at one past the limit, so that a long page does not make a new state with
                // each line. The next line goes over the limit again and is reported at its own
                // place.
                t.unread = m_.lines + 1;
            }
        }
        const int32_t a = m_.advance(code);
        t.width += (t.chars ? m_.font.spacingX : 0) + a;
        ++t.chars;
        // The first character after a break fixes where the line is reported and gives the
        // starting limit, which endTyped() had set to 0.
        if (t.typedChars == 0) {
            t.typedFile = file;
            t.typedAt = at;
            t.limit = windowWidth(t);
        }
        // A face command does not break the line: text begun in a balloon of 200 and continued
        // beside a face with 144 left has to fit 144.
        t.limit = std::min(t.limit, windowWidth(t));
        // Sizes far past the limits are capped, so that the ways through the events stay finite.
        if (t.typedChars < typedCap) {
            t.typed += code == '_' ? std::string(" ") : bytes;
            t.typedWidth += (t.typedChars ? m_.font.spacingX : 0) + a;
            ++t.typedChars;
        }
        t.width = std::min(t.width, m_.boxWidth + 64);
        t.lineText = true;
    }
    // Text put in by a command is typed like the event's own and takes part in the same line. Each
    // character is placed at the command, so a name that overflows is reported there. Text that is
    // not valid UTF-8 types nothing.
    void typeText(Talk& t, size_t file, size_t at, const std::string& text) {
        std::vector<uint32_t> codes;
        if (!codesOf(text, codes)) return;
        size_t byte = 0;
        for (const uint32_t c : codes) {
            int32_t n = 0;
            utf8Char(text.c_str() + byte, nullptr, &n);
            type(t, file, at, c, text.substr(byte, static_cast<size_t>(n)));
            byte += static_cast<size_t>(n);
        }
    }

    void push(std::vector<Step>& work, size_t file, size_t at, const Talk& t) {
        Step s{file, at, t};
        // A step is marked when it is queued, not when it is run, so it can never wait twice. This
        // is what ends loops in the events: coming back with the same Talk adds nothing.
        if (visited_.insert(s).second) work.push_back(std::move(s));
    }
    // A jump to a label seen from a file; an unknown label is the reference check's to name.
    void jump(std::vector<Step>& work, size_t file, const std::string& label, const Talk& t) {
        // "-" is no target here. Callers for which it means a stored label, such as call and skpE,
        // put that label in before they jump.
        size_t f = 0, at = 0;
        if (!label.empty() && label != "-" && s_.resolve(file, label, f, at)) push(work, f, at, t);
    }

    void follow(size_t file, size_t at, const Talk& start) {
        std::vector<Step> work;
        push(work, file, at, start);
        while (!work.empty()) {
            // Taken out of the vector before it runs, since run() queues further steps and may
            // make the vector move its contents.
            Step step = std::move(work.back());
            work.pop_back();
            run(work, step.file, step.at, step.talk);
        }
    }

    // One path from a place until it ends, forks or jumps.
    void run(std::vector<Step>& work, size_t file, size_t at, Talk t) {
        const EventFile& f = s_.files[file];
        for (;;) {
            // The count runs over all starts of the language. Once it is used up each waiting path
            // returns at once, and overBudget_ keeps the refusal to a single one.
            if (++spent_ > walkBudget) {
                if (!overBudget_) refuse(file, at, "the events could not be followed to their ends");
                overBudget_ = true;
                return;
            }
            const Token k = f.token(at);
            switch (k.kind) {
            case Token::end:
            case Token::bad:
                endTyped(t);
                return;
            case Token::section:
                // A text of its own is never typed: an event that falls through to it ends there.
                if (isTextSection(k.name)) return endTyped(t);
                // An event section reached from above is no more than a label: the walk goes on
                // through it with the line still open.
                break;
            case Token::text:
                type(t, file, k.at, k.code, f.text.substr(k.at, k.next - k.at));
                break;
            case Token::lineEnd:
                // A line holding only commands has typed nothing and does not break the window's
                // line. A '>' breaks it in either case, and text breaks it unless the next line
                // continues it.
                if (k.code == '>' || (t.lineText && !f.nextLineContinues(k.next))) lineBreak(t);
                break;
            case Token::call: {
                const std::string label = k.name == "-" ? t.reserved : k.name;
                if (label.empty() || t.stack.size() >= callDepth) return endTyped(t);
                // The return place goes on the stack before the jump, so it is part of the state
                // the called event starts with, and calls from different places are followed
                // separately.
                t.stack.emplace_back(file, k.next);
                jump(work, file, label, t);
                return;
            }
            case Token::command:
                if (!command(work, file, k, t)) return;
                break;
            }
            at = k.next;
        }
    }

    // False when the path ends or went on elsewhere.
    bool command(std::vector<Step>& work, size_t file, const Token& k, Talk& t) {
        const std::string& c = k.name;
        // A parameter that is not there reads as an empty string, so short commands need no test
        // of their own.
        const auto p = [&k](size_t i) { return i < k.params.size() ? k.params[i] : std::string(); };
        // Commands after which nothing more is typed on this path; the open line is judged as they
        // are met.
        static const std::set<std::string> ends = {"atte", "frez", "term", "stop", "trns", "trL2",
                                                   "trU2", "trR2", "trD2", "trIn", "wrld", "drma",
                                                   "slot", "manu", "load", "boot", "repo", "shut"};
        // For each branching command, the index of the parameter with its label: 2 for jmpC means
        // the third. The walk takes both ways, queueing the label and also going on with the next
        // token, as it does not evaluate the condition.
        static const std::map<std::string, size_t> forks = {{"jmpC", 2}, {"jmpF", 1}, {"jmpG", 1},
                                                            {"jmPh", 1}, {"jmpI", 3}, {"jmpP", 0},
                                                            {"flgO", 1}, {"gpfC", 2}};
        if (c == "cler" || c == "hide" || c == "bllR") {
            clearPage(t);
        } else if (c == "blln") {
            // The page is cleared before the window changes, so the open line is still judged and
            // named by the window it was typed in.
            clearPage(t);
            t.window = Talk::balloon;
        } else if (c == "txtP") {
            clearPage(t);
            t.window = Talk::box;
        } else if (c == "face") {
            // Only a plain balloon narrows; in the message box a face changes nothing here. The
            // narrow width then lasts until blln or txtP sets the window anew.
            if (p(0) != "none" && t.window == Talk::balloon) t.window = Talk::balloonFace;
        } else if (c == "nodc") {
            readingPoint(t);
        } else if (c == "nodE" || c == "blNE" || ends.count(c)) {
            endTyped(t);
            return false;
        } else if (c == "jmpS") {
            // A choice waits for a key, so the page counts as read. One way goes to the label, the
            // other goes on behind the choice lines. If those lines cannot be read, the path stops
            // here.
            readingPoint(t);
            std::string choices[2];
            size_t after = 0;
            if (!s_.files[file].choiceLines(k.next, choices, after)) return false;
            jump(work, file, p(0), t);
            push(work, file, after, t);
            return false;
        } else if (c == "jump" || c == "jWUL") {
            // The open line travels along in the Talk, so text before and after a jump can form
            // one typed line.
            jump(work, file, p(0), t);
            return false;
        } else if (forks.count(c)) {
            jump(work, file, p(forks.at(c)), t);
        } else if (c == "rand") {
            // The targets are the label with a number behind it: ev and 3 give ev0, ev1 and ev2.
            // The count is held between 1 and 64, so a missing one still follows the first target.
            const int32_t n = std::clamp(std::atoi(p(1).c_str()), 1, 64);
            for (int32_t v = 0; v < n; ++v) jump(work, file, p(0) + std::to_string(v), t);
            return false;
        } else if (c == "skip") {
            // Both ways are followed, and the label is stored first so that a skpE with "-" on
            // either of them finds it.
            t.skip = p(0);
            jump(work, file, p(0), t);
        } else if (c == "skpE") {
            jump(work, file, p(0) == "-" ? t.skip : p(0), t);
            return false;
        } else if (c == "cRsv") {
            t.reserved = p(0);
        } else if (c == "exit") {
            // Outside a call this ends the event. Inside one, the walk resumes behind the call
            // with whatever the called event left in the Talk, its open line included.
            if (t.stack.empty()) {
                endTyped(t);
                return false;
            }
            const auto back = t.stack.back();
            t.stack.pop_back();
            push(work, back.first, back.second, t);
            return false;
        } else if (c == "intA") {
            t.amount = std::to_string(std::atol(p(1).c_str()));
        } else if (c == "intP") {
            // The widest value the integer can take stands for the real one, which is not known
            // here.
            const auto it = m_.integers.find(p(0));
            typeText(t, file, k.at, it != m_.integers.end() ? it->second : "0");
        } else if (c == "numP") {
            typeText(t, file, k.at, t.amount);
        } else if (c == "namI" && p(0) != "npc") {
            // The longest name found for the goods is typed; goods without one type nothing.
            const auto it = goods_.find(p(0));
            if (it != goods_.end()) typeText(t, file, k.at, it->second);
        }
        // Commands not named above leave the Talk as it is.
        return true;
    }

    const Script& s_;
    const Metrics& m_;
    Findings& findings_;
    const std::string& prefix_;
    std::map<std::string, std::string> goods_;
    std::set<Step> visited_;
    int64_t spent_ = 0;
    bool overBudget_ = false;
};

// ---- the other texts

// Checks one drawn text: its characters have cells, it fits `limit` pixels.
void fitText(const Metrics& m, Findings& findings, const Refusal& where, const std::string& text,
             int32_t limit, const std::string& window) {
    std::vector<uint32_t> codes;
    if (!codesOf(text, codes)) {
        // Without codes there is nothing to measure, so this is the only finding for such a text.
        findings.add(where, "the text " + quoted(text) + " is not UTF-8");
        return;
    }
    // The byte offset runs alongside the index so that the message can quote the character's own
    // bytes. A missing cell does not stop the check: the width is still judged, with the byte
    // width for that character.
    for (size_t i = 0, byte = 0; i < codes.size(); ++i) {
        int32_t n = 0;
        utf8Char(text.c_str() + byte, nullptr, &n);
        if (!m.hasGlyph(codes[i])) {
            findings.add(where, "the character " + quoted(text.substr(byte, static_cast<size_t>(n))) +
                                    " has no cell in font0");
        }
        byte += static_cast<size_t>(n);
    }
    const int32_t w = widthOf(m, codes);
    if (w > limit) {
        findings.add(where, "the text " + quoted(text) + " is " + std::to_string(w) +
                                " pixels wide: " + window + " holds " + std::to_string(limit));
    }
}

// Every language's own file of a text table (the base one once), read in the table's form; one
// that does not read is refused as `what`.
template <class Rows>
void forEachLanguage(const Files& data, const std::string& base, char separator, bool trim, const char* what,
                     Findings& findings, const std::string& prefix, Rows rows) {
    std::set<std::string> done;
    for (const std::string& code : languageCodes()) {
        std::string own;
        const std::string path = fileOfLanguage(data, base, code, own);
        // Languages without a file of their own can lead to the same path, which is then read only
        // once.
        if (path.empty() || !done.insert(path).second) continue;
        const std::string& bytes = data.at(path);
        znTextTable table;
        if (!readTable(bytes, separator, trim, table)) {
            findings.add({prefix + path, "", 0, own, std::string(what) + " does not read"});
            continue;
        }
        rows(prefix + path, own, bytes, table);
    }
}

void checkWords(const Files& data, const Metrics& m, Findings& findings, const std::string& prefix,
                const std::string& base, bool areas) {
    // The frame padding is taken off both sides: a screen of 320 with a padding of 4 leaves 312.
    const int32_t limit = m.screenWidth - 2 * m.font.framePadX;
    // The two tables differ in form: area names are split at '=' and left untrimmed, words are
    // split at ';' and trimmed.
    forEachLanguage(data, base, areas ? '=' : ';', !areas, "the text table", findings, prefix,
                    [&](const std::string& path, const std::string& own, const std::string& bytes,
                        const znTextTable& table) {
                        for (int32_t r = 0; r < table.rowCount; ++r) {
                            const znTextTableRow& row = table.rows[r];
                            if (row.cellCount < 2) continue;
                            fitText(m, findings, {path, cell(row, 0), rowLine(bytes, r), own, ""},
                                    cell(row, 1), limit,
                                    areas ? "the area banner on the screen" : "a list on the screen");
                        }
                    });
}

void checkManual(const Files& data, const Metrics& m, Findings& findings, const std::string& prefix) {
    const int32_t limit = m.screenWidth - 48;
    forEachLanguage(
        data, "text/manual.txt", ';', false, "the manual", findings, prefix,
        [&](const std::string& path, const std::string& own, const std::string& bytes,
            const znTextTable& table) {
            // Breaks stand between pages, so counting starts at 1: fifteen of them make 16 pages
            // and the sixteenth is refused.
            int32_t page = 1, lines = 0;
            for (int32_t r = 0; r < table.rowCount; ++r) {
                const znTextTableRow& row = table.rows[r];
                const std::string first = cell(row, 0);
                // Built before a break raises the page number, so a break too many is reported
                // under the page it closes.
                const Refusal where{path, "page " + std::to_string(page), rowLine(bytes, r), own, ""};
                // These rows take no line of the page.
                if (first == "//" || first == "img") continue;
                if (first == "/") {
                    lines = 0;
                    if (++page > manualPages) findings.add(where, "a page past the manual's 16");
                    continue;
                }
                if (row.cellCount < 2) continue;
                const std::string text = cell(row, 1);
                if (++lines > manualLines)
                    findings.add(where, "the line " + quoted(text) + " is past the page's 10 lines");
                std::vector<uint32_t> codes;
                // Counts characters, not bytes. Invalid text is passed over here because fitText()
                // refuses it just below.
                if (codesOf(text, codes) && static_cast<int32_t>(codes.size()) > manualLineChars)
                    findings.add(where, "the line " + quoted(text) + " has " + std::to_string(codes.size()) +
                                            " characters: a page's line holds 56");
                fitText(m, findings, where, text, limit, "the page's text area");
            }
        });
}

void checkCredits(const Files& data, const Metrics& m, Findings& findings, const std::string& prefix) {
    for (const std::string& base : baseFiles(data, "text", ".txt")) {
        // These tables have checks of their own; each other text file is read as credits.
        if (base == "text/words.txt" || base == "text/areas.txt" || base == "text/manual.txt") continue;
        forEachLanguage(
            data, base, ';', true, "the credits text", findings, prefix,
            [&](const std::string& path, const std::string& own, const std::string& bytes,
                const znTextTable& table) {
                // Lines before the first "*group" count towards group 0. The number then rises
                // with each marker, so the 32nd one is refused.
                int32_t group = 0, inGroup = 0;
                for (int32_t r = 0; r < table.rowCount; ++r) {
                    const znTextTableRow& row = table.rows[r];
                    if (row.cellCount != 2) continue;
                    const std::string text = cell(row, 1);
                    const Refusal where{path, "group " + std::to_string(group), rowLine(bytes, r), own, ""};
                    if (text == "*group") {
                        inGroup = 0;
                        if (++group > creditsGroups) findings.add(where, "a group past the roll's 31");
                        continue;
                    }
                    if (text == "*stop" || text.empty()) continue;
                    if (++inGroup > creditsGroupLines) findings.add(where, "a line past the group's 24");
                    // A title takes one of the group's lines, which is why it is counted first,
                    // but it is a marker and has no text to measure.
                    if (text == "*title") continue;
                    // This limit is in bytes: 64 characters of two bytes each make 128 and are
                    // refused. Such a line is not measured as well.
                    if (text.size() > creditsLineBytes) {
                        findings.add(where, "the line " + quoted(text) + " has " +
                                                std::to_string(text.size()) +
                                                " bytes: a line of the roll holds 127");
                        continue;
                    }
                    fitText(m, findings, where, text, m.screenWidth, "the screen");
                }
            });
    }
}

// The texts read from sections: a room's name on the map (a buffer of 33 bytes, centred in the
// pop-over's box, the font's frame padding on both sides) and the save storage's status lines (64
// bytes, right-aligned 32 pixels before the screen's right edge).
void checkTextSections(const Script& script, const Metrics& m, Findings& findings,
                       const std::string& prefix) {
    for (const EventFile& f : script.files)
        for (const auto& [name, offset] : f.sections) {
            // These are the very sections the walk leaves out, as they are never typed in a talk
            // window.
            if (!isTextSection(name)) continue;
            const bool room = name.compare(0, 3, "rm-") == 0;
            const std::string text = sectionText(f, offset);
            // Each figure is two bytes below its buffer: 31 of 33 and 62 of 64.
            const size_t most = room ? 31 : 62;
            const Refusal where{prefix + f.path, name, f.lineAt(offset), f.language, ""};
            if (text.size() > most) {
                findings.add(where,
                             "the text " + quoted(text) + " has " + std::to_string(text.size()) + " bytes: " +
                                 (room ? "a room's name on the map holds 31" : "a status line holds 62"));
                continue;
            }
            fitText(m, findings, where, text,
                    room ? m.labelWidth - 2 * m.font.framePadX : m.screenWidth - 32,
                    room ? "the map's pop-over" : "the status line left of its margin");
        }
}

// A section's rows with all their cells ("listbox = icon-text = 128 = 20"); false when it is
// missing or does not read.
bool readRows(const Files& data, const std::string& name, znTextTable& table) {
    const auto it = data.find("system/" + name + ".ini");
    return it != data.end() && readTable(it->second, '=', true, table);
}

int32_t widthOfText(const Metrics& m, const std::string& text) {
    std::vector<uint32_t> codes;
    return codesOf(text, codes) ? widthOf(m, codes) : 0;
}

// The save slots' boxes (section "slothead", drawn the same at the title and in the slot scene):
// the area name stands right-aligned 8 pixels before the box's right edge on the play time's row,
// whose clock starts 20 pixels in and whose text 12 further; the empty slot's word is centred on
// the box, right of the slot number ("3." 4 pixels in). A byte width apart from what is beside.
void checkSlotHeader(const Files& data, const Metrics& m, Findings& findings, const std::string& prefix) {
    std::map<std::string, std::string> head;
    if (!readSection(data, "slothead", head) || !head.count("frame_w")) return;
    const int32_t box = std::atoi(head["frame_w"].c_str());
    // With a box of 200, a clock text of 64 and a byte width of 8, the name gets 200 - 8 - 96 - 8
    // = 88 pixels.
    const int32_t name = box - 8 - (20 + 12 + widthOfText(m, "00:00:00")) - m.font.byteWidth;
    // A centred word spreads equally to both sides, so the free space left of the middle counts
    // twice: with a box of 200, a number of 16 and a byte width of 8 it is 2 * (100 - 4 - 16 - 8)
    // = 144.
    const int32_t empty = 2 * (box / 2 - 4 - widthOfText(m, "3.") - m.font.byteWidth);
    forEachLanguage(data, "text/areas.txt", '=', false, "the text table", findings, prefix,
                    [&](const std::string& path, const std::string& own, const std::string& bytes,
                        const znTextTable& table) {
                        for (int32_t r = 0; r < table.rowCount; ++r)
                            if (table.rows[r].cellCount >= 2)
                                fitText(m, findings, {path, cell(table.rows[r], 0), rowLine(bytes, r), own, ""},
                                        cell(table.rows[r], 1), name, "a save slot's box beside the play time");
                    });
    forEachLanguage(data, "text/words.txt", ';', true, "the text table", findings, prefix,
                    [&](const std::string& path, const std::string& own, const std::string& bytes,
                        const znTextTable& table) {
                        // The word's number is its row in the table, so a shorter table simply has
                        // no such word to check.
                        if (table.rowCount > vqSlotHeader::emptySlotWord && table.rows[vqSlotHeader::emptySlotWord].cellCount >= 2)
                            fitText(m, findings,
                                    {path, cell(table.rows[vqSlotHeader::emptySlotWord], 0),
                                     rowLine(bytes, vqSlotHeader::emptySlotWord), own, ""},
                                    cell(table.rows[vqSlotHeader::emptySlotWord], 1), empty,
                                    "an empty save slot's box beside its number");
                    });
}

// The key configuration's rows (section "key-config"): three columns "tbl_stride_x" apart from
// "tbl_base_x", each row a key cap of 24 and the action's word after the font's frame padding; a
// word must end 4 pixels before the next column's cap, or before the screen's edge.
void checkKeyConfig(const Files& data, const Metrics& m, Findings& findings, const std::string& prefix) {
    std::map<std::string, std::string> keys;
    if (!readSection(data, "key-config", keys) || !keys.count("tbl_base_x") || !keys.count("tbl_stride_x"))
        return;
    const int32_t base = std::atoi(keys["tbl_base_x"].c_str()), stride = std::atoi(keys["tbl_stride_x"].c_str());
    // With a base of 10, a stride of 100 and a padding of 4, column 0 starts its word at 38 and
    // must end by 106, which leaves 68. Column 2 has no neighbour and is measured against the
    // screen's edge.
    const auto room = [&](int32_t column) {
        const int32_t x = base + column * stride + 24 + m.font.framePadX;
        return (column < 2 ? base + (column + 1) * stride : m.screenWidth) - 4 - x;
    };
    // The words by the narrowest column they stand in, with the keyboard's rows and the pad's.
    std::map<int32_t, int32_t> columnOf = {{51, 0}, {52, 0}, {41, 1}, {42, 1}, {43, 1}, {44, 1},
                                           {45, 1}, {46, 1}, {50, 1}, {47, 1}, {48, 2}};
    forEachLanguage(data, "text/words.txt", ';', true, "the text table", findings, prefix,
                    [&](const std::string& path, const std::string& own, const std::string& bytes,
                        const znTextTable& table) {
                        for (const auto& [word, column] : columnOf)
                            if (word < table.rowCount && table.rows[word].cellCount >= 2)
                                fitText(m, findings, {path, cell(table.rows[word], 0), rowLine(bytes, word), own, ""},
                                        cell(table.rows[word], 1), room(column),
                                        "its column of the key configuration");
                    });
}

// The goods' names in the item and equipment lists (sections "item" and "equip", layout
// "listbox"): a cell of the configured width holds the icon, the font's column padding and the
// name. The names are what invR and equR give.
void checkGoodsNames(const Script& script, const Files& data, const Metrics& m, Findings& findings,
                     const std::string& prefix) {
    // Holds an entry only for a list whose section reads and gives a cell width; the names of the
    // other kind are then not checked.
    std::map<std::string, int32_t> room;
    for (const char* kind : {"item", "equip"}) {
        znTextTable table;
        if (!readRows(data, kind, table)) continue;
        int32_t cellWidth = -1, iconWidth = 0;
        for (int32_t r = 0; r < table.rowCount; ++r) {
            const znTextTableRow& row = table.rows[r];
            // A section of another type has no cell to fit: the width is dropped and setting `r`
            // to the row count ends the loop.
            if (cell(row, 0) == "type" && cell(row, 1) != "listbox") cellWidth = -1, r = table.rowCount;
            else if (cell(row, 0) == "listbox") cellWidth = std::atoi(cell(row, 2).c_str());
            else if (cell(row, 0) == "icon_rect") {
                float v[4] = {};
                if (parseRectValue(v, cell(row, 1).c_str())) iconWidth = static_cast<int32_t>(v[2] - v[0]);
            }
        }
        // A cell of 128 with an icon of 16 and a column padding of 4 leaves 108 for the name.
        if (cellWidth > 0) room[std::string(kind) == "item" ? "invR" : "equR"] = cellWidth - iconWidth - m.font.columnPad;
    }
    // The tokens are read straight through each file and not along the events' paths, so names in
    // places the walk does not reach are measured too.
    for (const EventFile& f : script.files)
        for (size_t at = 0; at < f.text.size();) {
            const Token k = f.token(at);
            if (k.kind == Token::end || k.kind == Token::bad) break;
            // The lookup comes before room[k.name] is used, which would otherwise create a width
            // of 0 and refuse every name.
            if (k.kind == Token::command && room.count(k.name) && k.params.size() == 3)
                fitText(m, findings, {prefix + f.path, f.sectionAt(k.at), f.lineAt(k.at), f.language, ""},
                        k.params[2], room[k.name],
                        k.name == "invR" ? "a cell of the item list" : "a cell of the equipment list");
            at = k.next > at ? k.next : at + 1;
        }
}

} // namespace

std::vector<Refusal> checkTexts(const Files& data, const Files& generated, const std::string& prefix) {
    std::vector<Refusal> out;
    Metrics m;
    std::string why;
    if (!loadMetrics(data, generated, m, why)) {
        // All checks rest on the metrics, so without them this single refusal is the whole result.
        out.push_back({prefix + "system", "", 0, "", "the texts cannot be measured without " + why});
        return out;
    }
    Findings findings(out);
    for (const std::string& code : languageCodes()) {
        // Refusals from reading the script go straight into `out`, past the filter for repeats in
        // `findings`.
        const Script script = readScript(data, code, out, prefix);
        // A new walker for each language, so that visited states, goods names and the budget start
        // afresh.
        Walker(script, m, findings, prefix).walkAll();
        checkTextSections(script, m, findings, prefix);
        checkGoodsNames(script, data, m, findings, prefix);
    }
    // The checks from here on go through the languages themselves, so they stand outside the loop.
    checkSlotHeader(data, m, findings, prefix);
    checkKeyConfig(data, m, findings, prefix);
    checkWords(data, m, findings, prefix, "text/words.txt", false);
    checkWords(data, m, findings, prefix, "text/areas.txt", true);
    checkManual(data, m, findings, prefix);
    checkCredits(data, m, findings, prefix);
    return out;
}

} // namespace dc
