// The talk window's commands: where the text stands and how it aligns, the balloon and its
// speaker, the faces, the caption of a goods icon, the inline texts, the choice of two, the key
// waits, and the pace and voice of the typing.
#include "game/script/talk_commands.h"

#include "engine/data/error.h"
#include "ui/screen/config_values.h"
#include "ui/screen/sound_slots.h"

#include <cstdio>
#include <cstring>

namespace {

bool same(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}

// Maps a unit's damage class to a typing voice. Class 0 keeps the voice already set, 10 to 13
// choose one of four sounds, and everything else, such as 5, sets the voice to 0.
void setVoiceByCode(vqEventRunState& run, int32_t code) {
    switch (code) {
    case 0:
        return;
    case 10:
        run.typingVoice = seDlgTlkS;
        return;
    case 11:
        run.typingVoice = seDlgTlkM1;
        return;
    case 12:
        run.typingVoice = seDlgTlkM2;
        return;
    case 13:
        run.typingVoice = seDlgTlkL;
        return;
    default:
        run.typingVoice = 0;
        return;
    }
}

bool cmdAlgn(vqEventCommand& c) {
    switch (c.text(0)[0]) {
    case 'C':
        // Without a balloon on show the text is released from it and centred on the screen. With
        // one on show the binding stays and only the alignment changes, so the text keeps to the
        // balloon.
        if (!c.talk.balloonShape().shown) {
            c.talk.textUnbind();
            c.talk.textSetX(c.services.screenWidth / 2);
        }
        c.talk.textSetAlignment(talkAlignCentre);
        return true;
    case 'L':
        c.talk.textSetAlignment(talkAlignLeft);
        return true;
    case 'R':
        c.talk.textSetAlignment(talkAlignRight);
        return true;
    default:
        return false;
    }
}

bool cmdAtte(vqEventCommand& c) {
    c.run.state = eventAttention;
    c.seam.setLockLevel(0);
    c.talk.textShowPageIcon(true);
    c.stop = true;
    return true;
}

// The word "none" still shows a balloon, one without a speaker. A word that is not one of the
// fixed places is taken as a unit's name.
bool cmdBlln(vqEventCommand& c) {
    const char* who = c.text(0);
    if (same(who, "mpc")) {
        c.talk.balloonPlace(balloonSpeaker, c.seam.player());
    } else if (same(who, "over")) {
        c.talk.balloonPlace(balloonTop, nullptr);
    } else if (same(who, "under")) {
        c.talk.balloonPlace(balloonBottom, nullptr);
    } else if (same(who, "none")) {
        c.talk.balloonPlace(balloonNoSpeaker, nullptr);
    } else if (same(who, "center")) {
        c.talk.balloonPlace(balloonCentre, nullptr);
    } else if (same(who, "avoid-mpc")) {
        vqScriptUnitFacts player;
        float originX = 0, originY = 0;
        c.seam.cameraOrigin(originX, originY);
        // Taking off the camera origin turns the player's field position into a screen position.
        // At y 250 with origin 50 on a 240 high screen, 200 is below the middle at 120, so the
        // balloon goes to the top. Exactly the middle, or no facts about the player, gives the
        // bottom.
        const bool low =
            c.seam.unitFacts(c.seam.player(), player) && player.y - originY > c.services.screenHeight / 2;
        c.talk.balloonPlace(low ? balloonTop : balloonBottom, nullptr);
    } else {
        vqFieldUnit* unit = nullptr;
        // An unknown name ends the command here, before the balloon, the flags or the voice are
        // touched.
        if (!c.reader.resolveUnit(&unit, who, true)) return false;
        vqScriptUnitFacts facts;
        // Missing facts only leave the voice as it was; the balloon is still placed at the unit.
        if (c.seam.unitFacts(unit, facts)) setVoiceByCode(c.run, facts.damageClass);
        c.talk.balloonPlace(balloonSpeaker, unit);
    }
    // The place is chosen before this call because showing builds the text rectangle from the
    // balloon's centre. Binding comes last and starts the text afresh.
    c.talk.balloonShow();
    c.talk.textBindToBalloon();
    c.run.talkFlags |= talkShown;
    // Quick text does not carry over into a new balloon, so a script that wants it must put lump
    // after blln.
    c.run.quickText = false;
    return true;
}

bool cmdBllR(vqEventCommand& c) {
    c.reader.clearTalk();
    return true;
}

// Serves three commands and tells them apart by name. With blNE the wait ends by closing the
// window and no page icon is turned on; nodc and nodE turn it on and differ only in the state they
// enter.
bool cmdKeyWait(vqEventCommand& c) {
    if (c.is("blNE")) {
        c.run.state = eventKeyClose;
    } else {
        c.talk.textShowPageIcon(true);
        c.run.state = c.is("nodc") ? eventKeyContinue : eventKeyEnd;
    }
    // Each wait starts its count and its key latch afresh, so nothing left from an earlier wait
    // can count towards this one.
    c.run.waitCounter = 0;
    c.run.keyLatch = false;
    c.stop = true;
    return true;
}

// Only the typed flag goes; talkShown stays, so the window remains. The hide command clears both.
bool cmdCler(vqEventCommand& c) {
    c.talk.textReset();
    c.run.talkFlags &= ~talkTyped;
    return true;
}

bool cmdFacC(vqEventCommand& c) {
    c.talk.faceClear();
    return true;
}

bool cmdFace(vqEventCommand& c) {
    const char* who = c.text(0);
    const char* expression = c.text(1);
    if (same(who, "none")) {
        c.talk.faceFadeOut();
        return true;
    }
    // A dash keeps the face and changes the expression alone. An unknown expression word makes the
    // command fail.
    if (same(who, "-")) return c.talk.faceSetExpression(expression);
    // For "mpc" neither lookup below runs and the type stays 0, which is the player's face.
    int32_t typeId = 0;
    if (same(who, "npc")) {
        vqScriptUnitFacts facts;
        if (!c.reader.currentUnit() || !c.seam.unitFacts(c.reader.currentUnit(), facts)) return false;
        typeId = facts.typeId;
    } else if (!same(who, "mpc") && !c.seam.findNpcTypeId(who, typeId)) {
        return false;
    }
    if (!c.talk.faceSet(typeId, expression)) return false;
    // Room is made only once the face is set, so a failed face leaves the text rectangle at its
    // full width.
    c.talk.balloonMakeFaceRoom();
    return true;
}

bool cmdFacL(vqEventCommand& c) {
    return c.talk.faceLoad(c.text(0));
}

bool cmdHide(vqEventCommand& c) {
    c.talk.textReset();
    c.run.talkFlags &= ~(talkTyped | talkShown);
    return true;
}

// The value is read only to check that the name is known; it is not kept. An unknown name
// therefore fails for hidI as well as for shwI.
bool cmdNumberView(vqEventCommand& c) {
    int32_t value = 0;
    if (!c.seam.integerValue(c.text(0), value)) return false;
    if (c.is("shwI"))
        c.run.talkFlags |= talkNumberView;
    else
        c.run.talkFlags &= ~talkNumberView;
    return true;
}

// Shared end of the commands that type a computed text. If the text is refused, the state stays
// unchanged and the command fails.
bool typeInline(vqEventCommand& c, const char* text) {
    if (!c.run.setInlineText(text)) return false;
    c.run.state = eventInlineText;
    c.stop = true;
    return true;
}

bool cmdIntP(vqEventCommand& c) {
    int32_t value = 0;
    if (!c.seam.integerValue(c.text(0), value)) return false;
    std::snprintf(c.run.numberText, sizeof c.run.numberText, "%d", value);
    return typeInline(c, c.run.numberText);
}

bool cmdNumP(vqEventCommand& c) {
    std::snprintf(c.run.numberText, sizeof c.run.numberText, "%d", c.run.lastAdded);
    return typeInline(c, c.run.numberText);
}

bool cmdNamI(vqEventCommand& c) {
    const char* name = c.text(0);
    // Declared outside the branch because name may point into facts.name, which must last until
    // the lookup and the error message below have used it.
    vqScriptUnitFacts facts;
    if (same(name, "npc")) {
        // No current unit, no facts and an empty name all give the same error.
        if (!c.reader.currentUnit() || !c.seam.unitFacts(c.reader.currentUnit(), facts) || !facts.name[0]) {
            errorSet("npcn");
            return false;
        }
        name = facts.name;
    }
    char text[vqScriptParams::textBytes];
    if (!c.seam.goodsText(name, text, sizeof text)) {
        errorSet("namI:%s", name);
        return false;
    }
    return typeInline(c, text);
}

bool cmdInvS(vqEventCommand& c) {
    if (same(c.text(0), "none")) {
        c.talk.captionHide();
        return true;
    }
    znRectF icon;
    // The icon is looked up before the caption is touched, so an unknown name leaves the caption
    // as it was.
    if (!c.seam.goodsIcon(c.text(0), icon)) {
        errorSet("invS:%s", c.text(0));
        return false;
    }
    c.talk.captionShow(icon);
    return true;
}

bool cmdJmpS(vqEventCommand& c) {
    std::memcpy(c.run.choiceLabel, c.text(0), sizeof c.run.choiceLabel);
    // The two choices stand on the two lines after the command, so the rest of its own line is
    // passed over first.
    c.reader.skipLine();
    char first[64], second[64];
    if (!c.reader.readJumpLabel(first) || !c.reader.readJumpLabel(second)) return false;
    // The choice gets a frame when the text stands in the upper letterbox bar or a balloon is on
    // show.
    c.talk.choiceOpen(first, second, (c.run.talkFlags & talkLetterbox) || c.talk.balloonShape().shown);
    c.talk.textShowPageIcon(false);
    c.seam.markSound(seDlgQuest);
    c.run.talkFlags |= talkShown;
    c.run.state = eventChoice;
    c.stop = true;
    return true;
}

bool cmdLump(vqEventCommand& c) {
    c.run.quickText = c.number(0) != 0;
    return true;
}

bool cmdShwT(vqEventCommand& c) {
    c.run.talkFlags |= talkShown;
    return true;
}

bool cmdTxtP(vqEventCommand& c) {
    const float s = c.services.stretch;
    const char* xText = c.text(0);
    const char* yText = c.text(1);
    int32_t alignment = talkAlignLeft;
    float x = 0;
    if (same(xText, "C")) {
        x = c.services.screenWidth / 2;
        alignment = talkAlignCentre;
    } else {
        // Plain coordinates count in units of 4 pixels before the stretch: 3 at stretch 2 gives
        // 24.
        x = static_cast<float>(parseIntValue(xText)) * 4 * s;
    }
    const float letterbox = c.seam.letterboxHeight(), line = c.talk.textLineHeight();
    float y = 0;
    if (same(yText, "LB-top")) {
        c.run.talkFlags |= talkLetterbox;
        // Centres one line in the upper bar: a bar of 64 and a line of 20 give 32 - 10 = 22.
        y = letterbox / 2 - line / 2;
    } else {
        c.run.talkFlags &= ~talkLetterbox;
        y = same(yText, "LB-btm") ? c.services.screenHeight - letterbox / 2 - line / 2
                                  : static_cast<float>(parseIntValue(yText)) * 4 * s;
    }
    // Placing the text also resets the voice, so a txtV meant for this text has to follow txtP.
    c.run.typingVoice = seDlgTlkDf;
    c.talk.textUnbind();
    c.talk.textSetPosition(x, y);
    c.talk.textSetAlignment(alignment);
    c.talk.textReset();
    c.run.talkFlags &= ~talkTyped;
    return true;
}

bool cmdTxtV(vqEventCommand& c) {
    const char* voice = c.text(0);
    if (voice[0] >= '0' && voice[0] <= '9') {
        static constexpr int32_t slots[] = {0, seDlgTlkL, seDlgTlkM2, seDlgTlkM1, seDlgTlkS};
        const int32_t n = parseIntValue(voice);
        // Numbers 1 to 4 index the table; 0 and anything above 4 give voice 0.
        c.run.typingVoice = n >= 1 && n <= 4 ? slots[n] : 0;
        return true;
    }
    int32_t damageClass = 0;
    // An unknown type name is no error: the voice stays and the script goes on.
    if (c.seam.npcTypeDamageClass(voice, damageClass)) setVoiceByCode(c.run, damageClass);
    return true;
}

bool cmdTxtW(vqEventCommand& c) {
    c.run.typingInterval = c.number(0);
    return true;
}

} // namespace

vqEventHandlers talkCommandHandlers() {
    // Static, so the rows outlast this call. A handler listed under several names must tell them
    // apart itself with c.is.
    static constexpr vqEventHandlerRow rows[] = {
        {"algn", cmdAlgn},       {"atte", cmdAtte},       {"blln", cmdBlln},    {"bllR", cmdBllR},
        {"blNE", cmdKeyWait},    {"nodc", cmdKeyWait},    {"nodE", cmdKeyWait}, {"cler", cmdCler},
        {"facC", cmdFacC},       {"face", cmdFace},       {"facL", cmdFacL},    {"hide", cmdHide},
        {"hidI", cmdNumberView}, {"shwI", cmdNumberView}, {"intP", cmdIntP},    {"invS", cmdInvS},
        {"jmpS", cmdJmpS},       {"lump", cmdLump},       {"namI", cmdNamI},    {"numP", cmdNumP},
        {"shwT", cmdShwT},       {"txtP", cmdTxtP},       {"txtV", cmdTxtV},    {"txtW", cmdTxtW},
    };
    return rows;
}
