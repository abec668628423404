// The reference renderer of text: each glyph's set pixels one at a time, clipped and compared
// pixel by pixel. What the font engine's faster roads (FontDraw) must match, pixel and damage.
#pragma once

#include "gdi/font_internal.h"

namespace harness {

// Draws as FontDraw does (the glyphs only, the text cell's top-left at (x, y) in surface
// coordinates, clipped to `clip`) and grows *damage by the bounds of the pixels that changed.
void FontDrawPlain(RealizedFont* font, Surface& surface, int x, int y, const char* text, int count,
                   COLORREF color, const Region& clip, RECT* damage);

} // namespace harness
