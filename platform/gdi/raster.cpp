// The rasteriser: raster operations, clipped span fills, lines, rectangles, polygons, pixels.
//
// Pixel rules (the platform's): a line covers its start point and not its end point; Rectangle
// draws its outline with the pen inside the rectangle and excludes the right and bottom edges, and
// with the null pen its fill is one pixel smaller in width and height; a polygon's vertices are
// pixel centres and a pixel is filled when its centre is inside, or on a left or top edge.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gdi/gdi_private.h"
#include "gdi/lane_bounds.h"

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

// The ROP3 code of each ROP2 mode: bit (pen << 2 | dest) of the code is bit (pen << 1 | dest) of
// (mode - 1). Pens look it up on every line.
static constexpr auto kRop3OfRop2 = [] {
    std::array<uint8_t, R2_WHITE + 1> codes{};
    for (int rop2 = R2_BLACK; rop2 <= R2_WHITE; ++rop2)
        for (int i = 0; i < 8; ++i) {
            int p = (i >> 2) & 1, d = i & 1;
            if ((rop2 - 1) & (1 << ((p << 1) | d))) codes[rop2] |= static_cast<uint8_t>(1 << i);
        }
    return codes;
}();

uint8_t Rop3FromRop2(int rop2) {
    if (rop2 < R2_BLACK || rop2 > R2_WHITE) rop2 = R2_COPYPEN;
    return kRop3OfRop2[rop2];
}

// ---- Spans --------------------------------------------------------------------------------------
//
// A fill is clipped once per clip rectangle and then written row by row. Copies of one colour
// and of a pattern have fast paths that store eight pixels at a time; every other raster
// operation, and every fill while the fast paths are off, goes pixel by pixel. Both write the
// same pixels and report the same damage, which tests check by drawing each case both ways.

namespace {

bool fastPaths = true;

// Eight pixels, stored with one instruction where the machine has 32-byte vectors.
typedef uint32_t Px8 __attribute__((vector_size(32)));
typedef uint32_t Px4 __attribute__((vector_size(16)));

inline void Store8(uint32_t* p, Px8 v) {
    std::memcpy(p, &v, sizeof v);
}
inline void Store4(uint32_t* p, Px4 v) {
    std::memcpy(p, &v, sizeof v);
}

#if defined(__SSE2__)
// Which of the four pixels from `p` are `c` (bit i for pixel i), `v` holding four of `c`.
inline unsigned Same4(const uint32_t* p, __m128i v) {
    __m128i eq = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), v);
    return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(eq)));
}
#endif

// The first pixel of [a, b) that is not `c`, or b.
int FirstOther(const uint32_t* row, int a, int b, uint32_t c) {
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi32(static_cast<int>(c));
    for (; a + 4 <= b; a += 4)
        if (unsigned other = ~Same4(row + a, v) & 0xF) return a + __builtin_ctz(other);
#endif
    while (a < b && row[a] == c)
        ++a;
    return a;
}

// One past the last pixel of [a, b) that is not `c`, or a.
int LastOther(const uint32_t* row, int a, int b, uint32_t c) {
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi32(static_cast<int>(c));
    for (; b - 4 >= a; b -= 4)
        if (unsigned other = ~Same4(row + b - 4, v) & 0xF) return b - 4 + 32 - __builtin_clz(other);
#endif
    while (b > a && row[b - 1] == c)
        --b;
    return b;
}

// The same for a span of at most four pixels at the start or the end of a row of `width`:
// one comparison of the four pixels that start or end it, of which those outside are ignored.
inline int FirstOtherNear(const uint32_t* row, int a, int b, int width, uint32_t c) {
#if defined(__SSE2__)
    if (b - a <= 4 && a + 4 <= width) {
        unsigned other =
            ~Same4(row + a, _mm_set1_epi32(static_cast<int>(c))) & ((1u << (b - a)) - 1);
        return other ? a + __builtin_ctz(other) : b;
    }
#endif
    return FirstOther(row, a, b, c);
}

inline int LastOtherNear(const uint32_t* row, int a, int b, uint32_t c) {
#if defined(__SSE2__)
    if (b - a <= 4 && b >= 4) {
        unsigned other = ~Same4(row + b - 4, _mm_set1_epi32(static_cast<int>(c))) &
                         (0xFu << (4 - (b - a))) & 0xF;
        return other ? b - 4 + 32 - __builtin_clz(other) : a;
    }
#endif
    return LastOther(row, a, b, c);
}

// `rows` rows of `n` pixels of one colour, `stride` pixels apart. Rows of 8 or more pixels are
// stored in blocks of eight, the last block ending at the row's end (overlapping the one
// before); the number of blocks is a template argument so that each row is straight code.
template <int Blocks>
inline void SolidRowsOf(uint32_t* p, ptrdiff_t stride, int rows, int n, Px8 v) {
    for (; rows > 0; --rows, p += stride) {
        for (int i = 0; i < Blocks; ++i)
            Store8(p + 8 * i, v);
        Store8(p + n - 8, v);
    }
}

[[gnu::noinline]] void SolidRows(uint32_t* p, ptrdiff_t stride, int rows, int n, uint32_t c) {
    if (n == 1) {
        for (; rows >= 4; rows -= 4, p += 4 * stride) {
            p[0] = c;
            p[stride] = c;
            p[2 * stride] = c;
            p[3 * stride] = c;
        }
        for (; rows > 0; --rows, p += stride)
            *p = c;
        return;
    }
    if (n < 4) {
        for (; rows > 0; --rows, p += stride)
            for (int i = 0; i < n; ++i)
                p[i] = c;
        return;
    }
    if (n < 8) {
        const Px4 v = {c, c, c, c};
        for (; rows > 0; --rows, p += stride) {
            Store4(p, v);
            Store4(p + n - 4, v);
        }
        return;
    }
    const Px8 v = {c, c, c, c, c, c, c, c};
    switch ((n - 1) / 8) {
    case 0: SolidRowsOf<0>(p, stride, rows, n, v); return;
    case 1: SolidRowsOf<1>(p, stride, rows, n, v); return;
    case 2: SolidRowsOf<2>(p, stride, rows, n, v); return;
    case 3: SolidRowsOf<3>(p, stride, rows, n, v); return;
    case 4: SolidRowsOf<4>(p, stride, rows, n, v); return;
    case 5: SolidRowsOf<5>(p, stride, rows, n, v); return;
    case 6: SolidRowsOf<6>(p, stride, rows, n, v); return;
    case 7: SolidRowsOf<7>(p, stride, rows, n, v); return;
    default: break;
    }
    for (; rows > 0; --rows, p += stride) {
        for (int i = 0; i + 8 < n; i += 8)
            Store8(p + i, v);
        Store8(p + n - 8, v);
    }
}

// `n` pixels of one colour, `stride` pixels apart, from `p`: four to a loop, the rest first.
inline void SolidDots(uint32_t* p, ptrdiff_t stride, int n, uint32_t c) {
    for (int i = n & 3; i > 0; --i, p += stride)
        *p = c;
    for (n >>= 2; n > 0; --n, p += 4 * stride) {
        p[0] = c;
        p[stride] = c;
        p[2 * stride] = c;
        p[3 * stride] = c;
    }
}

// One row of `n` pixels of one colour: blocks of eight, the last one ending at the row's end.
inline void SolidRun(uint32_t* p, int n, uint32_t c) {
    if (n < 4) {
        for (int i = 0; i < n; ++i)
            p[i] = c;
        return;
    }
    if (n < 8) {
        // The digits' band of an icon's bevel: two blocks of four, overlapping.
        const Px4 v = {c, c, c, c};
        Store4(p, v);
        Store4(p + n - 4, v);
        return;
    }
    const Px8 v = {c, c, c, c, c, c, c, c};
    for (int i = 0; i + 8 < n; i += 8)
        Store8(p + i, v);
    Store8(p + n - 8, v);
}

// A column of one colour over `r` (inside the surface, one pixel wide), written only where it
// changes something: returns the bounds of the pixels that changed. The pixels are a stride
// apart, and rows have nothing to share.
[[gnu::always_inline]] inline RECT SolidColumn(Surface& s, const RECT& r, uint32_t c) {
    const ptrdiff_t stride = s.width;
    int top = r.top, bottom = r.bottom;
    uint32_t* p = s.Row(top) + r.left;
    while (top < bottom && *p == c) {
        ++top;
        p += stride;
    }
    if (top == bottom) return RECT{0, 0, 0, 0};
    const uint32_t* q = s.Row(bottom - 1) + r.left;
    while (*q == c) {
        --bottom;
        q -= stride;
    }
    SolidDots(p, stride, bottom - top, c);
    return RECT{r.left, top, r.left + 1, bottom};
}

// The same along a row. A line drawn over other colours changes its two ends, and then the
// bounds are the row's with nothing else read.
[[gnu::always_inline]] inline RECT SolidRow(Surface& s, const RECT& r, uint32_t c) {
    uint32_t* row = s.Row(r.top);
    int left = r.left, right = r.right;
    if (row[left] == c || row[right - 1] == c) {
        left = FirstOther(row, r.left, r.right, c);
        if (left == r.right) return RECT{0, 0, 0, 0};
        right = LastOther(row, left, r.right, c);
    }
    SolidRun(row + left, right - left, c);
    return RECT{left, r.top, right, r.top + 1};
}

// The bounds of the pixels of r (at most 8 wide, where the surface's rows are) that are not `c`
// into *others, a row at a time from the eight pixels that hold it; false where it cannot.
inline bool NarrowOthers(const Surface& s, const RECT& r, uint32_t c, RECT* others) {
#if defined(__SSE2__)
    if (r.right - r.left > 8 || s.width < 8) return false;
    const LaneWindow window = LaneWindowOf(r, 8, s.width);
    const __m128i v = _mm_set1_epi32(static_cast<int>(c));
    LaneBounds bounds(window.from);
    const uint32_t* row = s.Row(r.top) + window.from;
    for (int y = r.top; y < r.bottom; ++y, row += s.width)
        bounds.AddRow(y, ~(Same4(row, v) | Same4(row + 4, v) << 4) & window.lanes);
    *others = bounds.Bounds();
    return true;
#else
    (void)s, (void)r, (void)c, (void)others;
    return false;
#endif
}

// The same over a rectangle (wider than a column, taller than a row). A text cell wiped every
// second is mostly its colour already, and only what changes becomes damage. The bounds are found
// from the outside in (the first and the last row that change, then how far the rows between reach
// beyond them), and everything inside them is stored, which changes only those pixels.
[[gnu::noinline]] RECT SolidCopy(Surface& s, const RECT& r, uint32_t c) {
    const RECT none{0, 0, 0, 0};
    const ptrdiff_t stride = s.width;
    if (s.Row(r.top)[r.left] != c && s.Row(r.bottom - 1)[r.right - 1] != c) {
        // Two opposite corners change (a window's background over its last picture): the bounds
        // are the rectangle's, with nothing else read.
        SolidRows(s.Row(r.top) + r.left, stride, r.bottom - r.top, r.right - r.left, c);
        return r;
    }
    // A changed digit's columns on an icon: each row in one step
    if (RECT others; NarrowOthers(s, r, c, &others)) {
        if (RectIsEmpty(others)) return none;
        SolidRows(s.Row(others.top) + others.left, stride, others.bottom - others.top,
                  others.right - others.left, c);
        return others;
    }
    int top = r.top, left = r.right, right = r.left;
    for (; top < r.bottom; ++top) {
        const uint32_t* row = s.Row(top);
        left = FirstOther(row, r.left, r.right, c);
        if (left < r.right) {
            right = LastOther(row, left, r.right, c);
            break;
        }
    }
    if (top == r.bottom) return none;
    int bottom = r.bottom;
    for (; bottom - 1 > top; --bottom) {
        const uint32_t* row = s.Row(bottom - 1);
        int a = FirstOther(row, r.left, r.right, c);
        if (a < r.right) {
            left = std::min(left, a);
            right = std::max(right, LastOther(row, a, r.right, c));
            break;
        }
    }
    for (int y = top + 1; y < bottom - 1 && (left > r.left || right < r.right); ++y) {
        const uint32_t* row = s.Row(y);
        if (left > r.left) left = FirstOtherNear(row, r.left, left, s.width, c);
        if (right < r.right) right = LastOtherNear(row, right, r.right, c);
    }
    SolidRows(s.Row(top) + left, stride, bottom - top, right - left, c);
    return RECT{left, top, right, bottom};
}

// A pattern over `r`: each row's eight cells, turned to start at the row's first pixel, are
// stored as a block as often as they fit.
[[gnu::noinline]] void PatternCopy(Surface& s, const RECT& r, const FillSource& src) {
    const int n = r.right - r.left;
    for (int y = r.top; y < r.bottom; ++y) {
        const uint32_t* cells = src.cells + ((y - src.orgY) & 7) * 8;
        const int first = (r.left - src.orgX) & 7;
        Px8 v;
        for (int i = 0; i < 8; ++i)
            v[i] = cells[(first + i) & 7];
        uint32_t* row = s.Row(y) + r.left;
        int i = 0;
        for (; i + 8 <= n; i += 8)
            Store8(row + i, v);
        for (; i < n; ++i)
            row[i] = v[i & 7];
    }
}

// Any other raster operation, pixel by pixel.
[[gnu::noinline]] void RopRect(Surface& s, const RECT& r, const FillSource& src, uint8_t rop) {
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* row = s.Row(y);
        for (int x = r.left; x < r.right; ++x)
            row[x] = Rop3Apply(rop, src.At(x, y), 0, row[x]);
    }
}

// The general path: pixel by pixel, each pixel tested against the whole clip. A copy of one
// colour changes, and reports, only the pixels that differ; anything else reports all it covers.
void PaintPixels(Dc& dc, const RECT& want, const FillSource& src, uint8_t rop) {
    Surface& s = *dc.target.surface;
    const Region& clip = DcClip(dc);
    RECT r = RectIntersection(want, clip.Bounds());
    const bool solidCopy = !src.pattern && rop == 0xF0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            if (!clip.Contains(x, y)) continue;
            uint32_t& px = s.Row(y)[x];
            uint32_t v = Rop3Apply(rop, src.At(x, y), 0, px);
            if (solidCopy && v == px) continue;
            px = v;
            DcAddDamage(dc, RECT{x, y, x + 1, y + 1});
        }
}

} // namespace

void GdiSetFastPaths(bool on) {
    fastPaths = on;
}

namespace {

// A row or a column of one colour over `want` (surface coordinates, one pixel thin), clipped:
// the bevels of frames and icons, drawn as straight lines.
[[gnu::noinline]] void FillThin(Dc& dc, const RECT& want, uint32_t color) {
    const Region& clip = DcClip(dc);
    if (!RectsOverlap(want, dc.clipBounds)) return; // most of an icon's bevel, in a minute's paint
    Surface& s = *dc.target.surface;
    const bool row = want.bottom - want.top == 1;
    for (const RECT& c : clip.Rects()) {
        RECT r = RectIntersection(want, c);
        if (RectIsEmpty(r)) continue;
        DcAddDamage(dc, row ? SolidRow(s, r, color) : SolidColumn(s, r, color));
    }
}

// One colour copied over `want` (surface coordinates), clipped: the fills of text backgrounds,
// which therefore take the shortest way.
void FillSolid(Dc& dc, const RECT& want, uint32_t color) {
    Surface& s = *dc.target.surface;
    for (const RECT& c : DcClip(dc).Rects()) {
        RECT r = RectIntersection(want, c);
        if (RectIsEmpty(r)) continue;
        DcAddDamage(dc, r.right - r.left == 1   ? SolidColumn(s, r, color)
                        : r.bottom - r.top == 1 ? SolidRow(s, r, color)
                                                : SolidCopy(s, r, color));
    }
}

} // namespace

void PaintRect(Dc& dc, int x0, int y0, int x1, int y1, const FillSource& src, uint8_t rop) {
    if (x1 <= x0 || y1 <= y0 || !dc.target.surface) return;
    const RECT want{x0, y0, x1, y1};
    if (!fastPaths) {
        PaintPixels(dc, want, src, rop);
        return;
    }
    if (rop == 0xF0 && !src.pattern) {
        FillSolid(dc, want, src.color);
        return;
    }
    Surface& s = *dc.target.surface;
    for (const RECT& c : DcClip(dc).Rects()) {
        RECT r = RectIntersection(want, c);
        if (RectIsEmpty(r)) continue;
        if (rop == 0xF0)
            PatternCopy(s, r, src);
        else
            RopRect(s, r, src, rop);
        DcAddDamage(dc, r);
    }
}

bool BrushSource(Dc& dc, uint16_t brush, FillSource* out) {
    GdiObject* b = GdiGet(brush, ObjKind::Brush);
    if (!b || b->brushKind == BrushKind::Null) return false;
    *out = FillSource{};
    if (b->brushKind == BrushKind::Pattern) {
        out->pattern = true;
        out->cells = b->pattern.get();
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
// `inside` says the caller has found the point inside the clip already. Returns whether a
// one-pixel dot is damage: it changed the pixel, or the raster operation is not a plain copy
// (a square reports its own).
bool Dot(Dc& dc, const PenInk& ink, const FillSource& src, int x, int y, bool inside) {
    if (ink.width > 1) {
        int x0 = x - ink.width / 2, y0 = y - ink.width / 2;
        PaintRect(dc, x0, y0, x0 + ink.width, y0 + ink.width, src, ink.rop);
        return false;
    }
    if (!inside && !DcClip(dc).Contains(x, y)) return false;
    uint32_t& px = dc.target.surface->Row(y)[x];
    uint32_t v = Rop3Apply(ink.rop, src.color, 0, px);
    if (ink.rop == 0xF0 && v == px) return false;
    px = v;
    return true;
}

// The pixels of a line along a row or a column from (x0, y0) up to, not including, (x1, y1).
inline RECT StraightSpan(int x0, int y0, int x1, int y1) {
    return y0 == y1 ? RECT{std::min(x0, x1 + 1), y0, std::max(x1, x0 + 1), y0 + 1}
                    : RECT{x0, std::min(y0, y1 + 1), x0 + 1, std::max(y1, y0 + 1)};
}

// A line in surface coordinates from (x0, y0) up to, not including, (x1, y1).
void Line(Dc& dc, const PenInk& ink, int x0, int y0, int x1, int y1) {
    if (!dc.target.surface || (x0 == x1 && y0 == y1)) return;
    if (fastPaths && ink.width == 1 && ink.dashes == 0xFF && (y0 == y1 || x0 == x1)) {
        // Straight runs are spans: clipped once per clip rectangle, filled by rows.
        RECT span = StraightSpan(x0, y0, x1, y1);
        if (ink.rop == 0xF0)
            FillThin(dc, span, ink.src.color);
        else
            PaintRect(dc, span.left, span.top, span.right, span.bottom, ink.src, ink.rop);
        return;
    }
    int dx = x1 > x0 ? x1 - x0 : x0 - x1, dy = y1 > y0 ? y1 - y0 : y0 - y1;
    int sx = x1 > x0 ? 1 : -1, sy = y1 > y0 ? 1 : -1;
    int err = dx - dy;
    int x = x0, y = y0;
    FillSource gap = ink.src;
    gap.color = ink.gapColor;
    // The usual case, a thin line wholly inside one clip rectangle, is clipped once.
    RECT box{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1};
    bool inside = false;
    if (fastPaths && ink.width == 1)
        for (const RECT& c : DcClip(dc).Rects())
            if (RectInside(box, c)) {
                inside = true;
                break;
            }
    RECT drawn{0, 0, 0, 0};
    for (int step = 0; x != x1 || y != y1; ++step) {
        bool ink1 = ink.dashes & (1 << (step & 7));
        if ((ink1 || ink.fillGaps) && Dot(dc, ink, ink1 ? ink.src : gap, x, y, inside))
            RectGrow(&drawn, RECT{x, y, x + 1, y + 1});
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
    DcAddDamage(dc, drawn);
}

// Whether a line from (x0, y0) to (x1, y1) (surface coordinates) is a straight copy along a row
// or a column, which a thin solid pen draws as a span: the bevels of frames and icons.
inline bool StraightCopy(const Dc& dc, int x0, int y0, int x1, int y1) {
    return fastPaths && dc.st.rop2 == R2_COPYPEN && dc.target.surface && (x0 == x1) != (y0 == y1);
}

// A line in surface coordinates from (x0, y0) up to, not including, (x1, y1), with the DC's pen:
// a straight copy with a thin solid pen as a span.
[[gnu::noinline]] void PenLine(Dc& dc, int x0, int y0, int x1, int y1) {
    if (StraightCopy(dc, x0, y0, x1, y1)) {
        if (dc.thinPen != dc.st.pen)
            if (GdiObject* pen = GdiGet(dc.st.pen, ObjKind::Pen))
                DcNoteThinPen(dc, dc.st.pen, *pen);
        if (dc.thinPen && dc.thinPen == dc.st.pen) {
            FillThin(dc, StraightSpan(x0, y0, x1, y1), dc.thinPixel);
            return;
        }
    }
    PenInk ink;
    if (PenSource(dc, &ink)) Line(dc, ink, x0, y0, x1, y1);
}

} // namespace

BOOL LineTo(HDC hdc, int x, int y) {
    Dc* dc = DcGet(hdc);
    if (!dc) return FALSE;
    // Coordinates are 16-bit on this platform, which also bounds the work of a stray line.
    x = static_cast<int16_t>(x);
    y = static_cast<int16_t>(y);
    int ox = dc->target.originX, oy = dc->target.originY;
    int x0 = dc->st.pos.x + ox, y0 = dc->st.pos.y + oy, x1 = x + ox, y1 = y + oy;
    dc->st.pos = POINT{x, y};
    if (StraightCopy(*dc, x0, y0, x1, y1) && dc->thinPen && dc->thinPen == dc->st.pen &&
        !dc->clipDirty) {
        // A span of a pen known thin, as PenLine draws it, on a clip already built. Most of an
        // icon's bevel misses the narrow band a minute paints, and needs nothing more.
        const RECT span = StraightSpan(x0, y0, x1, y1);
        if (RectsOverlap(span, dc->clipBounds)) FillThin(*dc, span, dc->thinPixel);
        return TRUE;
    }
    PenLine(*dc, x0, y0, x1, y1);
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
