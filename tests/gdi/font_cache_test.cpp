// Adding a font file forgets only the realised fonts whose face name was not found; the others
// stay realised (a dialog that adds the private font each time it opens must not make every font
// be realised and kept again).
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "gdi/font_internal.h"
#include "gdi_fixture.h"
#include "kernel/kernel_internal.h"
#include "win16/gdi.h"

namespace {

LOGFONT Font(const char* face, int height) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

std::string FaceOf(RealizedFont* font) {
    char name[LF_FACESIZE];
    FontFaceName(font, name);
    return name;
}

TEST(RealizedFontCache, AddingAFontForgetsOnlyTheNamesThatFellBack) {
    KernelSetDriveMap("z=/");
    std::string path = "z:" MIREVO_BINARY_DIR "/NuvFon.fon";
    for (char& c : path)
        if (c == '/') c = '\\';
    const char nuv[] = "NUVﾌｫﾝﾄ";
    RealizedFont* system = FontRealize(Font("System", 16));
    RealizedFont* unnamed = FontRealize(Font("", 0));
    RealizedFont* missing = FontRealize(Font(nuv, 12));
    ASSERT_EQ(FaceOf(missing), "System") << "the private font is not added yet";

    ASSERT_EQ(AddFontResource(path.c_str()), 2);
    EXPECT_EQ(FontRealize(Font("System", 16)), system);
    EXPECT_EQ(FontRealize(Font("", 0)), unnamed);
    RealizedFont* found = FontRealize(Font(nuv, 12));
    EXPECT_NE(found, missing);
    EXPECT_EQ(FaceOf(found), nuv);

    EXPECT_TRUE(RemoveFontResource(nuv));
    EXPECT_EQ(FaceOf(FontRealize(Font(nuv, 12))), "System");
    EXPECT_EQ(FontRealize(Font("System", 16)), system);
}

// Fonts asked for in turn, more of them than are kept as found lately, some with other bytes past
// the face name's end (which do not count): each is the font its fields name, every time.
TEST(RealizedFontCache, FontsAskedForInTurnAreEachTheOneTheyName) {
    struct Ask {
        const char* face;
        int height;
        char tail; // fills the name's bytes past its end; 0 leaves them zero
    };
    const Ask asks[] = {{"System", 16, 0},       {"IPAゴシック", 12, 0},   {"IPAゴシック", 12, 'x'},
                        {"System", 16, 'y'},     {"IPAゴシック", 13, 0},   {"IPAゴシック", 14, 0},
                        {"IPAゴシック", 15, 0},  {"IPAゴシック", 12, 'z'}, {"System", 16, 0},
                        {"IPAゴシック", 15, 'x'}};
    std::map<std::pair<std::string, int>, RealizedFont*> named;
    for (int round = 0; round < 3; ++round)
        for (const Ask& a : asks) {
            LOGFONT lf = Font(a.face, a.height);
            const size_t end = std::strlen(a.face);
            if (a.tail) std::memset(lf.lfFaceName + end + 1, a.tail, LF_FACESIZE - end - 1);
            RealizedFont* font = FontRealize(lf);
            auto [it, first] = named.emplace(std::pair(std::string(a.face), a.height), font);
            EXPECT_EQ(font, it->second) << a.face << " " << a.height << " round " << round;
            EXPECT_EQ(FaceOf(font), a.face);
        }
    std::set<RealizedFont*> distinct;
    for (const auto& [name, font] : named)
        distinct.insert(font);
    EXPECT_EQ(distinct.size(), named.size()) << "fonts of other fields are other fonts";
}

// A window resized step by step asks for a font of each size: the cache keeps the fonts used
// last, and a font selected all along still draws what it drew once the cache let it go.
class RealizedFontBound : public GdiFixture {};

TEST_F(RealizedFontBound, ManySizesKeepFewFontsAndASelectedOneStillDraws) {
    surface.Resize(40, 20, kBack);
    Attach(0, 0, RECT{0, 0, 40, 20});
    LOGFONT kept = Font("System", 16);
    HFONT font = CreateFontIndirect(&kept);
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    ASSERT_TRUE(TextOut(dc, 2, 2, "Ag", 2));
    const Surface first = surface;
    const size_t before = FontRealizedCount();
    for (int height = 6; height < 70; ++height)
        FontRealize(Font("IPAゴシック", height));
    EXPECT_LE(FontRealizedCount(), before + 16) << "the cache holds a bounded number of fonts";
    std::fill(surface.pixels.begin(), surface.pixels.end(), kBack);
    ASSERT_TRUE(TextOut(dc, 2, 2, "Ag", 2));
    EXPECT_TRUE(surface.pixels == first.pixels);
    SelectObject(dc, old);
    DeleteObject(font);
}

} // namespace
