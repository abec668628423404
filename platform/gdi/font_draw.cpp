// Text measured and drawn in a realised font.
//
//   Short texts         the cache key of a text of up to 16 bytes in a font
//   Layouts             a short text's inked glyphs and their places, kept from its first time
//   Measuring           FontMeasure, FontMeasureToDraw
//   Blits               a glyph drawn by rows, clipped, its damage found where pixels change
//   Stamps              a glyph or a whole text drawn from its spots, nothing read
//   Text runs           a short text's spots gathered, to draw it again whole
//   Drawing             FontDraw: the whole text, or glyph by glyph where the clip cuts it
#include <algorithm>
#include <climits>
#include <cstring>
#include <span>

#include "gdi/font_engine.h"
#include "gdi/small_cache.h"

using fonts::Glyph;
using fonts::GlyphOf;
using fonts::NextCode;
using fonts::SpotsForWidth;
using fonts::SpotsOf;

namespace {

// ---- Short texts --------------------------------------------------------------------------------

constexpr int kMaxShortText = 16; // bytes

// A text of up to kMaxShortText bytes in a font: its bytes as two words, zero after its end, and
// the font's generation (which no other font has had, and which moves on when what was made from
// the font may not hold). A text kept is found with a few compares instead of a loop over bytes.
struct TextKey {
    uint64_t text[2] = {};
    uint32_t generation = 0;
    int32_t count = 0;
    TextKey() = default;
    TextKey(const RealizedFont* font, const char* t, int n)
        : generation(font->generation), count(n) {
        std::memcpy(text, t, static_cast<size_t>(n));
    }
    bool operator==(const TextKey& o) const {
        return text[0] == o.text[0] && text[1] == o.text[1] && generation == o.generation &&
               count == o.count;
    }
};
static_assert(sizeof(TextKey::text) == kMaxShortText);

// ---- Layouts ------------------------------------------------------------------------------------
//
// A short text drawn again in the same font (the icon's lines, each struck twice a minute and
// clipped to the columns of the digits that changed) keeps its inked glyphs and their places from
// the first time: a glyph whose ink misses the clip's columns is then passed by without being
// looked up, and the text is measured without a look at its bytes.

struct Layout {
    long advance = 0; // the whole text's
    // The glyphs with ink, in the text's order, their bitmap's left and ink's columns from the pen
    // at the text's start (a glyph stays where it is while its font lives).
    struct Part {
        Glyph* glyph;
        int32_t left, inkLeft, inkRight;
    };
    std::array<Part, kMaxShortText> parts;
    int inked = 0;
    int32_t inkTop = 0, inkBottom = 0; // the rows of their ink from the cell's top
};
SmallCache<TextKey, Layout> layouts;

// Lays the text out in place of the layout used longest ago.
[[gnu::noinline]] const Layout& MakeLayout(RealizedFont* font, const char* text, const TextKey& key,
                                           int count) {
    Layout& l = layouts.Replace(key);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    long pen = 0;
    l.inked = 0;
    l.inkTop = l.inkBottom = 0;
    for (int i = 0; i < count;) {
        Glyph& g = GlyphOf(font, NextCode(bytes, &i, count));
        const long gx = pen + g.left;
        pen += g.advance;
        if (g.inkRight <= g.inkLeft) continue;
        const int32_t top = g.top + g.inkTop, bottom = g.top + g.inkBottom;
        l.inkTop = l.inked == 0 ? top : std::min(l.inkTop, top);
        l.inkBottom = l.inked == 0 ? bottom : std::max(l.inkBottom, bottom);
        l.parts[l.inked++] =
            Layout::Part{&g, static_cast<int32_t>(gx), static_cast<int32_t>(gx + g.inkLeft),
                         static_cast<int32_t>(gx + g.inkRight)};
    }
    l.advance = pen;
    return l;
}

inline const Layout& LayoutOf(RealizedFont* font, const char* text, const TextKey& key, int count) {
    if (const Layout* l = layouts.Find(key)) return *l;
    return MakeLayout(font, text, key, count);
}

} // namespace

// ---- Measuring ----------------------------------------------------------------------------------

namespace {

SIZE Extent(const RealizedFont* font, long width) {
    return SIZE{width > INT_MAX ? INT_MAX : static_cast<int>(width), font->tm.tmHeight};
}

} // namespace

SIZE FontMeasure(RealizedFont* font, const char* text, int count) {
    if (!font) return SIZE{0, 0};
    if (!text || count <= 0) return Extent(font, 0);
    // A text laid out already (one just drawn) is not looked at again; others are not laid out,
    // since a text measured is often never drawn (the breaking of lines measures many).
    if (const Layout* l =
            count <= kMaxShortText ? layouts.Find(TextKey(font, text, count)) : nullptr)
        return Extent(font, l->advance);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    long width = 0;
    for (int i = 0; i < count;)
        width += GlyphOf(font, NextCode(bytes, &i, count)).advance;
    return Extent(font, width);
}

SIZE FontMeasureToDraw(RealizedFont* font, const char* text, int count) {
    if (!font || !text || count <= 0 || count > kMaxShortText)
        return FontMeasure(font, text, count);
    return Extent(font, LayoutOf(font, text, TextKey(font, text, count), count).advance);
}

// ---- Blits --------------------------------------------------------------------------------------

namespace {

// The bits of word k of a glyph row (bit x is column 64 * k + x) for columns [lo, hi).
inline uint64_t Columns(int k, int lo, int hi) {
    int a = std::max(lo - 64 * k, 0), b = std::min(hi - 64 * k, 64);
    if (b <= a) return 0;
    return (b == 64 ? ~uint64_t{0} : (uint64_t{1} << b) - 1) & ~((uint64_t{1} << a) - 1);
}

// Strip k (columns 64k to 64k + 63) of a glyph at (gx, gy) clipped to r: its words from row
// r.top, shifted so that bit 0 is column `base` of the surface, never left of it (r lies inside
// the surface, and the columns left of r are masked off).
struct Strip {
    const uint64_t* word;
    uint32_t* row;
    int shift, base;
    uint64_t columns;
};
inline Strip StripOf(const uint64_t* bits, int k, int gx, const RECT& r, Surface& surface) {
    Strip s;
    s.shift = gx + 64 * k < 0 ? -(gx + 64 * k) : 0;
    s.base = gx + 64 * k + s.shift;
    s.columns = Columns(k, r.left - gx, r.right - gx) >> s.shift;
    s.word = bits + k;
    s.row = surface.Row(r.top) + s.base;
    return s;
}

// Sets the glyph's pixels inside r (surface coordinates, inside the surface and the glyph's
// bitmap at (gx, gy)). Pixels inside `known` (damage already reported) are written blind; the
// others are damage only where they change, so that a neighbour drawn again at the edge of a clip
// around changed characters adds nothing.
[[gnu::always_inline]] inline void BlitGlyph(const RealizedFont* font, const Glyph& g, int gx,
                                             int gy, const RECT& r, Surface& surface,
                                             uint32_t pixel, const RECT& known,
                                             const FilledRect& filled, RECT* changed) {
    const int stride = g.Words(), width = surface.width;
    const uint64_t* const bits =
        font->rowBits.data() + g.rowBits + static_cast<size_t>(r.top - gy) * stride;
    const int firstStrip = (r.left - gx) >> 6, lastStrip = (r.right - 1 - gx) >> 6;
    if (RectInside(r, known)) { // no damage to find
        for (int k = firstStrip; k <= lastStrip; ++k) {
            Strip s = StripOf(bits, k, gx, r, surface);
            for (int n = r.bottom - r.top; n > 0; --n, s.word += stride, s.row += width)
                for (uint64_t b = (*s.word >> s.shift) & s.columns; b; b &= b - 1)
                    s.row[__builtin_ctzll(b)] = pixel;
        }
        return;
    }
    // Inside a rectangle of one other colour every set pixel changes: the damage is the set
    // bits' bounds, with nothing read.
    const bool fresh = filled.pixel != pixel && RectInside(r, filled.rect);
    int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
    for (int k = firstStrip; k <= lastStrip; ++k) {
        Strip s = StripOf(bits, k, gx, r, surface);
        const int base = s.base;
        if (fresh) {
            uint64_t all = 0;
            for (int py = r.top; py < r.bottom; ++py, s.word += stride, s.row += width) {
                const uint64_t w = (*s.word >> s.shift) & s.columns;
                if (!w) continue;
                all |= w;
                minY = std::min(minY, py);
                maxY = std::max(maxY, py);
                for (uint64_t b = w; b; b &= b - 1)
                    s.row[__builtin_ctzll(b)] = pixel;
            }
            if (!all) continue;
            minX = std::min(minX, base + __builtin_ctzll(all));
            maxX = std::max(maxX, base + 63 - __builtin_clzll(all));
            continue;
        }
        const uint64_t inside = Columns(k, known.left - gx, known.right - gx) >> s.shift;
        for (int py = r.top; py < r.bottom; ++py, s.word += stride, s.row += width) {
            const uint64_t w = (*s.word >> s.shift) & s.columns;
            const uint64_t free = py >= known.top && py < known.bottom ? w & inside : 0;
            for (uint64_t b = free; b; b &= b - 1)
                s.row[__builtin_ctzll(b)] = pixel;
            uint64_t set = 0;
            for (uint64_t b = w & ~free; b; b &= b - 1) {
                uint32_t& p = s.row[__builtin_ctzll(b)];
                if (p == pixel) continue;
                p = pixel;
                set |= b & -b;
            }
            if (!set) continue;
            minX = std::min(minX, base + __builtin_ctzll(set));
            maxX = std::max(maxX, base + 63 - __builtin_clzll(set));
            minY = std::min(minY, py);
            maxY = std::max(maxY, py);
        }
    }
    if (minX <= maxX) RectGrow(changed, RECT{minX, minY, maxX + 1, maxY + 1});
}

// ---- Stamps -------------------------------------------------------------------------------------

// Calls put(offset) for n offsets from o (n a multiple of four), four to a loop; gives the offset
// after them.
template <typename Put>
[[gnu::always_inline]] inline const int32_t* EachSpot(const int32_t* o, unsigned n, Put put) {
    for (const int32_t* const end = o + n; o < end; o += 4) {
        put(o[0]);
        put(o[1]);
        put(o[2]);
        put(o[3]);
    }
    return o;
}

// Writes runs at base: a store of four pixels at each of `quads`, of two at each of `pairs`, of
// one at each of `singles` (each count a multiple of four).
[[gnu::always_inline]] inline void Stamp(uint32_t* base, const int32_t* quads, unsigned nq,
                                         const int32_t* pairs, unsigned np, const int32_t* singles,
                                         unsigned ns, uint32_t pixel) {
    const uint32_t four[4] = {pixel, pixel, pixel, pixel};
    EachSpot(quads, nq, [&](int32_t at) { std::memcpy(base + at, four, sizeof four); });
    EachSpot(pairs, np, [&](int32_t at) { std::memcpy(base + at, four, 2 * sizeof(uint32_t)); });
    EachSpot(singles, ns, [&](int32_t at) { base[at] = pixel; });
}

// The same for a glyph's runs, which lie one kind after the other from o.
[[gnu::always_inline]] inline void Stamp(uint32_t* base, const int32_t* o, const Glyph& g,
                                         uint32_t pixel) {
    Stamp(base, o, g.quads, o + g.quads, g.pairs, o + g.quads + g.pairs, g.singles, pixel);
}

// Draws a glyph whose whole ink box lies inside the clip and the surface and needs no pixel read:
// inside damage already reported (`blind`), or else inside a rectangle of one other colour, where
// every set pixel changes, so the damage is the ink box (the set pixels' bounds). False when the
// glyph is drawn by rows.
[[gnu::always_inline]] inline bool StampGlyph(RealizedFont* font, Glyph& g, const RECT& ink,
                                              Surface& surface, uint32_t pixel, bool blind,
                                              RECT* changed) {
    const int32_t* spots = SpotsOf(font, g);
    if (!spots) return false;
    Stamp(surface.Row(ink.top) + ink.left, spots, g, pixel);
    if (!blind) RectGrow(changed, ink);
    return true;
}

// ---- Text runs ----------------------------------------------------------------------------------
//
// A short text drawn again in the same font on a surface of the same width (the icon's two lines,
// each struck twice a minute, the date all day) is stamped whole from the runs of all its glyphs,
// gathered the first time: one test of its ink box and one set of stores for the whole text. The
// font's generation moves on when its spots are laid out for another width, and with it the key.

constexpr size_t kMaxRunSpots = 4096; // stores of the three kinds together

struct TextRun {
    RECT ink{0, 0, 0, 0}; // the set pixels' bounds, from the text cell's top-left
    // Offsets from ink's top-left, as a glyph's (Glyph::spots): every glyph's quads, then their
    // pairs, then their singles. The storage only grows, so that gathering allocates nothing.
    std::vector<int32_t> spots;
    unsigned quads = 0, pairs = 0, singles = 0;
};
SmallCache<TextKey, TextRun> textRuns;

// `n` offsets from `from` (a multiple of four), each moved by `shift`, to `to`, four at a time;
// gives the end of those written.
inline int32_t* Shifted(const int32_t* from, unsigned n, int32_t shift, int32_t* to) {
    typedef int32_t Four __attribute__((vector_size(16)));
    const Four by = {shift, shift, shift, shift};
    for (unsigned i = 0; i < n; i += 4) {
        Four v;
        std::memcpy(&v, from + i, sizeof v);
        v += by;
        std::memcpy(to + i, &v, sizeof v);
    }
    return to + n;
}

// Gathers the laid out text's runs in place of the run used longest ago (font->spotsWidth wide);
// null when the text has no ink, or a glyph of it is drawn by rows.
[[gnu::noinline]] TextRun* MakeRun(RealizedFont* font, const Layout& layout, const TextKey& key) {
    const int width = font->spotsWidth;
    // First where each inked glyph's ink box starts from the cell's top-left, the counts and the
    // text's ink box; the glyphs' runs stay where they are unless the arena starts anew.
    int32_t at[kMaxShortText];
    const int n = layout.inked;
    unsigned quads = 0, pairs = 0, singles = 0;
    const uint32_t generation = font->generation; // moves on if the arena starts anew
    RECT ink{0, 0, 0, 0};
    for (int k = 0; k < n; ++k) {
        const Layout::Part& part = layout.parts[k];
        Glyph& g = *part.glyph;
        if (!SpotsOf(font, g)) return nullptr;
        const RECT box{part.inkLeft, g.top + g.inkTop, part.inkRight, g.top + g.inkBottom};
        RectGrow(&ink, box);
        at[k] = box.top * width + box.left;
        quads += g.quads;
        pairs += g.pairs;
        singles += g.singles;
    }
    if (font->generation != generation || RectIsEmpty(ink) ||
        quads + pairs + singles > kMaxRunSpots)
        return nullptr;
    TextRun& run = textRuns.Replace(key);
    if (run.spots.size() < quads + pairs + singles) run.spots.resize(quads + pairs + singles);
    int32_t* q = run.spots.data();
    int32_t* p = q + quads;
    int32_t* s = p + pairs;
    const int32_t back = ink.top * width + ink.left;
    for (int k = 0; k < n; ++k) {
        const Glyph& g = *layout.parts[k].glyph;
        const int32_t* from = font->spots.data() + g.spots;
        const int32_t shift = at[k] - back;
        q = Shifted(from, g.quads, shift, q);
        p = Shifted(from + g.quads, g.pairs, shift, p);
        s = Shifted(from + g.quads + g.pairs, g.singles, shift, s);
    }
    run.ink = ink;
    run.quads = quads;
    run.pairs = pairs;
    run.singles = singles;
    return &run;
}

// Draws the whole text from its runs when its ink box lies inside the clip rectangle and the
// surface, and inside `damage` already reported (no damage to find) or on `filled` in another
// colour (every set pixel changes: the damage is the ink box). False when it does not.
bool DrawWhole(RealizedFont* font, Surface& surface, int x, int y, const char* text,
               const TextKey& key, int count, uint32_t pixel, const RECT& clipRect, RECT* damage,
               const FilledRect* filled) {
    const RECT screen{0, 0, surface.width, surface.height};
    const bool onFill = filled && filled->pixel != pixel;
    const TextRun* run = textRuns.Find(key);
    if (!run) {
        // Gathered only for a text whose cell starts where it may then be drawn whole.
        const RECT start{x, y, x + 1, y + font->tm.tmHeight};
        if (!RectInside(start, clipRect) || !RectInside(start, screen) ||
            !((damage && RectInside(start, *damage)) ||
              (onFill && RectInside(start, filled->rect))))
            return false;
        run = MakeRun(font, LayoutOf(font, text, key, count), key);
        if (!run) return false;
    }
    const RECT ink{run->ink.left + x, run->ink.top + y, run->ink.right + x, run->ink.bottom + y};
    if (!RectInside(ink, clipRect) || !RectInside(ink, screen)) return false;
    const bool known = damage && RectInside(ink, *damage);
    if (!known && !(onFill && RectInside(ink, filled->rect))) return false;
    const int32_t* q = run->spots.data();
    Stamp(surface.Row(ink.top) + ink.left, q, run->quads, q + run->quads, run->pairs,
          q + run->quads + run->pairs, run->singles, pixel);
    if (!known && damage) RectGrow(damage, ink);
    return true;
}

// ---- Drawing ------------------------------------------------------------------------------------

// What one FontDraw call draws with.
struct DrawCall {
    RealizedFont* font;
    Surface& surface;
    uint32_t pixel;
    const Region& clip;
    bool single; // the clip is one rectangle (its bounds)
    RECT bounds; // the clip's, inside the surface
    RECT known;  // damage already reported
    const FilledRect& fill;
    RECT* changed;
};

// A glyph that cannot be drawn whole from its runs (cut by the clip or the surface, or needing
// reads) and has ink inside the clip's bounds.
[[gnu::noinline]] void DrawCut(const DrawCall& c, Glyph& g, long gx, long gy, const RECT& ink) {
    const RECT& bounds = c.bounds;
    const auto& rects = c.clip.Rects();
    if (c.single) {
        BlitGlyph(c.font, g, static_cast<int>(gx), static_cast<int>(gy),
                  RectIntersection(ink, bounds), c.surface, c.pixel, c.known, c.fill, c.changed);
        return;
    }
    // The rectangles do not overlap: one holding the whole ink box is the only one to draw.
    if (RectInside(ink, bounds) && std::any_of(rects.begin(), rects.end(),
                                               [&](const RECT& r) { return RectInside(ink, r); })) {
        const bool whollyKnown = RectInside(ink, c.known);
        if ((whollyKnown || (c.fill.pixel != c.pixel && RectInside(ink, c.fill.rect))) &&
            StampGlyph(c.font, g, ink, c.surface, c.pixel, whollyKnown, c.changed))
            return;
    }
    for (const RECT& r : rects) {
        RECT part = RectIntersection(RectIntersection(r, ink), bounds);
        if (!RectIsEmpty(part))
            BlitGlyph(c.font, g, static_cast<int>(gx), static_cast<int>(gy), part, c.surface,
                      c.pixel, c.known, c.fill, c.changed);
    }
}

// A glyph with ink at (gx, gy) whose ink meets the clip's columns: with one clip rectangle, drawn
// whole from its runs where that needs no pixel read (inside damage already reported, or inside a
// rectangle of one other colour), else by rows.
[[gnu::always_inline]] inline void DrawGlyph(const DrawCall& c, Glyph& g, long gx, long gy) {
    const RECT& bounds = c.bounds;
    // Nothing to draw unless the ink box meets the clip's rows as well.
    if (gy + g.inkTop >= bounds.bottom || gy + g.inkBottom <= bounds.top) return;
    const RECT ink{static_cast<int>(gx + g.inkLeft), static_cast<int>(gy + g.inkTop),
                   static_cast<int>(gx + g.inkRight), static_cast<int>(gy + g.inkBottom)};
    if (c.single && RectInside(ink, bounds)) {
        const bool blind = RectInside(ink, c.known);
        if ((blind || (c.fill.pixel != c.pixel && RectInside(ink, c.fill.rect))) &&
            StampGlyph(c.font, g, ink, c.surface, c.pixel, blind, c.changed))
            return;
    }
    DrawCut(c, g, gx, gy, ink);
}

// Glyph by glyph, those whose ink misses the clip's columns passed by (most of those around the
// changed characters of a text drawn again): a short text from its layout, a longer one from its
// bytes.
[[gnu::always_inline]] inline void DrawGlyphs(RealizedFont* font, Surface& surface, int x, int y,
                                              const char* text, const TextKey* key, int count,
                                              uint32_t pixel, const Region& clip, RECT* damage,
                                              const FilledRect* filled) {
    const RECT screen{0, 0, surface.width, surface.height};
    const auto rects = clip.Rects();
    const bool single = rects.size() == 1;
    const RECT bounds = RectIntersection(single ? rects[0] : clip.Bounds(), screen);
    if (RectIsEmpty(bounds)) return;
    const Layout* layout = key ? &LayoutOf(font, text, *key, count) : nullptr;
    // A text whose ink misses the clip's rows (an icon's other line) draws nothing.
    if (layout && (static_cast<long>(y) + layout->inkTop >= bounds.bottom ||
                   static_cast<long>(y) + layout->inkBottom <= bounds.top))
        return;
    static const FilledRect kNothingFilled;
    RECT changed{0, 0, 0, 0};
    const DrawCall call{font,
                        surface,
                        pixel,
                        clip,
                        single,
                        bounds,
                        damage ? *damage : RECT{0, 0, 0, 0},
                        filled ? *filled : kNothingFilled,
                        &changed};
    if (layout) {
        // The clip's columns from the pen at the text's start.
        const long from = bounds.left - static_cast<long>(x),
                   to = bounds.right - static_cast<long>(x);
        for (const Layout::Part& p : std::span(layout->parts.data(), layout->inked))
            if (p.inkLeft < to && p.inkRight > from)
                DrawGlyph(call, *p.glyph, x + static_cast<long>(p.left),
                          static_cast<long>(y) + p.glyph->top);
    } else {
        const auto* bytes = reinterpret_cast<const unsigned char*>(text);
        long pen = x;
        for (int i = 0; i < count;) {
            Glyph& g = GlyphOf(font, NextCode(bytes, &i, count));
            const long gx = pen + g.left;
            pen += g.advance;
            if (gx + g.inkLeft < bounds.right && gx + g.inkRight > bounds.left &&
                g.inkRight > g.inkLeft)
                DrawGlyph(call, g, gx, static_cast<long>(y) + g.top);
        }
    }
    if (damage) RectGrow(damage, changed);
}

} // namespace

void FontDraw(RealizedFont* font, Surface& surface, int x, int y, const char* text, int count,
              COLORREF color, const Region& clip, RECT* damage, const FilledRect* filled) {
    if (!font || !text || count <= 0 || clip.Empty()) return;
    const uint32_t pixel = PixelFromColorref(color);
    SpotsForWidth(font, surface.width); // before the key: it holds the font's generation
    if (count > kMaxShortText) {
        DrawGlyphs(font, surface, x, y, text, nullptr, count, pixel, clip, damage, filled);
        return;
    }
    const TextKey key(font, text, count);
    // A short text whose cell starts inside the one clip rectangle: the whole text at once when
    // it fits where nothing need be read. (Not the clock's seconds, clipped to the digits that
    // changed.)
    if (const auto rects = clip.Rects();
        rects.size() == 1 && x >= rects[0].left && y >= rects[0].top &&
        DrawWhole(font, surface, x, y, text, key, count, pixel, rects[0], damage, filled))
        return;
    DrawGlyphs(font, surface, x, y, text, &key, count, pixel, clip, damage, filled);
}
