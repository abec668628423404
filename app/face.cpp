// Painting of the clock: the face text, the patterned frame and the band around the face
// window, and the raised icon with its two lines.
//
// Every pen and font is made for one paint and deleted before the paint returns; the gray
// pattern brush and the stock objects are only selected. Lines follow the platform's rule that
// a line leaves out its end point.
#include "app/face.h"

#include <string.h>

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
static void FaceTextOrigin(const RECT& client, DWORD extent, int* x, int* y) {
    int width = (int16_t)LOWORD(extent);
    int height = (int16_t)HIWORD(extent);
    *x = (client.right - (width + 1)) >> 1;
    *y = (client.bottom - height) >> 1;
}

// The three passes over bytes [from, to) of the face text whose whole starts at (x, y); `pen` is
// where byte `from` starts, relative to x.
static void StrikeFaceText(HDC dc, int x, int y, int pen, int from, int to) {
    LPCSTR text = AppState.faceText + from;
    int length = to - from;
    // Highlight, opaque: this pass also wipes the previous text under it.
    SetBkColor(dc, FACE_BACKGROUND);
    SetTextColor(dc, FACE_HIGHLIGHT);
    TextOut(dc, x + pen + 2, y + 1, text, length);
    // The text, struck twice one pixel apart.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ClockTextColor());
    TextOut(dc, x + pen, y, text, length);
    TextOut(dc, x + pen + 1, y, text, length);
}

void DrawFaceText(HDC dc) {
    RECT client;
    GetClientRect(AppState.hScreenWnd, &client);
    int length = lstrlen(AppState.faceText);
    int x, y;
    FaceTextOrigin(client, GetTextExtent(dc, AppState.faceText, length), &x, &y);
    StrikeFaceText(dc, x, y, 0, 0, length);
}

// ---- The face text drawn again where it changed ----------------------------------------------

#define FACE_TEXT_BYTES 30

// What the face window shows since the last full drawing of the face text by the tick: the text,
// where each of its characters starts and where its ink lies. A tick whose text differs only in
// characters of the same total width draws only around them: the pixels outside the old and
// new ink of those characters (the three passes reach two pixels right of it) are the same in
// the full drawing, so the picture is the same.
static struct {
    BOOL valid;
    HWND window;
    RECT client;
    LOGFONT font;
    COLORREF color;
    int x, y, length;
    char text[FACE_TEXT_BYTES];
    int pen[FACE_TEXT_BYTES +
            1];               // where byte i starts, relative to x (inside a character: its start)
    ABC ink[FACE_TEXT_BYTES]; // of the character starting at byte i
    BYTE bytes[FACE_TEXT_BYTES]; // of the character starting at byte i (1 or 2); 0 inside one
    ABC byteInk[256];            // of each single-byte character in the font, once asked
    BYTE byteInkKnown[256];
    // How far, at most, a character's ink and background reach left of its start and right of
    // the next one's (ReachOf), over every character shown since the last full drawing, and
    // whether no character there moves the pen left: then characters far from the changed
    // columns are passed over without a look at their ink.
    int reachLeft, reachRight;
    BOOL forward;
} shownFace;

void ForgetFaceText(void) {
    shownFace.valid = FALSE;
}

static void CharInk(HDC dc, LPCSTR text, int i, int bytes, ABC* ink) {
    BYTE first = (BYTE)text[i];
    if (bytes == 2) {
        UINT code = ((UINT)first << 8) | (BYTE)text[i + 1];
        GetCharABCWidths(dc, code, code, ink);
        return;
    }
    if (!shownFace.byteInkKnown[first]) {
        GetCharABCWidths(dc, first, first, &shownFace.byteInk[first]);
        shownFace.byteInkKnown[first] = 1;
    }
    *ink = shownFace.byteInk[first];
}

static int CharBytes(LPCSTR text, int i, int length) {
    return IsDBCSLeadByte((BYTE)text[i]) && i + 1 < length ? 2 : 1;
}

static int Advance(const ABC& ink) {
    return ink.abcA + (int)ink.abcB + ink.abcC;
}

static BOOL SameFaceSetting(const RECT& client, int length) {
    return shownFace.valid && shownFace.window == AppState.hScreenWnd &&
           shownFace.length == length && shownFace.color == ClockTextColor() &&
           EqualRect(&shownFace.client, &client) &&
           memcmp(&shownFace.font, &AppState.faceFont, sizeof(LOGFONT)) == 0;
}

// Adds [from, to) to [*low, *high), which is empty while *low >= *high.
static void JoinSpan(int from, int to, int* low, int* high) {
    if (*low >= *high) {
        *low = from;
        *high = to;
        return;
    }
    if (from < *low) *low = from;
    if (to > *high) *high = to;
}

// Adds the columns, relative to x, a character's ink covers in passes that reach up to `reach`
// pixels right of the first (none when it has no ink) to [*left, *right).
static void AddInkColumns(const ABC& ink, int pen, int reach, int* left, int* right) {
    if (ink.abcB != 0) JoinSpan(pen + ink.abcA, pen + ink.abcA + (int)ink.abcB + reach, left, right);
}

static void WidenReach(const ABC& ink) {
    int left = 2, right = 2; // the highlight pass's background: from two pixels right of the pen
    if (ink.abcB != 0) {
        if (ink.abcA < left) left = ink.abcA;
        if (2 - ink.abcC > right) right = 2 - ink.abcC;
    }
    if (left < shownFace.reachLeft) shownFace.reachLeft = left;
    if (right > shownFace.reachRight) shownFace.reachRight = right;
    if (Advance(ink) < 0) shownFace.forward = FALSE;
}

// True when the changed characters were drawn (or nothing changed); false when the whole text
// must be drawn. The bytes before `from` and from `to` on are the same as shown. Leaves the DC
// clipped to the changed columns.
static BOOL DrawChangedChars(HDC dc, int from, int to) {
    const int length = shownFace.length;
    ABC ink[FACE_TEXT_BYTES];
    int pen = shownFace.pen[from];
    for (int i = from; i < to; ++i) {
        if (IsDBCSLeadByte((BYTE)AppState.faceText[i]) || IsDBCSLeadByte((BYTE)shownFace.text[i]))
            return FALSE; // a double-byte character changed: rare (a new day), drawn whole
        CharInk(dc, AppState.faceText, i, 1, &ink[i]);
        WidenReach(ink[i]);
        pen += Advance(ink[i]);
    }
    if (pen != shownFace.pen[to]) return FALSE; // the rest would move
    // The changed columns: the old ink and the new of the changed characters, which are single
    // bytes, so that the characters around keep their places in the text.
    int left = 0, right = 0;
    pen = shownFace.pen[from];
    for (int i = from; i < to; ++i) {
        AddInkColumns(shownFace.ink[i], shownFace.pen[i], 2, &left, &right);
        AddInkColumns(ink[i], pen, 2, &left, &right);
        shownFace.ink[i] = ink[i];
        shownFace.pen[i] = pen;
        shownFace.bytes[i] = 1;
        shownFace.text[i] = AppState.faceText[i];
        pen += Advance(ink[i]);
    }
    if (left >= right) return TRUE; // spaces for spaces
    // Every character whose ink or background (the highlight pass, two pixels right) reaches
    // the changed columns is drawn again, clipped to them. While the pen only moves right, the
    // look starts at the last character before the changed ones that ends too far left.
    int begin = 0;
    if (shownFace.forward) {
        begin = from;
        for (int j = from - 1; j >= 0; --j) {
            if (shownFace.bytes[j] == 0) continue;
            if (shownFace.pen[j + shownFace.bytes[j]] + shownFace.reachRight <= left) break;
            begin = j;
        }
    }
    int first = length, last = 0;
    for (int i = begin; i < length; i += shownFace.bytes[i]) {
        int next = i + shownFace.bytes[i];
        if (shownFace.forward) {
            // This one and every later one start too far right; this one ends too far left.
            if (shownFace.pen[i] + shownFace.reachLeft >= right) break;
            if (shownFace.pen[next] + shownFace.reachRight <= left) continue;
        }
        int l = 0, r = 0;
        AddInkColumns(shownFace.ink[i], shownFace.pen[i], 2, &l, &r);
        BOOL inked = l < r && l < right && r > left;
        BOOL filled = shownFace.pen[i] + 2 < right && shownFace.pen[next] + 2 > left;
        if (!inked && !filled) continue;
        if (i < first) first = i;
        if (next > last) last = next;
    }
    if (first >= last) return TRUE;
    int x = shownFace.x, y = shownFace.y;
    IntersectClipRect(dc, x + left, 0, x + right, shownFace.client.bottom);
    StrikeFaceText(dc, x, y, shownFace.pen[first], first, last);
    return TRUE;
}

void DrawFaceTextChanges(HDC dc) {
    RECT client;
    GetClientRect(AppState.hScreenWnd, &client);
    int length = lstrlen(AppState.faceText);
    if (SameFaceSetting(client, length)) {
        int from = 0, to = length;
        // Eight bytes at a time while they are the same (the seconds are near the end).
        while (from + 8 <= length &&
               memcmp(AppState.faceText + from, shownFace.text + from, 8) == 0)
            from += 8;
        while (from < length && AppState.faceText[from] == shownFace.text[from])
            ++from;
        if (from == length) return; // the same text: the same picture
        while (AppState.faceText[to - 1] == shownFace.text[to - 1])
            --to;
        // From the start of the character holding the first changed byte.
        int start = from;
        while (start > 0 && shownFace.bytes[start] == 0)
            --start;
        if (DrawChangedChars(dc, start, to)) return;
    }
    DrawFaceText(dc);
    int x, y;
    FaceTextOrigin(client, GetTextExtent(dc, AppState.faceText, length), &x, &y);
    shownFace.valid = length < FACE_TEXT_BYTES;
    shownFace.window = AppState.hScreenWnd;
    shownFace.client = client;
    shownFace.font = AppState.faceFont;
    shownFace.color = ClockTextColor();
    shownFace.x = x;
    shownFace.y = y;
    shownFace.length = length;
    memcpy(shownFace.text, AppState.faceText, length);
    memset(shownFace.byteInkKnown, 0, sizeof shownFace.byteInkKnown); // the font may be new
    shownFace.reachLeft = 2;
    shownFace.reachRight = 2;
    shownFace.forward = TRUE;
    int pen = 0;
    for (int i = 0; i < length;) {
        int bytes = CharBytes(AppState.faceText, i, length);
        CharInk(dc, AppState.faceText, i, bytes, &shownFace.ink[i]);
        WidenReach(shownFace.ink[i]);
        shownFace.bytes[i] = (BYTE)bytes;
        shownFace.pen[i] = pen;
        if (bytes == 2) {
            shownFace.pen[i + 1] = pen;
            shownFace.bytes[i + 1] = 0;
        }
        pen += Advance(shownFace.ink[i]);
        i += bytes;
    }
    shownFace.pen[length] = pen;
}

static void PaintFaceWindow(HWND window) {
    HFONT font = CreateFontIndirect(&AppState.faceFont);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : HGDIOBJ();
    SetBkColor(dc, FACE_BACKGROUND);
    DrawFaceText(dc);
    ForgetFaceText(); // the tick after a paint draws the whole text again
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

// Where both icon lines start: the first line, `textWidth` wide, centred inside the border.
static int IconTextLeft(int width, int textWidth) {
    return ((width - 4 - textWidth) >> 1) + 2;
}

// A line's top (1 or 2), `textHeight` high: centred in its half of the area inside the 2-pixel
// border.
static int IconLineTop(int height, int textHeight, int line) {
    return ((((height - 4) >> 1) - textHeight) >> 1) + (line == 1 ? 2 : height >> 1);
}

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
    int x = IconTextLeft(width, w);
    int y1 = IconLineTop(height, h, 1);
    int y2 = IconLineTop(height, h, 2);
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

// The raised border and the two lines on the erased icon area.
static void DrawIconPicture(HDC dc, HPEN shadow, int16_t w, int16_t h) {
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
    DrawIconText(dc, w, h);
    SelectObject(dc, oldPen);
}

void DrawWholeIcon(HDC dc, int16_t width, int16_t height) {
    HPEN shadow = CreatePen(PS_SOLID, 1, FACE_SHADOW);
    DrawIconPicture(dc, shadow, width, height);
    if (shadow) DeleteObject(shadow);
}

// ---- The icon painted again where its lines changed ---------------------------------------------

// What the icon shows: the whole picture of these lines in this font and colour at this size
// (a paint of the whole icon made it so, and every paint since kept it). A minute whose second
// line differs only in digits of the same total width has the same picture but where those
// digits' old and new ink lie (with the highlight, one pixel right of it and one below): only
// those columns are painted again, over the rows of that ink (from the glyphs' metrics), or from
// top to bottom where the rows are not known.
static struct {
    BOOL valid;
    BOOL wholeAsked; // the whole icon was invalidated: its next paint shows the whole picture
    HWND window;
    RECT client;
    LOGFONT font;
    COLORREF color;
    int x;        // where both lines start
    int line2Top; // the second line's top
    char line1[sizeof AppState.iconLine1], line2[sizeof AppState.iconLine2];
    ABC digitInk[10];
    // The rows of each digit's ink from its cell's top (none where top >= bottom); when not
    // known, the changed columns are painted from the icon's top to its bottom.
    BOOL rowsKnown;
    struct {
        int top, bottom;
    } digitRows[10];
} shownIcon;

void ForgetIconPicture(void) {
    shownIcon.valid = FALSE;
    shownIcon.wholeAsked = FALSE;
}

// Asked twice a minute (the change and its paint): the rectangle and the font are compared as
// bytes, in line, where the platform's comparison would be a call.
static BOOL SameIconSetting(HWND window, const RECT& client) {
    return shownIcon.valid && shownIcon.window == window && shownIcon.color == ClockTextColor() &&
           memcmp(&shownIcon.client, &client, sizeof(RECT)) == 0 &&
           memcmp(&shownIcon.font, &AppState.iconFont, sizeof(LOGFONT)) == 0;
}

static BOOL IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The columns where the second line's changed digits had and will have ink, and the rows of that
// ink where known, into `band`; false when the lines' change needs the whole icon painted again.
static BOOL IconChangedColumns(HWND window, RECT* band) {
    RECT client;
    GetClientRect(window, &client);
    // The first line as bytes, the whole buffer: a paint copies it whole, so the same line has
    // the same bytes unless something else wrote there (then the icon is painted whole).
    if (!SameIconSetting(window, client) || !IsIconic(window) ||
        memcmp(shownIcon.line1, AppState.iconLine1, sizeof shownIcon.line1) != 0)
        return FALSE; // a new day (rare) may move both lines: drawn whole
    const char* was = shownIcon.line2;
    const char* now = AppState.iconLine2;
    // The digits before the first change are the same and in the same places: only how far they
    // move the pen counts (most minutes change the last digit alone).
    int i = 0, pen = 0;
    for (; was[i] == now[i] && was[i]; ++i) {
        if (!IsDigit(was[i])) return FALSE;
        pen += Advance(shownIcon.digitInk[was[i] - '0']);
    }
    int left = 0, right = 0, top = 0, bottom = 0, oldPen = pen, newPen = pen;
    for (; was[i] && now[i]; ++i) {
        if (!IsDigit(was[i]) || !IsDigit(now[i])) return FALSE;
        const ABC& a = shownIcon.digitInk[was[i] - '0'];
        const ABC& b = shownIcon.digitInk[now[i] - '0'];
        if (was[i] == now[i]) {
            if (oldPen != newPen) return FALSE; // the rest would move
        } else {
            // The text and its highlight one pixel right and one below
            AddInkColumns(a, oldPen, 1, &left, &right);
            AddInkColumns(b, newPen, 1, &left, &right);
            const char digits[2] = {was[i], now[i]};
            for (char digit : digits) {
                const auto& rows = shownIcon.digitRows[digit - '0'];
                if (rows.top < rows.bottom) JoinSpan(rows.top, rows.bottom + 1, &top, &bottom);
            }
        }
        oldPen += Advance(a);
        newPen += Advance(b);
    }
    if (was[i] || now[i]) return FALSE;
    *band = RECT{shownIcon.x + left, 0, shownIcon.x + right, client.bottom};
    if (shownIcon.rowsKnown) {
        band->top = shownIcon.line2Top + top;
        band->bottom = shownIcon.line2Top + bottom;
        if (band->top < 0) band->top = 0;
        if (band->bottom > client.bottom) band->bottom = client.bottom;
    }
    if (left >= right || band->top >= band->bottom) SetRectEmpty(band);
    return TRUE;
}

void InvalidateIconChanges(HWND window) {
    RECT band;
    if (IconChangedColumns(window, &band)) {
        if (!IsRectEmpty(&band)) InvalidateRect(window, &band, TRUE);
        return;
    }
    InvalidateRect(window, nullptr, TRUE);
    shownIcon.wholeAsked = TRUE;
}

static void MeasureIconText(HDC dc, int width, int height) {
    HFONT font = CreateFontIndirect(&AppState.iconFont);
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : HGDIOBJ();
    DWORD extent = GetTextExtent(dc, AppState.iconLine1, lstrlen(AppState.iconLine1));
    shownIcon.x = IconTextLeft(width, (int16_t)LOWORD(extent));
    shownIcon.line2Top = IconLineTop(height, (int16_t)HIWORD(extent), 2);
    GetCharABCWidths(dc, '0', '9', shownIcon.digitInk);
    // The rows of the digits' ink, from the cell's top (the ascent above the baseline)
    static const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    TEXTMETRIC tm;
    shownIcon.rowsKnown = GetTextMetrics(dc, &tm);
    for (int d = 0; d < 10 && shownIcon.rowsKnown; ++d) {
        GLYPHMETRICS glyph;
        if (GetGlyphOutline(dc, '0' + d, GGO_METRICS, &glyph, 0, NULL, &identity) == GDI_ERROR) {
            shownIcon.rowsKnown = FALSE;
            break;
        }
        shownIcon.digitRows[d].top = tm.tmAscent - glyph.gmptGlyphOrigin.y;
        shownIcon.digitRows[d].bottom = shownIcon.digitRows[d].top + (int)glyph.gmBlackBoxY;
    }
    if (font) SelectObject(dc, oldFont), DeleteObject(font);
}

static void PaintIcon(HWND window) {
    HPEN shadow = CreatePen(PS_SOLID, 1, FACE_SHADOW);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    // What this paint leaves is known when the icon showed a known picture before it or it
    // paints the whole icon.
    BOOL known = SameIconSetting(window, client);
    BOOL remember = known || shownIcon.wholeAsked;
    DrawIconPicture(dc, shadow, (int16_t)client.right, (int16_t)client.bottom);
    // A whole paint (rare: a new date or way of drawing) measures where the lines start and the
    // digits' ink, for the minutes after it
    if (shownIcon.wholeAsked) MeasureIconText(dc, client.right, client.bottom);
    EndPaint(window, &paint);
    if (shadow) DeleteObject(shadow);
    shownIcon.valid = remember;
    shownIcon.wholeAsked = FALSE;
    if (!remember) return;
    shownIcon.window = window;
    shownIcon.client = client;
    shownIcon.font = AppState.iconFont;
    shownIcon.color = ClockTextColor();
    memcpy(shownIcon.line1, AppState.iconLine1, sizeof shownIcon.line1);
    memcpy(shownIcon.line2, AppState.iconLine2, sizeof shownIcon.line2);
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
    ForgetIconPicture(); // the client area shows the frame now
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    PaintFaceFrame(window, dc, band);
    EndPaint(window, &paint);
}
