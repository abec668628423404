// The About dialog.
#pragma once

#include "base/appstate.h"

// Keeps at most 5 and 39 bytes; call before the dialog opens.
void SetAboutTexts(LPCSTR version, LPCSTR copyright);
BOOL ABOUTPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
