// The About dialog.
#pragma once

#include "app/appstate.h"

// Both texts are copied, cut to 5 and 39 bytes.
void SetAboutTexts(LPCSTR version, LPCSTR copyright);
BOOL ABOUTPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
