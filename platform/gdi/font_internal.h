// The font engine behind GDI's text calls: the mapper, realised fonts, glyph rendering.
//
// GDI keeps HFONT objects as LOGFONTs; when one is used it asks for the realised font, which the
// engine caches by LOGFONT, so creating and deleting the same font every second costs a lookup.
#pragma once

#include <cstddef>

#include "win16/gdi.h"
#include "gdi/region.h"
#include "gdi/surface.h"

// Owned by the engine; a caller keeps one only while FontRealizeEpoch() stays the same.
struct RealizedFont;

// Never null: an unknown face maps to the system font's face at the asked height.
RealizedFont* FontRealize(const LOGFONT& lf);
// Changes whenever a realised font is forgotten or freed (a font file added or removed; the least
// used font freed when many sizes have been asked for): a realised font kept beside a LOGFONT is
// valid while this stays the same. (What the engine keeps made from a font has the font's own
// generation, font_engine.h.)
extern unsigned g_fontEpoch;
inline unsigned FontRealizeEpoch() { // looked at on every text call
    return g_fontEpoch;
}
// How many realised fonts are held (bounded: for tests).
size_t FontRealizedCount();
void FontMetrics(RealizedFont* font, TEXTMETRIC* tm);
void FontFaceName(RealizedFont* font, char out[LF_FACESIZE]);
// Width and height of a CP932 byte string of `count` bytes (invalid bytes measure as the default
// glyph).
SIZE FontMeasure(RealizedFont* font, const char* text, int count);
// The same for a text about to be drawn in this font (opaque text's background, a line's place):
// a short one is laid out now, for the drawing to find.
SIZE FontMeasureToDraw(RealizedFont* font, const char* text, int count);
// The ink of one character (a byte, or lead << 8 | trail): abcA from the pen to the first inked
// column, abcB inked columns, abcC from there to the next pen (abcA + abcB + abcC is the advance).
// A character without ink has abcB 0 and its advance in abcC.
void FontCharABC(RealizedFont* font, unsigned code, ABC* abc);
void FontGlyphMetrics(RealizedFont* font, unsigned code, GLYPHMETRICS* metrics);
// A rectangle of the surface the caller has just filled with one pixel value (opaque text's
// background): a glyph pixel inside it changes exactly when its colour is another.
struct FilledRect {
    RECT rect{0, 0, 0, 0};
    uint32_t pixel = 0;
};
// Draws the glyphs (foreground only, no background) with the top-left of the text cell at (x, y)
// in surface coordinates, clipped to `clip`. Grows *damage (which may hold damage already
// reported) by the bounds of the pixels that changed.
void FontDraw(RealizedFont* font, Surface& surface, int x, int y, const char* text, int count,
              COLORREF color, const Region& clip, RECT* damage, const FilledRect* filled = nullptr);
// The glyph of the CP932 character at text[*i] (of `count` bytes) as the engine keeps it, *i moved
// past the character: `height` rows of `words` words from `rows` (bit x of word k is column
// 64 * k + x of the bitmap), the bitmap at (left, top) from the cell's top-left at the pen, and the
// pen's advance. Valid while the font is; for drawing text pixel by pixel.
struct GlyphRows {
    const uint64_t* rows;
    int words, width, height, left, top, advance;
};
GlyphRows FontNextGlyphRows(RealizedFont* font, const char* text, int* i, int count);

// Gives back the resident pages of the font files read since the last call (the files stay
// mapped; a later glyph reads its pages again). Cheap when nothing was read: for idle moments.
// True when there was something to give back.
bool FontTrimFiles();
