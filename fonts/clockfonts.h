// The clock's two fonts (window and icon) and the maker's private font file.
#pragma once

#include "base/appstate.h"

#define PRIVATE_FONT_FILE "NuvFon.fon"
#define PRIVATE_FONT_FACE "NUVﾌｫﾝﾄ" // seven bytes in code page 932
#define DEFAULT_FACE "System"
#define DEFAULT_FONT_HEIGHT 14

void LoadClockFonts(HWND window, LPCSTR profile, int16_t maxSize, LPCSTR section);
void MeasureClockFonts(HWND window);
void RefreshClockFonts(HWND faceWindow);
void RemovePrivateFont(void);

// Copies a face name into lfFaceName, cut on a character boundary to fit its 32 bytes.
void SetFaceName(LOGFONT* font, LPCSTR face);

// The font resource state, owned by these routines.
struct ClockFontStateRecord {
    int16_t fontFileAdded; // AddFontResource's count for the private font file; 0 when none
    int16_t maxFontSize;   // largest size the font dialog accepts
};
extern ClockFontStateRecord ClockFontState;
void ResetClockFontState(void);
