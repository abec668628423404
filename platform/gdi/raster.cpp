// The rasteriser: raster operations, clipped span fills, lines, rectangles, polygons, pixels.
//
// Pixel rules (the platform's): a line covers its start point and not its end point; Rectangle
// draws its outline with the pen inside the rectangle and excludes the right and bottom edges, and
// with the null pen its fill is one pixel smaller in width and height; a polygon's vertices are
// pixel centres and a pixel is filled when its centre is inside, or on a left or top edge.
#include <algorithm>
#include <cmath>

#include "gdi/gdi_private.h"

// ---- Raster operations ------------------------------------------------------------------------

uint32_t Rop3Apply(uint8_t rop, uint32_t p, uint32_t s, uint32_t d) {
    const uint32_t m = 0xFFFFFF;
    switch (rop) {
    case 0x00: return 0;
    case 0xFF: return m;
    case 0xF0: return p;
    case 0xCC: return s;
    case 0xAA: return d;
    case 0x55: return ~d & m;
    case 0x5A: return (p ^ d) & m;
    case 0x33: return ~s & m;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x66: return (s ^ d) & m;
    default: break;
    }
    // Any other code: the sum of its minterms over (pattern, source, destination).
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if (!(rop & (1 << i))) continue;
        uint32_t t = (i & 4) ? p : ~p;
        t &= (i & 2) ? s : ~s;
        t &= (i & 1) ? d : ~d;
        r |= t;
    }
    return r & m;
}

uint8_t Rop3FromRop2(int rop2) {
    if (rop2 < R2_BLACK || rop2 > R2_WHITE) rop2 = R2_COPYPEN;
    int table = rop2 - 1; // bit (pen << 1 | dest) of the result
    uint8_t rop = 0;
    for (int i = 0; i < 8; ++i) {
        int p = (i >> 2) & 1, d = i & 1;
        if (table & (1 << ((p << 1) | d))) rop |= static_cast<uint8_t>(1 << i);
    }
    return rop;
}

// ---- Spans --------------------------------------------------------------------------------------

static void FillRow(uint32_t* row, int x0, int x1, int y, const FillSource& src, uint8_t rop) {
    if (rop == 0xF0 && !src.pattern) {
        std::fill(row + x0, row + x1, src.color);
    } else if (rop == 0xF0) {
        const uint32_t* cells = src.cells + ((y - src.orgY) & 7) * 8;
        for (int x = x0; x < x1; ++x)
            row[x] = cells[(x - src.orgX) & 7];
    } else {
        for (int x = x0; x < x1; ++x)
            row[x] = Rop3Apply(rop, src.At(x, y), 0, row[x]);
    }
}

void PaintRect(Dc& dc, int x0, int y0, int x1, int y1, const FillSource& src, uint8_t rop) {
    if (x1 <= x0 || y1 <= y0 || !dc.target.surface) return;
    Surface& s = *dc.target.surface;
    RECT want{x0, y0, x1, y1};
    const bool solidCopy = !src.pattern && rop == 0xF0;
    for (const RECT& c : DcClip(dc).Rects()) {
        RECT r = RectIntersection(want, c);
        if (RectIsEmpty(r)) continue;
        if (solidCopy) {
            // One colour over a background that is mostly that colour already (a text cell
            // wiped every second): only the pixels that change are written and become damage.
            RECT changed{r.right, r.bottom, r.left, r.top};
            for (int y = r.top; y < r.bottom; ++y) {
                uint32_t* row = s.Row(y);
                int a = r.left, b = r.right;
                while (a < b && row[a] == src.color)
                    ++a;
                if (a == b) continue;
                while (row[b - 1] == src.color)
                    --b;
                std::fill(row + a, row + b, src.color);
                changed.left = std::min<int>(changed.left, a);
                changed.right = std::max<int>(changed.right, b);
                changed.top = std::min<int>(changed.top, y);
                changed.bottom = y + 1;
            }
            if (changed.top < changed.bottom) DcAddDamage(dc, changed);
            continue;
        }
        for (int y = r.top; y < r.bottom; ++y)
            FillRow(s.Row(y), r.left, r.right, y, src, rop);
        DcAddDamage(dc, r);
    }
}

bool BrushSource(Dc& dc, uint16_t brush, FillSource* out) {
    GdiObject* b = GdiGet(brush, ObjKind::Brush);
    if (!b || b->brushKind == BrushKind::Null) return false;
    *out = FillSource{};
    if (b->brushKind == BrushKind::Pattern) {
        out->pattern = true;
        out->cells = b->pattern;
        if (b->patternMono || DcIsMono(dc)) {
            // A mono pattern's black is the text colour and its white the background colour.
            uint32_t fg = PixelFromColorref(dc.st.textColor & 0xFFFFFF);
            uint32_t bg = PixelFromColorref(dc.st.bkColor & 0xFFFFFF);
            for (int i = 0; i < 64; ++i) {
                uint32_t p = b->patternMono ? (b->pattern[i] ? bg : fg) : b->pattern[i];
                dc.patternScratch[i] = DcIsMono(dc) ? MonoPixel(p) : p;
            }
            out->cells = dc.patternScratch;
        }
        out->orgX = dc.st.brushOrg.x + dc.target.originX;
        out->orgY = dc.st.brushOrg.y + dc.target.originY;
    } else {
        out->color = DcPixel(dc, b->brushColor);
    }
    return true;
}

// ---- Pens and lines -----------------------------------------------------------------------------

namespace {

struct PenInk {
    FillSource src;
    uint8_t rop = 0xF0;
    int width = 1;
    // Styled pens: which of every 8 pixels along the line are ink (bit i for pixel i), and what
    // fills the gaps (the background colour in opaque mode, nothing in transparent mode).
    uint8_t dashes = 0xFF;
    bool fillGaps = false;
    uint32_t gapColor = 0;
};

// False for the null pen (nothing to draw).
bool PenSource(Dc& dc, PenInk* ink) {
    GdiObject* p = GdiGet(dc.st.pen, ObjKind::Pen);
    if (!p || p->penStyle == PS_NULL) return false;
    ink->src = FillSource{};
    ink->src.color = DcPixel(dc, p->penColor);
    ink->rop = Rop3FromRop2(dc.st.rop2);
    ink->width = p->penWidth;
    ink->dashes = 0xFF;
    if (p->penWidth == 1 && (p->penStyle == PS_DASH || p->penStyle == PS_DOT)) {
        ink->dashes = p->penStyle == PS_DASH ? 0x3F : 0x55; // 6 on 2 off; 1 on 1 off
        ink->fillGaps = dc.st.bkMode == OPAQUE;
        ink->gapColor = DcPixel(dc, dc.st.bkColor);
    }
    return true;
}

// One pen dot at a surface point: a pixel, or a square of the pen's width centred on it.
// `inside` says the caller has found the point inside the clip already.
void Dot(Dc& dc, const PenInk& ink, int x, int y, bool inside) {
    if (ink.width > 1) {
        int x0 = x - ink.width / 2, y0 = y - ink.width / 2;
        PaintRect(dc, x0, y0, x0 + ink.width, y0 + ink.width, ink.src, ink.rop);
        return;
    }
    if (!inside && !DcClip(dc).Contains(x, y)) return;
    uint32_t& px = dc.target.surface->Row(y)[x];
    px = Rop3Apply(ink.rop, ink.src.color, 0, px);
    if (!inside) DcAddDamage(dc, RECT{x, y, x + 1, y + 1});
}

// A line in surface coordinates from (x0, y0) up to, not including, (x1, y1).
void Line(Dc& dc, const PenInk& ink, int x0, int y0, int x1, int y1) {
    if (!dc.target.surface || (x0 == x1 && y0 == y1)) return;
    if (ink.width == 1 && ink.dashes == 0xFF && (y0 == y1 || x0 == x1)) {
        // Straight runs are spans: clipped once, filled by rows.
        if (y0 == y1) {
            int a = x0 < x1 ? x0 : x1 + 1, b = x0 < x1 ? x1 : x0 + 1;
            PaintRect(dc, a, y0, b, y0 + 1, ink.src, ink.rop);
        } else {
            int a = y0 < y1 ? y0 : y1 + 1, b = y0 < y1 ? y1 : y0 + 1;
            PaintRect(dc, x0, a, x0 + 1, b, ink.src, ink.rop);
        }
        return;
    }
    int dx = x1 > x0 ? x1 - x0 : x0 - x1, dy = y1 > y0 ? y1 - y0 : y0 - y1;
    int sx = x1 > x0 ? 1 : -1, sy = y1 > y0 ? 1 : -1;
    int err = dx - dy;
    int x = x0, y = y0;
    PenInk gap = ink;
    gap.src.color = ink.gapColor;
    // The usual case, a thin line wholly inside one clip rectangle, is clipped once.
    RECT box{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1};
    bool inside = false;
    if (ink.width == 1)
        for (const RECT& c : DcClip(dc).Rects())
            if (box.left >= c.left && box.right <= c.right && box.top >= c.top &&
                box.bottom <= c.bottom) {
                inside = true;
                break;
            }
    RECT drawn{x0, y0, x0, y0}; // of an inside line: every pixel but the end point's
    for (int step = 0; x != x1 || y != y1; ++step) {
        bool ink1 = ink.dashes & (1 << (step & 7));
        if (ink1 || ink.fillGaps) {
            Dot(dc, ink1 ? ink : gap, x, y, inside);
            if (inside) {
                drawn.left = std::min(drawn.left, x);
                drawn.top = std::min(drawn.top, y);
                drawn.right = std::max(drawn.right, x + 1);
                drawn.bottom = std::max(drawn.bottom, y + 1);
            }
        }
        int e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 < dx) {
            err += dx;
            y += sy;
        }
    }
    if (inside) DcAddDamage(dc, drawn);
}

} // namespace

BOOL LineTo(HDC hdc, int x, int y) {
    Dc* dc = DcGet(hdc);
    if (!dc) return FALSE;
    // Coordinates are 16-bit on this platform, which also bounds the work of a stray line.
    x = static_cast<int16_t>(x);
    y = static_cast<int16_t>(y);
    PenInk ink;
    if (PenSource(*dc, &ink)) {
        int ox = dc->target.originX, oy = dc->target.originY;
        Line(*dc, ink, dc->st.pos.x + ox, dc->st.pos.y + oy, x + ox, y + oy);
    }
    dc->st.pos = POINT{x, y};
    return TRUE;
}

// ---- Rectangles ---------------------------------------------------------------------------------

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    Dc* dc = DcGet(hdc);
    if (!dc) return FALSE;
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    int ox = dc->target.originX, oy = dc->target.originY;
    int l = left + ox, t = top + oy, r = right + ox, b = bottom + oy;
    uint8_t rop = Rop3FromRop2(dc->st.rop2);
    PenInk ink;
    bool pen = PenSource(*dc, &ink);
    int w = pen ? ink.width : 0;
    FillSource fill;
    if (BrushSource(*dc, dc->st.brush, &fill)) {
        // The interior: inside the outline, or one pixel smaller than the rectangle without one.
        if (pen)
            PaintRect(*dc, l + w, t + w, r - w, b - w, fill, rop);
        else
            PaintRect(*dc, l, t, r - 1, b - 1, fill, rop);
    }
    if (!pen || r <= l || b <= t) return TRUE;
    if (ink.dashes != 0xFF) {
        // A styled outline runs clockwise from the top-left corner.
        Line(*dc, ink, l, t, r - 1, t);
        Line(*dc, ink, r - 1, t, r - 1, b - 1);
        Line(*dc, ink, r - 1, b - 1, l, b - 1);
        Line(*dc, ink, l, b - 1, l, t);
        return TRUE;
    }
    int wx = std::min(w, r - l), wy = std::min(w, b - t);
    // Top and bottom bands, then the sides between them.
    PaintRect(*dc, l, t, r, t + wy, ink.src, ink.rop);
    if (b - wy > t + wy) PaintRect(*dc, l, b - wy, r, b, ink.src, ink.rop);
    int st = t + wy, sb = std::max(st, b - wy);
    PaintRect(*dc, l, st, l + wx, sb, ink.src, ink.rop);
    if (r - wx > l + wx) PaintRect(*dc, r - wx, st, r, sb, ink.src, ink.rop);
    return TRUE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    Dc* dc = DcGet(hdc);
    if (!dc || !rect) return 0;
    FillSource fill;
    if (!BrushSource(*dc, brush, &fill)) return 1;
    int ox = dc->target.originX, oy = dc->target.originY;
    PaintRect(*dc, rect->left + ox, rect->top + oy, rect->right + ox, rect->bottom + oy, fill,
              0xF0);
    return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    Dc* dc = DcGet(hdc);
    if (!dc || !rect) return 0;
    FillSource fill;
    if (!BrushSource(*dc, brush, &fill)) return 1;
    int ox = dc->target.originX, oy = dc->target.originY;
    int l = rect->left + ox, t = rect->top + oy, r = rect->right + ox, b = rect->bottom + oy;
    if (r <= l || b <= t) return 1;
    PaintRect(*dc, l, t, r, t + 1, fill, 0xF0);
    if (b - 1 > t) PaintRect(*dc, l, b - 1, r, b, fill, 0xF0);
    PaintRect(*dc, l, t + 1, l + 1, b - 1, fill, 0xF0);
    if (r - 1 > l) PaintRect(*dc, r - 1, t + 1, r, b - 1, fill, 0xF0);
    return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rect) {
    Dc* dc = DcGet(hdc);
    if (!dc || !rect) return FALSE;
    int ox = dc->target.originX, oy = dc->target.originY;
    PaintRect(*dc, rect->left + ox, rect->top + oy, rect->right + ox, rect->bottom + oy,
              FillSource{}, 0x55);
    return TRUE;
}

// ---- Polygons -----------------------------------------------------------------------------------

BOOL Polygon(HDC hdc, const POINT* points, int count) {
    Dc* dc = DcGet(hdc);
    if (!dc || !points || count < 2) return FALSE;
    int ox = dc->target.originX, oy = dc->target.originY;
    FillSource fill;
    if (count >= 3 && BrushSource(*dc, dc->st.brush, &fill)) {
        uint8_t rop = Rop3FromRop2(dc->st.rop2);
        RECT clip = DcClip(*dc).Bounds();
        int ymin = points[0].y, ymax = points[0].y;
        for (int i = 1; i < count; ++i) {
            ymin = std::min(ymin, points[i].y);
            ymax = std::max(ymax, points[i].y);
        }
        ymin = std::max(ymin + oy, static_cast<int>(clip.top)) - oy;
        ymax = std::min(ymax + oy, static_cast<int>(clip.bottom)) - oy;
        struct Crossing {
            double x;
            int dir;
        };
        std::vector<Crossing> xs;
        xs.reserve(count);
        bool winding = dc->st.polyFillMode == WINDING;
        for (int y = ymin; y < ymax; ++y) {
            xs.clear();
            for (int i = 0; i < count; ++i) {
                const POINT& a = points[i];
                const POINT& b = points[(i + 1) % count];
                if (a.y == b.y) continue;
                // Each edge covers rows [top, bottom): shared vertices count once.
                bool down = b.y > a.y;
                int y0 = down ? a.y : b.y, y1 = down ? b.y : a.y;
                if (y < y0 || y >= y1) continue;
                double x = a.x + static_cast<double>(y - a.y) * (b.x - a.x) / (b.y - a.y);
                xs.push_back(Crossing{x, down ? 1 : -1});
            }
            std::sort(xs.begin(), xs.end(),
                      [](const Crossing& p, const Crossing& q) { return p.x < q.x; });
            int wind = 0;
            for (size_t k = 0; k + 1 < xs.size(); ++k) {
                wind += xs[k].dir;
                bool inside = winding ? wind != 0 : (k % 2) == 0;
                if (!inside) continue;
                int x0 = static_cast<int>(std::ceil(xs[k].x));
                int x1 = static_cast<int>(std::ceil(xs[k + 1].x));
                PaintRect(*dc, x0 + ox, y + oy, x1 + ox, y + oy + 1, fill, rop);
            }
        }
    }
    PenInk ink;
    if (PenSource(*dc, &ink)) {
        for (int i = 0; i < count; ++i) {
            const POINT& a = points[i];
            const POINT& b = points[(i + 1) % count];
            Line(*dc, ink, a.x + ox, a.y + oy, b.x + ox, b.y + oy);
        }
    }
    return TRUE;
}

// ---- Pixels -------------------------------------------------------------------------------------

COLORREF GetPixel(HDC hdc, int x, int y) {
    Dc* dc = DcGet(hdc);
    if (!dc || !dc->target.surface) return 0xFFFFFFFFu;
    int sx = x + dc->target.originX, sy = y + dc->target.originY;
    if (!DcClip(*dc).Contains(sx, sy)) return 0xFFFFFFFFu;
    return ColorrefFromPixel(dc->target.surface->Row(sy)[sx]);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    Dc* dc = DcGet(hdc);
    if (!dc || !dc->target.surface) return 0xFFFFFFFFu;
    int sx = x + dc->target.originX, sy = y + dc->target.originY;
    if (!DcClip(*dc).Contains(sx, sy)) return 0xFFFFFFFFu;
    uint32_t p = DcPixel(*dc, color);
    dc->target.surface->Row(sy)[sx] = p;
    DcAddDamage(*dc, RECT{sx, sy, sx + 1, sy + 1});
    return ColorrefFromPixel(p);
}
