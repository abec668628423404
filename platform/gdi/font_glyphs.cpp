// The glyph store: each realised font's glyphs, rendered once into its own rows of bits.
//
//   Character codes     CP932 to each source's charmap (Unicode, JIS X 0201, JIS X 0208, bytes)
//   Rows and ink        bitmaps stored as 64-bit row words, their set pixels' bounds found
//   Rendering           the first source that has the character; the substitute box otherwise
//   Spots               a glyph's runs as store offsets for one surface width (drawing whole)
//   Glyph metrics       ABC widths and glyph metrics, the glyph's rows for drawing pixel by pixel
//
// After warm-up a glyph is a page lookup: measuring and drawing allocate nothing.
#include <algorithm>
#include <cstring>
#include <utility>

#include "gdi/font_engine.h"
#include "kernel/codec.h"

using fonts::CharMap;
using fonts::Glyph;
using fonts::Source;
using fonts::Strike;

namespace {

// ---- Character codes ----------------------------------------------------------------------------

unsigned JisFromSjis(unsigned code) {
    unsigned s1 = code >> 8, s2 = code & 0xFF;
    if (s1 >= 0xE0) s1 -= 0x40;
    unsigned row = (s1 - 0x81) * 2 + 0x21, cell;
    if (s2 >= 0x9F) {
        ++row;
        cell = s2 - 0x9F + 0x21;
    } else {
        cell = s2 - 0x40 + 0x21 - (s2 >= 0x80 ? 1 : 0);
    }
    if (row > 0x7E) return 0; // user-defined and vendor rows: not in JIS X 0208
    return (row << 8) | cell;
}

uint32_t SourceCode(CharMap map, unsigned code) {
    // Single bytes CP932 leaves unassigned (0x80, 0xA0, 0xFD to 0xFF) have no glyph anywhere.
    if (code >= 0x80 && code <= 0xFF && (code < 0xA1 || code > 0xDF)) return 0;
    switch (map) {
    case CharMap::Unicode: return codec::Cp932CharToUnicode(code);
    case CharMap::Jis0201:
    case CharMap::Bytes: return code <= 0xFF ? code : 0;
    case CharMap::Jis0208: return code > 0xFF ? JisFromSjis(code) : 0;
    }
    return 0;
}

// ---- Rows and ink -------------------------------------------------------------------------------

// Room for the glyph's rows (zeroed) at the end of the font's, its size set.
uint64_t* NewRows(RealizedFont* font, int width, int height, Glyph* g) {
    g->width = static_cast<int16_t>(width);
    g->height = static_cast<int16_t>(height);
    g->rowBits = static_cast<uint32_t>(font->rowBits.size());
    font->rowBits.resize(font->rowBits.size() + static_cast<size_t>(g->Words()) * height);
    return font->rowBits.data() + g->rowBits;
}

// Stores a bitmap as row words (threshold 128 for grey bitmaps) and finds its ink box.
template <typename IsSet>
void StoreRows(RealizedFont* font, int width, int height, IsSet isSet, Glyph* g) {
    uint64_t* out = NewRows(font, width, height, g);
    const int words = g->Words();
    int left = width, top = height, right = 0, bottom = 0;
    for (int y = 0; y < height; ++y, out += words)
        for (int x = 0; x < width; ++x)
            if (isSet(x, y)) {
                out[x >> 6] |= uint64_t{1} << (x & 63);
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
    if (right <= left) left = top = right = bottom = 0;
    g->inkLeft = static_cast<int16_t>(left);
    g->inkTop = static_cast<int16_t>(top);
    g->inkRight = static_cast<int16_t>(right);
    g->inkBottom = static_cast<int16_t>(bottom);
}

// Each byte's bits in the other order: a mono bitmap's leftmost pixel is its byte's top bit.
constexpr auto kReversedBits = [] {
    std::array<uint8_t, 256> r{};
    for (int b = 0; b < 256; ++b)
        for (int i = 0; i < 8; ++i)
            if (b & (1 << i)) r[b] |= static_cast<uint8_t>(0x80 >> i);
    return r;
}();

constexpr unsigned kMonoWords = 16; // of a row: wider bitmaps go pixel by pixel

// A mono bitmap, a byte at a time (a glyph's first drawing is mostly this): the same rows and ink
// box as StoreRows finds pixel by pixel.
void StoreMonoRows(RealizedFont* font, const FT_Bitmap& bm, int pitch, Glyph* g) {
    const int width = static_cast<int>(bm.width), height = static_cast<int>(bm.rows);
    uint64_t* out = NewRows(font, width, height, g);
    const int words = g->Words();
    const int bytes = (width + 7) / 8;
    int top = height, bottom = 0;
    uint64_t columns[kMonoWords] = {}; // every row's bits together, word by word
    for (int y = 0; y < height; ++y, out += words) {
        const unsigned char* row = bm.buffer + static_cast<size_t>(y) * pitch;
        uint64_t any = 0;
        for (int j = 0; j < bytes; ++j) {
            uint64_t b = kReversedBits[row[j]];
            if (8 * j + 8 > width) b &= (uint64_t{1} << (width - 8 * j)) - 1;
            out[j >> 3] |= b << (8 * (j & 7));
            any |= b;
        }
        if (!any) continue;
        for (int k = 0; k < words; ++k)
            columns[k] |= out[k];
        top = std::min(top, y);
        bottom = y + 1;
    }
    int left = 0, right = 0;
    if (bottom > top) {
        int k = 0;
        while (!columns[k])
            ++k;
        left = 64 * k + __builtin_ctzll(columns[k]);
        k = words - 1;
        while (!columns[k])
            --k;
        right = 64 * k + 64 - __builtin_clzll(columns[k]);
    } else {
        top = bottom = 0;
    }
    g->inkLeft = static_cast<int16_t>(left);
    g->inkTop = static_cast<int16_t>(top);
    g->inkRight = static_cast<int16_t>(right);
    g->inkBottom = static_cast<int16_t>(bottom);
}

void StoreBitmap(RealizedFont* font, const FT_Bitmap& bm, Glyph* g) {
    const int pitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
    if (bm.pixel_mode == FT_PIXEL_MODE_MONO && bm.width <= 64 * kMonoWords) {
        StoreMonoRows(font, bm, pitch, g);
        return;
    }
    StoreRows(
        font, static_cast<int>(bm.width), static_cast<int>(bm.rows),
        [&](int x, int y) {
            const unsigned char* row = bm.buffer + static_cast<size_t>(y) * pitch;
            return row[x] >= 128;
        },
        g);
}

// ---- Rendering ----------------------------------------------------------------------------------

bool RenderFrom(RealizedFont* font, const Source& src, unsigned code, Glyph* g) {
    uint32_t c = SourceCode(src.map, code);
    if (c == 0) return false;
    FT_Face face = src.face;
    if (!face && !src.lazyPath.empty()) face = fonts::OpenFace(src.lazyPath, 0);
    if (!face) return false;
    FT_UInt index = FT_Get_Char_Index(face, c);
    if (index == 0) return false;
    g_fontFilesRead = true;
    FT_Error e = src.ppem > 0 ? FT_Set_Pixel_Sizes(face, 0, src.ppem) : FT_Select_Size(face, 0);
    if (e != 0) return false;
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME))
        return false;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO))
        return false;
    if (slot->bitmap.pixel_mode != FT_PIXEL_MODE_MONO &&
        slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return false;
    StoreBitmap(font, slot->bitmap, g);
    g->left = static_cast<int16_t>(slot->bitmap_left);
    g->top = static_cast<int16_t>(font->strike.ascent - slot->bitmap_top);
    g->advance = static_cast<int16_t>((slot->advance.x + 32) >> 6);
    return true;
}

// ---- Spots --------------------------------------------------------------------------------------

// Glyphs of more stores are drawn by rows (their offsets would cost more memory than time).
constexpr size_t kMaxGlyphSpots = 4096;

uint32_t generations = 0;

} // namespace

namespace fonts {

uint32_t NewGeneration() {
    return ++generations;
}

void MakeBox(RealizedFont* font, int cellWidth, Glyph* g) {
    const Strike& s = font->strike;
    g->advance = static_cast<int16_t>(cellWidth);
    g->left = 1;
    g->top = static_cast<int16_t>(s.internalLeading + 1);
    const int w = cellWidth > 3 ? cellWidth - 2 : 1;
    const int h = s.height - s.internalLeading - 3 > 1 ? s.height - s.internalLeading - 3 : 1;
    StoreRows(
        font, w, h, [&](int x, int y) { return y == 0 || x == 0 || y == h - 1 || x == w - 1; }, g);
    g->ready = true;
}

[[gnu::noinline]] Glyph& RenderGlyph(RealizedFont* font, unsigned code) {
    auto& page = font->pages[(code >> 8) & 0xFF];
    if (!page) page = std::make_unique<std::array<Glyph, 256>>();
    Glyph& g = (*page)[code & 0xFF];
    if (g.ready) return g;
    for (const Source& src : font->strike.sources)
        if (RenderFrom(font, src, code, &g)) {
            g.ready = true;
            return g;
        }
    g = font->boxes[code > 0xFF ? 1 : 0];
    return g;
}

[[gnu::noinline]] const int32_t* MakeSpots(RealizedFont* font, Glyph& g) {
    const int width = font->spotsWidth;
    // Gathered here first (text is drawn on one thread, and the room is kept for the next glyph),
    // each kind apart. A kind has at most a store a pixel and one a row, and padding; gathering
    // stops once there are more than a glyph may have, which a run passes by at most 17.
    const size_t rows = static_cast<size_t>(g.inkBottom - g.inkTop);
    const size_t room = std::min(rows * (g.inkRight - g.inkLeft + 1) + 4, kMaxGlyphSpots + 24);
    static std::vector<int32_t> gathered;
    if (gathered.size() < 3 * room) gathered.resize(3 * room);
    int32_t* const quads = gathered.data();
    int32_t* const pairs = quads + room;
    int32_t* const singles = pairs + room;
    size_t nq = 0, np = 0, ns = 0;
    // A run [s, e) of length 1 is a single store, of 2 or 3 two pairs (overlapping for 3), of 4
    // or more quads, the last one ending at e.
    const int stride = g.Words();
    const uint64_t* bits =
        font->rowBits.data() + g.rowBits + static_cast<size_t>(g.inkTop) * stride;
    for (int y = 0; y < g.inkBottom - g.inkTop; ++y)
        for (int k = 0; k < stride; ++k, ++bits)
            for (uint64_t b = *bits; b;) {
                const int s = __builtin_ctzll(b);
                const uint64_t past = b + (b & -b); // the run's bits carried into the bit after it
                const int e = past ? __builtin_ctzll(past) : 64;
                b &= past;
                const int32_t at = y * width + 64 * k - g.inkLeft;
                if (e - s == 1) {
                    singles[ns++] = at + s;
                } else if (e - s < 4) {
                    pairs[np++] = at + s;
                    if (e - s == 3) pairs[np++] = at + e - 2;
                } else {
                    for (int q = s; q + 4 <= e; q += 4)
                        quads[nq++] = at + q;
                    if ((e - s) % 4) quads[nq++] = at + e - 4;
                }
                if (nq + np + ns > kMaxGlyphSpots) {
                    g.generation = font->generation;
                    g.spots = kTooManySpots;
                    return nullptr;
                }
            }
    // Each kind padded to a multiple of four by repeating its last store (writing a pixel twice
    // changes nothing), so that Stamp's loops have no remainder.
    for (auto [part, n] : {std::pair{quads, &nq}, std::pair{pairs, &np}, std::pair{singles, &ns}})
        while (*n % 4)
            part[*n] = part[*n - 1], ++*n;
    g.generation = font->generation;
    const size_t n = nq + np + ns;
    if (n > kMaxGlyphSpots) {
        g.spots = kTooManySpots;
        return nullptr;
    }
    if (font->spots.size() + n > kMaxFontSpots) { // a new arena, the old glyphs' offsets stale
        font->spots.clear();
        g.generation = font->generation = NewGeneration();
    }
    g.spots = static_cast<uint32_t>(font->spots.size());
    g.quads = static_cast<uint16_t>(nq);
    g.pairs = static_cast<uint16_t>(np);
    g.singles = static_cast<uint16_t>(ns);
    font->spots.resize(g.spots + n);
    int32_t* out = font->spots.data() + g.spots;
    // (copy_n, not memcpy: a glyph without runs leaves the arena empty, its data null)
    std::copy_n(quads, nq, out);
    std::copy_n(pairs, np, out + nq);
    std::copy_n(singles, ns, out + nq + np);
    return out;
}

} // namespace fonts

// ---- Glyph metrics ------------------------------------------------------------------------------

using fonts::GlyphOf;

void FontCharABC(RealizedFont* font, unsigned code, ABC* abc) {
    *abc = ABC{0, 0, 0};
    if (!font) return;
    const Glyph& g = GlyphOf(font, code);
    if (g.inkRight > g.inkLeft) {
        abc->abcA = g.left + g.inkLeft;
        abc->abcB = static_cast<UINT>(g.inkRight - g.inkLeft);
        abc->abcC = g.advance - abc->abcA - static_cast<int>(abc->abcB);
    } else {
        abc->abcC = g.advance;
    }
}

void FontGlyphMetrics(RealizedFont* font, unsigned code, GLYPHMETRICS* gm) {
    *gm = GLYPHMETRICS{};
    if (!font) return;
    const Glyph& g = GlyphOf(font, code);
    gm->gmCellIncX = g.advance;
    if (g.inkRight <= g.inkLeft || g.inkBottom <= g.inkTop) return; // no ink: an empty box
    gm->gmBlackBoxX = static_cast<UINT>(g.inkRight - g.inkLeft);
    gm->gmBlackBoxY = static_cast<UINT>(g.inkBottom - g.inkTop);
    // The cell's top is the ascent above the baseline.
    gm->gmptGlyphOrigin = POINT{g.left + g.inkLeft, font->tm.tmAscent - (g.top + g.inkTop)};
}

GlyphRows FontNextGlyphRows(RealizedFont* font, const char* text, int* i, int count) {
    const Glyph& g =
        GlyphOf(font, fonts::NextCode(reinterpret_cast<const unsigned char*>(text), i, count));
    return GlyphRows{
        font->rowBits.data() + g.rowBits, g.Words(), g.width, g.height, g.left, g.top, g.advance};
}
