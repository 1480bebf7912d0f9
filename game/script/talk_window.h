#pragma once
// The talk window as the event reader drives it: the message text that text is typed into, the
// speech balloon, the faces beside the text, the icon caption and the two-choice list. The reader
// owns one talk window and decides what it shows; the window keeps the parts and draws them. The
// game binds this interface to its message-window parts; tests use the recording double of
// test_script.h.

#include "engine/graphics/rect.h"

#include <cstdint>

class vqDraw;
struct vqFieldUnit;
struct vqInput;

// Text alignment: 0 left, 1 right, 2 centred.
enum vqTalkAlign : int32_t { talkAlignLeft = 0, talkAlignRight = 1, talkAlignCentre = 2 };

// Where the balloon goes.
enum vqBalloonPlace : int32_t {
    balloonTop,       // centred near the top of the screen, no speaker
    balloonBottom,    // near the bottom, no speaker
    balloonNoSpeaker, // as top
    balloonCentre,    // the middle of the screen, no tail
    balloonSpeaker,   // beside a unit, following it every update
};

struct vqTalkBalloonShape {
    bool shown = false;
    float centreX = 0, centreY = 0;
    float width = 0, height = 0;
    bool tailBelow = false; // the balloon is below its speaker: its tail points up
};

struct vqTalkTextShape {
    float x = 0, y = 0;
    int32_t alignment = talkAlignLeft;
    // The rectangle of the lines that hold text.
    znRectF visible;
};

struct vqTalkChoiceShape {
    float widestText = 0; // the widest item text
    float width = 0, height = 0;
    float padX = 0, padY = 0; // the frame style's padding, 0 without a frame
};

class vqTalkWindow {
public:
    virtual ~vqTalkWindow() = default;

    // ---- The message text.
    // Emptied: no text, first line, no scrolling.
    virtual void textReset() = 0;
    // Adds the character at `bytes` (a complete UTF-8 sequence of `length` bytes; '_' shows as a
    // blank). `consumed` is 0 when its line is full (the same character is offered again later).
    // False for an invalid sequence.
    virtual bool textAddChar(const char* bytes, int32_t length, int32_t& consumed) = 0;
    // The next line, or on the last line of the page the page becomes full.
    virtual void textNewLine() = 0;
    // Every line of the page is full: the text must scroll before more fits.
    virtual bool textPageFull() = 0;
    // Once per update while an event runs: a full page scrolls up by one line over a few updates.
    virtual void textScroll() = 0;
    virtual void textResetPrompt() = 0; // the page icon's animation counter
    virtual void textShowPageIcon(bool shown) = 0;
    virtual void textRestoreLinesPerPage() = 0;
    // Bound to the balloon's text rectangle, left aligned, emptied.
    virtual void textBindToBalloon() = 0;
    // Not bound to the balloon any more; placed at a point.
    virtual void textUnbind() = 0;
    virtual void textSetPosition(float x, float y) = 0;
    virtual void textSetX(float x) = 0;
    virtual void textSetAlignment(int32_t alignment) = 0;
    virtual vqTalkTextShape textShape() = 0;
    // The line height of the message text's font.
    virtual float textLineHeight() = 0;

    // ---- The balloon.
    virtual void balloonPlace(vqBalloonPlace where, vqFieldUnit* speaker) = 0;
    // Shown, without face space, its rectangle set from its centre and size.
    virtual void balloonShow() = 0;
    virtual void balloonHide() = 0;
    // Face space on: the text rectangle starts right of the face.
    virtual void balloonMakeFaceRoom() = 0;
    // Every update in room play: the balloon follows its speaker on screen.
    virtual void balloonFollow(float originX, float originY) = 0;
    // A unit that goes away: when it is the speaker, the balloon stays where it is and follows
    // nothing (its slot may be given to another unit).
    virtual void balloonForget(const vqFieldUnit* unit) = 0;
    virtual vqTalkBalloonShape balloonShape() = 0;

    // ---- The faces.
    virtual bool faceLoad(const char* name) = 0;
    virtual void faceClear() = 0;
    // The loaded face of the unit type (id 0 the player, else an npc type) with an expression
    // ("nrml", "mout", "nega", "posi"); it fades in when hidden. False when there is none.
    virtual bool faceSet(int32_t typeId, const char* expression) = 0;
    virtual bool faceSetExpression(const char* expression) = 0;
    virtual void faceFadeOut() = 0;
    virtual void faceHide() = 0;

    // ---- The icon caption: a goods icon that fades in, or hidden.
    virtual void captionShow(const znRectF& icon) = 0;
    virtual void captionHide() = 0;

    // Once per update: the caption's fade and the faces' fades.
    virtual void step() = 0;

    // ---- The choice list: two items, types 0 and 1, without cancel.
    // Cursor on the first item, shown, framed or not, laid out.
    virtual void choiceOpen(const char* first, const char* second, bool framed) = 0;
    virtual void choiceUpdate(const vqInput& input) = 0;
    virtual bool choiceShown() = 0;
    // The type of the decided item; false while undecided.
    virtual bool choiceDecided(int32_t& type) = 0;
    virtual void choiceHide() = 0;
    virtual vqTalkChoiceShape choiceShape() = 0;
    virtual void choicePlace(float x, float y, int32_t alignment) = 0;

    // ---- Drawing: the parts as the reader shows them (`shown`: the talk flag of the window).
    virtual void draw(vqDraw& context, bool shown) = 0;
};
