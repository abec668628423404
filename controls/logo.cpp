// NUVLOGOPROC: a window that centres itself on the screen, shows the bitmap "PGM_LOGO" and, with a
// time-out set, refuses to close until its timer has fired, then closes itself.
#include "controls/controlkit.h"

#include "controls/kitstate.h"

#define LOGO_TIMER 1

static void OnCreateLogo(HWND window) {
    KitState.logoWidth = 200;
    KitState.logoHeight = 150;
    KitState.logoBitmap = LoadBitmap(AppState.hInstance, "PGM_LOGO");
    if (KitState.logoBitmap) {
        BITMAP info;
        GetObject(KitState.logoBitmap, sizeof info, &info);
        KitState.logoWidth = (int16_t)info.bmWidth;
        KitState.logoHeight = (int16_t)info.bmHeight;
    }
    MoveWindow(window, (AppState.screenWidth - KitState.logoWidth) >> 1,
               (AppState.screenHeight - KitState.logoHeight) >> 1, KitState.logoWidth + 2,
               KitState.logoHeight + 2, FALSE);
    if (KitState.logoTimeout != 0) {
        // Each logo window waits out its own time, not only the first one of the run.
        KitState.logoCloseAllowed = 0;
        if (SetTimer(window, LOGO_TIMER, KitState.logoTimeout, nullptr) == 0)
            KitState.logoTimeout = 0;
    }
}

static void OnPaintLogo(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (KitState.logoBitmap) {
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, KitState.logoBitmap);
        BitBlt(dc, 0, 0, KitState.logoWidth, KitState.logoHeight, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    EndPaint(window, &ps);
}

LRESULT NUVLOGOPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: OnCreateLogo(window); return 0;
    case WM_PAINT: OnPaintLogo(window); return 0;
    case WM_TIMER:
        KitState.logoCloseAllowed = 1;
        PostMessage(window, WM_CLOSE, 0, 0);
        return 0;
    case WM_CLOSE:
        if (KitState.logoTimeout != 0) {
            if (!KitState.logoCloseAllowed) return 0;
            KillTimer(window, LOGO_TIMER);
        }
        return DefWindowProc(window, message, wParam, lParam);
    case WM_DESTROY:
        if (KitState.logoBitmap) DeleteObject(KitState.logoBitmap);
        KitState.logoBitmap = 0;
        return DefWindowProc(window, message, wParam, lParam);
    default: return DefWindowProc(window, message, wParam, lParam);
    }
}
