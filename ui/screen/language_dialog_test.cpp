// The first-start language dialog: its nine radios and what OK makes of each, the keys and clicks
// of its procedure, and its picture in the demo font0 drawn on a context of its own.
#include "ui/screen/language_dialog.h"

#include "engine/data/error.h"
#include "engine/data/log.h"
#include "engine/data/strings.h"
#include "ui/draw/texture_slots.h"
#include "ui/fixture/ui_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string recorded() {
    char text[1024] = "none";
    if (errorRecorded()) errorText(text, sizeof text);
    return text;
}

std::string dayLog(const znUiFixture& ui) {
    return ui.host.readFile("dlog/20260115.txt");
}

// Opened on the demo font0 over a 320 x 240 screen.
vqLanguageDialog opened(const znUiFixture& ui) {
    vqLanguageDialog dialog;
    dialog.open(ui.font0, 320, 240);
    return dialog;
}

float middleX(const znRectF& r) {
    return (r.left + r.right) / 2;
}
float middleY(const znRectF& r) {
    return (r.top + r.bottom) / 2;
}

void click(vqLanguageDialog& dialog, const znRectF& at) {
    dialog.pressMouse(middleX(at), middleY(at));
    dialog.releaseMouse(middleX(at), middleY(at));
}

// Each radio clicked, then OK: the language of the radio's control, and the line OK logs.
TEST(LanguageDialog, EachRadioGivesItsLanguageAndLogsItsLine) {
    znUiFixture ui;
    ASSERT_TRUE(ui.ready) << ui.failure;
    const struct {
        int32_t control;
        const char* label;
        const char* logged;
        const char* code; // of languageTable
    } radios[] = {
        {1062, "English", "set lang: en", "en"},       {1063, "日本語", "set lang: ja", "ja"},
        {1064, "简体中文", "set lang: cn", "zh-Hans"}, {1065, "Français", "set lang: fr", "fr"},
        {1066, "Italiano", "set lang: it", "it"},      {1067, "Deutsch", "set lang: de", "de"},
        {1068, "Español", "set lang: es", "es"},       {1070, "Português", "set lang: po", "pt"},
        {1069, "Русский", "set lang: ru", "ru"},
    };
    logOpen();
    for (int32_t i = 0; i < languageCount; ++i) {
        const auto& r = radios[i];
        EXPECT_EQ(languageRadios[i].control, r.control) << r.label;
        EXPECT_STREQ(languageRadios[i].label, r.label);
        vqLanguageDialog dialog = opened(ui);
        click(dialog, dialog.radioRect(i));
        EXPECT_EQ(dialog.checked(), i) << r.label;
        EXPECT_FALSE(dialog.ended()) << "a radio only checks";
        click(dialog, dialog.okRect());
        ASSERT_TRUE(dialog.ended()) << r.label;
        EXPECT_EQ(dialog.result(), languageIndexOfCode(r.code)) << r.label;
    }
    logClose();
    const std::string log = dayLog(ui);
    size_t at = 0;
    for (const auto& r : radios) {
        const size_t found = log.find(std::string(",") + r.logged + "\n", at);
        ASSERT_NE(found, std::string::npos) << r.logged << "\n" << log;
        at = found;
    }
}

// OK is disabled until a radio is clicked: a click on it does nothing, and the OK step itself with
// nothing checked says so and keeps the dialog open. Cancel gives 9 and logs no choice.
TEST(LanguageDialog, OkWaitsForARadioAndCancelGivesNine) {
    znUiFixture ui;
    ASSERT_TRUE(ui.ready) << ui.failure;
    logOpen();
    vqLanguageDialog dialog = opened(ui);
    EXPECT_FALSE(dialog.okEnabled());
    EXPECT_EQ(dialog.checked(), -1);
    EXPECT_EQ(dialog.focus(), 0);
    click(dialog, dialog.okRect());
    EXPECT_FALSE(dialog.ended());
    EXPECT_TRUE(ui.host.boxes.shown.empty());
    dialog.ok();
    EXPECT_FALSE(dialog.ended());
    ASSERT_EQ(ui.host.boxes.shown.size(), 1u);
    EXPECT_EQ(ui.host.boxes.shown[0].caption, "ERROR");
    EXPECT_EQ(ui.host.boxes.shown[0].text, "ERROR: set language.");

    // A press on one control and the release on another clicks neither.
    dialog.pressMouse(middleX(dialog.radioRect(3)), middleY(dialog.radioRect(3)));
    dialog.releaseMouse(middleX(dialog.radioRect(4)), middleY(dialog.radioRect(4)));
    EXPECT_EQ(dialog.checked(), -1);
    click(dialog, dialog.radioRect(3));
    click(dialog, dialog.radioRect(6));
    EXPECT_EQ(dialog.checked(), 6) << "one radio checked at a time";
    EXPECT_TRUE(dialog.okEnabled());
    click(dialog, dialog.cancelRect());
    ASSERT_TRUE(dialog.ended());
    EXPECT_EQ(dialog.result(), vqLanguageDialog::cancelled);
    logClose();
    EXPECT_EQ(dayLog(ui).find("set lang:"), std::string::npos);
}

// The keys: the arrows walk the two columns (0..4 and 5..8) and the buttons below them, checking
// the radio they land on; Return, Z and Space choose the radio under the focus or press the
// button; Escape and X cancel.
TEST(LanguageDialog, Keys) {
    znUiFixture ui;
    ASSERT_TRUE(ui.ready) << ui.failure;
    constexpr int32_t ok = vqLanguageDialog::focusOk, cancel = vqLanguageDialog::focusCancel;
    constexpr int32_t open = -1; // not ended
    constexpr int32_t up = dialogKeyUp, down = dialogKeyDown, left = dialogKeyLeft, right = dialogKeyRight,
                      enter = dialogKeyReturn;
    const struct {
        const char* name;
        std::vector<int32_t> keys;
        int32_t focus, checked, result;
    } cases[] = {
        {"nothing pressed", {}, 0, -1, open},
        {"Return on the first radio", {enter}, 0, 0, 0},
        {"Z", {dialogKeyZ}, 0, 0, 0},
        {"down to Français, Return", {down, down, down, enter}, 3, 3, 3},
        {"down and Space", {down, dialogKeySpace}, 1, 1, 1},
        {"up and left at the top left move nothing", {up, left}, 0, -1, open},
        {"right to the second column", {right}, 5, 5, open},
        {"right from the fifth row: the second column's last", {down, down, down, down, right}, 8, 8, open},
        {"down past Italiano to OK", {down, down, down, down, down}, ok, 4, open},
        {"OK pressed", {down, down, down, down, down, enter}, ok, 4, 4},
        {"down past Русский to Cancel", {right, down, down, down, down}, cancel, 8, open},
        {"Return on Cancel", {right, down, down, down, down, enter}, cancel, 8, 9},
        {"right from OK to Cancel, and no further",
         {down, down, down, down, down, right, right},
         cancel,
         4,
         open},
        {"left from Cancel to OK, Z", {down, down, down, down, down, right, left, dialogKeyZ}, ok, 4, 4},
        {"up from Cancel to the last radio", {down, down, down, down, down, right, up}, 8, 8, open},
        {"up from OK to Italiano", {right, down, down, down, down, left, up}, 4, 4, open},
        {"left from Deutsch to English", {right, left}, 0, 0, open},
        {"Escape", {down, dialogKeyEscape}, 1, 1, 9},
        {"X", {dialogKeyX}, 0, -1, 9},
        {"other keys do nothing", {65, 9, 112}, 0, -1, open},
    };
    for (const auto& c : cases) {
        vqLanguageDialog dialog = opened(ui);
        for (const int32_t key : c.keys) dialog.keyDown(key);
        EXPECT_EQ(dialog.focus(), c.focus) << c.name;
        EXPECT_EQ(dialog.checked(), c.checked) << c.name;
        EXPECT_EQ(dialog.ended(), c.result != open) << c.name;
        if (c.result != open) {
            EXPECT_EQ(dialog.result(), c.result) << c.name;
        }
    }
}

// Laid out on the screen: every control inside the panel, none over another, each label within
// its row in the demo font0, the panel within the screen.
TEST(LanguageDialog, EveryControlHasItsOwnPlaceInThePanel) {
    znUiFixture ui;
    ASSERT_TRUE(ui.ready) << ui.failure;
    const vqLanguageDialog dialog = opened(ui);
    const znRectF panel = dialog.panelRect();
    EXPECT_GE(panel.left, 0);
    EXPECT_GE(panel.top, 0);
    EXPECT_LE(panel.right, 320);
    EXPECT_LE(panel.bottom, 240);
    std::vector<znRectF> controls;
    for (int32_t i = 0; i < languageCount; ++i) {
        const znRectF row = dialog.radioRect(i);
        controls.push_back(row);
        EXPECT_LE(dialog.labelX(i) + static_cast<float>(ui.font0.textWidth(languageRadios[i].label)),
                  row.right)
            << languageRadios[i].label;
    }
    controls.push_back(dialog.okRect());
    controls.push_back(dialog.cancelRect());
    EXPECT_LE(static_cast<float>(ui.font0.textWidth(vqLanguageDialog::cancelText)),
              dialog.cancelRect().right - dialog.cancelRect().left);
    EXPECT_LE(dialog.headingX() + static_cast<float>(ui.font0.textWidth(vqLanguageDialog::heading)),
              panel.right);
    for (size_t i = 0; i < controls.size(); ++i) {
        const znRectF& a = controls[i];
        EXPECT_TRUE(a.left >= panel.left && a.right <= panel.right && a.top >= dialog.headingY() + 16 &&
                    a.bottom <= panel.bottom)
            << "control " << i;
        for (size_t k = i + 1; k < controls.size(); ++k) {
            const znRectF& b = controls[k];
            EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
                << "controls " << i << " and " << k;
        }
    }
}

// Drawn with font0 loaded onto a texture of its own (as before the game's textures exist): every
// character of every text has its cell, none draws as the empty box, and the labels stand where
// the layout puts them.
TEST(LanguageDialog, DrawsEveryTextInFont0OnItsOwnTexture) {
    znUiFixture ui({.layoutOnly = true});
    ASSERT_TRUE(ui.ready) << ui.failure;
    vqDraw draw;
    ASSERT_TRUE(draw.create(nullptr, "OpenGL", 320, 240, 1));
    ASSERT_TRUE(draw.createFillTexture(1, 128));
    vqFont font;
    ASSERT_TRUE(loadFontOnOwnTexture(draw, ui.catalog, "font0", font, 14, 37)) << recorded();
    EXPECT_EQ(draw.area(areaFont0)->width, 512);
    std::vector<const char*> texts = {vqLanguageDialog::heading, vqLanguageDialog::okText,
                                      vqLanguageDialog::cancelText, "Kix"};
    for (const vqLanguageRadio& r : languageRadios) texts.push_back(r.label);
    size_t glyphs = 0;
    for (const char* text : texts)
        for (const char* p = text; *p;) {
            uint32_t code = 0;
            int32_t n = 0;
            ASSERT_TRUE(utf8Char(p, &code, &n));
            if (code != ' ') {
                EXPECT_NE(font.find(code), nullptr)
                    << text << ": the character 0x" << std::hex << code << " (its bytes)";
                ++glyphs;
            }
            p += n;
        }

    vqLanguageDialog dialog;
    dialog.open(font, 320, 240);
    dialog.draw(draw, font, 1, "Kix");
    const znwTexture* glyphTexture = draw.texture(textureDialog);
    ASSERT_NE(glyphTexture, nullptr);
    ASSERT_EQ(static_cast<size_t>(glyphTexture->count), glyphs) << "one cell a character";
    const vqFontCell* e = font.find('E');
    ASSERT_NE(e, nullptr);
    bool englishPlaced = false;
    for (int32_t i = 0; i < glyphTexture->count; ++i) {
        const znQueueItem& q = glyphTexture->queue[i];
        EXPECT_FALSE(q.source.left == 0 && q.source.top == 0) << "the empty box drawn at " << i;
        englishPlaced = englishPlaced ||
                        (q.destination.left == dialog.labelX(0) && q.destination.top == dialog.labelY(0) &&
                         q.source.left == static_cast<float>(e->column * 16));
    }
    EXPECT_TRUE(englishPlaced) << "the first label's E at its place";
}

} // namespace
