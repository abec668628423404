// The font engine: the system font, the mapper, measuring, drawing, enumeration and font files.
// Texts are CP932 (this file is compiled with a CP932 execution charset).
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <iconv.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "gdi/font_internal.h"
#include "gdi_fixture.h"
#include "kernel/kernel_internal.h"

namespace {

// Exercises the font engine by exact numbers, pixels and face lists. Nearly every test builds a
// LOGFONT with the helper below, has FontRealize map it to a font, then asks that font for
// metrics, widths or ink on a Surface. The helper starts from a zeroed struct and copies at most
// LF_FACESIZE - 1 bytes, so an over-long face name is cut but still terminated. Fonts added with
// AddFontResource show up in later enumerations and lookups, so tests that add the private font
// also remove it.
LOGFONT Font(const char* face, int height) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfQuality = PROOF_QUALITY;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// The realized font is not released here: equal LOGFONTs give back the same pointer, as the cache
// test checks.
TEXTMETRIC Metrics(const LOGFONT& lf) {
    TEXTMETRIC tm{};
    FontMetrics(FontRealize(lf), &tm);
    return tm;
}

// Returns the face the mapper settled on rather than the one asked for, which is how tests detect
// a fallback: "No Such Face" comes back as "System".
std::string FaceOf(const LOGFONT& lf) {
    char name[LF_FACESIZE];
    FontFaceName(FontRealize(lf), name);
    return name;
}

// Seven bytes in CP932: three ASCII letters and four half-width katakana of one byte each. The
// name matches the font file only while the execution charset is CP932.
const char kNuvFace[] = "NUVﾌｫﾝﾄ";

// The built private font as a DOS path on a drive mapped to the host's root.
std::string NuvFonDosPath() {
    std::string p = "z:" MIREVO_BINARY_DIR "/NuvFon.fon";
    // Turns a host path such as /a/b into z:\a\b, since the font calls take DOS paths.
    for (char& c : p)
        if (c == '/') c = '\\';
    return p;
}

// Holds copies, so the results do not depend on the callback's pointers staying valid after it
// returns.
struct Enumerated {
    LOGFONT lf;
    TEXTMETRIC tm;
    int type;
};

// `data` must point to a live vector. Returning 1 keeps the enumeration going; zero would end it
// at the first entry.
int Collect(const LOGFONT* lf, const TEXTMETRIC* tm, int type, LPARAM data) {
    reinterpret_cast<std::vector<Enumerated>*>(data)->push_back({*lf, *tm, type});
    return 1;
}

// A null face lists the faces, while a face name lists that face's sizes.
std::vector<Enumerated> Enum(const char* face) {
    std::vector<Enumerated> out;
    EnumFonts(0, face, Collect, reinterpret_cast<LPARAM>(&out));
    return out;
}

// Compares byte for byte, unlike the mapper, which ignores case.
bool Listed(const std::vector<Enumerated>& list, const char* face) {
    for (const Enumerated& e : list)
        if (std::strcmp(e.lf.lfFaceName, face) == 0) return true;
    return false;
}

} // namespace

TEST(SystemFont, IsTheJapanese16PixelBitmapFace) {
    for (int height : {0, 16}) {
        TEXTMETRIC tm = Metrics(Font("System", height));
        EXPECT_EQ(tm.tmHeight, 16);
        EXPECT_EQ(tm.tmAveCharWidth, 8);
        EXPECT_EQ(tm.tmMaxCharWidth, 16);
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, 16);
        EXPECT_EQ(tm.tmInternalLeading, 0);
        EXPECT_EQ(tm.tmCharSet, SHIFTJIS_CHARSET);
        // Despite its name, TMPF_FIXED_PITCH is set for variable-pitch fonts, so zero here means a
        // fixed-pitch face that is not TrueType.
        EXPECT_EQ(tm.tmPitchAndFamily & (TMPF_TRUETYPE | TMPF_FIXED_PITCH), 0);
    }
    EXPECT_EQ(FaceOf(Font("system", 16)), "System"); // names compare without regard to case
}

TEST(SystemFont, MeasuresHalfAndFullWidthCharacters) {
    RealizedFont* f = FontRealize(Font("System", 16));
    // Widths are sums of 8-pixel half cells and 16-pixel full cells: "12時34分" is 4 * 8 + 2 * 16 =
    // 64. Lengths are in bytes, so "日本" is passed as 4.
    struct Case {
        const char* text;
        int cx;
    } cases[] = {
        {"AB", 16},       {"ｱｲｳ", 24},   {"日本", 32}, {"12時34分", 64},
        {"", 0},          {"A\x82", 16}, // a lone lead byte at the end: a half-width box
        {"\x85\x40", 16}, // an unassigned double-byte code: one full-width substitute
        {"\x82\x20", 16}, // a lead byte followed by a non-trail byte: two half-width cells
    };
    for (const Case& c : cases) {
        SIZE s = FontMeasure(f, c.text, static_cast<int>(std::strlen(c.text)));
        EXPECT_EQ(s.cx, c.cx) << c.text;
        EXPECT_EQ(s.cy, 16) << c.text;
    }
    EXPECT_EQ(FontMeasure(f, "ABC", 2).cx, 16); // only `count` bytes
    // Null text and a negative count must both measure as zero wide, whatever the other argument
    // says.
    EXPECT_EQ(FontMeasure(f, nullptr, 5).cx, 0);
    EXPECT_EQ(FontMeasure(f, "AB", -1).cx, 0);
}

// The system face exists at 12, 14 and 16 pixels, so each request goes to the closest of these: 17
// is 1 away from 16, and -5 ends at 12, the smallest. INT_MIN is included because its magnitude
// does not fit in an int, so plain negation would overflow.
TEST(Mapper, SnapsBitmapFacesToTheNearestSize) {
    struct Case {
        const char* face;
        int asked;
        int realised;
    } cases[] = {
        {"System", 15, 14}, // 14 and 16 are equally near: the smaller
        {"System", 13, 12},           {"System", 17, 16},       {"System", 0, 16},
        {"System", -14, 14}, // character height; these faces have no internal leading
        {"System", -5, 12},           {"System", 32767, 16},    {"System", INT_MIN, 16},
        {"Shinonome Mincho", 15, 14}, {"No Such Face", 12, 12}, // an unknown face: the system
                                                                // font's face at the asked height
    };
    for (const Case& c : cases) {
        TEXTMETRIC tm = Metrics(Font(c.face, c.asked));
        EXPECT_EQ(tm.tmHeight, c.realised) << c.face << " " << c.asked;
    }
    EXPECT_EQ(FaceOf(Font("No Such Face", 12)), "System");
    EXPECT_EQ(Metrics(Font("System", 12)).tmAveCharWidth, 6);
}

TEST(Mapper, ScalesOutlineFacesAndClampsAbsurdHeights) {
    const char* gothic = "IPAゴシック";
    // Stops the test if the face is not installed, as the mapper would fall back to the system
    // font and the checks below would measure the wrong face.
    ASSERT_EQ(FaceOf(Font(gothic, 20)), gothic);
    EXPECT_EQ(FaceOf(Font("ipagothic", 20)), gothic); // the English family name selects it too
    TEXTMETRIC tm = Metrics(Font(gothic, 20));
    EXPECT_EQ(tm.tmHeight, 20);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, 20);
    EXPECT_NE(tm.tmPitchAndFamily & TMPF_TRUETYPE, 0);
    TEXTMETRIC neg = Metrics(Font(gothic, -20));
    // A positive height asks for the whole cell, a negative one for the cell less its internal
    // leading, so the leading is subtracted before comparing with 20.
    EXPECT_EQ(neg.tmHeight - neg.tmInternalLeading, 20);
    EXPECT_EQ(Metrics(Font(gothic, 0)).tmHeight, 16);
    // Outline faces have no largest size to snap to, so the height is capped at 512 instead.
    EXPECT_EQ(Metrics(Font(gothic, 32767)).tmHeight, 512);
    EXPECT_EQ(Metrics(Font(gothic, -5)).tmHeight - Metrics(Font(gothic, -5)).tmInternalLeading, 5);
    // Japanese text measures full width at the em (a negative height asks for the em).
    EXPECT_EQ(FontMeasure(FontRealize(Font(gothic, -24)), "時計", 4).cx, 48);
    // Half-width characters take half the em: 2 * 12 = 24.
    EXPECT_EQ(FontMeasure(FontRealize(Font(gothic, -24)), "AB", 2).cx, 24);
}

TEST(Mapper, CachesRealisedFontsByLogfont) {
    LOGFONT a = Font("System", 14);
    LOGFONT b = a;
    std::memset(b.lfFaceName + 7, 'x', LF_FACESIZE - 7); // bytes after the terminator ignored
    b.lfFaceName[6] = '\0';
    // Pointer equality shows the cache at work. The lookup has to stop at the name's terminator,
    // or the filler bytes in `b` would make it a second font.
    EXPECT_EQ(FontRealize(a), FontRealize(a));
    EXPECT_EQ(FontRealize(a), FontRealize(b));
    EXPECT_NE(FontRealize(a), FontRealize(Font("System", 16)));
    // A face name filling the whole field, with no terminator: cut, never read past.
    LOGFONT full = Font("", 14);
    // Overwrites the terminator that Font left. The cut name still matches no installed face, so
    // the system font answers.
    std::memset(full.lfFaceName, 'Q', LF_FACESIZE);
    EXPECT_EQ(FaceOf(full), "System");
}

TEST(Draw, GlyphPixelsStayInTheCellAndInTheClip) {
    const uint32_t white = 0xFFFFFF;
    RealizedFont* f = FontRealize(Font("System", 16));
    Surface whole(60, 24, white);
    RECT damage{0, 0, 0, 0};
    // Three bytes, one half and one full character, advance 8 + 16 = 24 pixels; this gives the
    // right limit of 3 + 24 below.
    FontDraw(f, whole, 3, 2, "A日", 3, RGB(0, 0, 0), Region(RECT{0, 0, 60, 24}), &damage);
    RECT ink = InkBounds(whole, white);
    ASSERT_FALSE(RectIsEmpty(ink));
    EXPECT_GE(ink.left, 3);
    EXPECT_GE(ink.top, 2);
    EXPECT_LE(ink.right, 3 + 24);
    EXPECT_LE(ink.bottom, 2 + 16);
    // Damage must be the tight bounds of the inked pixels, not the text's cell box.
    EXPECT_EQ(damage.left, ink.left);
    EXPECT_EQ(damage.top, ink.top);
    EXPECT_EQ(damage.right, ink.right);
    EXPECT_EQ(damage.bottom, ink.bottom);
    int inked = 0;
    for (uint32_t p : whole.pixels)
        inked += p == 0;
    EXPECT_GT(inked, 20);

    // Clipped to two rectangles: exactly the unclipped pixels inside them, nothing else.
    Region clip(RECT{0, 0, 8, 24});
    // The gap between the rectangles, columns 8 to 13, cuts both characters: "A" occupies columns
    // 3 to 10 and the kanji 11 to 26.
    clip.Add(RECT{14, 10, 60, 24});
    Surface clipped(60, 24, white);
    FontDraw(f, clipped, 3, 2, "A日", 3, RGB(0, 0, 0), clip, nullptr);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 60; ++x)
            EXPECT_EQ(clipped.At(x, y), clip.Contains(x, y) ? whole.At(x, y) : white)
                << x << "," << y;

    // Off the surface and in colour: no overrun, the colour as given.
    Surface small(6, 6, white);
    // Starting at (-4, -9), only columns 4 to 9 and rows 9 to 14 of the first glyph land on the 6
    // x 6 surface, although the clip reaches far beyond it.
    FontDraw(f, small, -4, -9, "日本", 4, RGB(255, 0, 0), Region(RECT{-50, -50, 50, 50}), nullptr);
    // Only the background and the full colour may appear, so no blended edge shades. RGB keeps red
    // in its low byte while the surface stores it as 0xFF0000, so this also checks the conversion.
    for (uint32_t p : small.pixels)
        EXPECT_TRUE(p == white || p == 0xFF0000);
}

// The kanji come from a JIS X 0208 file by row/cell: each drawn glyph must be the file's glyph
// at the code EUC-JP gives for the character (EUC-JP is JIS with the high bits set).
TEST(Draw, KanjiAreTheJisGlyphsOfTheirCharacters) {
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face kanji;
    ASSERT_EQ(FT_New_Face(lib, "/usr/share/fonts/X11/misc/shnmk16.pcf.gz", 0, &kanji), 0);
    // FreeType selects a Unicode charmap by itself at most. This file is indexed by JIS codes, so
    // its own charmap must be set before FT_Load_Char can take them.
    FT_Set_Charmap(kanji, kanji->charmaps[0]);
    FT_Select_Size(kanji, 0);
    iconv_t toEuc = iconv_open("EUC-JP", "CP932");
    RealizedFont* f = FontRealize(Font("System", 16));
    for (const char* ch : {"あ", "÷", "ー", "漢", "熙", "ヶ", "〆", "腕"}) {
        char euc[4] = {};
        char* in = const_cast<char*>(ch);
        char* out = euc;
        // iconv advances the pointers and lowers the counts, so all four are set afresh for each
        // character.
        size_t inLeft = 2, outLeft = sizeof euc;
        ASSERT_NE(iconv(toEuc, &in, &inLeft, &out, &outLeft), static_cast<size_t>(-1));
        // For あ, EUC-JP gives A4 A2, and clearing the high bits yields 0x2422. The masks also
        // remove the sign extension of a negative char.
        unsigned jis = ((euc[0] & 0x7F) << 8) | (euc[1] & 0x7F);
        ASSERT_EQ(FT_Load_Char(kanji, jis, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO), 0) << ch;
        const FT_Bitmap& bm = kanji->glyph->bitmap;
        Surface s(16, 16, 0);
        FontDraw(f, s, 0, 0, ch, 2, RGB(255, 255, 255), Region(RECT{0, 0, 16, 16}), nullptr);
        // bitmap_top counts rows upward from the baseline, which the 16-pixel cell has at row 14:
        // a glyph with bitmap_top 14 starts at row 0.
        int top = 14 - kanji->glyph->bitmap_top, left = kanji->glyph->bitmap_left;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                int bx = x - left, by = y - top;
                // The glyph bitmap may be smaller than the cell, so positions outside it count as
                // blank and are never read. Inside, a row is `pitch` bytes with the leftmost pixel
                // in the high bit: bx = 10 is byte 1, mask 0x20.
                bool on = bx >= 0 && by >= 0 && bx < static_cast<int>(bm.width) &&
                          by < static_cast<int>(bm.rows) &&
                          (bm.buffer[by * bm.pitch + bx / 8] & (0x80 >> (bx % 8)));
                ASSERT_EQ(s.At(x, y) != 0, on) << ch << " at " << x << "," << y;
            }
    }
    iconv_close(toEuc);
    FT_Done_Face(kanji);
    FT_Done_FreeType(lib);

    // A symbol outside JIS X 0208 comes from an outline face, not the substitute box.
    Surface box(16, 16, 0), circled(16, 16, 0);
    FontDraw(f, box, 0, 0, "\x85\x40", 2, RGB(255, 255, 255), Region(RECT{0, 0, 16, 16}), nullptr);
    FontDraw(f, circled, 0, 0, "①", 2, RGB(255, 255, 255), Region(RECT{0, 0, 16, 16}), nullptr);
    // If ① had no glyph in any face, it would be drawn as the substitute and the two pictures
    // would be equal.
    EXPECT_NE(box.pixels, circled.pixels);
    EXPECT_FALSE(RectIsEmpty(InkBounds(circled, 0)));
}

TEST(Draw, InvalidBytesDrawSubstitutesInsideTheirCells) {
    RealizedFont* f = FontRealize(Font("System", 16));
    for (const char* text : {"\x82", "\x85\x40", "\xFF\xFF"}) {
        Surface s(40, 20, 0);
        int n = static_cast<int>(std::strlen(text));
        FontDraw(f, s, 0, 0, text, n, RGB(255, 255, 255), Region(RECT{0, 0, 40, 20}), nullptr);
        RECT ink = InkBounds(s, 0);
        EXPECT_FALSE(RectIsEmpty(ink)) << n;
        // Text starts at x = 0, so the measured width is also the limit for ink; a substitute
        // wider than its cell would run into the next character.
        EXPECT_LE(ink.right, FontMeasure(f, text, n).cx);
    }
}

TEST(EnumFonts, ListsJapaneseFacesWithTheirSizes) {
    std::vector<Enumerated> faces = Enum(nullptr);
    ASSERT_FALSE(faces.empty());
    for (const Enumerated& e : faces) {
        EXPECT_EQ(e.lf.lfCharSet, SHIFTJIS_CHARSET) << e.lf.lfFaceName;
        // The name must end inside its field, because Listed reads it with strcmp.
        EXPECT_LT(strnlen(e.lf.lfFaceName, LF_FACESIZE), static_cast<size_t>(LF_FACESIZE));
        EXPECT_EQ(e.tm.tmHeight, e.lf.lfHeight);
    }
    for (const char* face :
         {"System", "Shinonome Gothic", "Shinonome Mincho", "IPAゴシック", "IPA明朝"})
        EXPECT_TRUE(Listed(faces, face)) << face;

    std::vector<Enumerated> system = Enum("system");
    ASSERT_EQ(system.size(), 3u);
    // Sizes arrive in ascending order, and the lower-case name above finds the face all the same.
    for (size_t i = 0; i < system.size(); ++i) {
        EXPECT_EQ(system[i].lf.lfHeight, std::vector<int>({12, 14, 16})[i]);
        EXPECT_EQ(system[i].type, RASTER_FONTTYPE);
        EXPECT_EQ(system[i].tm.tmHeight, system[i].lf.lfHeight);
    }
    std::vector<Enumerated> gothic = Enum("IPAゴシック");
    // An outline face has no sizes of its own, so a fixed ladder of 16 heights from 8 to 72 is
    // reported.
    ASSERT_EQ(gothic.size(), 16u);
    EXPECT_EQ(gothic.front().lf.lfHeight, 8);
    EXPECT_EQ(gothic.back().lf.lfHeight, 72);
    EXPECT_EQ(gothic.back().type, TRUETYPE_FONTTYPE);

    EXPECT_TRUE(Enum("No Such Face").empty());
    std::string huge(200, 'F');
    // The name is longer than a face field can hold. Collect gets a null vector here, so the call
    // must return before reaching the callback.
    EXPECT_EQ(EnumFonts(0, huge.c_str(), Collect, 0), 0);
}

TEST(EnumFonts, StopsWhenTheCallbackReturnsZero) {
    int calls = 0;
    // Captures nothing, so that it converts to a plain function pointer; the counter travels
    // through the LPARAM instead.
    auto once = [](const LOGFONT*, const TEXTMETRIC*, int, LPARAM data) -> int {
        ++*reinterpret_cast<int*>(data);
        return 0;
    };
    // The result is the callback's last return value, here 0. One call each time shows that both
    // forms, all faces and one face's sizes, stop at once.
    EXPECT_EQ(EnumFonts(0, nullptr, once, reinterpret_cast<LPARAM>(&calls)), 0);
    EXPECT_EQ(calls, 1);
    calls = 0;
    EXPECT_EQ(EnumFonts(0, "System", once, reinterpret_cast<LPARAM>(&calls)), 0);
    EXPECT_EQ(calls, 1);
}

// Gives each test an empty temporary directory as drive c: and the host's root as z:, so files can
// be named by DOS paths.
class FontFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name into its argument, so this has to be a writable array,
        // copied to dir_ only after the call.
        char pattern[] = "/tmp/mirevo-fonts-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        KernelSetDriveMap(("c=" + dir_ + ";z=/").c_str());
    }
    void TearDown() override {
        // rmdir removes only an empty directory, so the written files go first.
        for (const std::string& f : files_)
            std::remove(f.c_str());
        rmdir(dir_.c_str());
    }
    // Creates the file under its host path, records that path for TearDown, and returns the DOS
    // path the font calls expect.
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        files_.push_back(path);
        return "c:\\" + name;
    }
    std::string dir_;
    std::vector<std::string> files_;
};

TEST_F(FontFiles, PrivateFontAppearsWhenAddedAndGoesWhenRemoved) {
    // Checks the literal's bytes first, so that a wrong execution charset fails here rather than
    // as a missing face later.
    EXPECT_EQ(std::string(kNuvFace), "\x4E\x55\x56\xCC\xAB\xDD\xC4");
    ASSERT_FALSE(Listed(Enum(nullptr), kNuvFace));
    ASSERT_EQ(AddFontResource(NuvFonDosPath().c_str()), 2); // two sizes, two fonts
    EXPECT_TRUE(Listed(Enum(nullptr), kNuvFace));
    std::vector<Enumerated> sizes = Enum(kNuvFace);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0].lf.lfHeight, 12);
    EXPECT_EQ(sizes[1].lf.lfHeight, 24);

    // The private face has only 12 and 24, and 15 is 3 away from one and 9 from the other, so 12
    // is chosen.
    TEXTMETRIC tm = Metrics(Font(kNuvFace, 15));
    EXPECT_EQ(FaceOf(Font(kNuvFace, 15)), kNuvFace);
    EXPECT_EQ(tm.tmHeight, 12);
    EXPECT_EQ(tm.tmAveCharWidth, 6);
    RealizedFont* nuv = FontRealize(Font(kNuvFace, 24));
    EXPECT_EQ(FontMeasure(nuv, "Sun 12/31 23:59", 15).cx, 15 * 12);
    Surface s(200, 30, 0);
    FontDraw(nuv, s, 0, 0, "Wed 7:05", 8, RGB(255, 255, 255), Region(RECT{0, 0, 200, 30}), nullptr);
    EXPECT_FALSE(RectIsEmpty(InkBounds(s, 0)));

    EXPECT_TRUE(RemoveFontResource(kNuvFace)); // by the face name it added
    EXPECT_FALSE(Listed(Enum(nullptr), kNuvFace));
    EXPECT_EQ(FaceOf(Font(kNuvFace, 12)), "System");
    // The first removal took the face away, so a second finds nothing to remove.
    EXPECT_FALSE(RemoveFontResource(kNuvFace));

    // Added a second time so that removal by file name can be tested apart from removal by face
    // name.
    ASSERT_EQ(AddFontResource(NuvFonDosPath().c_str()), 2);
    EXPECT_EQ(FaceOf(Font(kNuvFace, 12)), kNuvFace);
    EXPECT_TRUE(RemoveFontResource("nuvfon.FON")); // by the file's name
    EXPECT_FALSE(Listed(Enum(nullptr), kNuvFace));
    EXPECT_FALSE(RemoveFontResource("System")); // installed faces stay

    // A bare file name, as the program passes it: not in the current directory (c:\), so found
    // in the program's own directory, where the build puts the file beside the executable.
    ASSERT_EQ(AddFontResource("NUVFON.FON"), 2);
    EXPECT_TRUE(RemoveFontResource(kNuvFace));
}

TEST_F(FontFiles, BadFilesAddNothing) {
    std::string good;
    {
        std::ifstream in(MIREVO_BINARY_DIR "/NuvFon.fon", std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Makes sure the cases below mean what they say: byte 0x80 exists, and 300 bytes are a real
    // truncation that still keeps the header byte at 0x80.
    ASSERT_GT(good.size(), 400u);
    std::string badHeader = good;
    badHeader[0x80] = 'X'; // not an NE file any more
    const std::string cases[] = {
        Write("empty.fon", ""),
        Write("text.fon", "this is not a font\r\n"),
        Write("short.fon", good.substr(0, 300)),
        Write("header.fon", badHeader),
        "c:\\missing.fon",
        "q:\\nodrive.fon",
        std::string(200, 'N') + ".fon",
        "",
    };
    // Counting faces before and after catches a file that is refused but still leaves an entry
    // behind.
    size_t before = Enum(nullptr).size();
    for (const std::string& path : cases)
        EXPECT_EQ(AddFontResource(path.c_str()), 0) << path;
    EXPECT_EQ(AddFontResource(nullptr), 0);
    EXPECT_EQ(Enum(nullptr).size(), before);
    EXPECT_FALSE(RemoveFontResource("missing.fon"));
    EXPECT_FALSE(RemoveFontResource(std::string(200, 'N').c_str()));
    EXPECT_FALSE(RemoveFontResource(nullptr));
}

// A sample picture: Japanese text in the system font and in other faces.
TEST(Draw, WritesASamplePicture) {
    ASSERT_GT(AddFontResource(NuvFonDosPath().c_str()), 0);
    struct Line {
        const char* face;
        int height;
        const char* text;
    } lines[] = {
        {"System", 16, "System 16: 日本語の時計です。ｶﾀｶﾅ 0123"},
        {"Shinonome Mincho", 14, "Shinonome Mincho 14: 明朝体のかな漢字"},
        {"IPAゴシック", 24, "IPAゴシック 24: 今日は晴れ"},
        {"IPA明朝", 24, "IPA明朝 24: 日曜日の午後"},
        {kNuvFace, 24, "Sun 12/31 23:59"},
    };
    // Tall enough for all five lines: starting at 4, the heights plus 2 pixels each add 18 + 16 +
    // 3 * 26, ending at 116.
    Surface s(420, 120, 0xFFFFFF);
    int y = 4;
    for (const Line& l : lines) {
        RealizedFont* f = FontRealize(Font(l.face, l.height));
        FontDraw(f, s, 4, y, l.text, static_cast<int>(std::strlen(l.text)), RGB(0, 0, 128),
                 Region(RECT{0, 0, s.width, s.height}), nullptr);
        TEXTMETRIC tm;
        FontMetrics(f, &tm);
        // Advances by the realized height rather than the requested one, so lines do not overlap
        // if the mapper picks another size.
        y += tm.tmHeight + 2;
    }
    // Takes the private face out again, since PrivateFontAppearsWhenAddedAndGoesWhenRemoved
    // expects it to be absent at its start.
    RemoveFontResource(kNuvFace);
    // Only the writing of the file is checked; how the text looks is left to the eye.
    EXPECT_TRUE(WriteSurfacePng(s, MIREVO_BINARY_DIR "/fonts-sample.png"));
}
