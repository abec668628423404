// Glyphs drawn whole take a faster road than glyphs cut by the clip; both must lay the same ink
// and report the same damage: the bounds of the pixels that changed.
#include <cstring>
#include <string>

#include "case_name.h"
#include "gdi/font_engine.h"
#include "gdi_fixture.h"
#include "testing/font_reference.h"

namespace {

using harness::FontDrawPlain;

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
};

TEST_P(TextClipTest, WholeAndCutGlyphsLayTheSameInkAndDamage) {
    RECT wholeDamage = Draw(false);
    Surface whole = surface;
    RECT ink = InkBounds(whole, kBack);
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
    RECT cutInk = InkBounds(surface, kBack);
    EXPECT_EQ(cutDamage.left, cutInk.left);
    EXPECT_EQ(cutDamage.top, cutInk.top);
    EXPECT_EQ(cutDamage.right, cutInk.right);
    EXPECT_EQ(cutDamage.bottom, cutInk.bottom);
}

INSTANTIATE_TEST_SUITE_P(Fonts, TextClipTest,
                         ::testing::Values(Case{"SystemFont", 0, "  2024.01.07 Sun 09:05:03  ", 12,
                                                33},
                                           Case{"LargeOutline", 120, "9\x8a\xbf", 60, 40}),
                         CaseName());

} // namespace

// FontDraw against the plain one-pixel-at-a-time drawing, over clips that cut every glyph at each
// of its edges, regions of several rectangles, damage already reported, a rectangle just filled
// with one colour (opaque text's background), and a background that already holds the ink's
// colour in places (those pixels are no damage).
namespace {

struct DrawCase {
    const char* name;
    const char* face; // empty: the system font
    int height;
    const char* text; // CP932: double-byte characters, and a lone lead byte at the end
    int x, y;         // may lie off the surface
};

class FontDrawMatchesPlain : public ::testing::TestWithParam<DrawCase> {
  protected:
    static constexpr int kW = 180, kH = 130;
    static constexpr uint32_t kInk = 0x102030;

    RealizedFont* FontOfCase() {
        LOGFONT lf{};
        lf.lfHeight = GetParam().height;
        lf.lfCharSet = 128;
        std::strcpy(lf.lfFaceName, GetParam().face);
        return FontRealize(lf);
    }
    // Stripes, some of them the ink's colour.
    static Surface Background(int width = kW) {
        Surface s(width, kH, kBack);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < width; ++x)
                if ((x + 2 * y) % 7 == 0) s.Row(y)[x] = kInk;
        return s;
    }
    // What FontDraw is told of the surface: damage already reported, a rectangle filled.
    struct Known {
        RECT damage;
        FilledRect filled;
    };
    void Compare(const Region& clip, const Known& known, const std::string& what, int width = kW) {
        RealizedFont* font = FontOfCase();
        const DrawCase& c = GetParam();
        int n = static_cast<int>(std::strlen(c.text));
        Surface fast = Background(width), plain = Background(width);
        const RECT& f = known.filled.rect;
        for (Surface* s : {&fast, &plain})
            for (int y = std::max<int>(f.top, 0); y < std::min<int>(f.bottom, kH); ++y)
                for (int x = std::max<int>(f.left, 0); x < std::min<int>(f.right, width); ++x)
                    s->Row(y)[x] = known.filled.pixel;
        RECT fastDamage = known.damage, plainDamage = known.damage;
        FontDraw(font, fast, c.x, c.y, c.text, n, ColorrefFromPixel(kInk), clip, &fastDamage,
                 &known.filled);
        FontDrawPlain(font, plain, c.x, c.y, c.text, n, ColorrefFromPixel(kInk), clip,
                      &plainDamage);
        ASSERT_TRUE(fast.pixels == plain.pixels) << what;
        ASSERT_TRUE(EqualRect(&fastDamage, &plainDamage) ||
                    (RectIsEmpty(fastDamage) && RectIsEmpty(plainDamage)))
            << what << ": damage " << fastDamage.left << "," << fastDamage.top << ","
            << fastDamage.right << "," << fastDamage.bottom << " plain " << plainDamage.left << ","
            << plainDamage.top << "," << plainDamage.right << "," << plainDamage.bottom;
    }
};

TEST_P(FontDrawMatchesPlain, OverEveryCutAndRegion) {
    const RECT none{0, 0, 0, 0}, some{30, 20, 70, 60}, all{0, 0, kW, kH};
    Surface probe = Background();
    RECT ink{0, 0, 0, 0};
    FontDraw(FontOfCase(), probe, GetParam().x, GetParam().y, GetParam().text,
             static_cast<int>(std::strlen(GetParam().text)), RGB(255, 0, 0),
             Region(RECT{0, 0, kW, kH}), &ink);
    ASSERT_FALSE(RectIsEmpty(ink)) << "the text drew nothing";
    const RECT cell{ink.left - 2, ink.top - 1, ink.right - 5, ink.bottom + 1};
    const Known knowns[] = {{none, {}},
                            {some, {}},
                            {all, {}},
                            {none, {cell, 0xC0C0C0}},
                            {some, {cell, kInk}},
                            {none, {some, 0xC0C0C0}}};
    for (const Known& known : knowns) {
        std::string k = " known " + std::to_string(&known - knowns);
        Compare(Region(RECT{-20, -20, kW + 20, kH + 20}), known, "unclipped" + k);
        // One rectangle with an edge at every column and row of the ink and one past it.
        for (int x = ink.left - 1; x <= ink.right; ++x) {
            Compare(Region(RECT{x, 0, kW, kH}), known, "left at " + std::to_string(x) + k);
            Compare(Region(RECT{0, 0, x, kH}), known, "right at " + std::to_string(x) + k);
            Compare(Region(RECT{x, ink.top + 3, x + 3, ink.bottom - 2}), known,
                    "column at " + std::to_string(x) + k);
        }
        for (int y = ink.top - 1; y <= ink.bottom; ++y) {
            Compare(Region(RECT{0, y, kW, kH}), known, "top at " + std::to_string(y) + k);
            Compare(Region(RECT{0, 0, kW, y}), known, "bottom at " + std::to_string(y) + k);
        }
        // Several rectangles: a checkerboard, and a window with others' holes in it.
        Region board;
        for (int y = 0; y < kH; y += 5)
            for (int x = (y / 5) % 2 * 7; x < kW; x += 14)
                board.Add(RECT{x, y, x + 7, y + 5});
        Compare(board, known, "checkerboard" + k);
        Region holes(RECT{2, 1, kW - 3, kH - 2});
        holes.Subtract(RECT{ink.left + 3, 0, ink.left + 5, kH});
        holes.Subtract(RECT{0, ink.top + 4, kW, ink.top + 6});
        holes.Subtract(RECT{ink.right - 9, ink.bottom - 7, ink.right - 2, ink.bottom - 1});
        Compare(holes, known, "holes" + k);
    }
}

// Whole glyphs are drawn from offsets worked out for one surface width: surfaces of other widths
// in turn must each be drawn as their own.
TEST_P(FontDrawMatchesPlain, OnSurfacesOfSeveralWidthsInTurn) {
    const RECT all{0, 0, 400, kH};
    for (int width : {kW, 61, kW, 333, 61}) {
        std::string w = "width " + std::to_string(width);
        Compare(Region(all), {all, {}}, w + " inside damage", width);
        Compare(Region(all), {{0, 0, 0, 0}, {all, 0xC0C0C0}}, w + " on a filled rectangle", width);
    }
}

// A font keeps whole glyphs' runs in an arena of bounded size that starts anew when full: glyphs
// drawn after it filled, and glyphs drawn before and again after, must still draw as themselves.
TEST(FontDrawArena, GlyphsDrawnAfterTheRunsArenaFilledDrawAsThemselves) {
    LOGFONT lf{};
    lf.lfHeight = 200;
    lf.lfCharSet = 128;
    std::strcpy(lf.lfFaceName, "IPAゴシック");
    RealizedFont* font = FontRealize(lf);
    const RECT all{0, 0, 240, 240};
    // Sixty kanji of the first level, each a few thousand pixels: more than the arena holds. The
    // first one comes again at the end.
    std::string kanji;
    for (int i = 0; i < 60; ++i)
        kanji += {static_cast<char>(0x89), static_cast<char>(0x40 + i)};
    kanji += kanji.substr(0, 2);
    for (size_t i = 0; i < kanji.size(); i += 2) {
        Surface fast(240, 240, kBack), plain(240, 240, kBack);
        RECT fastDamage = all, plainDamage = all;
        FontDraw(font, fast, 4, 4, kanji.data() + i, 2, RGB(1, 2, 3), Region(all), &fastDamage);
        FontDrawPlain(font, plain, 4, 4, kanji.data() + i, 2, RGB(1, 2, 3), Region(all),
                      &plainDamage);
        ASSERT_TRUE(fast.pixels == plain.pixels) << "character " << i / 2;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, FontDrawMatchesPlain,
    ::testing::Values(DrawCase{"SystemFont", "", 0, "A9:g\x93\xfa\x96\x7b\x81", 3, 4},
                      DrawCase{"SmallOutline", "IPAゴシック", 12, "12:05 \x8c\x8e\x81", 5, 9},
                      DrawCase{"LargeOutline", "IPAゴシック", 120, "9\x8a\xbf", 6, 5},
                      DrawCase{"OffTheSurface", "IPAゴシック", 90,
                               "\x8e\x9e"
                               "8",
                               -30, -25}),
    CaseName());

} // namespace

// A glyph's rows are stored from the renderer's mono bitmap a byte at a time: the same pixels and
// ink box as that bitmap read pixel by pixel, for a bitmap face and outline sizes (rows of one
// word and of two), at every width a byte boundary cuts.
TEST(GlyphRows, AreTheRenderersBitmapPixelByPixel) {
    struct FontCase {
        const char* face;
        int height;
    };
    for (const FontCase fc : {FontCase{"", 0}, FontCase{"IPAゴシック", 12},
                              FontCase{"IPAゴシック", 23}, FontCase{"IPAゴシック", 110}}) {
        LOGFONT lf{};
        lf.lfHeight = fc.height;
        lf.lfCharSet = 128;
        std::strcpy(lf.lfFaceName, fc.face);
        RealizedFont* font = FontRealize(lf);
        const fonts::Source& src = font->strike.sources[0];
        ASSERT_NE(src.face, nullptr) << fc.face;
        for (unsigned char code : std::string("0123456789:/.AgjMW|_ ")) {
            SCOPED_TRACE(std::string(fc.face) + " " + std::to_string(fc.height) + " '" +
                         static_cast<char>(code) + "'");
            ABC abc;
            FontCharABC(font, code, &abc); // renders and stores the glyph
            const fonts::Glyph& g = (*font->pages[0])[code];
            ASSERT_TRUE(g.ready);
            FT_Face face = src.face;
            ASSERT_EQ(
                src.ppem > 0 ? FT_Set_Pixel_Sizes(face, 0, src.ppem) : FT_Select_Size(face, 0), 0);
            ASSERT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, code),
                                    FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME),
                      0);
            const FT_Bitmap& bm = face->glyph->bitmap;
            ASSERT_EQ(bm.pixel_mode, FT_PIXEL_MODE_MONO);
            ASSERT_EQ(g.width, static_cast<int>(bm.width));
            ASSERT_EQ(g.height, static_cast<int>(bm.rows));
            const int pitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
            RECT ink{g.width, g.height, 0, 0};
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x) {
                    const bool want = bm.buffer[y * pitch + (x >> 3)] & (0x80 >> (x & 7));
                    const uint64_t word = font->rowBits[g.rowBits + y * g.Words() + (x >> 6)];
                    ASSERT_EQ((word >> (x & 63) & 1) != 0, want) << "at " << x << "," << y;
                    if (want)
                        ink =
                            RECT{std::min<int>(ink.left, x), std::min<int>(ink.top, y),
                                 std::max<int>(ink.right, x + 1), std::max<int>(ink.bottom, y + 1)};
                }
            if (ink.right <= ink.left) ink = RECT{0, 0, 0, 0};
            EXPECT_EQ(g.inkLeft, ink.left);
            EXPECT_EQ(g.inkTop, ink.top);
            EXPECT_EQ(g.inkRight, ink.right);
            EXPECT_EQ(g.inkBottom, ink.bottom);
        }
    }
}

namespace {

// The system font, or the outline face at 12 pixels.
RealizedFont* SmallFont(const char* face) {
    LOGFONT lf{};
    lf.lfHeight = face[0] ? 12 : 0;
    lf.lfCharSet = 128;
    std::strcpy(lf.lfFaceName, face);
    return FontRealize(lf);
}

// A CP932 text's width from its characters' widths, one by one.
int WidthByCharacters(RealizedFont* font, const std::string& t) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(t.data());
    const int n = static_cast<int>(t.size());
    int width = 0;
    for (int i = 0; i < n; ++i) {
        unsigned code = bytes[i];
        if (fonts::CharLength(bytes, i, n) == 2) code = code << 8 | bytes[++i];
        ABC abc;
        FontCharABC(font, code, &abc);
        width += abc.abcA + static_cast<int>(abc.abcB) + abc.abcC;
    }
    return width;
}

} // namespace

// Short texts drawn again are stamped whole from runs gathered the first time: texts in turn (more
// of them than are kept, so that runs are made anew), each again at other places, partly off the
// surface, inside damage already reported, on a filled rectangle, and cut by the clip.
TEST(TextRuns, TextsDrawnAgainDrawAsThemselves) {
    // (The two long ones differ only past their eighth byte.)
    const char* texts[] = {"1035", "0315", "12:05", "  9 ",          "\x8c\x8e\x93\xfa", "Ag|_",
                           "",     "    ", "1035",  "2024.12.21 09", "2024.12.21 10"};
    struct Place {
        int x, y;
    };
    const Place places[] = {{22, 2}, {23, 3}, {-3, 10}, {150, 100}, {40, 120}};
    constexpr int kW = 180, kH = 130;
    constexpr uint32_t kInk = 0x102030;
    const RECT all{0, 0, kW, kH}, none{0, 0, 0, 0};
    for (const char* face : {"", "IPAゴシック"}) {
        RealizedFont* font = SmallFont(face);
        for (int round = 0; round < 3; ++round)
            for (const char* text : texts)
                for (const Place& at : places) {
                    const int n = static_cast<int>(std::strlen(text));
                    struct Known {
                        RECT damage;
                        FilledRect filled;
                        Region clip;
                    };
                    const Known knowns[] = {{all, {}, Region(all)},
                                            {none, {all, 0xC0C0C0}, Region(all)},
                                            {none, {all, kInk}, Region(all)},
                                            {all, {}, Region(RECT{0, 0, at.x + 9, kH})}};
                    for (const Known& k : knowns) {
                        SCOPED_TRACE(std::string(face) + " '" + text + "' at " +
                                     std::to_string(at.x) + "," + std::to_string(at.y) + ", case " +
                                     std::to_string(&k - knowns));
                        Surface fast(kW, kH, kBack), plain(kW, kH, kBack);
                        if (k.filled.pixel)
                            for (Surface* s : {&fast, &plain})
                                std::fill(s->pixels.begin(), s->pixels.end(), k.filled.pixel);
                        RECT fastDamage = k.damage, plainDamage = k.damage;
                        FontDraw(font, fast, at.x, at.y, text, n, ColorrefFromPixel(kInk), k.clip,
                                 &fastDamage, &k.filled);
                        FontDrawPlain(font, plain, at.x, at.y, text, n, ColorrefFromPixel(kInk),
                                      k.clip, &plainDamage);
                        ASSERT_TRUE(fast.pixels == plain.pixels);
                        ASSERT_TRUE(EqualRect(&fastDamage, &plainDamage) ||
                                    (RectIsEmpty(fastDamage) && RectIsEmpty(plainDamage)));
                    }
                }
    }
}

// A short text is drawn and measured from a layout kept from the first time: one laid out in a
// font that the engine then freed, and laid out again in a font made next (which may take the
// freed one's place), is measured and drawn as itself.
TEST(TextLayouts, AFontMadeAfterOneWasFreedDrawsAndMeasuresTheTextAsItself) {
    const char text[] = "12:05";
    const int n = static_cast<int>(std::strlen(text));
    auto check = [&](RealizedFont* font, const std::string& what) {
        const int width = WidthByCharacters(font, text);
        EXPECT_EQ(FontMeasureToDraw(font, text, n).cx, width) << what; // lays the text out
        const RECT all{0, 0, 120, 80};
        Surface fast(120, 80, kBack), plain(120, 80, kBack);
        FontDraw(font, fast, 3, 2, text, n, RGB(1, 2, 3), Region(all), nullptr);
        FontDrawPlain(font, plain, 3, 2, text, n, RGB(1, 2, 3), Region(all), nullptr);
        EXPECT_TRUE(fast.pixels == plain.pixels) << what;
        EXPECT_EQ(FontMeasure(font, text, n).cx, width) << what;
    };
    auto outline = [](int height) {
        LOGFONT lf{};
        lf.lfHeight = height;
        lf.lfCharSet = 128;
        std::strcpy(lf.lfFaceName, "IPAゴシック");
        return FontRealize(lf);
    };
    check(outline(12), "the first font"); // then the one used longest ago
    const unsigned epoch = FontRealizeEpoch();
    RealizedFont* next = nullptr;
    for (int height = 40; FontRealizeEpoch() == epoch && height < 120; ++height)
        next = outline(height);
    ASSERT_NE(FontRealizeEpoch(), epoch) << "no font was freed";
    check(next, "the font made after the first was freed");
}

// A text measured to be drawn is laid out when short: it measures as its characters do, in both
// fonts, the first time and again, at the length where laying out stops and past it.
TEST(TextLayouts, TextsMeasuredToBeDrawnMeasureAsTheirCharacters) {
    const std::string texts[] = {"",
                                 " 9 ",
                                 "12:05",
                                 "\x8c\x8e\x93\xfa",
                                 "A\x81",
                                 "0123456789abcdef",
                                 "0123456789abcdefg",
                                 "2024.12.21 09:05:03 \x93\xfa"};
    for (const char* face : {"", "IPAゴシック"}) {
        RealizedFont* font = SmallFont(face);
        for (int round = 0; round < 2; ++round)
            for (const std::string& t : texts) {
                SCOPED_TRACE(std::string(face) + " '" + t + "' round " + std::to_string(round));
                const int n = static_cast<int>(t.size());
                const SIZE toDraw = FontMeasureToDraw(font, t.data(), n);
                const SIZE measured = FontMeasure(font, t.data(), n);
                EXPECT_EQ(toDraw.cx, WidthByCharacters(font, t));
                EXPECT_EQ(measured.cx, toDraw.cx);
                EXPECT_EQ(measured.cy, toDraw.cy);
            }
    }
}
