// The font mapper and realised fonts: LOGFONT -> face and size, metrics, glyph cache, drawing.
//
// The clock creates and deletes its font every second, so a realised font is cached by its whole
// LOGFONT and lives on; its glyphs are rendered once into its own pixel arena. After warm-up,
// measuring and drawing a string allocate nothing.
#include <algorithm>
#include <climits>
#include <cstring>
#include <freetype/tttables.h>
#include <unordered_map>

#include "gdi/font_engine.h"
#include "kernel/codec.h"

using fonts::CharMap;
using fonts::Glyph;
using fonts::Source;
using fonts::Strike;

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
unsigned epoch = 1;                                  // FontRealizeEpoch
std::vector<std::unique_ptr<RealizedFont>> realized; // never freed: GDI may hold any of them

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

void StoreBitmap(RealizedFont* font, const FT_Bitmap& bm, Glyph* g) {
    g->width = static_cast<int16_t>(bm.width);
    g->height = static_cast<int16_t>(bm.rows);
    g->offset = static_cast<uint32_t>(font->pixels.size());
    font->pixels.resize(font->pixels.size() + static_cast<size_t>(bm.width) * bm.rows);
    uint8_t* out = font->pixels.data() + g->offset;
    int pitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
    for (unsigned y = 0; y < bm.rows; ++y) {
        const unsigned char* row = bm.buffer + static_cast<size_t>(y) * pitch;
        for (unsigned x = 0; x < bm.width; ++x) {
            bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] & (0x80 >> (x & 7))) != 0
                                                          : row[x] >= 128;
            *out++ = on ? 1 : 0;
        }
    }
}

// The glyph's ink box and, when it is narrow enough, its rows as bit words.
void FindInk(RealizedFont* font, Glyph* g) {
    int left = g->width, top = g->height, right = 0, bottom = 0;
    const bool bits = g->width <= 64;
    g->rowBits = bits ? static_cast<uint32_t>(font->rowBits.size()) : Glyph::kNoRowBits;
    const uint8_t* m = font->pixels.data() + g->offset;
    for (int y = 0; y < g->height; ++y) {
        uint64_t word = 0;
        for (int x = 0; x < g->width; ++x)
            if (m[y * g->width + x]) {
                if (bits) word |= uint64_t{1} << x; // wider glyphs keep no bit words
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
        if (bits) font->rowBits.push_back(word);
    }
    if (right <= left) left = top = right = bottom = 0;
    g->inkLeft = static_cast<int16_t>(left);
    g->inkTop = static_cast<int16_t>(top);
    g->inkRight = static_cast<int16_t>(right);
    g->inkBottom = static_cast<int16_t>(bottom);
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
    FindInk(font, g);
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
    g->width = static_cast<int16_t>(cellWidth > 3 ? cellWidth - 2 : 1);
    int h = s.height - s.internalLeading - 3;
    g->height = static_cast<int16_t>(h > 1 ? h : 1);
    g->offset = static_cast<uint32_t>(font->pixels.size());
    for (int y = 0; y < g->height; ++y)
        for (int x = 0; x < g->width; ++x)
            font->pixels.push_back(y == 0 || x == 0 || y == g->height - 1 || x == g->width - 1);
    FindInk(font, g);
    g->ready = true;
}

const Glyph& GlyphOf(RealizedFont* font, unsigned code) {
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

// Next character of a CP932 string as its code (one byte, or lead << 8 | trail).
unsigned NextCode(const unsigned char* text, int* i, int count) {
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
    ++epoch;
    for (auto it = cache.begin(); it != cache.end();) {
        if (face ? it->second->face == face : it->second->fellBack)
            it = cache.erase(it);
        else
            ++it;
    }
}

} // namespace fonts

RealizedFont* FontRealize(const LOGFONT& lf) {
    Key key = KeyOf(lf);
    if (auto it = cache.find(key); it != cache.end()) return it->second;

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

unsigned FontRealizeEpoch() {
    return epoch;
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

SIZE FontMeasure(RealizedFont* font, const char* text, int count) {
    if (!font) return SIZE{0, 0};
    SIZE size{0, font->tm.tmHeight};
    if (!text || count <= 0) return size;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    long width = 0;
    for (int i = 0; i < count;)
        width += GlyphOf(font, NextCode(bytes, &i, count)).advance;
    size.cx = width > INT_MAX ? INT_MAX : static_cast<int>(width);
    return size;
}

void FontDraw(RealizedFont* font, Surface& surface, int x, int y, const char* text, int count,
              COLORREF color, const Region& clip, RECT* damage) {
    if (!font || !text || count <= 0 || clip.Empty()) return;
    const uint32_t pixel = PixelFromColorref(color);
    const RECT bounds = RectIntersection(clip.Bounds(), RECT{0, 0, surface.width, surface.height});
    if (RectIsEmpty(bounds)) return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    long pen = x;
    for (int i = 0; i < count && pen < bounds.right + 64;) {
        const Glyph& g = GlyphOf(font, NextCode(bytes, &i, count));
        long gx = pen + g.left, gy = static_cast<long>(y) + g.top;
        pen += g.advance;
        if (gx >= bounds.right || gx + g.width <= bounds.left || gy >= bounds.bottom ||
            gy + g.height <= bounds.top)
            continue;
        RECT box{static_cast<int>(gx), static_cast<int>(gy), static_cast<int>(gx + g.width),
                 static_cast<int>(gy + g.height)};
        const uint8_t* mask = font->pixels.data() + g.offset;
        for (const RECT& c : clip.Rects()) {
            RECT r = RectIntersection(RectIntersection(c, box), bounds);
            if (RectIsEmpty(r)) continue;
            if (r.left == box.left && r.top == box.top && r.right == box.right &&
                r.bottom == box.bottom) {
                // The whole glyph: its ink box is the damage, and only set pixels are visited.
                if (g.rowBits != Glyph::kNoRowBits) {
                    const uint64_t* words = font->rowBits.data() + g.rowBits;
                    for (int py = r.top; py < r.bottom; ++py) {
                        uint32_t* row = surface.Row(py) + box.left;
                        for (uint64_t w = words[py - box.top]; w; w &= w - 1)
                            row[__builtin_ctzll(w)] = pixel;
                    }
                } else {
                    for (int py = r.top; py < r.bottom; ++py) {
                        const uint8_t* m = mask + static_cast<size_t>(py - box.top) * g.width;
                        uint32_t* row = surface.Row(py) + box.left;
                        for (int i = 0; i < g.width; ++i)
                            if (m[i]) row[i] = pixel;
                    }
                }
                if (g.inkRight > g.inkLeft) {
                    minX = std::min(minX, box.left + g.inkLeft);
                    maxX = std::max(maxX, box.left + g.inkRight - 1);
                    minY = std::min(minY, box.top + g.inkTop);
                    maxY = std::max(maxY, box.top + g.inkBottom - 1);
                }
                continue;
            }
            if (g.rowBits != Glyph::kNoRowBits) {
                // Part of the glyph: its row words cut to the clipped columns.
                const uint64_t* words = font->rowBits.data() + g.rowBits;
                const int lo = r.left - box.left, hi = r.right - box.left;
                const uint64_t columns = (hi >= 64 ? ~uint64_t{0} : (uint64_t{1} << hi) - 1) &
                                         ~((uint64_t{1} << lo) - 1);
                // Only the pixels that change are damage: a neighbour drawn again at the edge of
                // a clip around changed characters changes nothing.
                for (int py = r.top; py < r.bottom; ++py) {
                    uint32_t* row = surface.Row(py) + box.left;
                    uint64_t changed = 0;
                    for (uint64_t w = words[py - box.top] & columns; w; w &= w - 1) {
                        uint32_t& p = row[__builtin_ctzll(w)];
                        if (p == pixel) continue;
                        p = pixel;
                        changed |= w & -w;
                    }
                    if (!changed) continue;
                    minX = std::min(minX, box.left + __builtin_ctzll(changed));
                    maxX = std::max(maxX, box.left + 63 - __builtin_clzll(changed));
                    minY = std::min(minY, py);
                    maxY = std::max(maxY, py);
                }
                continue;
            }
            for (int py = r.top; py < r.bottom; ++py) {
                const uint8_t* m = mask + static_cast<size_t>(py - box.top) * g.width;
                uint32_t* row = surface.Row(py);
                for (int px = r.left; px < r.right; ++px) {
                    if (!m[px - box.left]) continue;
                    row[px] = pixel;
                    if (px < minX) minX = px;
                    if (px > maxX) maxX = px;
                    if (py < minY) minY = py;
                    if (py > maxY) maxY = py;
                }
            }
        }
    }
    if (!damage || minX > maxX) return;
    RECT changed{minX, minY, maxX + 1, maxY + 1};
    if (RectIsEmpty(*damage))
        *damage = changed;
    else
        *damage =
            RECT{std::min<int>(damage->left, changed.left), std::min<int>(damage->top, changed.top),
                 std::max<int>(damage->right, changed.right),
                 std::max<int>(damage->bottom, changed.bottom)};
}
