// Painting of the clock: the face text, the patterned frame and the band around the face
// window, and the raised icon with its two lines.
//
// Every pen and font is made for one paint and deleted before the paint returns; the gray
// pattern brush and the stock objects are only selected. Lines follow the platform's rule that
// a line leaves out its end point.
#include "app/face.h"

#include "app/mainwnd.h"

COLORREF ClockTextColor(void) {
    return RGB(AppState.textColorR & 0xFF, AppState.textColorG & 0xFF, AppState.textColorB & 0xFF);
}

static HGDIOBJ StockObject(int object) {
    return GetStockObject(object);
}

// ---- The face window ----------------------------------------------------------------------

// Centred with room for the double strike's extra pixel; arithmetic shifts, so a text wider
// than the window starts left of it and is cut equally on both sides.
void DrawFaceText(HDC dc) {
    RECT client;
    GetClientRect(AppState.hScreenWnd, &client);
    int length = lstrlen(AppState.faceText);
    DWORD extent = GetTextExtent(dc, AppState.faceText, length);
    int width = (int16_t)LOWORD(extent);
    int height = (int16_t)HIWORD(extent);
    int x = (client.right - (width + 1)) >> 1;
    int y = (client.bottom - height) >> 1;
    // Highlight, opaque: this pass also wipes the previous text under it.
    SetBkColor(dc, FACE_BACKGROUND);
    SetTextColor(dc, FACE_HIGHLIGHT);
    TextOut(dc, x + 2, y + 1, AppState.faceText, length);
    // The text, struck twice one pixel apart.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ClockTextColor());
    TextOut(dc, x, y, AppState.faceText, length);
    TextOut(dc, x + 1, y, AppState.faceText, length);
}

static void PaintFaceWindow(HWND window) {
    HFONT font = CreateFontIndirect(&AppState.faceFont);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : HGDIOBJ();
    SetBkColor(dc, FACE_BACKGROUND);
    DrawFaceText(dc);
    if (font) SelectObject(dc, oldFont);
    EndPaint(window, &paint);
    if (font) DeleteObject(font);
}

LRESULT SCREENPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: PaintFaceWindow(window); return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// ---- The icon ---------------------------------------------------------------------------------

// Each line centred in its half of the area inside the 2-pixel border; the highlight sits one
// pixel right and one below, and each line is struck once.
void DrawIconText(HDC dc, int16_t width, int16_t height) {
    HFONT font = CreateFontIndirect(&AppState.iconFont);
    if (font) SelectObject(dc, font);
    SetBkColor(dc, FACE_BACKGROUND);
    int length1 = lstrlen(AppState.iconLine1);
    int length2 = lstrlen(AppState.iconLine2);
    DWORD extent = GetTextExtent(dc, AppState.iconLine1, length1);
    int w = (int16_t)LOWORD(extent);
    int h = (int16_t)HIWORD(extent);
    int x = ((width - 4 - w) >> 1) + 2;
    int y1 = ((((height - 4) >> 1) - h) >> 1) + 2;
    int y2 = ((((height - 4) >> 1) - h) >> 1) + (height >> 1);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, FACE_HIGHLIGHT);
    TextOut(dc, x + 1, y1 + 1, AppState.iconLine1, length1);
    SetTextColor(dc, ClockTextColor());
    TextOut(dc, x, y1, AppState.iconLine1, length1);
    SetTextColor(dc, FACE_HIGHLIGHT);
    TextOut(dc, x + 1, y2 + 1, AppState.iconLine2, length2);
    SetTextColor(dc, ClockTextColor());
    TextOut(dc, x, y2, AppState.iconLine2, length2);
    SelectObject(dc, StockObject(ANSI_FIXED_FONT));
    if (font) DeleteObject(font);
}

// The raised border two pixels wide and the two lines, on the icon area the system erased with
// the class brush.
static void PaintIcon(HWND window) {
    HPEN shadow = CreatePen(PS_SOLID, 1, FACE_SHADOW);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    int w = client.right, h = client.bottom;
    HGDIOBJ oldPen = SelectObject(dc, StockObject(WHITE_PEN));
    // Outer and inner highlight: top and left
    MoveTo(dc, w - 2, 0);
    LineTo(dc, 0, 0);
    LineTo(dc, 0, h - 1);
    MoveTo(dc, w - 3, 1);
    LineTo(dc, 1, 1);
    LineTo(dc, 1, h - 2);
    // Outer and inner shadow: right and bottom
    if (shadow) SelectObject(dc, shadow);
    MoveTo(dc, w - 1, 0);
    LineTo(dc, w - 1, h - 1);
    LineTo(dc, -1, h - 1);
    MoveTo(dc, w - 2, 1);
    LineTo(dc, w - 2, h - 2);
    LineTo(dc, 0, h - 2);
    DrawIconText(dc, (int16_t)w, (int16_t)h);
    SelectObject(dc, oldPen);
    EndPaint(window, &paint);
    if (shadow) DeleteObject(shadow);
}

// ---- The main window: frame and band ---------------------------------------------------------

void PaintFaceFrame(HWND window, HDC dc, int16_t band) {
    RECT client;
    GetClientRect(window, &client);
    int w = client.right, h = client.bottom;
    int b = FrameWidth();
    int top = 0;
    HPEN shadow = CreatePen(PS_SOLID, 1, FACE_SHADOW);
    HGDIOBJ oldPen = SelectObject(dc, StockObject(NULL_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, StockObject(LTGRAY_BRUSH));
    if (band > 0) {
        top = band;
        // Band: light gray panel, raised
        Rectangle(dc, -1, -1, w + 1, band);
        SelectObject(dc, StockObject(WHITE_PEN));
        MoveTo(dc, w - 1, 0);
        LineTo(dc, 0, 0);
        LineTo(dc, 0, band);
        if (shadow) SelectObject(dc, shadow);
        MoveTo(dc, 0, band - 1);
        LineTo(dc, w - 1, band - 1);
        LineTo(dc, w - 1, 0);
    }
    // Frame strips in the gray pattern, aligned to the client area
    SelectObject(dc, StockObject(NULL_PEN));
    if (AppState.grayPatternBrush) {
        UnrealizeObject(AppState.grayPatternBrush);
        SelectObject(dc, AppState.grayPatternBrush);
    }
    SetBrushOrg(dc, 1, 1);
    Rectangle(dc, 0, top, w, top + b);
    Rectangle(dc, 0, h - b, w, h);
    Rectangle(dc, 0, top + b - 1, b, h - b + 1);
    Rectangle(dc, w - b, top + b - 1, w, h - b + 1);
    // Outer edge, raised
    SelectObject(dc, StockObject(WHITE_PEN));
    MoveTo(dc, 0, h - 1);
    LineTo(dc, 0, top);
    LineTo(dc, w, top);
    if (shadow) SelectObject(dc, shadow);
    MoveTo(dc, w - 1, top + 1);
    LineTo(dc, w - 1, h - 1);
    LineTo(dc, -1, h - 1);
    // Inner edge, sunken, just outside the face window
    MoveTo(dc, b - 1, h - b);
    LineTo(dc, b - 1, top + b - 1);
    LineTo(dc, w - b, top + b - 1);
    SelectObject(dc, StockObject(WHITE_PEN));
    LineTo(dc, w - b, h - b);
    LineTo(dc, b - 2, h - b);
    SelectObject(dc, StockObject(NULL_PEN));
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    if (shadow) DeleteObject(shadow);
}

void PaintMainWindow(HWND window, int16_t band) {
    if (IsIconic(window)) {
        PaintIcon(window);
        return;
    }
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    PaintFaceFrame(window, dc, band);
    EndPaint(window, &paint);
}
