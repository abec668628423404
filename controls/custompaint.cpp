// Painting of NuvCustom windows: frames, frame pieces, etched lines and signal strips by style
// number, the picture of style 0 and the face of the bitmap buttons (styles 15 to 18).
//
// Runs follow the platform's rules: LineTo leaves out its end point, and Rectangle draws its
// outline inside the given box, so a box reaching one pixel past the client area leaves only the
// sides that fall inside it.
#include "controls/controlkit.h"

#include "controls/kitstate.h"
#include "settings/strutil.h"

// The objects of one paint, made at its start and deleted at its end.
struct PaintObjects {
    HPEN shadow;
    HBRUSH green, red, cyan, darkGreen, darkRed, teal;
};

static PaintObjects CreatePaintObjects() {
    PaintObjects o;
    o.shadow = CreateShadowPen();
    o.green = CreateSolidBrush(kitPalette[KIT_GREEN]);
    o.red = CreateSolidBrush(kitPalette[KIT_RED]);
    o.cyan = CreateSolidBrush(kitPalette[KIT_CYAN]);
    o.darkGreen = CreateSolidBrush(kitPalette[KIT_DARK_GREEN]);
    o.darkRed = CreateSolidBrush(kitPalette[KIT_DARK_RED]);
    o.teal = CreateSolidBrush(kitPalette[KIT_TEAL]);
    return o;
}

static void DeletePaintObjects(const PaintObjects& o) {
    DeleteObject(o.shadow);
    DeleteObject(o.green);
    DeleteObject(o.red);
    DeleteObject(o.cyan);
    DeleteObject(o.darkGreen);
    DeleteObject(o.darkRed);
    DeleteObject(o.teal);
}

static HBRUSH StripBrush(const PaintObjects& o, int16_t style) {
    return style == 12 ? o.green : style == 13 ? o.red : o.cyan;
}

static bool IsStrip(int16_t style) {
    return style >= 12 && style <= 14;
}

// The sides of the client area that the three steps draw.
static void TopAndLeft(HDC dc, int w, int h) {
    Rectangle(dc, 0, 0, w + 1, h + 1);
}
static void TopOnly(HDC dc, int w, int h) {
    Rectangle(dc, -1, 0, w + 1, h + 1);
}
static void RightAndBottom(HDC dc, int w, int h) {
    Rectangle(dc, -1, -1, w, h);
}
static void BottomOnly(HDC dc, int w, int h) {
    Rectangle(dc, -1, -1, w + 1, h);
}

static void Run(HDC dc, int x0, int y0, int x1, int y1) {
    MoveTo(dc, x0, y0);
    LineTo(dc, x1, y1);
}

// Shadow step: the recessed sides (and the fill of a strip, through its selected brush).
static void ShadowStep(HDC dc, int16_t s, int w, int h) {
    switch (s) {
    case 0:
    case 1:
    case 2:
    case 6:
    case 12:
    case 13:
    case 14: TopAndLeft(dc, w, h); break;
    case 3:
    case 4:
    case 7:
    case 8: TopOnly(dc, w, h); break;
    case 10: Run(dc, 0, 0, 0, h + 1); break;
    case 11: Run(dc, 0, 0, w + 1, 0); break;
    default: break;
    }
}

// White step: the lit sides.
static void WhiteStep(HDC dc, int16_t s, int w, int h) {
    switch (s) {
    case 0:
    case 1:
    case 3:
    case 7:
    case 12:
    case 13:
    case 14: RightAndBottom(dc, w, h); break;
    case 2:
    case 5:
    case 6:
    case 9: BottomOnly(dc, w, h); break;
    case 10: Run(dc, 1, 0, 1, h + 1); break;
    case 11: Run(dc, 0, 1, w + 1, 1); break;
    default: break;
    }
}

// Black step: the inner line of a deep frame piece, scaled by the system font.
static void BlackStep(HDC dc, int16_t s, int w, int h) {
    int halfLine = AppState.systemLineHeight / 2;
    int inset = AppState.systemCharWidth / 16;
    switch (s) {
    case 6: Run(dc, w - 1, halfLine - 1, w - 1, h - halfLine + 1); break;
    case 7: Run(dc, 0, halfLine - 1, 0, h - halfLine + 1); break;
    case 8: Run(dc, inset, h - 1, w - inset, h - 1); break;
    case 9: Run(dc, inset, 0, w - inset, 0); break;
    default: break;
    }
}

// The lamp of styles 16 to 18: a triangle set into the face at offset d, lit while toggled.
static void DrawLamp(HDC dc, const PaintObjects& o, int16_t style, BOOL toggled, int d) {
    HBRUSH bright = style == 16 ? o.green : style == 17 ? o.red : o.cyan;
    HBRUSH dark = style == 16 ? o.darkGreen : style == 17 ? o.darkRed : o.teal;
    SelectObject(dc, toggled ? bright : dark);
    SelectObject(dc, StockPen(NULL_PEN));
    POINT corners[3] = {{d, d}, {d, d + 7}, {d + 7, d}};
    Polygon(dc, corners, 3);
    // Shadow on the straight sides, white on the slanting one.
    SelectObject(dc, o.shadow);
    Run(dc, d + 7, d, d, d);
    LineTo(dc, d, d + 7);
    SelectObject(dc, StockPen(WHITE_PEN));
    LineTo(dc, d + 7, d);
}

// The face of a bitmap button: picture, frame without corners, bevel by state, lamp.
static void ButtonStep(HWND window, HDC dc, const PaintObjects& o, int16_t style, HBITMAP* loaded,
                       int w, int h) {
    DrawControlPicture(window, dc, loaded, (int16_t)w, (int16_t)h);

    // Outline: black, its four corner pixels left light gray to round it.
    Run(dc, 1, 0, w - 1, 0);
    Run(dc, w - 1, 1, w - 1, h - 1);
    Run(dc, w - 2, h - 1, 0, h - 1);
    Run(dc, 0, h - 2, 0, 0);

    char text[MESSAGE_SIZE];
    GetWindowText(window, text, MESSAGE_SIZE);
    int d;
    if (lstrcmpi(StateWordOf(text), "DOWN") == 0) {
        // Pressed: inner shadow along the top and left
        SelectObject(dc, o.shadow);
        Run(dc, 1, h - 2, 1, 1);
        LineTo(dc, w - 1, 1);
        d = 4;
    } else {
        // Top highlight
        SelectObject(dc, StockPen(WHITE_PEN));
        Run(dc, 1, h - 3, 1, 1);
        LineTo(dc, w - 2, 1);
        // Outer shadow, then inner shadow, along the right and bottom
        SelectObject(dc, o.shadow);
        LineTo(dc, w - 2, h - 2);
        LineTo(dc, 0, h - 2);
        Run(dc, w - 3, 2, w - 3, h - 3);
        LineTo(dc, 1, h - 3);
        d = 3;
    }
    if (style != 15) DrawLamp(dc, o, style, GetWindowWord(window, 0) != 0, d);
}

void PaintCustomControl(HWND window, int16_t style) {
    PaintObjects o = CreatePaintObjects();
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    int w = client.right, h = client.bottom;
    HBITMAP loaded = 0;

    HGDIOBJ oldBrush = SelectObject(dc, StockBrush(NULL_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc, o.shadow);
    if (IsStrip(style)) SelectObject(dc, StripBrush(o, style));

    if (style == KIT_STYLE_PICTURE) DrawControlPicture(window, dc, &loaded, (int16_t)w, (int16_t)h);
    ShadowStep(dc, style, w, h);

    SelectObject(dc, StockPen(WHITE_PEN));
    if (IsStrip(style)) SelectObject(dc, StockBrush(NULL_BRUSH));
    WhiteStep(dc, style, w, h);

    SelectObject(dc, StockPen(BLACK_PEN));
    BlackStep(dc, style, w, h);

    if (IsButtonStyle(style)) ButtonStep(window, dc, o, style, &loaded, w, h);

    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    EndPaint(window, &ps);
    if (loaded) DeleteObject(loaded);
    DeletePaintObjects(o);
}

// Where one axis of a picture goes: centred in the area less a one-pixel margin, or its middle
// part when it is larger.
struct Span {
    int source, destination, length;
};
static Span PlaceAxis(int inner, int picture) {
    if (inner < picture) return {(picture - inner) / 2, 1, inner};
    return {0, (inner - picture) / 2 + 1, picture};
}

static bool StartsWithIconPrefix(LPCSTR text) {
    char head[6];
    int n = 0;
    while (n < 5 && text[n]) {
        head[n] = text[n];
        n++;
    }
    head[n] = '\0';
    return lstrcmpi(head, "ICON_") == 0;
}

void DrawControlPicture(HWND window, HDC dc, HBITMAP* loaded, int16_t width, int16_t height) {
    char text[MESSAGE_SIZE];
    GetWindowText(window, text, MESSAGE_SIZE);

    if (StartsWithIconPrefix(text)) {
        WORD slot = GetWindowWord(window, 2);
        // A slot outside the table shows nothing, like an empty one.
        HICON icon = slot < ICON_SLOT_COUNT ? KitState.iconTable[slot] : HICON(0);
        if (icon == 0) return;
        int at = lstrcmpi(StateWordOf(text), "DOWN") == 0 ? 4 : 3;
        DrawIcon(dc, at, at, icon);
        return;
    }

    HBITMAP bitmap = LoadBitmap(AppState.hInstance, text);
    *loaded = bitmap;
    if (bitmap == 0) return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BITMAP info;
    GetObject(bitmap, sizeof info, &info);
    Span x = PlaceAxis(width - 2, info.bmWidth);
    Span y = PlaceAxis(height - 2, info.bmHeight);
    if (x.length > 0 && y.length > 0)
        BitBlt(dc, x.destination, y.destination, x.length, y.length, memory, x.source, y.source,
               SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
}
