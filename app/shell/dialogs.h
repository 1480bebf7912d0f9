#pragma once
// The program's two dialogs as message boxes with buttons: the first-start language choice and the
// system report with its Copy button.

class vqMainWindow;

// English gives language 0, Japanese 1, and the choice is saved to "region"; Cancel sets `quit`
// and gives false.
bool runLanguageDialog(bool& quit, const char* caption);
// Shows `text`; the first Copy puts at most 255 bytes of it on the clipboard and turns the button
// into OK, which closes.
void runReportDialog(vqMainWindow& window, const char* text);
// Cuts `text` in place to at most `limit` characters (UTF-8 code points).
void cutUtf8Characters(char* text, int limit);
