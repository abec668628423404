// The font mapper: LOGFONT -> realised font (face, size, metrics), and the fonts it keeps.
//
//   Keys             a LOGFONT as fonts compare: its bytes, the face name's tail zeroed
//   Caches           the fonts asked for last (no hashing), the map of every kept font, the
//                    realised fonts themselves; the least used one freed when the map is full
//   Strikes          the size of a bitmap face nearest the request, an outline face's metrics
//   Realising        a new font: its face, strike, fallback sources, substitute boxes, metrics
//
// The clock creates and deletes its font every second, so a realised font is kept by its whole
// LOGFONT and lives on: asking again costs a comparison with the fonts asked for last.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <freetype/tttables.h>
#include <unordered_map>

#include "gdi/font_engine.h"
#include "gdi/small_cache.h"

using fonts::Source;
using fonts::Strike;

unsigned g_fontEpoch = 1;

namespace {

constexpr int kDefaultHeight = 16; // lfHeight 0: the system font's height
constexpr int kMaxOutlineHeight = 512;

// ---- Keys ---------------------------------------------------------------------------------------

// A LOGFONT's bytes, the face name's tail (after its end, and its last byte) zeroed, as words:
// two LOGFONTs ask for the same font exactly when their keys are equal. Fixed size, so that a
// lookup allocates nothing, and compared a word at a time without a call (another font mostly
// differs in the first word, its height).
static_assert(sizeof(LOGFONT) == offsetof(LOGFONT, lfFaceName) + LF_FACESIZE,
              "a LOGFONT has no padding: its bytes are its fields");
struct Key {
    static constexpr size_t kWords = (sizeof(LOGFONT) + 7) / 8;
    uint64_t w[kWords] = {};
    bool operator==(const Key& o) const {
        for (size_t i = 0; i < kWords; ++i)
            if (w[i] != o.w[i]) return false;
        return true;
    }
};
struct KeyHash {
    size_t operator()(const Key& k) const {
        uint64_t h = 1469598103934665603ull;
        for (uint64_t w : k.w) {
            h = (h ^ w) * 0x9E3779B97F4A7C15ull;
            h ^= h >> 29;
        }
        return static_cast<size_t>(h);
    }
};

Key KeyOf(const LOGFONT& lf) {
    Key k;
    auto* bytes = reinterpret_cast<unsigned char*>(k.w);
    std::memcpy(bytes, &lf, offsetof(LOGFONT, lfFaceName));
    std::memcpy(bytes + offsetof(LOGFONT, lfFaceName), lf.lfFaceName,
                strnlen(lf.lfFaceName, LF_FACESIZE - 1));
    return k;
}

// ---- Caches -------------------------------------------------------------------------------------

// Every realised font. A font the map forgets (its face removed, or a face added that may answer
// its name: ForgetRealized) stays allocated, since GDI may still hold it; the font the map evicts
// when full (the one used longest ago: a window resized step by step asks for a new size each
// step) is freed. Both move the epoch on, so that GDI asks again before it draws.
std::vector<std::unique_ptr<RealizedFont>> realized;
std::unordered_map<Key, RealizedFont*, KeyHash> cache;
constexpr size_t kMaxCached = 16;
// The fonts asked for last, looked at before the key is hashed: the clock creates the same few
// fonts again every second.
SmallCache<Key, RealizedFont*> recent;
unsigned long uses = 0; // FontRealize calls, for RealizedFont::lastUse

// Frees the kept font used longest ago.
void EvictOne() {
    auto oldest = cache.begin();
    for (auto it = cache.begin(); it != cache.end(); ++it)
        if (it->second->lastUse < oldest->second->lastUse) oldest = it;
    RealizedFont* font = oldest->second;
    cache.erase(oldest);
    ++g_fontEpoch;
    recent.Clear();
    realized.erase(std::find_if(realized.begin(), realized.end(),
                                [font](const auto& f) { return f.get() == font; }));
}

// ---- Strikes ------------------------------------------------------------------------------------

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
    recent.Clear();
    for (auto it = cache.begin(); it != cache.end();) {
        if (face ? it->second->face == face : it->second->fellBack)
            it = cache.erase(it);
        else
            ++it;
    }
}

} // namespace fonts

// ---- Realising ----------------------------------------------------------------------------------

namespace {

[[gnu::noinline]] RealizedFont* FindOrRealize(const Key& key, const LOGFONT& lf) {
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
    fonts::MakeBox(font.get(), half, &font->boxes[0]);
    fonts::MakeBox(font.get(), 2 * half, &font->boxes[1]);
    FillMetrics(font.get());
    font->generation = fonts::NewGeneration();

    RealizedFont* result = font.get();
    realized.push_back(std::move(font));
    cache.emplace(key, result);
    return result;
}

} // namespace

RealizedFont* FontRealize(const LOGFONT& lf) {
    const Key key = KeyOf(lf);
    RealizedFont* font;
    if (RealizedFont* const* kept = recent.Find(key)) {
        font = *kept;
    } else {
        font = FindOrRealize(key, lf);
        recent.Replace(key) = font;
    }
    font->lastUse = ++uses;
    return font;
}

size_t FontRealizedCount() {
    return realized.size();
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
