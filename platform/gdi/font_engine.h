// The font engine's own view of faces, strikes and realised fonts (private to gdi/font_*.cpp).
//
// A face is what a LOGFONT names: one or more pixel sizes of bitmap files, or one outline file.
// A strike is one size of a face, drawn from a list of sources searched in order, so that the
// system font can take its half-width glyphs from one bitmap file and its kanji from another.
//
// The engine's files, by job:
//   font_registry.cpp  the installed faces (fontconfig), font files opened and trimmed
//   font_resource.cpp  faces added and removed (AddFontResource), their enumeration
//   font_map.cpp       LOGFONT -> realised font: the mapper, its caches, eviction, metrics
//   font_glyphs.cpp    the glyph store: rendering into rows, ink boxes, substitutes, spots
//   font_draw.cpp      text measured and drawn: layouts of short texts, text runs, the blits
//   font_text.cpp      CP932 at the font edge (character boundaries, face names)
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "gdi/font_internal.h"

namespace fonts {

// How a source's FreeType charmap numbers its characters.
enum class CharMap {
    Unicode, // converted from CP932 with iconv
    Jis0201, // single bytes as they are (ASCII and half-width katakana)
    Jis0208, // row/cell codes, converted arithmetically from CP932 double bytes
    Bytes,   // a Windows FNT face: the byte itself, single bytes only
};

struct Source {
    FT_Face face = nullptr;
    CharMap map = CharMap::Unicode;
    int ppem = 0; // outline sources: pixels per em; 0 for a bitmap source (its only strike)
    // A file opened at its first glyph (face is null until then, in every copy; OpenFace finds
    // the one opened face again). Kanji files are large once inflated and often never used.
    std::string lazyPath;
};

struct Strike {
    int height = 0; // cell height
    int ascent = 0;
    int internalLeading = 0;
    int aveWidth = 0;
    int maxWidth = 0;
    std::vector<Source> sources;
};

struct Face {
    std::string name; // CP932, at most LF_FACESIZE - 1 bytes
    std::vector<std::string> aliases;
    bool outline = false;
    bool japanese = true; // enumerated without a face name
    BYTE charSet = SHIFTJIS_CHARSET;
    BYTE family = FF_MODERN;
    bool fixedPitch = true;
    std::vector<Strike> strikes; // bitmap faces, by ascending height
    FT_Face outlineFace = nullptr;
    std::vector<Source> fallback; // sources after the face's own, for missing characters
    int addedFile = 0;            // id of the AddFontResource file, 0 for an installed face
};

struct Glyph {
    int16_t left = 0, top = 0; // of the bitmap, relative to the cell's top-left at the pen
    int16_t width = 0, height = 0;
    int16_t advance = 0;
    bool ready = false;
    // The set pixels' bounds inside the bitmap (empty when none): drawing visits these rows and
    // columns only.
    int16_t inkLeft = 0, inkTop = 0, inkRight = 0, inkBottom = 0;
    // Into RealizedFont::rowBits: the bitmap as Words() words a row (bit x of word k is pixel
    // 64 * k + x), so that drawing visits set pixels only.
    uint32_t rowBits = 0;
    // Into RealizedFont::spots while `generation` is the font's: the set pixels' runs of each row
    // as offsets from the ink box's top-left on a surface of the font's spotsWidth, cut into
    // `quads` stores of four pixels, then `pairs` of two, then `singles` of one (stores of one run
    // may overlap; each kind padded to a multiple of four), for drawing a whole glyph with a store
    // or two a run.
    uint32_t spots = 0, generation = 0;
    uint16_t quads = 0, pairs = 0, singles = 0;
    int Words() const { return (width + 63) >> 6; }
};

} // namespace fonts

// Set whenever FreeType reads a font file (a face opened, a glyph rendered); FontTrimFiles
// looks at it.
extern bool g_fontFilesRead;

struct RealizedFont {
    fonts::Face* face = nullptr;
    fonts::Strike strike;
    TEXTMETRIC tm{};
    std::array<std::unique_ptr<std::array<fonts::Glyph, 256>>, 256> pages;
    std::vector<uint64_t> rowBits; // every glyph's rows, rendered once
    fonts::Glyph boxes[2];         // substitute glyphs: half-width and full-width
    // Set pixels' runs of small glyphs (Glyph::spots) for surfaces spotsWidth wide.
    std::vector<int32_t> spots;
    int spotsWidth = -1;
    // What was made from this font and kept (a glyph's spots, a text's layout and runs) holds
    // while this stays the same: it moves on when the spots are laid out for another width or
    // start anew (fonts::NewGeneration). Drawn from one count over every font, so that a font
    // made where a freed one was never meets the freed one's layouts.
    uint32_t generation = 0;
    bool fellBack = false;     // its face name was not found: the system face stands in
    unsigned long lastUse = 0; // the count of FontRealize calls when it last answered this
};

namespace fonts {

// The registry: every face, installed or added. Built on first use.
std::vector<std::unique_ptr<Face>>& Faces();
Face* FindFace(const char* name); // case-insensitive, null when absent
Face* SystemFace();
// Drops every realised font of the face from the cache (when null: those whose face name was not
// found, which an added face may now answer); they stay allocated, since GDI may hold them.
void ForgetRealized(const Face* face);

// Text helpers (inline: they run for every character measured or drawn).
inline bool IsLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}
inline bool IsTrailByte(unsigned char c) {
    return c >= 0x40 && c <= 0xFC && c != 0x7F;
}
// Length in bytes of the CP932 character at text[i] (1 or 2); 0 at the end. A lone or badly
// followed lead byte stands alone (and draws as the substitute).
inline int CharLength(const unsigned char* text, int i, int count) {
    if (i >= count) return 0;
    if (IsLeadByte(text[i]) && i + 1 < count && IsTrailByte(text[i + 1])) return 2;
    return 1;
}
// UTF-8 to CP932, cut to at most `limit` bytes on a character boundary. Empty when unconvertible.
std::string Utf8ToCp932(const std::string& utf8, size_t limit);
// Case-insensitive comparison of CP932 names (ASCII letters only fold, trail bytes never).
bool NameEquals(const char* a, const char* b);
// Copies a name into a LOGFONT-sized buffer, cut on a character boundary.
void CopyFaceName(char out[LF_FACESIZE], const std::string& name);

// The <dir>, <cachedir> and <reset-dirs/> elements of the system's font configuration
// (FONTCONFIG_FILE, else fonts.conf) and of the files it includes, as they stand: its font and
// cache folders.
std::string ConfigFolderElements();
FT_Library Library();
// Opens a face file once (cached by path and index); null when FreeType cannot read it.
FT_Face OpenFace(const std::string& path, int index);
// Fills the metrics of an outline strike of `face` for a requested cell height (>0) or character
// height (<0).
Strike OutlineStrike(Face& face, int lfHeight);
// Metrics of a bitmap strike from its first source's only size; false when it has none.
bool FillBitmapStrike(Strike* strike);

// ---- The glyph store (font_glyphs.cpp) --------------------------------------------------------

// A generation no font has had yet (RealizedFont::generation).
uint32_t NewGeneration();
// The substitute glyph: an empty box, half- or full-width as the bytes it stands for.
void MakeBox(RealizedFont* font, int cellWidth, Glyph* g);
// The glyph of a character (a byte, or lead << 8 | trail), rendered on first use; the font's
// substitute box where no source has it.
Glyph& RenderGlyph(RealizedFont* font, unsigned code);
inline Glyph& GlyphOf(RealizedFont* font, unsigned code) {
    const auto& page = font->pages[(code >> 8) & 0xFF];
    if (page && (*page)[code & 0xFF].ready) return (*page)[code & 0xFF];
    return RenderGlyph(font, code);
}
// Next character of a CP932 string as its code (one byte, or lead << 8 | trail).
inline unsigned NextCode(const unsigned char* text, int* i, int count) {
    if (text[*i] < 0x81) return text[(*i)++]; // never a lead byte: the common case
    int len = CharLength(text, *i, count);
    unsigned code = len == 2 ? (text[*i] << 8) | text[*i + 1] : text[*i];
    *i += len;
    return code;
}

// Glyph spots: kept for one surface width at a time. Text for a surface of another width (or an
// arena full) lays them out anew, which moves the font's generation on; called once a text, so
// that a glyph checks its generation only.
constexpr size_t kMaxFontSpots = size_t{1} << 16;
constexpr uint32_t kTooManySpots = UINT32_MAX; // Glyph::spots of a glyph drawn by rows
inline void SpotsForWidth(RealizedFont* font, int width) {
    if (font->spotsWidth == width && font->spots.size() < kMaxFontSpots) return;
    font->spots.clear();
    font->spotsWidth = width;
    font->generation = NewGeneration();
}
// Fills in the glyph's spots for a surface font->spotsWidth wide; null when they need too many
// stores.
const int32_t* MakeSpots(RealizedFont* font, Glyph& g);
// The glyph's spots on a surface font->spotsWidth wide, or null.
inline const int32_t* SpotsOf(RealizedFont* font, Glyph& g) {
    if (g.generation != font->generation) return MakeSpots(font, g);
    return g.spots == kTooManySpots ? nullptr : font->spots.data() + g.spots;
}

} // namespace fonts
