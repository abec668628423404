// NUVBARPROC: the gauge, a raised light gray panel with a sunken well in which a green bar grows
// from the left, 2 pixels per level. It places itself over the main window when created.
#include "controls/controlkit.h"

#include "controls/kitstate.h"

#define GAUGE_WIDTH 232
#define GAUGE_HEIGHT 38
#define WELL_INSET 15 // the bar starts here; the well's edges lie one pixel further out

static void Run(HDC dc, int x0, int y0, int x1, int y1) {
    MoveTo(dc, x0, y0);
    LineTo(dc, x1, y1);
}

static void DrawBar(HDC dc, int16_t level, int h, HPEN pen, HBRUSH brush) {
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    Rectangle(dc, WELL_INSET, WELL_INSET, WELL_INSET + 2 * level, h - WELL_INSET);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

static void OnCreateGauge(HWND window) {
    SetWindowWord(window, 0, 0);
    RECT client;
    GetClientRect(AppState.hMainWnd, &client);
    POINT corner = {client.left, client.top};
    ClientToScreen(AppState.hMainWnd, &corner);
    MoveWindow(window, corner.x + 20, corner.y + 50, GAUGE_WIDTH, GAUGE_HEIGHT, FALSE);
}

static void OnPaintGauge(HWND window) {
    HPEN shadow = CreateShadowPen();
    HPEN greenPen = CreatePen(PS_SOLID, 1, kitPalette[KIT_GREEN]);
    HBRUSH greenBrush = CreateSolidBrush(kitPalette[KIT_GREEN]);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    int w = client.right, h = client.bottom;
    int e = WELL_INSET - 1;

    HGDIOBJ oldPen = SelectObject(dc, StockPen(WHITE_PEN));
    // Outer highlight, two pixels along the left and top
    Run(dc, 0, h, 0, 0);
    LineTo(dc, w, 0);
    Run(dc, 1, h - 1, 1, 1);
    LineTo(dc, w - 1, 1);
    // Well highlight, along its right and bottom
    Run(dc, w - WELL_INSET, e, w - WELL_INSET, h - WELL_INSET);
    LineTo(dc, e, h - WELL_INSET);

    SelectObject(dc, shadow);
    // Outer shadow, two pixels along the right and bottom
    Run(dc, w - 1, 1, w - 1, h - 1);
    LineTo(dc, 0, h - 1);
    Run(dc, w - 2, 2, w - 2, h - 2);
    LineTo(dc, 1, h - 2);
    // Well shadow, along its left and top
    Run(dc, e, h - WELL_INSET, e, e);
    LineTo(dc, w - WELL_INSET, e);
    SelectObject(dc, oldPen);

    DrawBar(dc, (int16_t)GetWindowWord(window, 0), h, greenPen, greenBrush);
    EndPaint(window, &ps);
    DeleteObject(shadow);
    DeleteObject(greenPen);
    DeleteObject(greenBrush);
}

void SetGaugeLevel(HWND window, int16_t level) {
    SetWindowWord(window, 0, (WORD)level);
    // Adds green only: a shorter bar shows at the next full paint.
    HPEN greenPen = CreatePen(PS_SOLID, 1, kitPalette[KIT_GREEN]);
    HBRUSH greenBrush = CreateSolidBrush(kitPalette[KIT_GREEN]);
    HDC dc = GetDC(window);
    RECT client;
    GetClientRect(window, &client);
    DrawBar(dc, level, client.bottom, greenPen, greenBrush);
    ReleaseDC(window, dc);
    DeleteObject(greenPen);
    DeleteObject(greenBrush);
}

LRESULT NUVBARPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: OnCreateGauge(window); return 0;
    case WM_PAINT: OnPaintGauge(window); return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
    }
}
