// Painting of the clock: the face window, the frame and band around it, and the painted icon.
#pragma once

#include "app/appstate.h"

#define FACE_BACKGROUND RGB(192, 192, 192)
#define FACE_HIGHLIGHT RGB(255, 255, 255)
#define FACE_SHADOW RGB(127, 127, 127)

LRESULT SCREENPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void DrawFaceText(HDC dc);
// The tick's drawing of the face text: only the characters that changed since the last one, when
// that gives the same picture, else the whole text. For a DC released right after: it may be
// left clipped.
void DrawFaceTextChanges(HDC dc);
void ForgetFaceText(void); // the face window was painted: the next tick draws the whole text
void PaintMainWindow(HWND window, int16_t band);
void PaintFaceFrame(HWND window, HDC dc, int16_t band);
void DrawIconText(HDC dc, int16_t width, int16_t height);
// What a paint of the whole icon draws on its erased area: the border and the lines.
void DrawWholeIcon(HDC dc, int16_t width, int16_t height);
// The icon texts changed: invalidates the part of the icon that looks different now, which is
// the whole icon unless it was painted whole before and only digits of the same width changed.
void InvalidateIconChanges(HWND mainWindow);
void ForgetIconPicture(void);  // the main window's client area may not show the icon any more
COLORREF ClockTextColor(void); // the low bytes of textColorR, G, B
