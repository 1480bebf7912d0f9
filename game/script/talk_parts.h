#pragma once
// The talk window of the game: the event reader's talk-window interface bound to the interface's
// message-window parts (message text, balloon, faces, icon caption) and a two-item selection list
// for the choices. Made from the keys of section "script" the reader has read; faces are loaded
// into image area 36 from the catalog, units are asked about through the speaker seam.

#include "engine/data/owned.h"
#include "game/script/talk_window.h"
#include "ui/input/select_list.h"
#include "ui/text/message_parts.h"

#include <cstdint>

class vqDraw;
class vqFrames;
class znCatalog;
struct vqEventServices;
struct vqFrame;
struct vqScriptSettings;

class vqPartsTalkWindow : public vqTalkWindow {
public:
    // The parts for these settings (sizes already multiplied by the stretch) over the draw context
    // (image areas 30, 34, 36 and font0), the choices in the services' font0 and list cursor, the
    // balloon, caption and framed choices in their first frame style; false when the text or the
    // face atlas cannot be made.
    bool create(const vqScriptSettings& settings, vqDraw& context, znCatalog& catalog,
                const vqEventServices& services);

    void textReset() override;
    bool textAddChar(const char* bytes, int32_t length, int32_t& consumed) override;
    void textNewLine() override;
    bool textPageFull() override { return text.fullFlag == 1; }
    void textScroll() override { text.scroll(); }
    void textResetPrompt() override { text.counter = 0; }
    void textShowPageIcon(bool shown) override { text.iconShown = shown; }
    void textRestoreLinesPerPage() override { text.visibleLines = text.defaultVisibleLines; }
    void textBindToBalloon() override;
    void textUnbind() override { text.anchor = nullptr; }
    void textSetPosition(float x, float y) override;
    void textSetX(float x) override { text.x = x; }
    void textSetAlignment(int32_t alignment) override { text.alignment = alignment; }
    vqTalkTextShape textShape() override;
    float textLineHeight() override;

    void balloonPlace(vqBalloonPlace where, vqFieldUnit* speaker) override;
    void balloonShow() override;
    void balloonHide() override { balloon.visible = false; }
    void balloonMakeFaceRoom() override;
    void balloonFollow(float originX, float originY) override { balloon.placeAtSpeaker(originX, originY); }
    void balloonForget(const vqFieldUnit* unit) override;
    vqTalkBalloonShape balloonShape() override;

    bool faceLoad(const char* name) override;
    void faceClear() override { faces.clear(); }
    bool faceSet(int32_t typeId, const char* expression) override {
        return faces.setFace(typeId, expression);
    }
    bool faceSetExpression(const char* expression) override;
    void faceFadeOut() override;
    void faceHide() override;

    void captionShow(const znRectF& icon) override;
    void captionHide() override { caption.visible = false; }

    void step() override;

    void choiceOpen(const char* first, const char* second, bool framed) override;
    void choiceUpdate(const vqInput& input) override;
    bool choiceShown() override { return choices.active; }
    bool choiceDecided(int32_t& type) override;
    void choiceHide() override { choices.active = false; }
    vqTalkChoiceShape choiceShape() override;
    void choicePlace(float x, float y, int32_t alignment) override;

    // The window as the reader shows it: with `shown`, the balloon in the first frame style, the
    // face beside the text, the text, the caption and the choice list where it was placed.
    void draw(vqDraw& context, bool shown) override;

    vqMsgText text;
    vqBalloon balloon;
    vqFaces faces;
    vqMsgCaption caption;
    vqSelectList choices;
    float choiceX = 0, choiceY = 0;

private:
    const vqFrame* firstFrame() const;

    znCatalog* catalog_ = nullptr;
    znServiceRef<vqFrames> frames_;
};
