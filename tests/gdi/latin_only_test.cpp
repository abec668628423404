// A system whose fontconfig offers no Japanese face: the user is told once what to install, and
// ASCII is drawn with the Latin face there is rather than as boxes. The font registry is built
// once per process, so each case runs in a child process of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "gdi/font_internal.h"

namespace {

const char kLatinFolder[] = "/usr/share/fonts/truetype/dejavu";

std::vector<uint32_t> Drawn(RealizedFont* font, const char* text) {
    Surface s(40, 40, 0xFFFFFF);
    FontDraw(font, s, 2, 2, text, static_cast<int>(std::strlen(text)), RGB(0, 0, 0),
             Region(RECT{0, 0, 40, 40}), nullptr);
    return s.pixels;
}

bool HasInk(const std::vector<uint32_t>& px) {
    for (uint32_t p : px)
        if (p != 0xFFFFFF) return true;
    return false;
}

class LatinOnlyFonts : public ::testing::Test {
  protected:
    void SetUp() override {
        struct stat st;
        if (stat(kLatinFolder, &st) != 0) GTEST_SKIP() << "no DejaVu fonts to offer";
        char dir[] = "/tmp/mirevo-fc-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        std::string conf = dir_ + "/fonts.conf";
        FILE* f = std::fopen(conf.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fprintf(f,
                     "<?xml version=\"1.0\"?><fontconfig><dir>%s</dir>"
                     "<cachedir>%s/cache</cachedir></fontconfig>\n",
                     kLatinFolder, dir_.c_str());
        std::fclose(f);
        conf_ = conf;
    }
    void TearDown() override {
        if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    std::string dir_, conf_;
};

// In the child: digits and letters of the system font are glyphs of their own, not one box.
void DrawAsciiAndExit(const std::string& conf) {
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    LOGFONT lf{};
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::strcpy(lf.lfFaceName, "System");
    RealizedFont* font = FontRealize(lf);
    std::vector<uint32_t> one = Drawn(font, "1"), eight = Drawn(font, "8"), m = Drawn(font, "M");
    bool glyphs = HasInk(one) && HasInk(eight) && one != eight && eight != m;
    // A second font asks nothing again: the warning stays single.
    lf.lfHeight = 24;
    FontRealize(lf);
    std::fprintf(stderr, "glyphs=%d\n", glyphs ? 1 : 0);
    std::exit(0);
}

TEST_F(LatinOnlyFonts, SaysOnceWhatToInstallAndDrawsAscii) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process: fonts not yet read
    EXPECT_EXIT(DrawAsciiAndExit(conf_), ::testing::ExitedWithCode(0),
                "^[^\n]*: no Japanese font found, Japanese text shows as boxes; install "
                "xfonts-shinonome fonts-ipafont-gothic fonts-ipafont-mincho\nglyphs=1\n$");
}

} // namespace
