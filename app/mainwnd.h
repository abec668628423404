// The main window: creation, layout, geometry bookkeeping, size limits, default view, closing.
#pragma once

#include "base/appstate.h"

#define SCREEN_CLASS_SUFFIX "_Screen"
#define SMART_ICON_BAND 22 // height of the smart icon bar's band
#define FACE_WINDOW_ID 1

LRESULT WNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void OnCreateMain(HWND window);
void OnSizeMain(HWND window, int16_t width, int16_t height);
void ScaleMinimumTrackSize(void); // from 80 x 40, by systemLineHeight / 14
void TrackWindowSize(int16_t clientWidth, int16_t clientHeight);
void TrackWindowPosition(int16_t clientX, int16_t clientY);
void OnMinMaxInfo(MINMAXINFO* info);
void ApplyDefaultView(HWND window);
BOOL ConfirmClose(HWND window); // TRUE when the window may close
int16_t FrameWidth(void);       // frameSize, or the system font's line height when 0
