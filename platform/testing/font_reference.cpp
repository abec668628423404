/*
 * Draws text the direct way: the loop takes one glyph at a time, paints each set bit as a single
 * pixel and moves the pen by the glyph's advance. Changed pixels gather in one rectangle, joined
 * to the caller's damage at the end.
 */
#include "testing/font_reference.h"

namespace harness {

void FontDrawPlain(RealizedFont* font, Surface& surface, int x, int y, const char* text, int count,
                   COLORREF color, const Region& clip, RECT* damage) {
    if (!font || !text || count <= 0) return;
    const uint32_t pixel = PixelFromColorref(color);
    RECT changed{0, 0, 0, 0};
    long pen = x;
    for (int i = 0; i < count;) {
        const GlyphRows g = FontNextGlyphRows(font, text, &i, count);
        for (int row = 0; row < g.height; ++row)
            for (int col = 0; col < g.width; ++col) {
                // Bit 0 of a word is its leftmost column: column 70 is bit 6 of word 1.
                if (!(g.rows[row * g.words + (col >> 6)] >> (col & 63) & 1)) continue;
                const long px = pen + g.left + col, py = static_cast<long>(y) + g.top + row;
                if (px < 0 || py < 0 || px >= surface.width || py >= surface.height ||
                    !clip.Contains(static_cast<int>(px), static_cast<int>(py)))
                    continue;
                uint32_t& p = surface.Row(static_cast<int>(py))[px];
                // Text redrawn in the colour already there adds no damage.
                if (p != pixel)
                    RectGrow(&changed, RECT{static_cast<int>(px), static_cast<int>(py),
                                            static_cast<int>(px + 1), static_cast<int>(py + 1)});
                p = pixel;
            }
        pen += g.advance;
    }
    if (damage) RectGrow(damage, changed);
}

} // namespace harness
