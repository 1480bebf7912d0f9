#pragma once
// The program's two dialogs: the first-start language choice, drawn in the main window before the
// game is initialised (ui/screen/language_dialog.h), and the system report, a message box with its
// Copy button.

class vqMainWindow;

// Shows the window with the dialog over it until OK or Cancel. OK saves the language chosen to
// "region" and gives the save's result; Cancel (or the window's close) sets `quit` and gives false.
// A dialog that cannot be drawn (its font or renderer) gives false with its error recorded.
bool runLanguageDialog(vqMainWindow& window, bool& quit, const char* caption);
// Shows `text`; the first Copy puts at most 255 bytes of it on the clipboard and turns the button
// into OK, which closes.
void runReportDialog(vqMainWindow& window, const char* text);
// Cuts `text` in place to at most `limit` characters (UTF-8 code points).
void cutUtf8Characters(char* text, int limit);
