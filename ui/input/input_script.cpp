/*
 * Parses a text script of button statements and plays it back as a button source, one mask per
 * update. vqInputScript::load reads the file and hands it to parse, which accepts the script as a
 * whole or leaves no statements and an error that starts with "inscr:" and the line number.
 * vqScriptPlayer::start copies the statements; heldButtons then calls step once per update until
 * the script ends or a wait fails, after which the live buttons are given instead. Log lines come
 * in through line() and wait in a locked queue, where `until` statements look for theirs.
 */
#include "ui/input/input_script.h"

#include "engine/data/error.h"
#include "engine/data/log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

struct ButtonName {
    const char* name;
    uint32_t bit;
};
// Names are matched exactly, in lower case. A new button needs an entry here and its bit in
// allButtons, which checks hexadecimal masks and serves "release all".
constexpr ButtonName buttonNames[] = {
    {"left", buttonLeft},    {"up", buttonUp},         {"right", buttonRight}, {"down", buttonDown},
    {"jump", buttonJump},    {"shot", buttonShot},     {"stop", buttonStop},   {"menu", buttonMenu},
    {"arml", buttonArmLeft}, {"armr", buttonArmRight}, {"ok", buttonOk},       {"cancel", buttonCancel},
    {"enter", buttonEnter},
};
constexpr uint32_t allButtons = buttonLeft | buttonUp | buttonRight | buttonDown | buttonJump | buttonShot |
                                buttonStop | buttonMenu | buttonArmLeft | buttonArmRight | buttonOk |
                                buttonCancel | buttonEnter;

// One line of the script cut into words; a quoted word keeps its blanks and loses its escapes.
struct Words {
    // The two vectors grow together: quoted[i] tells whether words[i] stood in quotes, so that a
    // quoted "until" or "all" is not taken for the keyword.
    std::vector<std::string> words;
    std::vector<bool> quoted;
};

// False with `why` for an unclosed quote or an escape other than \" and \\.
bool splitWords(const std::string& line, Words& out, std::string& why) {
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // The carriage return counts as a blank because parse cuts lines at the line feed only,
        // and a CR LF file would otherwise leave it on the last word.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            std::string word;
            // The loop has no condition of its own: it ends at the closing quote, or with an error
            // when the line runs out first.
            for (++i;; ++i) {
                if (i >= line.size()) {
                    why = "a quote without its end";
                    return false;
                }
                if (line[i] == '"') break;
                if (line[i] == '\\') {
                    if (i + 1 >= line.size() || (line[i + 1] != '"' && line[i + 1] != '\\')) {
                        why = "an escape other than \\\" and \\\\";
                        return false;
                    }
                    // Steps over the backslash, so that the escaped character is added below
                    // without being tested as a closing quote.
                    ++i;
                }
                word += line[i];
            }
            ++i;
            if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#') {
                why = "text right after a quote";
                return false;
            }
            // An empty pair of quotes still makes a word; parse refuses it later as a line to wait
            // for.
            out.words.push_back(word);
            out.quoted.push_back(true);
        } else {
            const size_t from = i;
            // A bare word also ends at a quote or a hash: ok#x gives the word ok and a comment.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
                   line[i] != '#' && line[i] != '"')
                ++i;
            out.words.push_back(line.substr(from, i - from));
            out.quoted.push_back(false);
        }
    }
    return true;
}

// A decimal count from `low` to `high`, digits only.
bool readCount(const std::string& word, int32_t low, int32_t high, int32_t& out) {
    // Nine digits make at most 999999999, which fits int32_t, so the sum below cannot overflow.
    if (word.empty() || word.size() > 9) return false;
    int32_t v = 0;
    for (const char c : word) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < low || v > high) return false;
    out = v;
    return true;
}

bool readButtons(const std::string& word, uint32_t& out) {
    out = 0;
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        // The prefix and eight digits: more would shift bits out of the 32-bit mask unnoticed.
        if (word.size() > 10) return false;
        for (size_t i = 2; i < word.size(); ++i) {
            const char c = word[i];
            const uint32_t digit = c >= '0' && c <= '9'   ? uint32_t(c - '0')
                                   : c >= 'a' && c <= 'f' ? uint32_t(c - 'a' + 10)
                                   : c >= 'A' && c <= 'F' ? uint32_t(c - 'A' + 10)
                                                          : 16u;
            if (digit > 15) return false;
            out = out << 4 | digit;
        }
        // 0x1010 passes as ok and jump. 0x80 is refused because no button has that bit, and a mask
        // of zero because it names nothing.
        return out != 0 && (out & ~allButtons) == 0;
    }
    size_t from = 0;
    for (;;) {
        // Takes the names between plus signs: left+jump gives 0x1 | 0x10 = 0x11. A leading,
        // doubled or trailing plus leaves an empty name, which is not in the table and is refused.
        const size_t plus = word.find('+', from);
        const std::string name =
            word.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
        bool found = false;
        for (const ButtonName& b : buttonNames)
            if (name == b.name) {
                out |= b.bit;
                found = true;
            }
        if (!found) return false;
        if (plus == std::string::npos) return true;
        from = plus + 1;
    }
}

bool refuse(std::vector<vqScriptStatement>& statements, int32_t line, const char* what) {
    statements.clear();
    errorSet("inscr:%d:%s", line, what);
    return false;
}

} // namespace

bool vqInputScript::parse(const char* text, size_t size) {
    statements.clear();
    if (!text && size > 0) return refuse(statements, 0, "no text");
    if (size > maxBytes) return refuse(statements, 0, "longer than 1 MiB");
    // Statements are gathered here and moved over at the very end, so a refused script leaves
    // nothing half read behind.
    std::vector<vqScriptStatement> out;
    size_t at = 0;
    int32_t lineNumber = 0;
    while (at < size) {
        ++lineNumber;
        const void* found = std::memchr(text + at, '\n', size - at);
        const size_t end = found ? static_cast<size_t>(static_cast<const char*>(found) - text) : size;
        if (end - at > maxLineBytes) return refuse(statements, lineNumber, "a line longer than 1024 bytes");
        const std::string line(text + at, end - at);
        // Past a last line without a line feed this becomes size + 1, which ends the loop as well.
        at = end + 1;
        if (line.find('\0') != std::string::npos) return refuse(statements, lineNumber, "a NUL byte");
        Words w;
        std::string why;
        if (!splitWords(line, w, why)) return refuse(statements, lineNumber, why.c_str());
        // Blank and comment lines make no statement, but they have been counted, so error messages
        // give the line as an editor shows it.
        if (w.words.empty()) continue;
        if (out.size() >= maxStatements) return refuse(statements, lineNumber, "more than 65536 statements");
        if (w.quoted[0]) return refuse(statements, lineNumber, "a quoted word where a statement begins");
        vqScriptStatement s;
        s.sourceLine = lineNumber;
        const std::string& verb = w.words[0];
        const size_t n = w.words.size();
        // Checks the range too, so a statement may ask for a word that is not there.
        const auto plain = [&w](size_t i) { return i < w.words.size() && !w.quoted[i]; };
        if (verb == "hold" || verb == "release" || verb == "press") {
            s.kind = verb == "hold"      ? vqScriptStatement::hold
                     : verb == "release" ? vqScriptStatement::release
                                         : vqScriptStatement::press;
            const size_t most = s.kind == vqScriptStatement::press ? 3 : 2;
            if (n < 2 || n > most) return refuse(statements, lineNumber, "buttons, and for press a count");
            if (s.kind == vqScriptStatement::release && plain(1) && w.words[1] == "all" && n == 2)
                s.buttons = allButtons;
            else if (!plain(1) || !readButtons(w.words[1], s.buttons))
                return refuse(statements, lineNumber, "not buttons of the game");
            // Without a third word, `count` keeps the default that vqScriptStatement gives it.
            if (n == 3 && (!plain(2) || !readCount(w.words[2], 1, maxPress, s.count)))
                return refuse(statements, lineNumber, "a press of 1 to 3600 updates");
        } else if (verb == "wait") {
            s.kind = vqScriptStatement::wait;
            if (n != 2 || !plain(1) || !readCount(w.words[1], 1, maxWait, s.count))
                return refuse(statements, lineNumber, "a wait of 1 to 360000 updates");
        } else if (verb == "until" || verb == "tap") {
            // Both verbs become one kind: a tap is an `until` that also has buttons and a period
            // in `every`.
            s.kind = vqScriptStatement::until;
            s.count = defaultUntil;
            size_t quote = 1; // the quoted line
            if (verb == "tap") {
                if (n < 5) return refuse(statements, lineNumber, "tap BUTTONS E until \"LINE\"");
                if (!plain(1) || !readButtons(w.words[1], s.buttons))
                    return refuse(statements, lineNumber, "not buttons of the game");
                // The period starts at 2 because with 1 the button would be down in all updates of
                // the wait, with no release between taps.
                if (!plain(2) || !readCount(w.words[2], 2, maxPress, s.every))
                    return refuse(statements, lineNumber, "taps 2 to 3600 updates apart");
                if (!plain(3) || w.words[3] != "until")
                    return refuse(statements, lineNumber, "tap without until");
                // In tap ok 30 until "ready" 600 the words are numbered 0 to 5, so the quoted line
                // is word 4 and the optional limit word 5.
                quote = 4;
            }
            if (n < quote + 1 || n > quote + 2 || !w.quoted[quote])
                return refuse(statements, lineNumber, "a quoted line to wait for");
            s.line = w.words[quote];
            if (s.line.empty() || s.line.size() > maxLogText)
                return refuse(statements, lineNumber, "a line of 1 to 251 bytes");
            // The length was checked with the star still on, so "*" alone is accepted and becomes
            // an empty prefix, which matches whatever line comes next. A star at the end cannot be
            // escaped: splitWords refuses the backslash.
            if (s.line.back() == '*') {
                s.prefix = true;
                s.line.pop_back();
            }
            if (n == quote + 2 && (!plain(quote + 1) || !readCount(w.words[quote + 1], 1, maxWait, s.count)))
                return refuse(statements, lineNumber, "a limit of 1 to 360000 updates");
        } else {
            return refuse(statements, lineNumber, "no statement of this name");
        }
        out.push_back(std::move(s));
    }
    statements = std::move(out);
    return true;
}

bool vqInputScript::load(const char* path) {
    statements.clear();
    FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) {
        errorSet("inscr:0:open %s (errno %d)", path ? path : "", errno);
        return false;
    }
    // One byte past the limit tells a file that is too long without reading it all.
    std::string bytes(maxBytes + 1, '\0');
    // When the extra byte is filled too, `got` is over maxBytes and parse refuses the script by
    // its size.
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    // Asked before fclose, after which the stream may no longer be used. Without it a read error
    // would look like a shorter script.
    const bool readFailed = std::ferror(file) != 0;
    std::fclose(file);
    if (readFailed) {
        errorSet("inscr:0:read %s", path);
        return false;
    }
    return parse(bytes.data(), got);
}

// ---- the player

void vqScriptPlayer::start(const vqInputScript& script, const char* name) {
    // A copy, so the player does not depend on the script object after this call.
    statements_ = script.statements;
    name_ = name ? name : "";
    state_ = playing;
    started_ = false;
    next_ = 0;
    left_ = 0;
    waited_ = 0;
    held_ = 0;
    updates_ = 0;
    failure_.clear();
    cameInstead_.clear();
    // Only the queue and the count of dropped lines are shared with line(), so only they need the
    // lock here.
    lock_.enter();
    queue_.clear();
    dropped_ = 0;
    lock_.leave();
}

void vqScriptPlayer::line(const char* text) {
    // The player's own lines are not what its waits are for.
    if (!text || std::strncmp(text, "inscr ", 6) == 0) return;
    lock_.enter();
    // A full queue gives up its oldest line; fail mentions the loss, since the awaited line may
    // have been among those dropped.
    if (queue_.size() >= queueLimit) {
        queue_.pop_front();
        ++dropped_;
    }
    queue_.emplace_back(text);
    lock_.leave();
}

bool vqScriptPlayer::matchQueued(const vqScriptStatement& s) {
    lock_.enter();
    bool matched = false;
    // Takes lines in order up to and including the match. With A, B, C queued and B awaited, A and
    // B are gone afterwards and C stays for the next `until`. Lines that came during an earlier
    // press or wait are still here, so a line that was quicker than the script is not missed.
    while (!queue_.empty() && !matched) {
        const std::string& seen = queue_.front();
        matched = s.prefix ? seen.compare(0, s.line.size(), s.line) == 0 : seen == s.line;
        if (!matched) {
            cameInstead_.push_back(seen);
            // The last three lines passed over are enough for the failure message.
            if (cameInstead_.size() > 3) cameInstead_.pop_front();
        }
        queue_.pop_front();
    }
    lock_.leave();
    return matched;
}

void vqScriptPlayer::fail(const vqScriptStatement& s) {
    std::string came;
    for (const std::string& c : cameInstead_) came += (came.empty() ? "" : " | ") + c;
    // Copies the count and lets the lock go before anything is logged, so the lock is not held
    // during logPrintf.
    lock_.enter();
    const size_t dropped = dropped_;
    lock_.leave();
    char text[1024];
    std::snprintf(text, sizeof text, "until \"%s%s\" not within %d updates; came: %s%s", s.line.c_str(),
                  s.prefix ? "*" : "", s.count, came.empty() ? "nothing" : came.c_str(),
                  dropped ? " (lines were dropped)" : "");
    failure_ = text;
    state_ = failed;
    logPrintf("inscr fail:%d:%s", s.sourceLine, text);
}

// Gives the mask of one update, or false when the script is over or a wait has failed; state_
// tells the two apart. Hold and release take no update: they change held_ and go on to the next
// statement at once. A hold therefore shows only through a later press, wait or until, and has no
// effect as the last statement.
bool vqScriptPlayer::step(uint32_t& buttons) {
    while (next_ < statements_.size()) {
        const vqScriptStatement& s = statements_[next_];
        switch (s.kind) {
        case vqScriptStatement::hold:
            held_ |= s.buttons;
            ++next_;
            continue;
        case vqScriptStatement::release:
            held_ &= ~s.buttons;
            ++next_;
            continue;
        case vqScriptStatement::press:
        case vqScriptStatement::wait:
            // Zero means the statement is just beginning. For press ok 3, left_ goes 3, 2, 1 over
            // three updates, and the third moves on to the next statement.
            if (left_ == 0) left_ = s.count;
            buttons = s.kind == vqScriptStatement::press ? held_ | s.buttons : held_;
            if (--left_ == 0) ++next_;
            return true;
        case vqScriptStatement::until:
            // The queue is searched before the limit is tested, so a line that came during the
            // last allowed update still counts. A match uses no update: the next statement runs in
            // this same call.
            if (matchQueued(s)) {
                waited_ = 0;
                cameInstead_.clear();
                ++next_;
                continue;
            }
            if (waited_ >= s.count) {
                fail(s);
                return false;
            }
            // With `every` at 30 the buttons are down for one update at waited_ 0, 30, 60 and so
            // on. A plain `until` has `every` at 0, and testing that first avoids a division by
            // zero.
            buttons = s.every > 0 && waited_ % s.every == 0 ? held_ | s.buttons : held_;
            ++waited_;
            return true;
        }
    }
    return false;
}

uint32_t vqScriptPlayer::heldButtons(const vqInput& input, znPadInput* pads, uint8_t& device) {
    if (state_ != playing) return liveButtons(input, pads, device);
    if (!started_) {
        started_ = true;
        logPrintf("inscr start:%s,%d", name_.c_str(), static_cast<int32_t>(statements_.size()));
    }
    uint32_t buttons = 0;
    if (step(buttons)) {
        ++updates_;
        device = 0;
        return buttons;
    }
    // After a failed wait, fail has already set the state and logged, so only a script that ran to
    // its end is reported here.
    if (state_ == playing) {
        state_ = ended;
        logPrintf("inscr end:%d", updates_);
    }
    // The update in which the script stops is not left empty: it gets the live buttons and is not
    // counted in updates_.
    return liveButtons(input, pads, device);
}
