// The 3D control kit: classes NuvCustom, NuvLogo, NuvBar, the shared gray pattern brush, the
// dialogs' colour answer and the dialog bevel subclass.
#pragma once

#include "base/appstate.h"

int16_t InitControlKit(HINSTANCE instance, HINSTANCE previousInstance); // 0 ok, 1 failed
void ReleaseControlKit(void);
HBRUSH ControlKitCtlColor(HDC dc, LPARAM lParam); // the answer to WM_CTLCOLOR, or 0
void SetIconSlot(int16_t index, HICON icon);

LRESULT NUVCUSTOMPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT NUVLOGOPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT NUVBARPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT NUVDLGPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void PaintCustomControl(HWND window, int16_t style);
void SetStateWord(HWND window, LPCSTR word, int16_t alwaysRepaint);
void DrawControlPicture(HWND window, HDC dc, HBITMAP* loaded, int16_t width, int16_t height);
void SetGaugeLevel(HWND window, int16_t level);

// Puts the kit's private state back to zero (start of the program, and between tests).
void ResetControlKitState(void);
