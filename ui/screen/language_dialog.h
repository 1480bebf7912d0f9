#pragma once
// The first-start language dialog, drawn by the game itself in its window with font0: a desktop
// message box shows only what the desktop's fonts and locale show, and the nine names need Latin
// letters, Chinese characters (as Japanese and as Simplified Chinese write them) and Cyrillic. The
// template: a title bar with the caption, the static text, nine radio buttons (each language named
// in its own language and script, two columns), the default button OK and Cancel.
//
// The procedure: OK is disabled until a radio is clicked; OK takes the first checked radio in the
// procedure's order (languageRadios), logs its "set lang: xx" and ends with its language index;
// with none checked it shows "ERROR: set language." and stays open. Cancel ends with 9.
//
// Keys (Windows virtual-key codes, as the window host gives them): the arrows move the focus over
// the radios (down each column, then the buttons below), and a radio that takes the focus is
// checked, as in a radio group; Return, Z or Space on a radio checks it and presses OK, on a button
// presses that button; Escape or X is Cancel. The mouse: a press and release on the same control
// clicks it (a disabled OK takes no click). Positions are in base pixels of the game screen.

#include "engine/data/region.h"
#include "engine/graphics/rect.h"

#include <cstdint>

class vqDraw;
class vqFont;
class znCatalog;

struct vqLanguageRadio {
    int32_t control;     // the template's control
    const char* label;   // the language's own name, in its own script
    const char* logText; // what OK logs when it takes this radio
    int32_t language;    // index into languageTable
};
// In the order the OK step takes them, which is also the order they are shown in.
extern const vqLanguageRadio languageRadios[languageCount];

enum vqDialogKey : int32_t {
    dialogKeyReturn = 13,
    dialogKeyEscape = 27,
    dialogKeySpace = 32,
    dialogKeyLeft = 37,
    dialogKeyUp = 38,
    dialogKeyRight = 39,
    dialogKeyDown = 40,
    dialogKeyX = 88,
    dialogKeyZ = 90,
};

class vqLanguageDialog {
public:
    static constexpr int32_t cancelled = 9; // the result of Cancel
    // The focus: radios 0..8, then the two buttons.
    static constexpr int32_t focusOk = languageCount;
    static constexpr int32_t focusCancel = languageCount + 1;
    static constexpr int32_t firstColumnRows = 5;

    // Opening: laid out for the font on a screen of that size; nothing checked, OK disabled, the
    // focus on the first radio.
    void open(const vqFont& font, float screenWidth, float screenHeight);

    void keyDown(int32_t key);
    void pressMouse(float x, float y);
    void releaseMouse(float x, float y);
    // A radio clicked: checked (the others cleared), focused, OK enabled.
    void clickRadio(int32_t radio);
    // The OK step, as the button runs it once enabled.
    void ok();
    void cancel();

    // Fills on `fillSlot` (a texture without a surface), the texts in `font`.
    void draw(vqDraw& draw, vqFont& font, int32_t fillSlot, const char* caption) const;

    bool ended() const { return ended_; }
    int32_t result() const { return result_; }
    int32_t checked() const { return checked_; }
    int32_t focus() const { return focus_; }
    bool okEnabled() const { return okEnabled_; }

    // Where each control lies once opened: a radio's row (its mark and label), the buttons.
    znRectF radioRect(int32_t radio) const;
    znRectF okRect() const { return ok_; }
    znRectF cancelRect() const { return cancel_; }
    znRectF panelRect() const { return panel_; }
    // Where a radio's label, the static text and the caption are drawn (the text's top left).
    float labelX(int32_t radio) const;
    float labelY(int32_t radio) const;
    float headingX() const { return panel_.left + 12; }
    float headingY() const { return panel_.top + 28; }
    float captionX() const { return panel_.left + 6; }
    float captionY() const { return panel_.top + 2; }

    // The texts of the template the dialog draws (the caption comes from section "app"): the
    // font must hold their characters.
    static constexpr const char* heading = "Language / 言語設定";
    static constexpr const char* okText = "OK";
    static constexpr const char* cancelText = "Cancel / 中止";
    static constexpr const char* noChoiceText = "ERROR: set language.";

private:
    // The control at a point: a radio, focusOk, focusCancel, or -1.
    int32_t controlAt(float x, float y) const;
    // Where an arrow key moves the focus from where it is.
    int32_t neighbour(int32_t key) const;
    void moveFocus(int32_t to);
    void press();

    int32_t checked_ = -1;
    int32_t focus_ = 0;
    int32_t pressed_ = -1;
    bool okEnabled_ = false;
    bool ended_ = false;
    int32_t result_ = cancelled;
    znRectF panel_{}, ok_{}, cancel_{};
    float rowHeight_ = 18, columnWidth_ = 116;
    float screenWidth_ = 0, screenHeight_ = 0;
};

// Loads a font's section, image (into an area of its own on texture `slot`, sized to the image)
// and character table into a draw context made for it, before the game's textures exist.
bool loadFontOnOwnTexture(vqDraw& draw, znCatalog& catalog, const char* name, vqFont& font, int32_t slot,
                          int32_t area);
