#pragma once
// An input script: the game buttons a test holds, update by update, and the day-log lines it waits
// for on the way. The script player is the button source of the game while it plays
// (zniButtonSource, ui/input/input.h) and watches the day log (zniLogWatcher, engine/data/log.h);
// the program takes one from the file named by the environment variable ZN_INPUT_SCRIPT.
//
// UTF-8 text, one statement a line; '#' starts a comment to the end of the line (outside a quoted
// line); blank lines are skipped; words are separated by blanks or tabs. An update is one reading
// of the buttons: the language list and the running game read them once an update, the splash and
// the loading read none.
//   hold BUTTONS        held from this update on, until released
//   release BUTTONS     let go from this update on; "release all" lets go of every button
//   press BUTTONS [N]   held, besides those held, for N updates (1 to 3600, 1 when left out), then
//                       let go
//   wait N              N updates pass (1 to 360000) with the buttons as they are
//   until "LINE" [N]    updates pass until the day log writes LINE (a line's text without its
//                       time; a LINE ending in '*' matches every line that begins with the rest),
//                       at most N of them (1 to 360000, 600 when left out); past them the script
//                       fails, naming LINE and the last lines that came instead. Each line counts
//                       once and in order: a wait sees only the lines written after the one the
//                       previous wait matched, and one already written lets the script go on in
//                       the same update. The player's own lines do not count.
//   tap BUTTONS E until "LINE" [N]
//                       the same wait, pressing the buttons for one update in the first of it
//                       and then every E updates (2 to 3600): talk pressed through to its end
// BUTTONS are names joined by '+' (left, up, right, down, jump, shot, stop, menu, arml, armr, ok,
// cancel, enter: the bits of vqGameButton) or a mask in hex ("0x1004"); other bits are refused.
// LINE stands in double quotes, 1 to 251 bytes (what the log keeps of a line), with \" and \\ its
// only escapes.
// Limits: a script of at most 1 MiB, 65536 statements and lines of at most 1024 bytes. A script
// that breaks a rule is refused whole, with "inscr:%d:%s" (its line and what is wrong) recorded;
// nothing of it plays.
//
// Day log: "inscr start:%s,%d" (the script's name, its statements) when the first update reads the
// buttons, "inscr end:%d" (the updates it took) after its last statement, and
// "inscr fail:%d:%s" (the line of the wait, what was expected and what came) when a wait runs out.
// After the end or a failure the buttons are the live ones again.

#include "engine/data/log.h"
#include "engine/platform/lock.h"
#include "ui/input/input.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct vqScriptStatement {
    enum Kind : int32_t { hold, release, press, wait, until };
    Kind kind = wait;
    uint32_t buttons = 0; // hold, release, press, and until's taps
    int32_t every = 0;    // until: the updates between taps, 0 for none
    int32_t count = 1;    // press, wait, until: updates
    std::string line;     // until: the text, without a final '*'
    bool prefix = false;  // until: the line ended in '*'
    int32_t sourceLine = 0;
};

class vqInputScript {
public:
    static constexpr size_t maxBytes = 1u << 20;
    static constexpr size_t maxStatements = 65536;
    static constexpr size_t maxLineBytes = 1024;
    static constexpr size_t maxLogText = 251;
    static constexpr int32_t maxPress = 3600;
    static constexpr int32_t maxWait = 360000;
    static constexpr int32_t defaultUntil = 600;

    // The whole text; on a refusal the statements are emptied and "inscr:%d:%s" recorded.
    bool parse(const char* text, size_t size);
    // A file read whole (at most maxBytes); a file that does not open records "inscr:0:open %s".
    bool load(const char* path);

    std::vector<vqScriptStatement> statements;
};

class vqScriptPlayer : public zniButtonSource, public zniLogWatcher {
public:
    enum State : int32_t { playing, ended, failed };

    vqScriptPlayer() { lock_.create(); }
    // `name` for the start line; the script's statements are copied.
    void start(const vqInputScript& script, const char* name);

    uint32_t heldButtons(const vqInput& input, znPadInput* pads, uint8_t& device) override;
    bool oneUpdatePerFrame() const override { return state_ == playing; }
    void line(const char* text) override;

    State state() const { return state_; }
    // What a failed wait reports (the text of its log line).
    const std::string& failure() const { return failure_; }
    int32_t updates() const { return updates_; }

private:
    // The next statement that takes time plays one update; false once none is left.
    bool step(uint32_t& buttons);
    // Takes lines off the queue until one matches the wait; the last few others are kept for the
    // failure report.
    bool matchQueued(const vqScriptStatement& s);
    void fail(const vqScriptStatement& s);

    std::vector<vqScriptStatement> statements_;
    std::string name_;
    State state_ = ended;
    bool started_ = false;
    size_t next_ = 0;
    int32_t left_ = 0; // updates left of the statement in progress, 0 when none is
    int32_t waited_ = 0;
    uint32_t held_ = 0;
    int32_t updates_ = 0;
    std::string failure_;
    std::deque<std::string> cameInstead_;

    // The lines the log wrote since the last match: filled on any thread that logs.
    static constexpr size_t queueLimit = 8192;
    znwLock lock_;
    std::deque<std::string> queue_;
    size_t dropped_ = 0;
};
