// Font file pages given back while idle: none stays resident, and glyphs rendered afterwards read
// the files again and come out the same. Kanji files are opened at their first glyph.
#include <cstdio>
#include <cstring>
#include <string>

#include "gdi/font_internal.h"
#include "gdi_fixture.h"

namespace {

// Resident kilobytes of this process's mappings of font files.
long ResidentFontFileKb() {
    FILE* f = std::fopen("/proc/self/smaps", "r");
    if (!f) return -1;
    char line[4096];
    bool font = false;
    long kb = 0;
    while (std::fgets(line, sizeof line, f)) {
        std::string s = line;
        if (s.find('-') < s.find(' ') && s.find(" r") != std::string::npos &&
            std::isxdigit(static_cast<unsigned char>(s[0]))) {
            font = s.find(".ttf") != std::string::npos || s.find(".otf") != std::string::npos ||
                   s.find(".pcf") != std::string::npos || s.find(".ttc") != std::string::npos;
        } else if (font && s.rfind("Rss:", 0) == 0) {
            kb += std::atol(s.c_str() + 4);
        }
    }
    std::fclose(f);
    return kb;
}

class FontTrimTest : public GdiFixture {
  protected:
    void SetUp() override {
        surface.Resize(120, 60, kBack);
        Attach(0, 0, RECT{0, 0, 120, 60});
    }
    std::string DrawWithWeight(int weight) {
        std::fill(surface.pixels.begin(), surface.pixels.end(), kBack);
        LOGFONT lf{};
        lf.lfHeight = 40;
        lf.lfWeight = weight; // a key of the realised-font cache: a new one renders again
        lf.lfCharSet = 128;
        std::strcpy(lf.lfFaceName, "IPAゴシック");
        HFONT font = CreateFontIndirect(&lf);
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        TextOut(dc, 4, 4, "\x89\x69 A", 4); // a kanji, a space and a letter
        SelectObject(dc, old);
        DeleteObject(font);
        return Picture(0, 0, 120, 60);
    }
};

TEST_F(FontTrimTest, PagesGoAndGlyphsComeBackTheSame) {
    std::string before = DrawWithWeight(FW_NORMAL);
    ASSERT_NE(before.find('K'), std::string::npos) << "no ink: the face is missing";
    FontTrimFiles();
    EXPECT_EQ(ResidentFontFileKb(), 0);
    EXPECT_EQ(DrawWithWeight(FW_NORMAL + 1), before);
    EXPECT_GT(ResidentFontFileKb(), 0) << "the new glyphs were read from the file";
    FontTrimFiles();
    EXPECT_EQ(ResidentFontFileKb(), 0);
}

bool Mapped(const char* fileName) {
    FILE* f = std::fopen("/proc/self/maps", "r");
    if (!f) return false;
    char line[4096];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f))
        found = std::strstr(line, fileName) != nullptr;
    std::fclose(f);
    return found;
}

// In a fresh process (the registry is built once per process): the system font measures and
// draws Latin text without its kanji file, which comes in with the first kanji, and whose pages
// the next trim gives back like the others'.
TEST(LazyKanjiFile, OpenedAtTheFirstKanji) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            LOGFONT lf{};
            RealizedFont* font = FontRealize(lf);
            TEXTMETRIC tm{};
            FontMetrics(font, &tm);
            Surface s(64, 20, kBack);
            FontDraw(font, s, 0, 0, "12:34", 5, 0, Region(RECT{0, 0, 64, 20}), nullptr);
            bool latinOnly = !Mapped("shnmk16.pcf");
            FontTrimFiles();
            SIZE kanji = FontMeasure(font, "\x8a\xbf", 2);
            bool opened = Mapped("shnmk16.pcf");
            // The file opened after the last trim is given back by the next one too.
            FontTrimFiles();
            bool trimmed = ResidentFontFileKb() == 0;
            std::exit(latinOnly && opened && trimmed && tm.tmMaxCharWidth == 16 && kanji.cx == 16
                          ? 0
                          : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
