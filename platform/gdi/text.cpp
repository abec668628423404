// Text: thin calls over the font engine (font_internal.h) and DrawText's layout of lines.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gdi/font_internal.h"
#include "gdi/gdi_private.h"

namespace {

// The font a DC draws with now, realized on first use. A DC whose font handle names no font falls
// back to the stock system font. The text calls here get their font through this, so none of them
// realizes one itself.
[[gnu::always_inline]] inline RealizedFont* DcFont(Dc& dc) {
    GdiObject* f = GdiGet(dc.st.font, ObjKind::Font);
    if (!f) f = GdiGet(GetStockObject(SYSTEM_FONT), ObjKind::Font);
    // The realized font is kept on the font object with the epoch it was made in. Once
    // FontRealizeEpoch() moves on, the kept pointer counts as stale and is replaced here before
    // use.
    if (!f->realized || f->realizedEpoch != FontRealizeEpoch()) {
        f->realized = FontRealize(f->logFont);
        f->realizedEpoch = FontRealizeEpoch();
    }
    return f->realized;
}

// These two ranges are the lead bytes of Shift-JIS double-byte characters.
bool IsLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Needs i < n. A lead byte that is the last byte counts as one, so a step by this length never
// passes n.
int CharLen(const char* s, int i, int n) {
    return IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < n ? 2 : 1;
}

// Glyphs at (x, y) in device coordinates, on the text background in opaque mode.
[[gnu::always_inline]] inline void DrawRun(Dc& dc, RealizedFont* font, int x, int y,
                                           const char* text, int count) {
    if (!dc.target.surface) return;
    int sx = x + dc.target.originX, sy = y + dc.target.originY;
    FilledRect cell; // opaque: the cell (inside the clip) holds the background when glyphs come
    if (dc.st.bkMode == OPAQUE) {
        // The background goes down before the glyphs, since painting it afterwards would erase
        // them. In transparent mode `cell` stays default-made.
        SIZE size = FontMeasureToDraw(font, text, count);
        FillSource bg;
        bg.color = DcPixel(dc, dc.st.bkColor);
        PaintRect(dc, sx, sy, sx + size.cx, sy + size.cy, bg, 0xF0);
        cell = FilledRect{RECT{sx, sy, sx + size.cx, sy + size.cy}, bg.color};
    }
    // Grows the damage reported so far: pixels inside it need not be compared.
    COLORREF color = ColorrefFromPixel(DcPixel(dc, dc.st.textColor));
    FontDraw(font, *dc.target.surface, sx, sy, text, count, color, DcClip(dc), &dc.damage, &cell);
}

// Restores the DC's state on every path out of DrawText.
struct SavedDc {
    HDC dc;
    int level;
    explicit SavedDc(HDC d) : dc(d), level(SaveDC(d)) {}
    // A level of 0 means that nothing was saved, so nothing is restored.
    ~SavedDc() {
        if (level) RestoreDC(dc, level);
    }
};

struct TextLine {
    int start, end; // byte range of the display text
};

// Lines of `s` for DrawText: broken at CR, LF and CR LF unless single-line, and with word breaks
// at spaces and around double-byte characters when the width is exceeded.
std::vector<TextLine> BreakLines(RealizedFont* font, const std::string& s, UINT format, int width) {
    std::vector<TextLine> lines;
    int n = static_cast<int>(s.size());
    const char* p = s.data();
    // Breaks one stretch [a, b) that holds no line end to honour. Without DT_WORDBREAK it becomes
    // one line as it stands, trailing spaces included.
    auto wrap = [&](int a, int b) {
        if (!(format & DT_WORDBREAK)) {
            lines.push_back({a, b});
            return;
        }
        int start = a;
        while (true) {
            // The latest place to break: the line would end at breakEnd and the next begin at
            // nextStart. As nextStart lies past start, each break moves the loop forward.
            int breakEnd = -1, nextStart = -1;
            int i = start;
            bool overflow = false;
            bool prevDbcs = false;
            while (i < b) {
                int len = CharLen(p, i, b);
                bool dbcs = len == 2;
                if (p[i] == ' ') {
                    if (i > start) {
                        breakEnd = i;
                        // The next line begins after the whole run of spaces. For "ab  cd" the
                        // second space moves breakEnd to 3 while nextStart stays 4, and the trim
                        // below takes the end back to 2.
                        int j = i;
                        while (j < b && p[j] == ' ')
                            ++j;
                        nextStart = j;
                    }
                } else if (i > start && (dbcs || prevDbcs)) {
                    // Before a double-byte character, or just after one.
                    breakEnd = i;
                    nextStart = i;
                }
                // Spaces may hang past the width; only another character overflows. A word too
                // wide by itself stays whole, having no break before it: at 10 pixels a character
                // and width 30, "abcdef gh" gives "abcdef" and "gh".
                if (p[i] != ' ' && FontMeasure(font, p + start, i + len - start).cx > width &&
                    breakEnd > start) {
                    overflow = true;
                    break;
                }
                prevDbcs = dbcs;
                i += len;
            }
            // The rest is the last line. An empty stretch still gives an empty line, which keeps
            // blank lines in the height.
            if (!overflow) {
                int e = b;
                while (e > start && p[e - 1] == ' ')
                    --e;
                lines.push_back({start, e});
                return;
            }
            int e = breakEnd;
            while (e > start && p[e - 1] == ' ')
                --e;
            lines.push_back({start, e});
            start = nextStart;
        }
    };
    if (format & DT_SINGLELINE) {
        wrap(0, n);
        return lines;
    }
    int a = 0;
    // Runs to i == n so that the text after the last line end is added too: "a\r\n" gives "a" and
    // an empty line, and empty text gives one empty line.
    for (int i = 0; i <= n;) {
        if (i == n || s[i] == '\r' || s[i] == '\n') {
            wrap(a, i);
            if (i == n) break;
            i += (s[i] == '\r' && i + 1 < n && s[i + 1] == '\n') ? 2 : 1;
            a = i;
        } else {
            i += CharLen(p, i, n);
        }
    }
    return lines;
}

} // namespace

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count) {
    Dc* dc = DcGet(hdc);
    if (!dc || !text || count < 0) return FALSE;
    if (count == 0) return TRUE;
    DrawRun(*dc, DcFont(*dc), x, y, text, count);
    return TRUE;
}

DWORD GetTextExtent(HDC hdc, LPCSTR text, int count) {
    Dc* dc = DcGet(hdc);
    // Width goes in the low word and height in the high one: 40 by 16 gives 0x00100028.
    if (!dc || !text || count < 0) return 0;
    // Laid out as for drawing: a program asks for a text's extent mostly to place the text it
    // draws next (a centred line), which then finds the layout made here.
    SIZE s = FontMeasureToDraw(DcFont(*dc), text, count);
    return MAKELONG(s.cx, s.cy);
}

// `last` is included, so `widths` must have room for last - first + 1 entries.
BOOL GetCharABCWidths(HDC hdc, UINT first, UINT last, ABC* widths) {
    Dc* dc = DcGet(hdc);
    if (!dc || !widths || last < first) return FALSE;
    RealizedFont* font = DcFont(*dc);
    for (UINT code = first; code <= last; ++code)
        FontCharABC(font, code, widths++);
    return TRUE;
}

DWORD GetGlyphOutline(HDC hdc, UINT code, UINT format, GLYPHMETRICS* metrics, DWORD, void*,
                      const MAT2* m) {
    Dc* dc = DcGet(hdc);
    auto is = [](const FIXED& f, int value) { return f.fract == 0 && f.value == value; };
    // Only metrics under the identity matrix are answered, so the buffer arguments go unused.
    // Success returns 0, which differs from GDI_ERROR.
    if (!dc || !metrics || format != GGO_METRICS || !m || !is(m->eM11, 1) || !is(m->eM12, 0) ||
        !is(m->eM21, 0) || !is(m->eM22, 1))
        return GDI_ERROR;
    FontGlyphMetrics(DcFont(*dc), code, metrics);
    return 0;
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* metrics) {
    Dc* dc = DcGet(hdc);
    if (!dc || !metrics) return FALSE;
    FontMetrics(DcFont(*dc), metrics);
    return TRUE;
}

int GetTextFace(HDC hdc, int size, LPSTR face) {
    Dc* dc = DcGet(hdc);
    if (!dc || !face || size <= 0) return 0;
    char name[LF_FACESIZE] = {};
    FontFaceName(DcFont(*dc), name);
    name[LF_FACESIZE - 1] = '\0';
    // Leaves room for the terminator, which the result does not count: "Arial" with size 4 gives
    // "Ari" and returns 3.
    int n = std::min(static_cast<int>(std::strlen(name)), size - 1);
    std::memcpy(face, name, n);
    face[n] = '\0';
    return n;
}

int DrawText(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format) {
    Dc* dc = DcGet(hdc);
    if (!dc || !text || !rect) return 0;
    if (count < 0) count = static_cast<int>(std::strlen(text));
    RealizedFont* font = DcFont(*dc);
    TEXTMETRIC tm{};
    FontMetrics(font, &tm);

    // The display text: '&' prefixes removed (their characters remembered), tabs expanded.
    std::string s;
    // Byte offsets into `s`, not into `text`, because removed prefixes and expanded tabs shift
    // what follows.
    std::vector<int> underlined;
    s.reserve(count);
    for (int i = 0; i < count;) {
        char c = text[i];
        if (c == '&' && !(format & DT_NOPREFIX)) {
            // "&File && Go" becomes "File & Go" with offset 0 underlined. A lone '&' at the end is
            // dropped and marks nothing.
            if (i + 1 < count && text[i + 1] == '&') {
                s.push_back('&');
                i += 2;
                continue;
            }
            ++i;
            if (i < count) underlined.push_back(static_cast<int>(s.size()));
            continue;
        }
        if (c == '\t' && (format & DT_EXPANDTABS)) {
            // Adds at least one space, up to the next multiple of 8 bytes: size 2 grows to 8, and
            // size 8 to 16.
            do
                s.push_back(' ');
            while (s.size() % 8);
            ++i;
            continue;
        }
        int len = CharLen(text, i, count);
        s.append(text + i, len);
        i += len;
    }

    int width = rect->right - rect->left;
    std::vector<TextLine> lines = BreakLines(font, s, format, width);
    int lineHeight = tm.tmHeight;
    int total = lineHeight * static_cast<int>(lines.size());
    // Measures only: left and top stay, right and bottom are set to fit, and the DC is left
    // unchanged.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const TextLine& l : lines)
            widest = std::max(
                widest,
                static_cast<int>(FontMeasure(font, s.data() + l.start, l.end - l.start).cx));
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }

    // Must come before the clip is narrowed, so that the caller's clip returns when this goes out
    // of scope.
    SavedDc guard(hdc);
    if (!(format & DT_NOCLIP))
        IntersectClipRect(hdc, rect->left, rect->top, rect->right, rect->bottom);
    dc = DcGet(hdc);
    int y = rect->top;
    if (format & DT_SINGLELINE) {
        // With a 40-pixel rectangle and 16-pixel lines, the text starts 12 below the top. Taller
        // text starts above it.
        if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - lineHeight;
    }
    FillSource ink;
    ink.color = DcPixel(*dc, dc->st.textColor);
    // Kept within the line's height: ascent 13 of 16 gives row 14, ascent 15 gives row 15.
    int underlineY = std::min(tm.tmAscent + 1, lineHeight - 1);
    for (const TextLine& l : lines) {
        const char* p = s.data() + l.start;
        int n = l.end - l.start;
        int w = FontMeasureToDraw(font, p, n).cx;
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (width - w) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - w;
        if (n > 0) DrawRun(*dc, font, x, y, p, n);
        for (int u : underlined) {
            // A marked character outside this line, such as a space trimmed at a break, gets no
            // underline here.
            if (u < l.start || u >= l.end) continue;
            int before = FontMeasure(font, p, u - l.start).cx;
            int cw = FontMeasure(font, s.data() + u, CharLen(s.data(), u, l.end)).cx;
            // DrawRun adds the target's origin itself; PaintRect is given surface coordinates, so
            // it is added here. The underline follows the text because an opaque background would
            // cover it.
            int sx = x + before + dc->target.originX, sy = y + underlineY + dc->target.originY;
            PaintRect(*dc, sx, sy, sx + cw, sy + 1, ink, 0xF0);
        }
        y += lineHeight;
    }
    return total;
}
