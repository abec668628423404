// The font mapper and realised fonts: LOGFONT -> face and size, metrics, glyph cache, drawing.
//
// The clock creates and deletes its font every second, so a realised font is cached by its whole
// LOGFONT and lives on; its glyphs are rendered once into its own pixel arena. After warm-up,
// measuring and drawing a string allocate nothing.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <freetype/tttables.h>
#include <span>
#include <unordered_map>

#include "gdi/font_engine.h"
#include "kernel/codec.h"

using fonts::CharMap;
using fonts::Glyph;
using fonts::Source;
using fonts::Strike;

unsigned g_fontEpoch = 1;

namespace {

constexpr int kDefaultHeight = 16; // lfHeight 0: the system font's height
constexpr int kMaxOutlineHeight = 512;

// The cache key: the LOGFONT's bytes with the face name's tail zeroed. Fixed size, so a lookup
// allocates nothing.
struct Key {
    std::array<unsigned char, sizeof(LOGFONT)> bytes;
    bool operator==(const Key& o) const { return bytes == o.bytes; }
};
struct KeyHash {
    size_t operator()(const Key& k) const {
        // Eight bytes at a time (the clock looks its font up every second), the tail zero-filled.
        uint64_t h = 1469598103934665603ull;
        for (size_t i = 0; i < k.bytes.size(); i += 8) {
            uint64_t w = 0;
            std::memcpy(&w, k.bytes.data() + i, std::min<size_t>(8, k.bytes.size() - i));
            h = (h ^ w) * 0x9E3779B97F4A7C15ull;
            h ^= h >> 29;
        }
        return static_cast<size_t>(h);
    }
};

std::unordered_map<Key, RealizedFont*, KeyHash> cache;
// The fonts found last, the latest first, compared before the key is built and hashed: the clock
// creates the same few fonts again every second.
struct Recent {
    LOGFONT lf{};
    RealizedFont* font = nullptr;
};
std::array<Recent, 4> recent;

bool SameLogFont(const LOGFONT& a, const LOGFONT& b) {
    return std::memcmp(&a, &b, offsetof(LOGFONT, lfFaceName)) == 0 &&
           std::strncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE - 1) == 0;
}
// The same bytes throughout, the name's tail too, compared a word at a time: the same font (the
// clock asks with the very same LOGFONT every time), found without a call.
bool SameBytes(const LOGFONT& a, const LOGFONT& b) {
    static_assert(sizeof(LOGFONT) >= 8);
    const auto* p = reinterpret_cast<const unsigned char*>(&a);
    const auto* q = reinterpret_cast<const unsigned char*>(&b);
    uint64_t u, v, differ = 0;
#pragma GCC unroll 8
    for (size_t i = 0; i + 8 < sizeof(LOGFONT); i += 8) {
        std::memcpy(&u, p + i, 8);
        std::memcpy(&v, q + i, 8);
        differ |= u ^ v;
    }
    std::memcpy(&u, p + sizeof(LOGFONT) - 8, 8); // the last word (overlapping the one before)
    std::memcpy(&v, q + sizeof(LOGFONT) - 8, 8);
    return (differ | (u ^ v)) == 0;
}
// Every realised font. GDI keeps one beside a LOGFONT only while the epoch stays, so a font may be
// freed once the epoch has moved on: the least used one when the cache is full (a window resized
// step by step asks for a new size each step). A font the cache forgot is kept, since a caller may
// still compare it with what FontRealize now answers.
std::vector<std::unique_ptr<RealizedFont>> realized;
constexpr size_t kMaxCached = 16;
unsigned long uses = 0;

// The recent font at k, moved to the front: the font asked for again is the one asked for last.
RealizedFont* UseRecent(size_t k) {
    if (k) std::swap(recent[0], recent[k]);
    recent[0].font->lastUse = ++uses;
    return recent[0].font;
}

Key KeyOf(const LOGFONT& lf) {
    LOGFONT k;
    std::memset(&k, 0, sizeof k); // padding bytes too
    k.lfHeight = lf.lfHeight;
    k.lfWidth = lf.lfWidth;
    k.lfEscapement = lf.lfEscapement;
    k.lfOrientation = lf.lfOrientation;
    k.lfWeight = lf.lfWeight;
    k.lfItalic = lf.lfItalic;
    k.lfUnderline = lf.lfUnderline;
    k.lfStrikeOut = lf.lfStrikeOut;
    k.lfCharSet = lf.lfCharSet;
    k.lfOutPrecision = lf.lfOutPrecision;
    k.lfClipPrecision = lf.lfClipPrecision;
    k.lfQuality = lf.lfQuality;
    k.lfPitchAndFamily = lf.lfPitchAndFamily;
    std::memcpy(k.lfFaceName, lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE - 1));
    Key key;
    std::memcpy(key.bytes.data(), &k, sizeof k);
    return key;
}

long Magnitude(int h) {
    return h < 0 ? -static_cast<long>(h) : h;
}

// A bitmap face's size nearest to the request; on a tie the smaller one.
const Strike& NearestStrike(const fonts::Face& face, int lfHeight) {
    long want = lfHeight == 0 ? kDefaultHeight : Magnitude(lfHeight);
    const Strike* best = &face.strikes.front();
    long bestDistance = LONG_MAX;
    for (const Strike& s : face.strikes) {
        long have = lfHeight < 0 ? s.height - s.internalLeading : s.height;
        long d = have > want ? have - want : want - have;
        if (d < bestDistance) {
            best = &s;
            bestDistance = d;
        }
    }
    return *best;
}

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

// The substitute glyph: an empty box, half- or full-width as the bytes it stands for.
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

inline Glyph& GlyphOf(RealizedFont* font, unsigned code) {
    const auto& page = font->pages[(code >> 8) & 0xFF];
    if (page && (*page)[code & 0xFF].ready) return (*page)[code & 0xFF];
    return RenderGlyph(font, code);
}

// Next character of a CP932 string as its code (one byte, or lead << 8 | trail).
inline unsigned NextCode(const unsigned char* text, int* i, int count) {
    if (text[*i] < 0x81) return text[(*i)++]; // never a lead byte: the common case
    int len = fonts::CharLength(text, *i, count);
    unsigned code = len == 2 ? (text[*i] << 8) | text[*i + 1] : text[*i];
    *i += len;
    return code;
}

void FillMetrics(RealizedFont* font) {
    const Strike& s = font->strike;
    const fonts::Face& face = *font->face;
    TEXTMETRIC& tm = font->tm;
    tm = TEXTMETRIC{};
    tm.tmHeight = s.height;
    tm.tmAscent = s.ascent;
    tm.tmDescent = s.height - s.ascent;
    tm.tmInternalLeading = s.internalLeading;
    tm.tmExternalLeading = 0;
    tm.tmAveCharWidth = s.aveWidth;
    tm.tmMaxCharWidth = s.maxWidth;
    tm.tmWeight = FW_NORMAL;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFC;
    tm.tmDefaultChar = '?';
    tm.tmBreakChar = ' ';
    // TMPF_FIXED_PITCH set means a variable pitch, as the platform defines it.
    tm.tmPitchAndFamily = static_cast<BYTE>(face.family | (face.fixedPitch ? 0 : TMPF_FIXED_PITCH) |
                                            (face.outline ? TMPF_VECTOR | TMPF_TRUETYPE : 0));
    tm.tmCharSet = face.charSet;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
}

} // namespace

namespace fonts {

Strike OutlineStrike(Face& face, int lfHeight) {
    Strike s;
    FT_Face ft = face.outlineFace;
    long want = lfHeight == 0 ? kDefaultHeight : Magnitude(lfHeight);
    if (want > kMaxOutlineHeight) want = kMaxOutlineHeight;
    if (want < 2) want = 2;
    if (!ft) return s;
    long upem = ft->units_per_EM > 0 ? ft->units_per_EM : 1000;
    long up = ft->ascender, down = -ft->descender;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
        os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        up = os2->usWinAscent;
        down = os2->usWinDescent;
    }
    long cell = up + down > 0 ? up + down : upem;
    long ppem;
    if (lfHeight < 0) { // character height: the em; the cell grows by the face's leading
        ppem = want;
        s.height = static_cast<int>((ppem * cell + upem / 2) / upem);
    } else {
        s.height = static_cast<int>(want);
        ppem = (want * upem + cell / 2) / cell;
    }
    if (ppem < 1) ppem = 1;
    if (s.height < 1) s.height = 1;
    s.ascent = static_cast<int>((up * s.height + cell / 2) / cell);
    s.internalLeading = s.height > ppem ? s.height - static_cast<int>(ppem) : 0;
    s.aveWidth = static_cast<int>((ppem + 1) / 2);
    if (FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(ppem)) == 0 &&
        FT_Load_Char(ft, 'x', FT_LOAD_TARGET_MONO) == 0)
        s.aveWidth = static_cast<int>((ft->glyph->advance.x + 32) >> 6);
    s.maxWidth = static_cast<int>((ft->max_advance_width * ppem + upem - 1) / upem);
    if (s.maxWidth < s.aveWidth) s.maxWidth = s.aveWidth;
    s.sources.push_back({ft, CharMap::Unicode, static_cast<int>(ppem)});
    return s;
}

void ForgetRealized(const Face* face) {
    // Without a face: a face was added, which changes only the fonts whose name was not found.
    // The others stay, so adding a font does not make every font be realised and kept again.
    ++g_fontEpoch;
    recent = {};
    for (auto it = cache.begin(); it != cache.end();) {
        if (face ? it->second->face == face : it->second->fellBack)
            it = cache.erase(it);
        else
            ++it;
    }
}

} // namespace fonts

namespace {

// Frees the cached font used longest ago.
void EvictOne() {
    auto oldest = cache.begin();
    for (auto it = cache.begin(); it != cache.end(); ++it)
        if (it->second->lastUse < oldest->second->lastUse) oldest = it;
    RealizedFont* font = oldest->second;
    cache.erase(oldest);
    ++g_fontEpoch;
    recent = {};
    realized.erase(std::find_if(realized.begin(), realized.end(),
                                [font](const auto& f) { return f.get() == font; }));
}

RealizedFont* FindOrRealize(const LOGFONT& lf) {
    Key key = KeyOf(lf);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    if (cache.size() >= kMaxCached) EvictOne();

    char name[LF_FACESIZE];
    std::memcpy(name, lf.lfFaceName, LF_FACESIZE);
    name[LF_FACESIZE - 1] = '\0';
    fonts::Face* face = name[0] ? fonts::FindFace(name) : nullptr;
    const bool fellBack = name[0] && !face;
    if (!face) face = fonts::SystemFace(); // an unknown face: the system font at the asked height

    auto font = std::make_unique<RealizedFont>();
    font->face = face;
    font->fellBack = fellBack;
    font->strike = face->outline ? fonts::OutlineStrike(*face, lf.lfHeight)
                                 : NearestStrike(*face, lf.lfHeight);
    int em = font->strike.height - font->strike.internalLeading;
    for (Source src : face->fallback) {
        src.ppem = em > 0 ? em : 1;
        font->strike.sources.push_back(src);
    }
    int half = font->strike.aveWidth > 0 ? font->strike.aveWidth : 1;
    MakeBox(font.get(), half, &font->boxes[0]);
    MakeBox(font.get(), 2 * half, &font->boxes[1]);
    FillMetrics(font.get());

    RealizedFont* result = font.get();
    realized.push_back(std::move(font));
    cache.emplace(key, result);
    return result;
}

} // namespace

namespace {

// A font not asked for with these very bytes lately.
[[gnu::noinline]] RealizedFont* RealizeNotRecent(const LOGFONT& lf) {
    for (size_t k = 0; k < recent.size(); ++k)
        if (recent[k].font && SameLogFont(recent[k].lf, lf)) {
            recent[k].lf = lf; // the same font: these bytes find it on the first look next time
            return UseRecent(k);
        }
    RealizedFont* font = FindOrRealize(lf);
    font->lastUse = ++uses;
    std::move_backward(recent.begin(), recent.end() - 1, recent.end()); // the oldest goes
    recent[0] = Recent{lf, font};
    return font;
}

} // namespace

RealizedFont* FontRealize(const LOGFONT& lf) {
    for (size_t k = 0; k < recent.size(); ++k)
        if (recent[k].font && SameBytes(recent[k].lf, lf)) return UseRecent(k);
    return RealizeNotRecent(lf);
}

size_t FontRealizedCount() {
    return realized.size();
}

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

void FontMetrics(RealizedFont* font, TEXTMETRIC* tm) {
    if (font && tm) *tm = font->tm;
}

void FontFaceName(RealizedFont* font, char out[LF_FACESIZE]) {
    if (!out) return;
    if (!font) {
        std::memset(out, 0, LF_FACESIZE);
        return;
    }
    fonts::CopyFaceName(out, font->face->name);
}

namespace {

// ---- Texts laid out again ---------------------------------------------------------------------
//
// A short text drawn again in the same font (the icon's lines, each struck twice a minute and
// clipped to the columns of the digits that changed) keeps its inked glyphs and their places from
// the first time: a glyph whose ink misses the clip's columns is then passed by without being
// looked up, and the text is measured without a look at its bytes.

constexpr int kMaxShortText = 32; // bytes

// A text of up to kMaxShortText bytes (the clock's face text is 27) as four words, zero after its
// end: a text kept is then found with four compares instead of a loop over its bytes.
struct TextKey {
    uint64_t w[4] = {};
    TextKey(const char* text, int count) { std::memcpy(w, text, static_cast<size_t>(count)); }
};
static_assert(sizeof(TextKey) == kMaxShortText);

struct Layout {
    const RealizedFont* font = nullptr; // null: unused
    unsigned epoch = 0; // the fonts' epoch it was made in (a freed font's glyphs are gone, and its
                        // address may come again)
    int count = 0;
    uint64_t key[4] = {}; // TextKey
    long advance = 0;     // the whole text's
    // The glyphs with ink, in the text's order, their bitmap's left and ink's columns from the pen
    // at the text's start (a glyph stays where it is while its font lives).
    struct Part {
        Glyph* glyph;
        int32_t left, inkLeft, inkRight;
    };
    std::array<Part, kMaxShortText> parts;
    int inked = 0;
    int32_t inkTop = 0, inkBottom = 0; // the rows of their ink from the cell's top

    unsigned long lastUse = 0;
};
std::array<Layout, 4> layouts;
unsigned long layoutUses = 0;

[[gnu::always_inline]] inline Layout* FindLayout(const RealizedFont* font, const TextKey& key,
                                                 int count) {
    for (Layout& l : layouts)
        if (l.key[0] == key.w[0] && l.key[1] == key.w[1] && l.key[2] == key.w[2] &&
            l.key[3] == key.w[3] && l.font == font && l.count == count && l.epoch == g_fontEpoch) {
            l.lastUse = ++layoutUses;
            return &l;
        }
    return nullptr;
}

// Lays the text out in place of the layout used longest ago.
[[gnu::noinline]] const Layout& MakeLayout(RealizedFont* font, const char* text, const TextKey& key,
                                           int count) {
    Layout& l =
        *std::min_element(layouts.begin(), layouts.end(),
                          [](const Layout& a, const Layout& b) { return a.lastUse < b.lastUse; });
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
    l.font = font;
    l.epoch = g_fontEpoch;
    l.count = count;
    std::memcpy(l.key, key.w, sizeof l.key);
    l.advance = pen;
    l.lastUse = ++layoutUses;
    return l;
}

inline const Layout& LayoutOf(RealizedFont* font, const char* text, const TextKey& key, int count) {
    if (const Layout* l = FindLayout(font, key, count)) return *l;
    return MakeLayout(font, text, key, count);
}

} // namespace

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
            count <= kMaxShortText ? FindLayout(font, TextKey(text, count), count) : nullptr)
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
    return Extent(font, LayoutOf(font, text, TextKey(text, count), count).advance);
}

namespace {

// The bits of word k of a glyph row (bit x is column 64 * k + x) for columns [lo, hi).
inline uint64_t Columns(int k, int lo, int hi) {
    int a = std::max(lo - 64 * k, 0), b = std::min(hi - 64 * k, 64);
    if (b <= a) return 0;
    return (b == 64 ? ~uint64_t{0} : (uint64_t{1} << b) - 1) & ~((uint64_t{1} << a) - 1);
}

// Sets the glyph's pixels inside r (surface coordinates, inside the surface and the glyph's
// bitmap at (gx, gy)). Pixels inside `known` (damage already reported) are written blind; the
// others are damage only where they change, so that a neighbour drawn again at the edge of a clip
// around changed characters adds nothing.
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

// Glyphs of more stores are drawn by rows (their offsets would cost more memory than time).
constexpr size_t kMaxGlyphSpots = 4096;
constexpr size_t kMaxFontSpots = size_t{1} << 16;
constexpr uint32_t kTooManySpots = UINT32_MAX;

// Forgets every glyph's runs when text comes for a surface of another width than theirs (or the
// arena is full): once a call, so that a glyph checks its generation only.
inline void SpotsForWidth(RealizedFont* font, int width) {
    if (font->spotsWidth == width && font->spots.size() < kMaxFontSpots) return;
    font->spots.clear();
    font->spotsWidth = width;
    ++font->spotsGen;
}

// Fills in the glyph's runs (Glyph::spots) for a surface font->spotsWidth pixels wide; null when
// they need too many stores.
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
                    g.spotsGen = font->spotsGen;
                    g.spots = kTooManySpots;
                    return nullptr;
                }
            }
    // Each kind padded to a multiple of four by repeating its last store (writing a pixel twice
    // changes nothing), so that Stamp's loops have no remainder.
    for (auto [part, n] : {std::pair{quads, &nq}, std::pair{pairs, &np}, std::pair{singles, &ns}})
        while (*n % 4)
            part[*n] = part[*n - 1], ++*n;
    g.spotsGen = font->spotsGen;
    const size_t n = nq + np + ns;
    if (n > kMaxGlyphSpots) {
        g.spots = kTooManySpots;
        return nullptr;
    }
    if (font->spots.size() + n > kMaxFontSpots) { // a new arena, the old glyphs' offsets stale
        font->spots.clear();
        g.spotsGen = ++font->spotsGen;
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

// The glyph's runs on a surface font->spotsWidth wide (Glyph::spots), or null.
inline const int32_t* SpotsOf(RealizedFont* font, Glyph& g) {
    if (g.spotsGen != font->spotsGen) return MakeSpots(font, g);
    return g.spots == kTooManySpots ? nullptr : font->spots.data() + g.spots;
}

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

// ---- Texts drawn again ------------------------------------------------------------------------
//
// A short text drawn again in the same font on a surface of the same width (the icon's two lines,
// each struck twice a minute, the date all day) is stamped whole from the runs of all its glyphs,
// gathered the first time: one test of its ink box and one set of stores for the whole text.

constexpr size_t kMaxRunSpots = 4096; // stores of the three kinds together

struct TextRun {
    const RealizedFont* font = nullptr; // null: unused
    unsigned epoch = 0;                 // the fonts' epoch it was made in (a freed font's address
                                        // may come again)
    int width = 0;                      // of the surface: the offsets' row stride
    int count = 0;
    uint64_t key[4] = {}; // TextKey
    RECT ink{0, 0, 0, 0}; // the set pixels' bounds, from the text cell's top-left
    // Offsets from ink's top-left, as a glyph's (Glyph::spots): every glyph's quads, then their
    // pairs, then their singles. The storage only grows, so that gathering allocates nothing.
    std::vector<int32_t> spots;
    unsigned quads = 0, pairs = 0, singles = 0;
    unsigned long lastUse = 0;
};
std::array<TextRun, 4> textRuns;
unsigned long textRunUses = 0;

TextRun* FindRun(const RealizedFont* font, int width, const TextKey& key, int count) {
    for (TextRun& r : textRuns)
        if (r.key[0] == key.w[0] && r.key[1] == key.w[1] && r.key[2] == key.w[2] &&
            r.key[3] == key.w[3] && r.font == font && r.count == count && r.width == width &&
            r.epoch == g_fontEpoch) {
            r.lastUse = ++textRunUses;
            return &r;
        }
    return nullptr;
}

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
[[gnu::noinline]] TextRun* MakeRun(RealizedFont* font, const Layout& layout) {
    const int width = font->spotsWidth;
    // First where each inked glyph's ink box starts from the cell's top-left, the counts and the
    // text's ink box; the glyphs' runs stay where they are unless the arena starts anew.
    int32_t at[kMaxShortText];
    const int n = layout.inked;
    unsigned quads = 0, pairs = 0, singles = 0;
    const uint32_t generation = font->spotsGen;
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
    if (font->spotsGen != generation || RectIsEmpty(ink) || quads + pairs + singles > kMaxRunSpots)
        return nullptr;
    TextRun& run =
        *std::min_element(textRuns.begin(), textRuns.end(),
                          [](const TextRun& a, const TextRun& b) { return a.lastUse < b.lastUse; });
    run.font = nullptr;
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
    run.font = font;
    run.epoch = g_fontEpoch;
    run.width = width;
    run.count = layout.count;
    std::memcpy(run.key, layout.key, sizeof run.key);
    run.ink = ink;
    run.quads = quads;
    run.pairs = pairs;
    run.singles = singles;
    run.lastUse = ++textRunUses;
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
    const TextRun* run = FindRun(font, surface.width, key, count);
    if (!run) {
        // Gathered only for a text whose cell starts where it may then be drawn whole.
        const RECT start{x, y, x + 1, y + font->tm.tmHeight};
        if (!RectInside(start, clipRect) || !RectInside(start, screen) ||
            !((damage && RectInside(start, *damage)) ||
              (onFill && RectInside(start, filled->rect))))
            return false;
        SpotsForWidth(font, surface.width);
        run = MakeRun(font, LayoutOf(font, text, key, count));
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

} // namespace

namespace {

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
    SpotsForWidth(font, surface.width);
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
    if (count > kMaxShortText) {
        DrawGlyphs(font, surface, x, y, text, nullptr, count, pixel, clip, damage, filled);
        return;
    }
    const TextKey key(text, count);
    // A short text whose cell starts inside the one clip rectangle: the whole text at once when
    // it fits where nothing need be read. (Not the clock's seconds, clipped to the digits that
    // changed.)
    if (const auto rects = clip.Rects();
        rects.size() == 1 && x >= rects[0].left && y >= rects[0].top &&
        DrawWhole(font, surface, x, y, text, key, count, pixel, rects[0], damage, filled))
        return;
    DrawGlyphs(font, surface, x, y, text, &key, count, pixel, clip, damage, filled);
}

void FontDrawPlain(RealizedFont* font, Surface& surface, int x, int y, const char* text, int count,
                   COLORREF color, const Region& clip, RECT* damage) {
    if (!font || !text || count <= 0) return;
    const uint32_t pixel = PixelFromColorref(color);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    RECT changed{0, 0, 0, 0};
    long pen = x;
    for (int i = 0; i < count;) {
        const Glyph& g = GlyphOf(font, NextCode(bytes, &i, count));
        const uint64_t* bits = font->rowBits.data() + g.rowBits;
        for (int row = 0; row < g.height; ++row)
            for (int col = 0; col < g.width; ++col) {
                if (!(bits[row * g.Words() + (col >> 6)] >> (col & 63) & 1)) continue;
                const long px = pen + g.left + col, py = static_cast<long>(y) + g.top + row;
                if (px < 0 || py < 0 || px >= surface.width || py >= surface.height ||
                    !clip.Contains(static_cast<int>(px), static_cast<int>(py)))
                    continue;
                uint32_t& p = surface.Row(static_cast<int>(py))[px];
                if (p != pixel)
                    RectGrow(&changed, RECT{static_cast<int>(px), static_cast<int>(py),
                                            static_cast<int>(px + 1), static_cast<int>(py + 1)});
                p = pixel;
            }
        pen += g.advance;
    }
    if (damage) RectGrow(damage, changed);
}
