// Painting of the clock: the face window, the frame and band around it, and the painted icon.
#pragma once

#include "base/appstate.h"

#define FACE_BACKGROUND RGB(192, 192, 192)
#define FACE_HIGHLIGHT RGB(255, 255, 255)
#define FACE_SHADOW RGB(127, 127, 127)

LRESULT SCREENPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void DrawFaceText(HDC dc);
void PaintMainWindow(HWND window, int16_t band);
void PaintFaceFrame(HWND window, HDC dc, int16_t band);
void DrawIconText(HDC dc, int16_t width, int16_t height);
COLORREF ClockTextColor(void); // the low bytes of textColorR, G, B
