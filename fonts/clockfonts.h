// The clock's two fonts (window and icon) and the maker's private font file.
#pragma once

#include "app/appstate.h"

void LoadClockFonts(HWND window, LPCSTR profile, int16_t maxSize, LPCSTR section);
void MeasureClockFonts(HWND window);
void RefreshClockFonts(HWND faceWindow);
void RemovePrivateFont(void);
