// The dispatcher of one command and the commands the reader carries out itself beside the talk
// and flow commands: the faders, the flash and the system requests. Every other row reads its
// parameters here and goes to its family entry of the seam.
#include "game/script/event_command.h"

#include "engine/data/error.h"
#include "engine/data/utility.h"
#include "game/script/flow_commands.h"
#include "game/script/talk_commands.h"
#include "ui/draw/faders.h"
#include "ui/screen/sys_request.h"

#include <array>
#include <cstring>

namespace {

bool same(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}

// Returning false is enough to refuse a command: execCommand then reports it under its code and
// holds the event.
bool cmdRefused(vqEventCommand&) {
    return false;
}

// Copies the row and the parameters already read into the form the seam takes, and passes the
// family's result on.
bool runFamily(vqEventCommand& c) {
    vqScriptCommand command;
    command.row = c.row;
    command.entry = c.entry;
    command.params = c.params;
    const bool done = runFamilyCommand(c.seam, command, c.reader);
    // A family can ask for the update to stop, but a flag that is already set is not cleared here.
    if (command.stop) c.stop = true;
    return done;
}

// Carries out fadO, fadI, fadS, fadM and fadX on fader A, which may be absent; the command still
// succeeds then. The commands differ in whether they make the event wait, end the update, or let
// the script go on at once.
bool cmdFader(vqEventCommand& c) {
    vqFadeImage* a = c.services.faderA.get();
    if (c.is("fadO")) {
        if (a) a->fadeOut();
        c.run.state = eventWaitFaderA;
        c.stop = true;
    } else if (c.is("fadI")) {
        // A fader that is off or already fading in is left alone, so a repeated fadI does not
        // restart a running fade. Unlike fadO, this ends the update without setting a wait state.
        if (a && a->state != vqFadeImage::off && a->state != vqFadeImage::fadingIn) a->fadeIn();
        c.stop = true;
    } else if (c.is("fadS")) {
        if (a) {
            // Sets the fade up by hand to get ten times the default length: a default of 30
            // becomes 300. The sign of the parameter gives the direction, so -1 fades out while 0
            // and 1 fade in.
            a->counter = 0;
            a->length = 10 * a->defaultLength;
            a->state = c.number(0) < 0 ? vqFadeImage::fadingOut : vqFadeImage::fadingIn;
        }
        c.run.state = eventWaitFaderA;
        c.stop = true;
    } else if (c.is("fadM")) {
        if (a) a->show();
    } else if (a) {
        // Of the codes that the handler list sends here, just fadX reaches this branch.
        a->reset();
    }
    return true;
}

// The "sys-" words drive fader B, the colour words set up fader A. An unknown word, or a colour
// without a fader A, changes nothing and still counts as success.
bool cmdFade(vqEventCommand& c) {
    const char* how = c.text(0);
    vqFadeImage* a = c.services.faderA.get();
    vqFadeImage* b = c.services.faderB.get();
    if (same(how, "sys-out")) {
        // The update goes on: text after it is typed before the wait begins.
        if (b) b->fadeOut();
        c.run.state = eventWaitFaderB;
    } else if (same(how, "sys-in")) {
        if (b) b->fadeIn();
    } else if (same(how, "white") && a) {
        a->red = a->green = a->blue = 1;
    } else if (same(how, "black") && a) {
        // Black also sets the alpha to 1, whereas white changes the colour and leaves the alpha as
        // it was.
        a->red = a->green = a->blue = 0.05f;
        a->alpha = 1;
    }
    return true;
}

// Accepts the one effect name "flash". Another name records its own error first, and the false
// result then makes execCommand report the command as well.
bool cmdEfct(vqEventCommand& c) {
    if (!same(c.text(0), "flash")) {
        errorSet("efct:%s", c.text(0));
        return false;
    }
    if (c.services.screenFade) c.services.screenFade->startFlash(c.number(1), 6, 0.8f, 0.8f, 0.8f, 0.7f);
    return true;
}

// A report request is posted and the script continues. Restart and quit also end the update,
// whether or not there is a request object to post to.
bool cmdSystem(vqEventCommand& c) {
    if (c.is("repo")) {
        if (c.request) c.request->post(vqSysRequest::report, 0);
        return true;
    }
    if (c.request) c.request->post(c.is("boot") ? vqSysRequest::restart : vqSysRequest::quit, 0);
    c.stop = true;
    return true;
}

constexpr vqEventHandlerRow screenCommandHandlers[] = {
    {"oURL", cmdRefused}, {"fadO", cmdFader},  {"fadI", cmdFader},  {"fadS", cmdFader},
    {"fadM", cmdFader},   {"fadX", cmdFader},  {"fade", cmdFade},   {"efct", cmdEfct},
    {"boot", cmdSystem},  {"shut", cmdSystem}, {"repo", cmdSystem},
};

// A row of the talk or flow family that no handler names is refused; every other family's row
// goes to its entry of the seam.
const vqEventHandler* handlers() {
    // The table is built once, on the first call, and indexed by row number afterwards. Rows first
    // get a default by family, then the named handlers replace it; this is how fadO, a scene
    // command by family, ends up at cmdFader instead of the seam.
    static const std::array<vqEventHandler, scriptCommandCount> table = [] {
        std::array<vqEventHandler, scriptCommandCount> rows{};
        for (int32_t row = 0; row < scriptCommandCount; ++row) {
            const vqScriptFamily family = scriptCommandTable[row].family;
            rows[row] = family == familyTalk || family == familyFlow ? cmdRefused : runFamily;
        }
        for (const vqEventHandlers list :
             {talkCommandHandlers(), flowCommandHandlers(), vqEventHandlers(screenCommandHandlers)})
            for (const vqEventHandlerRow& named : list) rows[scriptCommandRow(named.code)] = named.handler;
        return rows;
    }();
    return table.data();
}

} // namespace

// Picks the seam's entry by family. A command without a row is treated as familyCount, and so
// falls into the default branch together with talk and flow, which have no entry on the seam.
bool runFamilyCommand(vqScriptSeam& seam, vqScriptCommand& command, vqEventReader& reader) {
    switch (command.entry ? command.entry->family : familyCount) {
    case familyState:
        return seam.stateCommand(command, reader);
    case familySound:
        return seam.soundCommand(command, reader);
    case familyUnit:
        return seam.unitCommand(command, reader);
    case familyCamera:
        return seam.cameraCommand(command, reader);
    case familyScene:
        return seam.sceneCommand(command, reader);
    case familyDrama:
        return seam.dramaCommand(command, reader);
    default:
        return false;
    }
}

// Runs the command whose '<' is at the cursor. For "<jump[a]" the cursor moves one byte past '<',
// then four past the code, and stands at '[' when the parameters are read. Too few bytes or an
// unknown code return false without a report from here, with the cursor just after the '<'.
bool vqEventReader::execCommand(bool& stop, char (&jumpLabel)[32], vqSysRequest* request) {
    ++cursor_;
    int32_t row = 0;
    // The length is tested first, because the lookup reads four bytes from the cursor and must
    // stay within the used text.
    if (used_ - cursor_ < 4 || !findScriptCommand(row, reinterpret_cast<const char*>(text_.get() + cursor_)))
        return false;
    cursor_ += 4;
    // The command holds references to the run state, the stop flag and the jump label, so what a
    // handler writes there takes effect in the reader and its caller directly.
    vqEventCommand command{*this, run_, *seam_,    *talk_, services_, row, &scriptCommandTable[row],
                           {},    stop, jumpLabel, request};
    // The handler runs just when its parameters were read. Either failure is reported under the
    // same code.
    if (!readParams(command) || !handlers()[row](command)) {
        fail(command.entry->code);
        return false;
    }
    return true;
}

bool vqEventReader::readParams(vqEventCommand& c) {
    const int32_t count = c.entry->readCount;
    c.params.count = count;
    for (int32_t i = 0; i < count; ++i) {
        // A single parameter is both first and last and gets both flags; of three, the middle one
        // gets none.
        const int32_t flags = (i == 0 ? paramFirst : 0) | (i == count - 1 ? paramLast : 0);
        const int32_t field = c.entry->fields[i];
        // Numbers and texts are stored under the same index in separate arrays, so a handler must
        // ask for parameter i by the kind its row declares.
        const int32_t result = field == paramInt ? readIntParam(c.params.numbers[i], flags)
                                                 : readParam(c.params.texts[i], field, flags);
        if (result < 0) return false;
    }
    // One blank directly after a command without parameters belongs to the command.
    if (c.entry->declaredCount == 0 && byteAt(cursor_) == ' ') ++cursor_;
    return true;
}

// The code is printed as four single characters because it has no terminating NUL. The report
// comes before the event is held.
void vqEventReader::fail(const char* code) {
    runtimeError("EVER f:%s, s:%s, t:%c%c%c%c", currentFile_, currentSection_, code[0], code[1], code[2],
                 code[3]);
    holdError();
}
