// The talk-window commands: balloon, faces, text placement and alignment, voices, numbers and
// goods texts, the caption, the number view, and the key waits that close the window.
#include "game/script/test_script.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

namespace {

using namespace scripttest;

// Each run builds a new rig, so faces, flags and units from an earlier run in the same test are
// gone. What must act together has to stand in one script.
class TalkCommands : public ::testing::Test {
protected:
    // Runs `script` as section T for one update; the talk window's and the seam's calls of it.
    void run(const std::string& script) {
        rig = std::make_unique<vqScriptRig>();
        // The setup comes before the files are made and the section starts, so sizes, units and
        // goods are in place when the reader first needs them.
        setup(*rig);
        ASSERT_TRUE(rig->make({{"fix", "*[T]\n" + script}}));
        ASSERT_TRUE(rig->reader.loadFile("fix", true));
        ASSERT_TRUE(rig->reader.startSection("T", 2, nullptr));
        // Calls recorded while loading and starting are dropped, so the expectations list only
        // what the script's own update caused.
        rig->talk.take();
        rig->seam.take();
        // Clears the error of an earlier failing run, which could otherwise satisfy a check in
        // this one.
        errorClear();
        rig->update();
    }
    // A test that assigns its own setup replaces this one whole, screen sizes included, and must
    // set again whatever its numbers depend on.
    std::function<void(vqScriptRig&)> setup = [](vqScriptRig& r) {
        r.services.screenWidth = 320;
        r.services.screenHeight = 240;
        r.services.stretch = 2;
    };
    bool failed() const { return rig->reader.state() == eventError; }

    // Declared before the rig, so it is destroyed after it.
    znTestHost host;
    std::unique_ptr<vqScriptRig> rig;
};

TEST_F(TalkCommands, BalloonPlaces) {
    struct Case {
        const char* who;
        const char* place;
    } cases[] = {
        {"over", "balloon top"},      {"under", "balloon bottom"}, {"none", "balloon no speaker"},
        {"center", "balloon centre"}, {"mpc", "balloon speaker"},
    };
    for (const Case& c : cases) {
        run(std::string("<blln[") + c.who + "]<frez");
        // The exact order matters here: place, then show, then bind, with the text reset that
        // binding brings at the end.
        EXPECT_EQ(rig->talk.take(),
                  (std::vector<std::string>{c.place, "balloon show", "text bind balloon", "text reset"}))
            << c.who;
        EXPECT_TRUE(rig->reader.talkFlags() & talkShown);
        EXPECT_FALSE(rig->reader.quickText());
    }
    // Only the last case, mpc, names a speaker, and the rig is still the one of that run.
    EXPECT_EQ(rig->talk.speaker, rig->seam.playerUnit);
}

TEST_F(TalkCommands, AvoidingThePlayerPutsTheBalloonOnTheOtherHalf) {
    for (float y : {200.0f, 100.0f}) {
        setup = [y](vqScriptRig& r) {
            r.services.screenHeight = 240;
            // The unit stands 50 further down the field than its wanted screen position, and the
            // camera origin of 50 takes that off again. A command that ignored the origin would
            // see 150 in the second round and wrongly choose the top.
            r.seam.facts(r.seam.playerUnit).y = y + 50;
            r.seam.facts(r.seam.playerUnit).kind = 1;
            r.seam.originY = 50;
        };
        run("<blln[avoid-mpc]<frez");
        EXPECT_EQ(rig->talk.calls.front(), y > 120 ? "balloon top" : "balloon bottom") << y;
    }
}

TEST_F(TalkCommands, ABalloonAtANamedUnitTakesItsVoice) {
    // Damage class 11 selects seDlgTlkM1, the slot expected as 38 below.
    setup = [](vqScriptRig& r) { r.seam.facts(r.seam.addUnit(3, "owl")).damageClass = 11; };
    run("<blln[owl]<frez");
    EXPECT_EQ(rig->talk.calls.front(), "balloon speaker");
    EXPECT_EQ(rig->talk.speaker, fakeUnit(3));
    EXPECT_EQ(rig->reader.typingVoice(), 38);
    // Naming a unit in blln also makes it the current unit, which later "npc" parameters refer to.
    EXPECT_EQ(rig->reader.currentUnit(), fakeUnit(3));
    run("<blln[nobody]<frez");
    EXPECT_TRUE(failed());
    EXPECT_EQ(recordedError(), "nfnd:nobody");
}

TEST_F(TalkCommands, Faces) {
    // No face is loaded in this run, yet the command succeeds because a dash needs only a known
    // expression word.
    run("<face[-;mout]<frez");
    EXPECT_EQ(rig->talk.take(), std::vector<std::string>{"face expression mout"}) << "only the expression";
    run("<face[-;grin]<frez");
    EXPECT_TRUE(failed());
    run("<facL[kix]<face[mpc;nrml]<frez");
    EXPECT_EQ(rig->talk.take(),
              (std::vector<std::string>{"face load kix", "face set 0 nrml", "balloon face room"}));
    // The face loaded in the run before went with its rig.
    run("<face[mpc;nrml]<frez");
    EXPECT_TRUE(failed()) << "no face loaded";
    run("<facL[nobody]<frez");
    EXPECT_TRUE(failed());
    run("<face[none;nrml]<frez");
    EXPECT_EQ(rig->talk.take(), std::vector<std::string>{"face fade out"});
    // Without an earlier blln at a unit there is no current unit to take the type from.
    run("<face[npc;nrml]<frez");
    EXPECT_TRUE(failed()) << "no current unit";
    setup = [](vqScriptRig& r) {
        // The pair is type id 12 and damage class 11; the id must match both the face name's key
        // and the unit's typeId below.
        r.seam.npcTypes["owl"] = {12, 11};
        r.talk.faceNames[12] = "owl";
        r.talk.loadableFaces.insert("owl");
        r.seam.facts(r.seam.addUnit(4, "owl")).typeId = 12;
    };
    // The blln in the middle makes the owl current, so the following npc finds type 12 again. The
    // crow has no type, so the last command fails after all the expected calls were recorded.
    run("<facL[owl]<face[owl;posi]<blln[owl]<face[npc;nega]<face[crow;nrml]");
    EXPECT_EQ(rig->talk.take(),
              (std::vector<std::string>{"face load owl", "face set 12 posi", "balloon face room",
                                        "balloon speaker", "balloon show", "text bind balloon", "text reset",
                                        "face set 12 nega", "balloon face room"}));
    EXPECT_TRUE(failed()) << "an unknown npc type";
    run("<facC<frez");
    EXPECT_EQ(rig->talk.take(), std::vector<std::string>{"face clear"});
}

TEST_F(TalkCommands, TextPlacement) {
    setup = [](vqScriptRig& r) {
        r.services.screenWidth = 640;
        r.services.screenHeight = 480;
        r.services.stretch = 2;
        r.seam.letterbox = 64;
        r.talk.lineHeight = 20;
    };
    // Half of 640 is 320; the lower bar's line stands at 480 - 32 - 10 = 438.
    run("<txtP[C;LB-btm]<frez");
    EXPECT_EQ(rig->talk.take(),
              (std::vector<std::string>{"text unbind", "text at 320 438", "text align 2", "text reset"}));
    EXPECT_EQ(rig->reader.typingVoice(), 36);
    EXPECT_FALSE(rig->reader.talkFlags() & talkLetterbox);
    run("<txtP[3;LB-top]<frez");
    EXPECT_EQ(rig->talk.take(),
              (std::vector<std::string>{"text unbind", "text at 24 22", "text align 0", "text reset"}));
    EXPECT_TRUE(rig->reader.talkFlags() & talkLetterbox);
    // The second placement must take back the letterbox flag of the first. Its numbers give 5 * 4
    // * 2 = 40 and 6 * 4 * 2 = 48.
    run("<txtP[3;LB-top]<txtP[5;6]<frez");
    EXPECT_FALSE(rig->reader.talkFlags() & talkLetterbox);
    EXPECT_TRUE(rig->talk.called("text at 40 48"));
}

TEST_F(TalkCommands, Alignment) {
    // No balloon is shown, so the text is unbound and moved to half of the default width of 320.
    run("<algn[C]<frez");
    EXPECT_EQ(rig->talk.take(), (std::vector<std::string>{"text unbind", "text x 160", "text align 2"}));
    run("<blln[over]<algn[C]<frez");
    EXPECT_EQ(rig->talk.calls.back(), "text align 2");
    EXPECT_FALSE(rig->talk.called("text unbind")) << "inside a balloon the text stays bound";
    // Left and right change the alignment alone; neither unbinds nor moves the text.
    run("<algn[L]<algn[R]<frez");
    EXPECT_EQ(rig->talk.take(), (std::vector<std::string>{"text align 0", "text align 1"}));
    // The letter is case-sensitive. The handler sets no error of its own, so the general one with
    // file, section and command is recorded.
    run("<algn[c]<frez");
    EXPECT_TRUE(failed());
    EXPECT_EQ(recordedError(), "EVER f:fix, s:T, t:algn");
}

TEST_F(TalkCommands, Voices) {
    // The later cases start from voice 1, slot 37, so a kept voice can be told from a changed one.
    // The unknown crow and the mute with class 0 keep it, the owl's 11 changes it to 38, and the
    // odd one's 5 sets 0.
    struct Case {
        const char* script;
        int32_t voice;
    } cases[] = {
        {"<txtV[2]", 39},
        {"<txtV[4]", 40},
        {"<txtV[7]", 0},
        {"<txtV[1]<txtV[crow]", 37},
        {"<txtV[1]<txtV[owl]", 38},
        {"<txtV[1]<txtV[mute]", 37},
        {"<txtV[1]<txtV[odd]", 0},
    };
    setup = [](vqScriptRig& r) {
        r.seam.npcTypes["owl"] = {12, 11};
        r.seam.npcTypes["mute"] = {13, 0};
        r.seam.npcTypes["odd"] = {14, 5};
    };
    for (const Case& c : cases) {
        run(std::string(c.script) + "<frez");
        EXPECT_EQ(rig->reader.typingVoice(), c.voice) << c.script;
    }
}

TEST_F(TalkCommands, NumbersAndGoodsTexts) {
    setup = [](vqScriptRig& r) {
        r.seam.integers["coins"] = 42;
        r.seam.goods["key"] = "Old key";
        // The unit has the same name as the goods entry, so namI with npc arrives at the same
        // text.
        r.seam.addUnit(2, "key");
    };
    run("<intP[coins]");
    EXPECT_EQ(rig->reader.state(), eventInlineText);
    EXPECT_STREQ(rig->reader.numberText(), "42");
    run("<intP[none]");
    EXPECT_TRUE(failed());
    run("<lump[1]<namI[key]");
    // The command stops the first update after handing over its text; the typing happens in this
    // second one, all at once because of lump.
    rig->update();
    EXPECT_EQ(rig->talk.typed, "Old key");
    // Here lump has to follow blln, which turns quick text off.
    run("<blln[key]<lump[1]<namI[npc]");
    rig->update();
    EXPECT_EQ(rig->talk.typed, "Old key");
    // This run has no blln, so there is no current unit and the error names the missing npc
    // instead of a goods name.
    run("<namI[npc]");
    EXPECT_EQ(recordedError(), "npcn");
    run("<namI[gem]");
    EXPECT_EQ(recordedError(), "namI:gem");
    EXPECT_TRUE(failed());
}

TEST_F(TalkCommands, CaptionAndNumberView) {
    setup = [](vqScriptRig& r) {
        r.seam.goods["key"] = "Old key";
        r.seam.integers["coins"] = 1;
    };
    run("<invS[key]<shwI[coins]<frez");
    EXPECT_EQ(rig->talk.take(), std::vector<std::string>{"caption 1 2 3 4"});
    EXPECT_TRUE(rig->reader.talkFlags() & talkNumberView);
    run("<invS[key]<invS[none]<shwI[coins]<hidI[coins]<frez");
    EXPECT_EQ(rig->talk.take(), (std::vector<std::string>{"caption 1 2 3 4", "caption hide"}));
    EXPECT_FALSE(rig->reader.talkFlags() & talkNumberView);
    run("<invS[gem]");
    EXPECT_EQ(recordedError(), "invS:gem");
    // Both commands refuse an unknown number, although neither shows its value itself.
    run("<shwI[none]");
    EXPECT_TRUE(failed());
    run("<hidI[none]");
    EXPECT_TRUE(failed());
}

TEST_F(TalkCommands, ClearingAndHiding) {
    run("<lump[1]<shwT text<cler<frez");
    // Compared as a whole, so this also proves that the typed flag is gone.
    EXPECT_EQ(rig->reader.talkFlags(), talkShown) << "cler keeps the window";
    run("<lump[1]text<hide<frez");
    EXPECT_EQ(rig->reader.talkFlags(), 0);
    // Unlike hide, bllR clears the talk through the reader, which hides the balloon too.
    run("<blln[over]<shwT<bllR<frez");
    EXPECT_EQ(rig->reader.talkFlags(), 0);
    EXPECT_TRUE(rig->talk.called("balloon hide"));
    run("<atte");
    EXPECT_EQ(rig->reader.state(), eventAttention);
    EXPECT_TRUE(rig->seam.called("lock 0"));
    EXPECT_TRUE(rig->talk.pageIcon);
}

TEST_F(TalkCommands, BlanksAfterCommands) {
    // One blank after a command without parameters belongs to it; after ']' it is text.
    run("<lump[1]<cler  a<lump[1] b<nodE");
    // Of the two blanks after cler one is swallowed and one typed; the blank after lump's bracket
    // is typed as well.
    EXPECT_EQ(rig->talk.typed, " a b");
}

TEST_F(TalkCommands, AKeyWaitThatClosesTheWindow) {
    // With lump the whole word is typed in the first update, so the key wait is already reached
    // when run returns.
    run("<blln[over]<lump[1]Bye<blNE");
    EXPECT_EQ(rig->talk.typed, "Bye");
    EXPECT_EQ(rig->reader.state(), eventKeyClose);
    rig->run(10);
    rig->press(buttonOk);
    EXPECT_EQ(rig->reader.state(), eventEnd);
    EXPECT_TRUE(rig->talk.called("balloon hide"));
    // Closing by key drops the shown flag and the number view together; one more update then
    // brings the reader to idle.
    EXPECT_EQ(rig->reader.talkFlags() & (talkShown | talkNumberView), 0);
    rig->update();
    EXPECT_EQ(rig->reader.state(), eventIdle);
}

TEST_F(TalkCommands, AChoiceLineMustStartWithItsSemicolon) {
    // The blank before the first semicolon is the only thing wrong with this script.
    run("<jmpS[N]\n ;Yes\n;No\n");
    EXPECT_TRUE(failed());
    EXPECT_EQ(recordedError(), "inv[jmpS ;]");
    run("<blln[over]<jmpS[N]\n;Yes\n;No\n");
    // The choice is framed because the balloon is on show.
    EXPECT_TRUE(rig->talk.called("choice Yes|No framed"));
    EXPECT_EQ(rig->reader.state(), eventChoice);
}

} // namespace
