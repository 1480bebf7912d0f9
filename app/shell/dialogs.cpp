#include "app/shell/dialogs.h"

#include "app/shell/main_window.h"
#include "engine/data/log.h"
#include "engine/data/region.h"
#include "engine/platform/window_host.h"

#include <cstring>
#include <string>

void cutUtf8Characters(char* text, int limit) {
    if (!text) return;
    int count = 0;
    for (size_t i = 0; text[i]; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue; // a continuation byte
        if (count++ == limit) {
            text[i] = '\0';
            return;
        }
    }
}

bool runLanguageDialog(bool& quit, const char* caption) {
    static constexpr const char* labels[] = {"English", "日本語", "Cancel / 中止"};
    int32_t result = 9;
    switch (windowHost().chooseButton(caption, "Language / 言語設定", labels, 3, -1, 2)) {
    case 0:
        logPrintf("set lang: en");
        result = 0;
        break;
    case 1:
        logPrintf("set lang: ja");
        result = 1;
        break;
    default:
        break;
    }
    if (result == 9) {
        quit = true;
        return false;
    }
    return regionSet(result);
}

void runReportDialog(vqMainWindow& window, const char* text) {
    const bool japanese = gRegion && gRegion->index == 1;
    const char* title = japanese ? "レポート" : "Report";
    const std::string message =
        std::string(text ? text : "") + "\n\n" +
        (japanese ? "このテキストを twitter でリプライしてね" : "Please reply to Qen this text on twitter.");
    bool copied = false;
    for (;;) {
        const char* label[] = {copied ? "OK" : "Copy"};
        if (window.host.chooseButton(title, message.c_str(), label, 1, 0, -1) != 0 || copied) return;
        // At most 255 bytes and the terminating zero, never ending inside a character.
        char clip[256] = {};
        std::strncpy(clip, text ? text : "", 255);
        size_t n = std::strlen(clip);
        if (n == 255) {
            size_t start = n;
            while (start > 0 && (static_cast<unsigned char>(clip[start - 1]) & 0xC0) == 0x80) --start;
            if (start > 0) {
                const unsigned char lead = static_cast<unsigned char>(clip[start - 1]);
                const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
                if (n - (start - 1) < need) clip[start - 1] = '\0';
            }
        }
        if (window.host.setClipboard(clip)) copied = true;
    }
}
