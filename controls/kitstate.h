// The control kit's private state and palette, shared by the kit's files only.
#pragma once

#include "base/appstate.h"

#define ICON_SLOT_COUNT 100

// The kit's own fixed state, one per instance, all zero when the program starts. Reach it one
// way, by name: `KitState.buttonTracking`. Changed only by the kit's window procedures,
// InitControlKit and SetIconSlot.
struct ControlKitRecord {
    BOOL buttonTracking;              // a bitmap button holds the mouse capture after a press
    RECT trackRect;                   // client rectangle of that button, taken at the press
    HICON iconTable[ICON_SLOT_COUNT]; // icons of "ICON_" controls, by window word 1
    HBITMAP logoBitmap;               // the open NuvLogo window's picture
    int16_t logoWidth, logoHeight;
    BOOL logoCloseAllowed; // the NuvLogo window's timer has fired
    uint16_t logoTimeout;  // milliseconds a NuvLogo window lives; 0 = until closed
};
extern ControlKitRecord KitState;

// The kit's palette: every colour the kit draws with, by role.
enum KitColour {
    KIT_FACE,      // light gray: the class background and LTGRAY_BRUSH
    KIT_HIGHLIGHT, // WHITE_PEN
    KIT_SHADOW,    // a solid pen made for each paint
    KIT_OUTLINE,   // BLACK_PEN
    KIT_GREEN,     // signal colours: strips, lamps, the gauge
    KIT_RED,
    KIT_CYAN,
    KIT_DARK_GREEN, // the lamps while their toggle word is 0
    KIT_DARK_RED,
    KIT_TEAL,
    KIT_COLOUR_COUNT
};
extern const COLORREF kitPalette[KIT_COLOUR_COUNT];

// Style numbers of NuvCustom windows (the low 8 bits of the window style).
#define KIT_STYLE_PICTURE 0
#define KIT_STYLE_FIRST_BUTTON 15
#define KIT_STYLE_LAST_BUTTON 18

inline int16_t CustomStyleNumber(HWND window) {
    return (int16_t)(GetWindowLong(window, GWL_STYLE) & 0xFF);
}
inline bool IsButtonStyle(int16_t style) {
    return style >= KIT_STYLE_FIRST_BUTTON && style <= KIT_STYLE_LAST_BUTTON;
}
inline HPEN StockPen(int object) {
    return HPEN(GetStockObject(object).value);
}
inline HBRUSH StockBrush(int object) {
    return HBRUSH(GetStockObject(object).value);
}
inline HPEN CreateShadowPen() {
    return CreatePen(PS_SOLID, 1, kitPalette[KIT_SHADOW]);
}

// The state word of a text: what follows its last "_", or the whole text. Points into text.
LPCSTR StateWordOf(LPCSTR text);
