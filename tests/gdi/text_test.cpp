// TextOut and DrawText over the real font engine: the text cell, the background modes, clipping,
// line breaking and prefixes. Glyph shapes belong to the font tests; these look at where ink and
// background fall.
#include <cstring>

#include "gdi_fixture.h"

namespace {

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int count = 0;
};

// Where pixels of one colour lie on the surface.
Box Where(const Surface& s, uint32_t color) {
    Box b;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (s.At(x, y) == color) {
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x + 1);
                b.bottom = std::max(b.bottom, y + 1);
                ++b.count;
            }
    return b;
}

} // namespace

class TextTest : public GdiFixture {
  protected:
    void SetUp() override {
        surface.Resize(120, 60, kBack);
        Attach(0, 0, RECT{0, 0, 120, 60});
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(192, 192, 192));
    }
};

TEST_F(TextTest, SystemFontMetrics) {
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_EQ(tm.tmHeight, 16);
    EXPECT_EQ(tm.tmAveCharWidth, 8);
    DWORD ext = GetTextExtent(dc, "AB", 2);
    EXPECT_EQ(HIWORD(ext), 16);
    EXPECT_GT(LOWORD(ext), 0);
    char face[LF_FACESIZE] = {};
    EXPECT_GT(GetTextFace(dc, sizeof face, face), 0);
    char tiny[3] = {'x', 'x', 'x'};
    EXPECT_LE(GetTextFace(dc, sizeof tiny, tiny), 2);
    EXPECT_EQ(tiny[2], '\0') << "cut to the buffer";
}

// Opaque text fills its whole cell with the background colour, then draws the glyphs.
TEST_F(TextTest, OpaqueTextFillsTheCell) {
    DWORD ext = GetTextExtent(dc, "Hm", 2);
    int w = LOWORD(ext), h = HIWORD(ext);
    ASSERT_TRUE(TextOut(dc, 5, 3, "Hm", 2));
    Box cell = Where(surface, 0xC0C0C0);
    Box ink = Where(surface, 0x000000);
    EXPECT_EQ(cell.count + ink.count, w * h) << "every pixel of the cell is background or ink";
    EXPECT_EQ(ChangedPixels(), w * h) << "nothing outside the cell";
    EXPECT_GT(ink.count, 0);
    EXPECT_GE(ink.left, 5);
    EXPECT_LE(ink.right, 5 + w);
    RECT damage = GdiTakeDamage(dc);
    EXPECT_EQ(damage.left, 5);
    EXPECT_EQ(damage.top, 3);
    EXPECT_EQ(damage.right, 5 + w);
    EXPECT_EQ(damage.bottom, 3 + h);
}

TEST_F(TextTest, TransparentTextDrawsGlyphsOnlyAndIsClipped) {
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 5, 3, "Hm", 2);
    Box ink = Where(surface, 0x000000);
    EXPECT_GT(ink.count, 0);
    EXPECT_EQ(Where(surface, 0xC0C0C0).count, 0);
    EXPECT_EQ(ChangedPixels(), ink.count);

    // Clipped at x = 9: no ink right of it.
    surface.Resize(120, 60, kBack);
    IntersectClipRect(dc, 0, 0, 9, 60);
    TextOut(dc, 5, 3, "Hm", 2);
    Box clipped = Where(surface, 0x000000);
    EXPECT_GT(clipped.count, 0);
    EXPECT_LE(clipped.right, 9);
}

TEST_F(TextTest, DrawTextAlignsAndBreaksLines) {
    int h = HIWORD(GetTextExtent(dc, "a", 1));
    int wAbc = LOWORD(GetTextExtent(dc, "abc", 3));
    // DT_CALCRECT measures without drawing.
    RECT r{0, 0, wAbc + 4, 0};
    EXPECT_EQ(DrawText(dc, "abc abc\nx", -1, &r, DT_CALCRECT | DT_WORDBREAK), 3 * h);
    EXPECT_EQ(r.bottom, 3 * h);
    EXPECT_EQ(r.right, wAbc);
    r = RECT{0, 0, 100, 0};
    DrawText(dc, "abc", -1, &r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(r.right, wAbc);
    EXPECT_EQ(ChangedPixels(), 0);

    // Centred both ways in a single line: the opaque cell shows where the text went.
    RECT box{10, 10, 110, 50};
    DrawText(dc, "abc", 3, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    Box cell = Where(surface, 0xC0C0C0);
    Box ink = Where(surface, 0x000000);
    int left = std::min(cell.left, ink.left), top = std::min(cell.top, ink.top);
    EXPECT_EQ(left, 10 + (100 - wAbc) / 2);
    EXPECT_EQ(top, 10 + (40 - h) / 2);

    // Right-aligned and clipped to the rectangle.
    surface.Resize(120, 60, kBack);
    RECT narrow{20, 0, 30, 20};
    DrawText(dc, "abcabc", 6, &narrow, DT_RIGHT);
    cell = Where(surface, 0xC0C0C0);
    EXPECT_EQ(cell.left, 20);
    EXPECT_EQ(cell.right, 30);
}

// Double-byte text breaks between characters when it does not fit.
TEST_F(TextTest, DrawTextBreaksBetweenDoubleByteCharacters) {
    const char* text = "時計時計"; // four double-byte characters
    int w2 = LOWORD(GetTextExtent(dc, text, 4));
    RECT r{0, 0, w2, 0};
    int h = DrawText(dc, text, -1, &r, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(h, 2 * HIWORD(GetTextExtent(dc, text, 2)));
    EXPECT_EQ(r.right, w2);

    // After a double-byte character a line may break, but not inside the word that follows,
    // even when the character's second byte looks like a first byte (中 is 92 86).
    const char* mixed = "中ab";
    ASSERT_EQ(std::strlen(mixed), 4u);
    r = RECT{0, 0, static_cast<int>(LOWORD(GetTextExtent(dc, mixed, 3))), 0};
    DrawText(dc, mixed, -1, &r, DT_CALCRECT | DT_WORDBREAK);
    int wide = std::max(LOWORD(GetTextExtent(dc, mixed, 2)), LOWORD(GetTextExtent(dc, "ab", 2)));
    EXPECT_EQ(r.right, wide) << "lines 中 and ab";
}

// "&x" underlines x and "&&" is one ampersand; DT_NOPREFIX shows them as they are.
TEST_F(TextTest, DrawTextPrefixes) {
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SetBkMode(dc, TRANSPARENT);
    RECT r{0, 0, 100, 20};
    DrawText(dc, "&H", -1, &r, DT_SINGLELINE);
    int wH = LOWORD(GetTextExtent(dc, "H", 1));
    int underline = std::min(tm.tmAscent + 1, tm.tmHeight - 1);
    for (int x = 0; x < wH; ++x)
        EXPECT_EQ(surface.At(x, underline), 0u) << x;
    Surface prefixed = surface;

    surface.Resize(120, 60, kBack);
    DrawText(dc, "H", -1, &r, DT_SINGLELINE);
    EXPECT_NE(prefixed.pixels, surface.pixels) << "the underline is extra";

    RECT calc{0, 0, 100, 0};
    DrawText(dc, "a&&b", -1, &calc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(calc.right, static_cast<int>(LOWORD(GetTextExtent(dc, "a&b", 3))));
    calc = RECT{0, 0, 100, 0};
    DrawText(dc, "a&&b", -1, &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(calc.right, static_cast<int>(LOWORD(GetTextExtent(dc, "a&&b", 4))));
}

// A font created, selected, used and deleted every second costs nothing lasting.
TEST_F(TextTest, FontObjectsAreKeptAsLogFonts) {
    LOGFONT lf{};
    lf.lfHeight = 24;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::strcpy(lf.lfFaceName, "NoSuchFace");
    HFONT f = CreateFontIndirect(&lf);
    LOGFONT back{};
    EXPECT_EQ(GetObject(f, sizeof back, &back), static_cast<int>(sizeof back));
    EXPECT_EQ(back.lfHeight, 24);
    EXPECT_STREQ(back.lfFaceName, "NoSuchFace");
    HGDIOBJ old = SelectObject(dc, f);
    EXPECT_EQ(old, GetStockObject(SYSTEM_FONT));
    TEXTMETRIC tm{};
    EXPECT_TRUE(GetTextMetrics(dc, &tm)) << "an unknown face still gives a font";
    EXPECT_GT(tm.tmHeight, 0);
    SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
    EXPECT_TRUE(DeleteObject(f));
    LOGFONT sys{};
    GetObject(GetStockObject(SYSTEM_FONT), sizeof sys, &sys);
    EXPECT_STREQ(sys.lfFaceName, "System");
}

// A character's A, B and C widths and its glyph metrics: where its ink lies from the pen, and its
// advance in all; in the system font and in a large italic outline font, whose ink may reach past
// its cell.
TEST_F(TextTest, CharABCWidthsAndGlyphMetricsAreWhereTheInkLies) {
    surface.Resize(120, 90, kBack);
    Attach(0, 0, RECT{0, 0, 120, 90});
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    LOGFONT lf{};
    lf.lfHeight = -40;
    lf.lfItalic = 1;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    HFONT italic = CreateFontIndirect(&lf);
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    const struct {
        UINT code;
        const char* text;
    } cases[] = {{'W', "W"}, {'1', "1"}, {'.', "."}, {'g', "g"}, {0x93fa, "\x93\xfa"}, {' ', " "}};
    for (HGDIOBJ font : {GetStockObject(SYSTEM_FONT), HGDIOBJ(italic)}) {
        SelectObject(dc, font);
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        for (const auto& c : cases) {
            std::fill(surface.pixels.begin(), surface.pixels.end(), kBack);
            ABC abc{};
            ASSERT_TRUE(GetCharABCWidths(dc, c.code, c.code, &abc));
            GLYPHMETRICS gm{};
            ASSERT_EQ(GetGlyphOutline(dc, c.code, GGO_METRICS, &gm, 0, nullptr, &identity), 0u);
            int length = static_cast<int>(std::strlen(c.text));
            EXPECT_EQ(abc.abcA + static_cast<int>(abc.abcB) + abc.abcC,
                      LOWORD(GetTextExtent(dc, c.text, length)))
                << c.text;
            EXPECT_EQ(gm.gmCellIncX, LOWORD(GetTextExtent(dc, c.text, length))) << c.text;
            TextOut(dc, 20, 20, c.text, length);
            Box ink = Where(surface, 0x000000);
            EXPECT_EQ(gm.gmBlackBoxX, abc.abcB) << c.text;
            if (abc.abcB == 0) {
                EXPECT_EQ(ink.count, 0) << c.text;
                EXPECT_EQ(gm.gmBlackBoxY, 0u) << c.text;
                continue;
            }
            EXPECT_EQ(ink.left, 20 + abc.abcA) << c.text;
            EXPECT_EQ(ink.right, 20 + abc.abcA + static_cast<int>(abc.abcB)) << c.text;
            EXPECT_EQ(ink.left, 20 + gm.gmptGlyphOrigin.x) << c.text;
            EXPECT_EQ(ink.top, 20 + tm.tmAscent - gm.gmptGlyphOrigin.y) << c.text;
            EXPECT_EQ(ink.bottom - ink.top, static_cast<int>(gm.gmBlackBoxY)) << c.text;
        }
    }
    GLYPHMETRICS gm{};
    const MAT2 doubled{{0, 2}, {0, 0}, {0, 0}, {0, 2}};
    EXPECT_EQ(GetGlyphOutline(dc, '1', GGO_BITMAP, &gm, 0, nullptr, &identity), GDI_ERROR);
    EXPECT_EQ(GetGlyphOutline(dc, '1', GGO_METRICS, &gm, 0, nullptr, &doubled), GDI_ERROR);
    EXPECT_EQ(GetGlyphOutline(dc, '1', GGO_METRICS, &gm, 0, nullptr, nullptr), GDI_ERROR);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(italic);
    ABC range[3];
    ASSERT_TRUE(GetCharABCWidths(dc, '0', '2', range));
    ABC one{};
    GetCharABCWidths(dc, '1', '1', &one);
    EXPECT_EQ(range[1].abcA, one.abcA);
    EXPECT_EQ(range[1].abcB, one.abcB);
    EXPECT_FALSE(GetCharABCWidths(dc, '2', '0', range));
}
