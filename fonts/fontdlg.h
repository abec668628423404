// The font settings dialog and the dialog-control helpers the dialogs share.
#pragma once

#include "base/appstate.h"

BOOL FONTPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int FACENAMEPROC(const LOGFONT* logFont, const TEXTMETRIC* metrics, int fontType, LPARAM data);
int FONTSIZEPROC(const LOGFONT* logFont, const TEXTMETRIC* metrics, int fontType, LPARAM data);

void SetItemText(HWND dialog, int id, LPCSTR text);
LPSTR GetItemText(HWND dialog, int id);          // -> AppState.scratchText
LPSTR GetListSelectionText(HWND dialog, int id); // -> AppState.scratchText
int16_t IsItemChecked(HWND dialog, int id);
