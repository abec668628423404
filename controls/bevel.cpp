// NUVDLGPROC: installed as a dialog window's own procedure, it forwards every message to the
// procedure it replaced and, after each paint, draws a two-pixel raised bevel along the inner
// edge of the client area.
#include "controls/controlkit.h"

#include "controls/kitstate.h"

static void Run(HDC dc, int x0, int y0, int x1, int y1) {
    MoveTo(dc, x0, y0);
    LineTo(dc, x1, y1);
}

// On a window DC, so the whole edge is drawn whatever part of the dialog was invalid.
static void DrawDialogBevel(HWND window) {
    HPEN shadow = CreateShadowPen();
    HDC dc = GetDC(window);
    RECT client;
    GetClientRect(window, &client);
    int w = client.right, h = client.bottom;
    HGDIOBJ oldPen = SelectObject(dc, StockPen(WHITE_PEN));
    // Top highlight and left highlight, two pixels
    Run(dc, 0, h, 0, 0);
    LineTo(dc, w, 0);
    Run(dc, 1, h - 1, 1, 1);
    LineTo(dc, w - 1, 1);
    SelectObject(dc, shadow);
    // Right shadow and bottom shadow, two pixels
    Run(dc, w - 1, 1, w - 1, h - 1);
    LineTo(dc, 0, h - 1);
    Run(dc, w - 2, 2, w - 2, h - 2);
    LineTo(dc, 1, h - 2);
    SelectObject(dc, oldPen);
    ReleaseDC(window, dc);
    DeleteObject(shadow);
}

LRESULT NUVDLGPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SIZE) {
        // Repaint all at once, so no bevel line is left inside a larger client area.
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
    }
    LRESULT result = CallWindowProc(AppState.bevelOldProc, window, message, wParam, lParam);
    if (message != WM_PAINT) return result;
    DrawDialogBevel(window);
    return 0;
}
