// Frame and strip styles of NuvCustom windows, pixel by pixel, and their transparency to the
// mouse.
#include "kit_fixture.h"

namespace kit_test {
namespace {

// '.' has no case of its own: it and every other unlisted character fall through to the default,
// light gray.
COLORREF ColorOf(char c) {
    switch (c) {
    case 'S': return kShadow;
    case 'W': return kWhite;
    case 'K': return kBlack;
    case 'G': return RGB(0, 255, 0);
    default: return kFace;
    }
}

class FrameStyles : public KitTest {
  protected:
    // Checks every pixel of a window against a map of rows ('S' shadow, 'W' white, 'K' black,
    // 'G' green, '.' light gray).
    void ExpectMap(HWND window, const std::vector<std::string>& rows) {
        // The bounds come from the map and not from the window, so a map needs one row for each
        // pixel row of the window and one character for each column; pixels beyond the map go
        // unchecked.
        for (int y = 0; y < (int)rows.size(); y++)
            for (int x = 0; x < (int)rows[y].size(); x++)
                EXPECT_EQ(Pixel(window, x, y), ColorOf(rows[y][x])) << "pixel " << x << "," << y;
    }
    HWND host;
    void SetUp() override {
        KitTest::SetUp();
        // The base SetUp has to run first, because it registers the class that Parent creates. The
        // host is larger than the biggest window tested here, 192 rows high and 160 columns wide.
        host = Parent(300, 260);
    }
};

TEST_F(FrameStyles, SunkenPanelOnTenBySix) {
    HWND w = Custom(host, 1, "", -1, 10, 10, 10, 6);
    // Shadow takes the top row and left column, white the right column and bottom row. White wins
    // both shared corners, (9,0) and (0,5).
    ExpectMap(w,
              {"SSSSSSSSSW", "S........W", "S........W", "S........W", "S........W", "WWWWWWWWWW"});
}

TEST_F(FrameStyles, PiecesOfAGroupFrame) {
    struct Case {
        int style;
        std::vector<std::string> map;
    } cases[] = {
        {2, {"SSSSS", "S....", "S....", "WWWWW"}},  {3, {"SSSSW", "....W", "....W", "WWWWW"}},
        {4, {"SSSSS", ".....", ".....", "....."}},  {5, {".....", ".....", ".....", "WWWWW"}},
        {11, {"SSSSS", "WWWWW", ".....", "....."}}, {10, {"SW...", "SW...", "SW...", "SW..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("style " + std::to_string(c.style));
        HWND w = Custom(host, c.style, "", -1, 20, 20, 5, 4);
        ExpectMap(w, c.map);
        // Each piece goes away before the next is made at the same spot, so no two overlap while
        // pixels are read.
        DestroyWindow(w);
    }
}

TEST_F(FrameStyles, DeepFrameLeftPieceScalesWithTheLineHeight) {
    // The line height must be set before the window exists, because Custom paints it before
    // returning.
    AppState.systemLineHeight = 16;
    HWND w = Custom(host, 6, "", -1, 0, 0, 8, 192);
    for (int x = 0; x < 8; x++)
        EXPECT_EQ(Pixel(w, x, 0), kShadow) << x;
    for (int y = 0; y < 191; y++)
        EXPECT_EQ(Pixel(w, 0, y), kShadow) << y;
    for (int x = 0; x < 8; x++)
        EXPECT_EQ(Pixel(w, x, 191), kWhite) << x;
    // Rows 0 and 191 belong to the edges checked above. Between them the black inner line keeps 7
    // rows clear of both ends: it starts at row 7 and stops at 191 - 7 = 184.
    for (int y = 1; y < 191; y++)
        EXPECT_EQ(Pixel(w, 7, y), (y >= 7 && y <= 184) ? kBlack : kFace) << "column 7 row " << y;
    EXPECT_EQ(Pixel(w, 3, 100), kFace);
}

TEST_F(FrameStyles, DeepFrameTopPieceInsetIsZeroForTheSystemFont) {
    AppState.systemCharWidth = 8;
    HWND w = Custom(host, 8, "", -1, 0, 0, 160, 8);
    for (int x = 0; x < 160; x++) {
        EXPECT_EQ(Pixel(w, x, 7), kBlack) << x;
        EXPECT_EQ(Pixel(w, x, 0), kShadow) << x;
    }
    AppState.systemCharWidth = 32; // an inset of 2 pixels at each end
    // Erasing matters here: the earlier paint drew the black line over the full width, and its
    // ends would otherwise stay visible in columns 0, 1, 158 and 159.
    InvalidateRect(w, nullptr, TRUE);
    UpdateWindow(w);
    EXPECT_EQ(Pixel(w, 1, 7), kFace);
    EXPECT_EQ(Pixel(w, 2, 7), kBlack);
    // The last black column is 160 - 2 - 1 = 157, the mirror image of column 2.
    EXPECT_EQ(Pixel(w, 157, 7), kBlack);
    EXPECT_EQ(Pixel(w, 158, 7), kFace);
}

TEST_F(FrameStyles, SignalStripsFillTheirInterior) {
    struct {
        int style;
        COLORREF fill;
    } strips[] = {{12, RGB(0, 255, 0)}, {13, RGB(255, 0, 0)}, {14, RGB(0, 255, 255)}};
    for (auto s : strips) {
        SCOPED_TRACE(s.style);
        HWND w = Custom(host, s.style, "", -1, 0, 0, 80, 8);
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 80; x++) {
                // The interior is tested first, then the right and bottom edges, so the corners
                // (79,0) and (0,7) are expected white and only the rest of the top row and left
                // column is shadow.
                COLORREF want = (x >= 1 && x <= 78 && y >= 1 && y <= 6) ? s.fill
                                : (x == 79 || y == 7)                   ? kWhite
                                                                        : kShadow;
                EXPECT_EQ(Pixel(w, x, y), want) << x << "," << y;
            }
        DestroyWindow(w);
    }
}

TEST_F(FrameStyles, EtchedLineOnePixelWideShowsOnlyItsShadow) {
    HWND w = Custom(host, 10, "", -1, 0, 0, 1, 20);
    // Style 10 draws shadow in column 0 and white in column 1; a window one pixel wide has no
    // column 1.
    for (int y = 0; y < 20; y++)
        EXPECT_EQ(Pixel(w, 0, y), kShadow) << y;
}

TEST_F(FrameStyles, UnknownStylesAreBlankAndLetTheMouseThrough) {
    for (int style : {19, 200, 255}) {
        SCOPED_TRACE(style);
        HWND w = Custom(host, style, "", -1, 40, 40, 30, 20);
        for (int y = 0; y < 20; y += 3)
            for (int x = 0; x < 30; x += 3)
                EXPECT_EQ(Pixel(w, x, y), kFace);
        // HTTRANSPARENT makes the system offer the mouse to the window beneath, which is what the
        // click below relies on.
        EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
        int before = parentMouseDowns;
        // Client point (5,5) of the child lies at (45,45) of the host, whose window procedure
        // counts the press.
        Click(w, 5, 5);
        EXPECT_EQ(parentMouseDowns, before + 1) << "the press reaches the window beneath";
        DestroyWindow(w);
    }
    // Frames are transparent too; pictures and buttons take the mouse.
    EXPECT_EQ(SendMessage(Custom(host, 1, "", -1, 0, 0, 9, 9), WM_NCHITTEST, 0, 0), HTTRANSPARENT);
    // Style 0 is the picture and style 15 the button; both must answer with something other than
    // HTTRANSPARENT to receive clicks.
    EXPECT_NE(SendMessage(Custom(host, 0, "", -1, 0, 0, 9, 9), WM_NCHITTEST, 0, 0), HTTRANSPARENT);
    EXPECT_NE(SendMessage(Custom(host, 15, "X_UP", 5, 0, 0, 9, 9), WM_NCHITTEST, 0, 0),
              HTTRANSPARENT);
}

} // namespace
} // namespace kit_test
