// Pixel rules of lines, rectangles, polygons, pattern brushes, fills and clipping.
#include <functional>
#include <random>
#include <vector>

#include "gdi/gdi_private.h"
#include "gdi_fixture.h"

using RasterTest = GdiFixture;

// A line covers its start point and stops before its end point, in every direction.
TEST_F(RasterTest, LineExcludesItsEndPoint) {
    struct Case {
        POINT from, to;
        std::string picture; // columns 0-7, rows 0-5
    };
    const Case cases[] = {
        {{1, 2},
         {6, 2},
         Rows({"........", "........", ".KKKKK..", "........", "........", "........"})},
        {{6, 2},
         {1, 2},
         Rows({"........", "........", "..KKKKK.", "........", "........", "........"})},
        {{3, 0},
         {3, 4},
         Rows({"...K....", "...K....", "...K....", "...K....", "........", "........"})},
        {{0, 0},
         {5, 5},
         Rows({"K.......", ".K......", "..K.....", "...K....", "....K...", "........"})},
        {{5, 0},
         {0, 5},
         Rows({".....K..", "....K...", "...K....", "..K.....", ".K......", "........"})},
        {{0, 0},
         {6, 3},
         Rows({"KK......", "..KK....", "....KK..", "........", "........", "........"})},
    };
    for (const Case& c : cases) {
        surface.Resize(surface.width, surface.height, kBack);
        MoveTo(dc, c.from.x, c.from.y);
        LineTo(dc, c.to.x, c.to.y);
        EXPECT_EQ(Picture(0, 0, 8, 6), c.picture)
            << "(" << c.from.x << "," << c.from.y << ")-(" << c.to.x << "," << c.to.y << ")";
        EXPECT_EQ(MoveTo(dc, 0, 0), MAKELONG(c.to.x, c.to.y)) << "LineTo moves the position";
        // The damage is exactly the bounds of the drawn pixels.
        RECT bounds = InkBounds(surface, kBack);
        RECT damage = GdiTakeDamage(dc);
        EXPECT_TRUE(EqualRect(&damage, &bounds));
    }
}

// The bevel idiom of the clock's frame: a polyline of lines whose end points are the next
// line's start, so corners are drawn once and the last point is left out.
TEST_F(RasterTest, PolylineCornersAndPenSelection) {
    HPEN gray = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    SelectObject(dc, GetStockObject(WHITE_PEN));
    // White covers columns 5 to 1 of row 0, then rows 0 to 3 of column 0. The corner (0,0) belongs
    // to the second line because the first stops before it.
    MoveTo(dc, 5, 0);
    LineTo(dc, 0, 0);
    LineTo(dc, 0, 4);
    HGDIOBJ old = SelectObject(dc, gray);
    EXPECT_EQ(old, GetStockObject(WHITE_PEN));
    // Gray starts again at (5,0) and replaces the white pixel there. The last line runs to x = -1
    // so that column 0 of row 4 is still drawn; ending at 0 would leave it out.
    MoveTo(dc, 5, 0);
    LineTo(dc, 5, 4);
    LineTo(dc, -1, 4);
    SelectObject(dc, old);
    DeleteObject(gray);
    EXPECT_EQ(Picture(0, 0, 7, 6),
              Rows({"WWWWWG.", "W....G.", "W....G.", "W....G.", "GGGGGG.", "......."}));
}

TEST_F(RasterTest, RectangleOutlineInsideAndFillWithoutRightAndBottom) {
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ oldBrush = SelectObject(dc, red);
    // Right and bottom are exclusive: the outline lies on columns 0 and 9 and rows 0 and 5, and
    // the red fill takes columns 1-8 and rows 1-4.
    Rectangle(dc, 0, 0, 10, 6);
    EXPECT_EQ(Picture(0, 0, 11, 7),
              Rows({"KKKKKKKKKK.", "KRRRRRRRRK.", "KRRRRRRRRK.", "KRRRRRRRRK.", "KRRRRRRRRK.",
                    "KKKKKKKKKK.", "..........."}));

    // Without an outline the fill is one pixel smaller in width and height.
    surface.Resize(surface.width, surface.height, kBack);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    // The fill now also takes the left and top edge where the outline was, but not the right and
    // bottom one: columns 0-8 and rows 0-4, with column 9 and row 5 untouched.
    Rectangle(dc, 0, 0, 10, 6);
    EXPECT_EQ(Picture(0, 0, 11, 7),
              Rows({"RRRRRRRRR..", "RRRRRRRRR..", "RRRRRRRRR..", "RRRRRRRRR..", "RRRRRRRRR..",
                    "...........", "..........."}));

    // A hollow brush leaves the inside alone.
    surface.Resize(surface.width, surface.height, kBack);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 1, 1, 5, 4);
    EXPECT_EQ(Picture(0, 0, 6, 5), Rows({"......", ".KKKK.", ".K..K.", ".KKKK.", "......"}));

    // Corners given in the other order mean the same rectangle.
    surface.Resize(surface.width, surface.height, kBack);
    Rectangle(dc, 5, 4, 1, 1);
    EXPECT_EQ(Picture(0, 0, 6, 5), Rows({"......", ".KKKK.", ".K..K.", ".KKKK.", "......"}));

    // The brush has to leave the DC before it is deleted, since an object that is still selected
    // lives on until it is deselected.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(red);
}

// The frame's outline of a control of 10 x 6 pixels, drawn off the client edges.
TEST_F(RasterTest, RectanglePartlyOutsideTheDc) {
    Attach(0, 0, RECT{0, 0, 10, 6});
    HPEN gray = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    SelectObject(dc, gray);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    // The clip is 10 x 6, so of this rectangle just the left column 0 and the top row 0 show; its
    // right column 10 and bottom row 6 fall outside.
    Rectangle(dc, 0, 0, 11, 7);
    SelectObject(dc, GetStockObject(WHITE_PEN));
    // Here it is the left and top sides at -1 that are cut off, leaving column 9 and row 5. White
    // is drawn second and so owns the corners (9,0) and (0,5) that gray had covered.
    Rectangle(dc, -1, -1, 10, 6);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(gray);
    EXPECT_EQ(Picture(0, 0, 11, 7),
              Rows({"GGGGGGGGGW.", "G........W.", "G........W.", "G........W.", "G........W.",
                    "WWWWWWWWWW.", "..........."}));
}

TEST_F(RasterTest, WidePenIsASquareAlongTheLine) {
    HPEN wide = CreatePen(PS_SOLID, 3, RGB(0, 0, 255));
    SelectObject(dc, wide);
    MoveTo(dc, 2, 2);
    // The line itself has the pixels x = 2, 3 and 4 on row 2. A 3 x 3 square around each of them
    // covers columns 1-5 and rows 1-3, so the excluded end point 5 is still covered by the square
    // around 4.
    LineTo(dc, 5, 2);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(wide);
    EXPECT_EQ(Picture(0, 0, 8, 5),
              Rows({"........", ".BBBBB..", ".BBBBB..", ".BBBBB..", "........"}));
}

// Styled pens repeat every 8 pixels from the start of each line; in opaque mode the gaps take
// the background colour.
TEST_F(RasterTest, DashedAndDottedPens) {
    HPEN dash = CreatePen(PS_DASH, 1, RGB(0, 0, 0));
    HPEN dot = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    // The dash is 6 pixels on and 2 off, so 12 pixels give 6 black, 2 of the white background
    // colour and 4 black. This line relies on the DC starting in opaque mode, as SetBkMode is
    // first called for the dotted line, whose gaps keep kBack.
    SelectObject(dc, dash);
    MoveTo(dc, 0, 0);
    LineTo(dc, 12, 0);
    SelectObject(dc, dot);
    SetBkMode(dc, TRANSPARENT);
    MoveTo(dc, 0, 1);
    LineTo(dc, 12, 1);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(dash);
    DeleteObject(dot);
    EXPECT_EQ(Picture(0, 0, 13, 2), Rows({"KKKKKKWWKKKK.", "K.K.K.K.K.K.."}));
}

TEST_F(RasterTest, NullPenDrawsNothingButMoves) {
    SelectObject(dc, GetStockObject(NULL_PEN));
    MoveTo(dc, 0, 0);
    LineTo(dc, 8, 8);
    // The position advances even though no pixel is touched, so code that draws with a null pen
    // can go on from the end of the line.
    EXPECT_EQ(MoveTo(dc, 0, 0), MAKELONG(8, 8));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    EXPECT_EQ(ChangedPixels(), 0);
    RECT none = GdiTakeDamage(dc);
    EXPECT_TRUE(IsRectEmpty(&none));
}

// The lamp of a toggle button: a right triangle filled without an outline, vertices on pixel
// centres, the slanting edge left for the line drawn over it.
TEST_F(RasterTest, PolygonFillsPixelCentresInsideAndOnLeftAndTopEdges) {
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    SelectObject(dc, green);
    SelectObject(dc, GetStockObject(NULL_PEN));
    // The slanting edge is x + y = 13. A centre on it counts as outside, so row 3 is filled for x
    // = 3 to 9 and row 9 for x = 3 alone, while centres on x = 3 and y = 3 are inside.
    POINT tri[] = {{3, 3}, {3, 10}, {10, 3}};
    Polygon(dc, tri, 3);
    EXPECT_EQ(Picture(2, 2, 12, 12),
              Rows({"..........", ".NNNNNNN..", ".NNNNNN...", ".NNNNN....", ".NNNN.....",
                    ".NNN......", ".NN.......", ".N........", "..........", ".........."}));
    // The outline closes the figure over the fill's edges.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    surface.Resize(surface.width, surface.height, kBack);
    // Polygon closes the outline itself from the last vertex to the first. The slanting edge now
    // gets its pixels, such as (9,4), and the outline includes the vertices (10,3) and (3,10) that
    // the fill left out.
    Polygon(dc, tri, 3);
    EXPECT_EQ(Picture(2, 2, 12, 12),
              Rows({"..........", ".KKKKKKKK.", ".KNNNNNK..", ".KNNNNK...", ".KNNNK....",
                    ".KNNK.....", ".KNK......", ".KK.......", ".K........", ".........."}));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(green);
}

// A self-crossing five-pointed star: alternate leaves the pentagon in the middle empty, winding
// fills it.
TEST_F(RasterTest, PolygonAlternateAndWindingFill) {
    surface.Resize(40, 40, kBack);
    // The DC is attached anew so that its clip covers the enlarged surface; the star reaches x =
    // 38 and y = 36.
    Attach(0, 0, RECT{0, 0, 40, 40});
    POINT star[] = {{20, 2}, {31, 36}, {2, 14}, {38, 14}, {9, 36}};
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    SelectObject(dc, GetStockObject(NULL_PEN));
    // The setter returns the mode that was in force before, which shows that a new DC starts with
    // ALTERNATE.
    EXPECT_EQ(SetPolyFillMode(dc, ALTERNATE), ALTERNATE);
    Polygon(dc, star, 5);
    EXPECT_EQ(surface.At(20, 20), kBack) << "the centre is crossed twice";
    EXPECT_EQ(surface.At(20, 8), 0u) << "a point of the star";
    EXPECT_EQ(surface.At(6, 15), 0u);
    EXPECT_EQ(surface.At(2, 2), kBack);
    SetPolyFillMode(dc, WINDING);
    // The star is drawn over the first one without clearing. The centre was still kBack after the
    // alternate fill, so black there can come from this call alone.
    Polygon(dc, star, 5);
    EXPECT_EQ(surface.At(20, 20), 0u) << "winding number 2 is inside";
    EXPECT_EQ(surface.At(20, 38), kBack) << "below the star";
    SelectObject(dc, GetStockObject(BLACK_PEN));
}

// A pattern's cell (0, 0) lands on the brush origin, counted from the DC's device origin.
TEST_F(RasterTest, PatternBrushFollowsTheBrushOrigin) {
    uint8_t bits[16] = {}; // rows of 2 bytes; 1 bits are white
    for (int y = 0; y < 8; ++y)
        bits[2 * y] = 0xFF;
    // The most significant bit is the leftmost pixel, so clearing the top bit of the first byte,
    // 0x7F, blackens column 0 of row 0. The second byte of each row is padding for a bitmap 8
    // pixels wide.
    bits[0] = 0x7F; // one black pixel at (0, 0)
    Attach(2, 1, RECT{0, 0, 24, 16});
    HBITMAP bmp = CreateBitmap(8, 8, 1, 1, bits);
    HBRUSH pattern = CreatePatternBrush(bmp);
    ASSERT_NE(pattern, 0);
    // The origin is relative to the DC, which sits at (2,1) on the surface, so the pattern's
    // corner lands at (2 + 3, 1 + 2) = (5,3). The return value is the previous origin.
    EXPECT_EQ(SetBrushOrg(dc, 3, 2), MAKELONG(0, 0));
    EXPECT_TRUE(UnrealizeObject(pattern));
    // In DC coordinates this is the whole 24 x 16 surface: adding the origin (2,1) gives
    // (0,0)-(24,16).
    RECT all{-2, -1, 22, 15};
    FillRect(dc, &all, pattern);
    // Black wherever (x - 2 - 3) and (y - 1 - 2) are multiples of 8 in surface coordinates.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            // Black falls at x = 5, 13, 21 and y = 3, 11. Left of 5 and above 3 the remainder is
            // negative, but comparing it with zero is still right, so no adjustment is needed.
            bool black = (x - 5) % 8 == 0 && (y - 3) % 8 == 0;
            ASSERT_EQ(surface.At(x, y), black ? 0u : 0xFFFFFFu) << x << "," << y;
        }
    // A mono pattern takes the DC's text colour for black and background colour for white.
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkColor(dc, RGB(0, 0, 255));
    FillRect(dc, &all, pattern);
    // The brush was not made again, so the colours are those the DC has at the time of the fill.
    // The surface holds 0xRRGGBB, whereas RGB() puts red in the low byte; hence RGB(255, 0, 0)
    // reads as 0xFF0000.
    EXPECT_EQ(surface.At(5, 3), 0xFF0000u);
    EXPECT_EQ(surface.At(6, 3), 0x0000FFu);
    DeleteObject(pattern);
    DeleteObject(bmp);
}

TEST_F(RasterTest, FillsFramesInversionAndPixels) {
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT r{1, 1, 7, 5};
    FillRect(dc, &r, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
    // FrameRect draws a frame one pixel wide inside the rectangle, on columns 1 and 6 and rows 1
    // and 4, so the order matters: the gray fill would cover a frame drawn before it.
    FrameRect(dc, &r, red);
    RECT inv{3, 0, 5, 6};
    InvertRect(dc, &inv);
    EXPECT_EQ(SetPixel(dc, 0, 5, RGB(0, 0, 255)), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 2, 2), RGB(192, 192, 192));
    EXPECT_EQ(GetPixel(dc, 100, 2), 0xFFFFFFFFu) << "outside the clip";
    DeleteObject(red);
    EXPECT_EQ(Picture(0, 0, 8, 6),
              Rows({"...XX...", ".RR??RR.", ".RL??LR.", ".RL??LR.", ".RR??RR.", "B..XX..."}));
    // Inverted red and inverted gray both appear as ? in the picture, so the exact value is
    // checked here: 0xC0 becomes 0x3F in each channel.
    EXPECT_EQ(surface.At(3, 2), 0x3F3F3Fu) << "light gray inverted";
}

TEST_F(RasterTest, XorPenTwiceRestores) {
    SelectObject(dc, GetStockObject(WHITE_PEN));
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    EXPECT_EQ(SetROP2(dc, R2_XORPEN), R2_COPYPEN);
    Rectangle(dc, 2, 2, 9, 7);
    // (2,2) is a corner, where two sides of the outline meet. It must be hit once per Rectangle,
    // because a second XOR within the same call would turn it back to kBack.
    EXPECT_EQ(surface.At(2, 2), kBack ^ 0xFFFFFFu);
    Rectangle(dc, 2, 2, 9, 7);
    EXPECT_EQ(ChangedPixels(), 0);
    SetROP2(dc, R2_NOT);
    MoveTo(dc, 0, 0);
    LineTo(dc, 3, 0);
    // R2_NOT inverts what is on the screen and ignores the pen's colour: 0x336699 becomes
    // 0xCC9966.
    EXPECT_EQ(surface.At(1, 0), 0xCC9966u);
    SelectObject(dc, GetStockObject(BLACK_PEN));
}

// The target's clip (the window's visible part) and the DC's own clip both hold; coordinates
// are the DC's, whatever its origin on the surface.
TEST_F(RasterTest, ClippingByTargetAndDc) {
    Attach(4, 2, RECT{4, 2, 14, 10});
    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    RECT whole{0, 0, 10, 8};
    EXPECT_TRUE(EqualRect(&box, &whole));
    // Cutting a 2 x 2 hole makes the region complex, and it stays complex after the next call.
    // That one asks for up to 20, but the clip can only shrink, so right and bottom remain 10 and
    // 8.
    EXPECT_EQ(ExcludeClipRect(dc, 2, 2, 4, 4), COMPLEXREGION);
    EXPECT_EQ(IntersectClipRect(dc, 1, 1, 20, 20), COMPLEXREGION);
    // The box is the bounds of the region and does not show the hole; the pixel loop below checks
    // that.
    GetClipBox(dc, &box);
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.top, 1);
    EXPECT_EQ(box.right, 10);
    EXPECT_EQ(box.bottom, 8);
    RECT all{-10, -10, 30, 30};
    FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            // Surface coordinates are turned into the DC's by taking off its origin. Surface pixel
            // (6,4) is (2,2) for the DC, which lies in the hole and must keep kBack.
            int dx = x - 4, dy = y - 2;
            bool in = dx >= 1 && dx < 10 && dy >= 1 && dy < 8 &&
                      !(dx >= 2 && dx < 4 && dy >= 2 && dy < 4);
            ASSERT_EQ(surface.At(x, y), in ? 0u : kBack) << x << "," << y;
        }
    RECT damage = GdiTakeDamage(dc);
    // Damage is given in surface coordinates, unlike the clip box: the box (1,1)-(10,8) moved by
    // the origin (4,2) is (5,3)-(14,10).
    EXPECT_EQ(damage.left, 5);
    EXPECT_EQ(damage.top, 3);
    EXPECT_EQ(damage.right, 14);
    EXPECT_EQ(damage.bottom, 10);
    damage = GdiTakeDamage(dc);
    EXPECT_TRUE(IsRectEmpty(&damage)) << "taking damage resets it";
    EXPECT_EQ(IntersectClipRect(dc, 30, 30, 40, 40), NULLREGION);
}

TEST_F(RasterTest, SaveAndRestoreBringBackStateAndClip) {
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    SelectObject(dc, red);
    SetBkColor(dc, RGB(1, 2, 3));
    int level = SaveDC(dc);
    EXPECT_EQ(level, 1);
    SelectObject(dc, GetStockObject(WHITE_PEN));
    SetBkColor(dc, RGB(4, 5, 6));
    // The clip is narrowed to a single pixel. Had the restore missed it, the line drawn further
    // down on row 3 would not appear at all.
    IntersectClipRect(dc, 0, 0, 1, 1);
    EXPECT_EQ(SaveDC(dc), 2);
    // Restoring to level 1 brings back what the first SaveDC stored and drops the second level
    // with it, so the state saved as level 2 is not applied.
    EXPECT_TRUE(RestoreDC(dc, level));
    EXPECT_FALSE(RestoreDC(dc, 1)) << "both levels are gone";
    EXPECT_EQ(GetBkColor(dc), RGB(1, 2, 3));
    MoveTo(dc, 0, 3);
    LineTo(dc, 4, 3);
    EXPECT_EQ(Picture(0, 3, 5, 4), "RRRR.\n") << "red pen back, clip back";
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(red);
}

// A pen deleted while selected keeps drawing until it is deselected, then goes.
TEST_F(RasterTest, DeletingASelectedObjectIsDeferred) {
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    SelectObject(dc, red);
    // The count is compared with the one taken before the pen was made, so it shows when the pen
    // is really gone: it is still one higher while the pen is selected.
    EXPECT_EQ(GdiLiveObjectCount(), objectsBefore + 1);
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_FALSE(DeleteObject(red)) << "deleted once";
    MoveTo(dc, 0, 0);
    LineTo(dc, 2, 0);
    EXPECT_EQ(surface.At(0, 0), 0xFF0000u);
    // The old handle is returned even though the pen was already deleted, and this deselection is
    // the moment it is destroyed, as the count on the next line shows.
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), red);
    EXPECT_EQ(GdiLiveObjectCount(), objectsBefore);
    EXPECT_EQ(SelectObject(dc, red), 0) << "a stale handle is refused";
    EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_PEN))) << "stock objects stay";
}

TEST(RectTest, RectangleHelpers) {
    RECT a, b, c;
    SetRect(&a, 0, 0, 10, 10);
    SetRect(&b, 5, 5, 15, 20);
    EXPECT_TRUE(IntersectRect(&c, &a, &b));
    EXPECT_EQ(c.left, 5);
    EXPECT_EQ(c.bottom, 10);
    EXPECT_TRUE(UnionRect(&c, &a, &b));
    EXPECT_EQ(c.right, 15);
    EXPECT_EQ(c.bottom, 20);
    SetRect(&b, 10, 0, 20, 10);
    EXPECT_FALSE(IntersectRect(&c, &a, &b)) << "touching rectangles share no pixel";
    EXPECT_TRUE(IsRectEmpty(&c));
    EXPECT_TRUE(PtInRect(&a, POINT{9, 9}));
    EXPECT_FALSE(PtInRect(&a, POINT{10, 9}));
    // Inflating by (-2, 1) moves the left and right sides inward and the top and bottom outward,
    // giving {2, -1, 8, 11}; the offset then makes it {3, 0, 9, 12}.
    InflateRect(&a, -2, 1);
    OffsetRect(&a, 1, 1);
    SetRect(&b, 3, 0, 9, 12);
    EXPECT_TRUE(EqualRect(&a, &b));
    SetRectEmpty(&b);
    // Taken as plain bounds, the empty {0, 0, 0, 0} would pull the left side from 3 to 0, so
    // UnionRect has to leave an empty operand out.
    EXPECT_TRUE(UnionRect(&c, &a, &b));
    EXPECT_TRUE(EqualRect(&c, &a)) << "an empty rectangle adds nothing";
}

// A solid fill reports as damage only the pixels it changed: drawn again over itself, nothing;
// over a picture that differs in a few pixels, those pixels' bounds.
TEST_F(RasterTest, DamageIsThePixelsThatChanged) {
    HBRUSH gray = CreateSolidBrush(RGB(192, 192, 192));
    RECT all{0, 0, 24, 16};
    FillRect(dc, &all, gray);
    RECT first = GdiTakeDamage(dc);
    EXPECT_EQ(first.right - first.left, 24);
    FillRect(dc, &all, gray);
    EXPECT_TRUE(RectIsEmpty(GdiTakeDamage(dc))) << "the same fill again";
    SetPixel(dc, 5, 3, RGB(0, 0, 0));
    SetPixel(dc, 9, 7, RGB(0, 0, 0));
    // The damage of the two SetPixel calls is thrown away here, otherwise it could not be told
    // apart from that of the fill that follows.
    GdiTakeDamage(dc);
    FillRect(dc, &all, gray);
    RECT two = GdiTakeDamage(dc);
    // Just the two black pixels change, (5,3) and (9,7). The damage is one rectangle around both,
    // with exclusive right and bottom: {5, 3, 10, 8}, although most pixels within it already had
    // the colour.
    EXPECT_EQ(two.left, 5);
    EXPECT_EQ(two.top, 3);
    EXPECT_EQ(two.right, 10);
    EXPECT_EQ(two.bottom, 8);
    EXPECT_EQ(ChangedPixels(), 24 * 16);
    DeleteObject(gray);
}

// The fast paths of fills and lines against the general path, which goes pixel by pixel and
// tests each pixel against the whole clip: every drawing below, on every start picture and under
// every clip, must leave the same pixels and report the same damage both ways.
namespace {

// The name identifies the drawing in a failure message. The function is run repeatedly, each time
// on a new DC, so it must set up all the state it needs and not count on an earlier run.
struct Drawing {
    std::string name;
    std::function<void(HDC)> draw;
};

// The fields are applied in the order in which they stand. The target's clip is in surface
// coordinates and the other two are moved by the origin, so the same numbers mean different places
// in them.
struct ClipCase {
    const char* name;
    int originX, originY;
    std::vector<RECT> target;  // the target's clip (surface coordinates), a union
    std::vector<RECT> exclude; // then ExcludeClipRect (device coordinates)
    RECT intersect;            // then IntersectClipRect, unless empty
};

struct Outcome {
    std::vector<uint32_t> pixels;
    RECT damage;
};

// Runs one drawing on a copy of the start picture with a DC of its own, so that the fast and the
// general run begin from the same pixels, clip and DC state and differ in the switch alone.
Outcome DrawOn(const Surface& start, const ClipCase& clip, const Drawing& d, bool fast) {
    Surface s = start;
    DcTarget t;
    t.surface = &s;
    t.originX = clip.originX;
    t.originY = clip.originY;
    for (const RECT& r : clip.target)
        t.clip.Add(r);
    HDC dc = GdiCreateTargetDC(t);
    for (const RECT& r : clip.exclude)
        ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
    // An empty rectangle stands for no narrowing. Passing it on would leave an empty clip, and
    // both runs would then agree simply because nothing is drawn.
    if (!IsRectEmpty(&clip.intersect))
        IntersectClipRect(dc, clip.intersect.left, clip.intersect.top, clip.intersect.right,
                          clip.intersect.bottom);
    GdiSetFastPaths(fast);
    d.draw(dc);
    // The switch takes no DC and so outlasts this one; it is put back on for whatever draws next.
    GdiSetFastPaths(true);
    // The damage is kept in the DC and has to be taken before the DC is deleted. The DC in turn
    // points at the local surface and must be gone before that leaves scope.
    Outcome out{s.pixels, GdiTakeDamage(dc)};
    GdiDeleteTargetDC(dc);
    return out;
}

// A picture of `base` with one pixel in `oneIn` from a small palette that holds every colour
// drawn below, so that some pixels a fill or a line covers are its colour already.
Surface StartPicture(uint32_t base, int oneIn, unsigned seed) {
    const uint32_t palette[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x000000, 0xFF0000, kBack};
    // A fixed seed gives the same picture on every run, so a failing picture number can be
    // reproduced.
    std::mt19937 rng(seed);
    Surface s(80, 40, base);
    for (uint32_t& p : s.pixels)
        if (rng() % oneIn == 0) p = palette[rng() % 6];
    return s;
}

} // namespace

TEST(FastPathTest, FillsAndLinesDrawAsTheGeneralPath) {
    const int objectsBefore = GdiLiveObjectCount();
    HPEN gray = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    HPEN wide = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
    HPEN dash = CreatePen(PS_DASH, 1, RGB(0, 0, 0));
    HBRUSH grayBrush = CreateSolidBrush(RGB(128, 128, 128));
    // The formula gives the rows differing bits, such as 0x5A for row 0 and 0x10 for row 1, so
    // that a pattern shifted by a row would show. Every second byte is row padding.
    uint8_t monoBits[16];
    for (int i = 0; i < 16; ++i)
        monoBits[i] = static_cast<uint8_t>(0x5A ^ (i * 37));
    HBITMAP mono = CreateBitmap(8, 8, 1, 1, monoBits);
    // The 64 products are all different and stay below 0x1000000, so each cell pixel has its own
    // colour and a wrong brush offset in either direction changes the result.
    uint32_t colourBits[64];
    for (int i = 0; i < 64; ++i)
        colourBits[i] = (i * 0x10305) & 0xFFFFFF;
    HBITMAP colour = CreateBitmap(8, 8, 1, 32, colourBits);
    HBRUSH monoPattern = CreatePatternBrush(mono);
    HBRUSH colourPattern = CreatePatternBrush(colour);
    ASSERT_NE(monoPattern, 0);
    ASSERT_NE(colourPattern, 0);

    std::vector<Drawing> drawings;
    // Lines: every direction, single pixels, end points inside and outside the surface and the
    // clips, through each pen and raster operation that has or lacks a fast path.
    const RECT segments[] = {
        {5, 5, 30, 5},      {30, 6, 5, 6},    {7, 2, 7, 35},   {8, 35, 8, 2},    {-10, 10, 100, 10},
        {10, -10, 10, 100}, {79, 0, 79, 39},  {0, 39, 79, 39}, {4, 4, 5, 4},     {4, 4, 4, 5},
        {6, 6, 6, 6},       {0, 0, 30, 30},   {30, 0, 0, 30},  {-5, -5, 50, 20}, {60, 35, 5, -8},
        {3, 1, 8, 38},      {70, 30, 12, 27}, {44, 0, 44, 40}, {0, 22, 80, 22},  {41, 12, 41, 11},
    };
    struct PenCase {
        const char* name;
        HGDIOBJ pen;
        int rop2;
    };
    // The modes differ in what they need: copying takes the pen alone, xor and and combine it with
    // the screen, not uses the screen alone, and black uses neither.
    const PenCase pens[] = {
        {"white", GetStockObject(WHITE_PEN), R2_COPYPEN},
        {"gray", gray, R2_COPYPEN},
        {"xor", GetStockObject(WHITE_PEN), R2_XORPEN},
        {"not", gray, R2_NOT},
        {"and", gray, 9 /* pen and screen */},
        {"black rop", gray, R2_BLACK},
        {"wide", wide, R2_COPYPEN},
        {"dash", dash, R2_COPYPEN},
    };
    // A RECT serves as two points here, left and top being the start and right and bottom the end,
    // so right may be less than left. (4,4)-(5,4) draws one pixel and (6,6)-(6,6) none.
    for (const PenCase& pen : pens)
        for (const RECT& seg : segments)
            drawings.push_back({std::string("line ") + pen.name + " (" + std::to_string(seg.left) +
                                    "," + std::to_string(seg.top) + ")-(" +
                                    std::to_string(seg.right) + "," + std::to_string(seg.bottom) +
                                    ")",
                                [pen, seg](HDC dc) {
                                    // The pen and the segment are captured by value because the
                                    // function runs long after these loops have ended. The pen
                                    // handles themselves must stay valid until the comparison is
                                    // done.
                                    HGDIOBJ old = SelectObject(dc, pen.pen);
                                    SetROP2(dc, pen.rop2);
                                    MoveTo(dc, seg.left, seg.top);
                                    LineTo(dc, seg.right, seg.bottom);
                                    SelectObject(dc, old);
                                }});
    // The bevel of the icon and of the frame: polylines of both pens meeting at the corners.
    drawings.push_back({"bevel", [gray](HDC dc) {
                            const POINT light[] = {{30, 0}, {0, 0}, {0, 31}};
                            const POINT dark[] = {{31, 0}, {31, 31}, {-1, 31}};
                            HGDIOBJ old = SelectObject(dc, GetStockObject(WHITE_PEN));
                            // Together the two polylines cover each border pixel of a 32 x 32
                            // square once: white has row 0 up to column 30 and column 0 down to
                            // row 30, gray has column 31 and row 31. Gray is selected after the
                            // first polyline.
                            for (const POINT* line : {light, dark}) {
                                MoveTo(dc, line[0].x, line[0].y);
                                for (int i = 1; i < 3; ++i)
                                    LineTo(dc, line[i].x, line[i].y);
                                SelectObject(dc, gray);
                            }
                            SelectObject(dc, old);
                        }});
    // Lines after the pen changed under them: another selected, the state restored.
    drawings.push_back({"pens swapped and restored", [gray](HDC dc) {
                            HGDIOBJ old = SelectObject(dc, GetStockObject(WHITE_PEN));
                            MoveTo(dc, 2, 2);
                            LineTo(dc, 20, 2);
                            int saved = SaveDC(dc);
                            SelectObject(dc, gray);
                            LineTo(dc, 20, 20);
                            // The pen goes back to white here without a SelectObject, so a line
                            // drawer that keeps anything derived from the last pen has to notice a
                            // restore too. The raster operation then changes twice under the same
                            // kind of line.
                            RestoreDC(dc, saved);
                            LineTo(dc, 2, 20);
                            SetROP2(dc, R2_XORPEN);
                            LineTo(dc, 2, 3);
                            SetROP2(dc, R2_COPYPEN);
                            SelectObject(dc, gray);
                            LineTo(dc, 30, 3);
                            SelectObject(dc, old);
                        }});
    // Fills: each width the block stores treat apart, at the edges and across them.
    const RECT fills[] = {
        {3, 3, 4, 30},   {3, 3, 5, 30},   {3, 3, 6, 30},    {2, 1, 7, 30},      {2, 1, 9, 12},
        {2, 1, 10, 12},  {2, 1, 11, 12},  {1, 2, 17, 9},    {1, 2, 18, 9},      {0, 0, 33, 40},
        {5, 5, 69, 30},  {5, 5, 70, 30},  {0, 0, 80, 40},   {-5, -5, 100, 100}, {70, 30, 90, 50},
        {-3, 10, 5, 20}, {20, -3, 30, 4}, {40, 38, 45, 45}, {76, -2, 82, 20},   {12, 8, 20, 14},
        {77, 4, 80, 33}, {0, 3, 3, 35},
    };
    struct BrushCase {
        const char* name;
        HBRUSH brush;
    };
    const BrushCase brushes[] = {{"ltgray", (HBRUSH)GetStockObject(LTGRAY_BRUSH)},
                                 {"white", (HBRUSH)GetStockObject(WHITE_BRUSH)},
                                 {"gray", grayBrush},
                                 {"mono pattern", monoPattern},
                                 {"colour pattern", colourPattern}};
    // The widths sit on both sides of powers of two: 1 to 3, then 7, 8 and 9, 16 and 17, 64 and
    // 65. Other rectangles hang over an edge or cover the whole surface, so clipping changes the
    // width that is really filled.
    for (const BrushCase& b : brushes)
        for (const RECT& r : fills) {
            std::string at = " (" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
                             std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
            drawings.push_back({std::string("FillRect ") + b.name + at, [b, r](HDC dc) {
                                    // An origin that is not a multiple of 8 puts the pattern out
                                    // of step with the surface. The text colour matters for the
                                    // mono pattern alone, whose black pixels become red.
                                    SetBrushOrg(dc, 3, 5);
                                    SetTextColor(dc, RGB(255, 0, 0));
                                    FillRect(dc, &r, b.brush);
                                }});
            drawings.push_back({std::string("Rectangle ") + b.name + at, [b, r](HDC dc) {
                                    HGDIOBJ oldBrush = SelectObject(dc, b.brush);
                                    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
                                    SetBrushOrg(dc, 1, 1);
                                    // With the null pen the fill is one pixel smaller, so the
                                    // rectangle (3,3)-(4,30) fills nothing and both paths have to
                                    // cope with a width of zero.
                                    Rectangle(dc, r.left, r.top, r.right, r.bottom);
                                    SelectObject(dc, GetStockObject(BLACK_PEN));
                                    SetROP2(dc, R2_XORPEN);
                                    // XOR with the black pen leaves the outline's pixels as they
                                    // are, while the brush inside combines with the fill just
                                    // made: light gray on light gray gives black.
                                    Rectangle(dc, r.left + 1, r.top + 1, r.right, r.bottom);
                                    SelectObject(dc, oldPen);
                                    SelectObject(dc, oldBrush);
                                }});
            drawings.push_back({std::string("PatBlt ") + b.name + at, [b, r](HDC dc) {
                                    HGDIOBJ old = SelectObject(dc, b.brush);
                                    int w = r.right - r.left, h = r.bottom - r.top;
                                    PatBlt(dc, r.left, r.top, w, h, PATCOPY);
                                    PatBlt(dc, r.left + 2, r.top, w, h, PATINVERT);
                                    // The negative height makes the block run upwards from its
                                    // start, so its top and bottom have to be put in order before
                                    // any row is filled.
                                    PatBlt(dc, r.left, r.top + 1, w, -h, DSTINVERT);
                                    SelectObject(dc, old);
                                }});
        }
    drawings.push_back({"frame and invert", [grayBrush](HDC dc) {
                            RECT r{2, 3, 40, 30};
                            FrameRect(dc, &r, grayBrush);
                            RECT inv{10, -5, 50, 12};
                            InvertRect(dc, &inv);
                        }});

    // In the last case the origin (-4,1) moves the excluded strip to surface columns 26-29, and
    // the intersection becomes (-2,4)-(66,34), of which the surface holds (0,4)-(66,34). The third
    // case has gaps between its rectangles, so one row can need several separate runs.
    const ClipCase clips[] = {
        {"whole surface", 0, 0, {{0, 0, 80, 40}}, {}, {}},
        {"one rectangle, moved origin", 3, 2, {{10, 5, 60, 30}}, {}, {}},
        {"several rectangles",
         0,
         0,
         {{0, 0, 40, 20}, {45, 10, 80, 40}, {5, 25, 30, 38}},
         {{12, 8, 20, 14}, {50, 20, 52, 40}},
         {}},
        {"cut and narrowed", -4, 1, {{0, 0, 80, 40}}, {{30, 0, 34, 40}}, {2, 3, 70, 33}},
    };
    // In the first picture every pixel is drawn from the palette, since one in 1 is all of them.
    // The last is plain light gray, on which a light gray fill changes nothing and must report no
    // damage, in the fast path as well.
    const Surface pictures[] = {StartPicture(kBack, 1, 1), StartPicture(0xC0C0C0, 40, 2),
                                StartPicture(0xFFFFFF, 25, 3), Surface(80, 40, 0xC0C0C0)};
    for (const Drawing& d : drawings)
        for (const ClipCase& clip : clips)
            for (size_t p = 0; p < std::size(pictures); ++p) {
                Outcome fast = DrawOn(pictures[p], clip, d, true);
                Outcome general = DrawOn(pictures[p], clip, d, false);
                SCOPED_TRACE(d.name + ", " + clip.name + ", picture " + std::to_string(p));
                // The vectors are compared inside ASSERT_TRUE so that a failure does not print
                // their 3200 pixels; the trace above names the drawing, clip and picture instead.
                ASSERT_TRUE(fast.pixels == general.pixels) << "the pixels differ";
                ASSERT_TRUE(EqualRect(&fast.damage, &general.damage))
                    << "damage (" << fast.damage.left << "," << fast.damage.top << ")-("
                    << fast.damage.right << "," << fast.damage.bottom << "), generally ("
                    << general.damage.left << "," << general.damage.top << ")-("
                    << general.damage.right << "," << general.damage.bottom << ")";
            }

    // The drawings hold copies of these handles, so they can be deleted only now. The count below
    // also proves that no DC kept one selected, as such an object would still be alive.
    for (HGDIOBJ o : {(HGDIOBJ)gray, (HGDIOBJ)wide, (HGDIOBJ)dash, (HGDIOBJ)grayBrush,
                      (HGDIOBJ)monoPattern, (HGDIOBJ)colourPattern, (HGDIOBJ)mono, (HGDIOBJ)colour})
        EXPECT_TRUE(DeleteObject(o));
    EXPECT_EQ(GdiLiveObjectCount(), objectsBefore);
}

// A memory DC's lines take its bitmap's colours: after a mono bitmap is selected under the same
// pen, a gray line is black, as the general path draws it.
TEST(FastPathTest, LinesFollowTheBitmapSelectedUnderThePen) {
    HPEN gray = CreatePen(PS_SOLID, 1, RGB(100, 100, 100));
    HBITMAP colour = CreateBitmap(16, 16, 1, 32, nullptr);
    HBITMAP mono = CreateBitmap(16, 16, 1, 1, nullptr);
    // The first index is the fast flag used as a number, 1 for the fast path and 0 for the general
    // one; the second is 0 for the colour bitmap and 1 for the mono one.
    COLORREF drawn[2][2];
    for (bool fast : {true, false}) {
        GdiSetFastPaths(fast);
        HDC dc = CreateCompatibleDC(0);
        HGDIOBJ oldBitmap = SelectObject(dc, colour);
        HGDIOBJ oldPen = SelectObject(dc, gray);
        // The bitmaps were made without initial bits, and the second round reuses them with the
        // first round's lines on them. Painting white first makes the pixel read below depend on
        // this round's line alone.
        PatBlt(dc, 0, 0, 16, 16, WHITENESS);
        MoveTo(dc, 1, 1);
        LineTo(dc, 10, 1);
        drawn[fast][0] = GetPixel(dc, 5, 1);
        // The pen is deliberately not selected again. A colour worked out for the 32-bit bitmap
        // must not be carried over to the mono one, where gray 100 has to come out as black.
        SelectObject(dc, mono);
        PatBlt(dc, 0, 0, 16, 16, WHITENESS);
        MoveTo(dc, 1, 3);
        LineTo(dc, 10, 3);
        drawn[fast][1] = GetPixel(dc, 5, 3);
        // Pen and bitmap leave the DC before it is deleted, so that the next round can select them
        // again and the deletions at the end take effect at once.
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBitmap);
        DeleteDC(dc);
    }
    // The loop ends with the fast paths off, so they are turned on again for later tests.
    GdiSetFastPaths(true);
    // The expected colours are checked for the fast path first and then compared with the general
    // path, so two paths that agree on a wrong colour would still fail.
    EXPECT_EQ(drawn[1][0], RGB(100, 100, 100));
    EXPECT_EQ(drawn[1][1], RGB(0, 0, 0));
    EXPECT_EQ(drawn[1][0], drawn[0][0]);
    EXPECT_EQ(drawn[1][1], drawn[0][1]);
    for (HGDIOBJ o : {(HGDIOBJ)gray, (HGDIOBJ)colour, (HGDIOBJ)mono})
        EXPECT_TRUE(DeleteObject(o));
}
