// Glyphs drawn whole take a faster road than glyphs cut by the clip; both must lay the same ink
// and report the same damage: the bounds of the pixels that changed.
#include <cstring>

#include "gdi_fixture.h"

namespace {

struct Case {
    const char* name;
    int height; // lfHeight: 0 the system font; a large one has glyphs over 64 pixels wide
    const char* text;
    int cutRow;    // a row through the middle of the glyphs
    int cutColumn; // a column through one of them
};

class TextClipTest : public GdiFixture, public ::testing::WithParamInterface<Case> {
  protected:
    void SetUp() override {
        surface.Resize(400, 140, kBack);
        Attach(0, 0, RECT{0, 0, 400, 140});
    }
    // The text in transparent mode with a font of the case, on a fresh surface; the damage.
    RECT Draw(bool cutInTwo) {
        std::fill(surface.pixels.begin(), surface.pixels.end(), kBack);
        LOGFONT lf{};
        lf.lfHeight = GetParam().height;
        lf.lfCharSet = 128;
        if (GetParam().height) std::strcpy(lf.lfFaceName, "IPAゴシック");
        HFONT font = CreateFontIndirect(&lf);
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        int saved = SaveDC(dc);
        int cut = GetParam().cutRow;
        if (cutInTwo) { // one row out, every glyph is cut; one column out, one glyph is cut across
            ExcludeClipRect(dc, 0, cut, 400, cut + 1);
            ExcludeClipRect(dc, GetParam().cutColumn, 0, GetParam().cutColumn + 1, 140);
        }
        GdiTakeDamage(dc);
        TextOut(dc, 7, 5, GetParam().text, static_cast<int>(std::strlen(GetParam().text)));
        RECT damage = GdiTakeDamage(dc);
        RestoreDC(dc, saved);
        SelectObject(dc, old);
        DeleteObject(font);
        return damage;
    }
    static RECT InkBounds(const Surface& s) {
        RECT b{1 << 30, 1 << 30, -1, -1};
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                if (s.At(x, y) != kBack) {
                    b.left = std::min<int>(b.left, x);
                    b.top = std::min<int>(b.top, y);
                    b.right = std::max<int>(b.right, x + 1);
                    b.bottom = std::max<int>(b.bottom, y + 1);
                }
        return b;
    }
};

TEST_P(TextClipTest, WholeAndCutGlyphsLayTheSameInkAndDamage) {
    RECT wholeDamage = Draw(false);
    Surface whole = surface;
    RECT ink = InkBounds(whole);
    ASSERT_GT(ink.right, ink.left) << "the text drew nothing";
    EXPECT_EQ(wholeDamage.left, ink.left);
    EXPECT_EQ(wholeDamage.top, ink.top);
    EXPECT_EQ(wholeDamage.right, ink.right);
    EXPECT_EQ(wholeDamage.bottom, ink.bottom);

    RECT cutDamage = Draw(true);
    for (int y = 0; y < surface.height; ++y)
        for (int x = 0; x < surface.width; ++x) {
            bool cut = y == GetParam().cutRow || x == GetParam().cutColumn;
            uint32_t want = cut ? kBack : whole.At(x, y);
            ASSERT_EQ(surface.At(x, y), want) << "at " << x << "," << y;
        }
    RECT cutInk = InkBounds(surface);
    EXPECT_EQ(cutDamage.left, cutInk.left);
    EXPECT_EQ(cutDamage.top, cutInk.top);
    EXPECT_EQ(cutDamage.right, cutInk.right);
    EXPECT_EQ(cutDamage.bottom, cutInk.bottom);
}

INSTANTIATE_TEST_SUITE_P(Fonts, TextClipTest,
                         ::testing::Values(Case{"SystemFont", 0, "  2024.01.07 Sun 09:05:03  ", 12,
                                                33},
                                           Case{"LargeOutline", 120, "9\x8a\xbf", 60, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
