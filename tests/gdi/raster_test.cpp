// Pixel rules of lines, rectangles, polygons, pattern brushes, fills and clipping.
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
        RECT bounds{99, 99, -1, -1};
        for (int y = 0; y < surface.height; ++y)
            for (int x = 0; x < surface.width; ++x)
                if (surface.At(x, y) != kBack) {
                    bounds.left = std::min(bounds.left, x);
                    bounds.top = std::min(bounds.top, y);
                    bounds.right = std::max(bounds.right, x + 1);
                    bounds.bottom = std::max(bounds.bottom, y + 1);
                }
        RECT damage = GdiTakeDamage(dc);
        EXPECT_TRUE(EqualRect(&damage, &bounds));
    }
}

// The bevel idiom of the clock's frame: a polyline of lines whose end points are the next
// line's start, so corners are drawn once and the last point is left out.
TEST_F(RasterTest, PolylineCornersAndPenSelection) {
    HPEN gray = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    SelectObject(dc, GetStockObject(WHITE_PEN));
    MoveTo(dc, 5, 0);
    LineTo(dc, 0, 0);
    LineTo(dc, 0, 4);
    HGDIOBJ old = SelectObject(dc, gray);
    EXPECT_EQ(old, GetStockObject(WHITE_PEN));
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
    Rectangle(dc, 0, 0, 10, 6);
    EXPECT_EQ(Picture(0, 0, 11, 7),
              Rows({"KKKKKKKKKK.", "KRRRRRRRRK.", "KRRRRRRRRK.", "KRRRRRRRRK.", "KRRRRRRRRK.",
                    "KKKKKKKKKK.", "..........."}));

    // Without an outline the fill is one pixel smaller in width and height.
    surface.Resize(surface.width, surface.height, kBack);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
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
    Rectangle(dc, 0, 0, 11, 7);
    SelectObject(dc, GetStockObject(WHITE_PEN));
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
    POINT tri[] = {{3, 3}, {3, 10}, {10, 3}};
    Polygon(dc, tri, 3);
    EXPECT_EQ(Picture(2, 2, 12, 12),
              Rows({"..........", ".NNNNNNN..", ".NNNNNN...", ".NNNNN....", ".NNNN.....",
                    ".NNN......", ".NN.......", ".N........", "..........", ".........."}));
    // The outline closes the figure over the fill's edges.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    surface.Resize(surface.width, surface.height, kBack);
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
    Attach(0, 0, RECT{0, 0, 40, 40});
    POINT star[] = {{20, 2}, {31, 36}, {2, 14}, {38, 14}, {9, 36}};
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    SelectObject(dc, GetStockObject(NULL_PEN));
    EXPECT_EQ(SetPolyFillMode(dc, ALTERNATE), ALTERNATE);
    Polygon(dc, star, 5);
    EXPECT_EQ(surface.At(20, 20), kBack) << "the centre is crossed twice";
    EXPECT_EQ(surface.At(20, 8), 0u) << "a point of the star";
    EXPECT_EQ(surface.At(6, 15), 0u);
    EXPECT_EQ(surface.At(2, 2), kBack);
    SetPolyFillMode(dc, WINDING);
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
    bits[0] = 0x7F; // one black pixel at (0, 0)
    Attach(2, 1, RECT{0, 0, 24, 16});
    HBITMAP bmp = CreateBitmap(8, 8, 1, 1, bits);
    HBRUSH pattern = CreatePatternBrush(bmp);
    ASSERT_NE(pattern, 0);
    EXPECT_EQ(SetBrushOrg(dc, 3, 2), MAKELONG(0, 0));
    EXPECT_TRUE(UnrealizeObject(pattern));
    RECT all{-2, -1, 22, 15};
    FillRect(dc, &all, pattern);
    // Black wherever (x - 2 - 3) and (y - 1 - 2) are multiples of 8 in surface coordinates.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            bool black = (x - 5) % 8 == 0 && (y - 3) % 8 == 0;
            ASSERT_EQ(surface.At(x, y), black ? 0u : 0xFFFFFFu) << x << "," << y;
        }
    // A mono pattern takes the DC's text colour for black and background colour for white.
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkColor(dc, RGB(0, 0, 255));
    FillRect(dc, &all, pattern);
    EXPECT_EQ(surface.At(5, 3), 0xFF0000u);
    EXPECT_EQ(surface.At(6, 3), 0x0000FFu);
    DeleteObject(pattern);
    DeleteObject(bmp);
}

TEST_F(RasterTest, FillsFramesInversionAndPixels) {
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT r{1, 1, 7, 5};
    FillRect(dc, &r, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
    FrameRect(dc, &r, red);
    RECT inv{3, 0, 5, 6};
    InvertRect(dc, &inv);
    EXPECT_EQ(SetPixel(dc, 0, 5, RGB(0, 0, 255)), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 2, 2), RGB(192, 192, 192));
    EXPECT_EQ(GetPixel(dc, 100, 2), 0xFFFFFFFFu) << "outside the clip";
    DeleteObject(red);
    EXPECT_EQ(Picture(0, 0, 8, 6),
              Rows({"...XX...", ".RR??RR.", ".RL??LR.", ".RL??LR.", ".RR??RR.", "B..XX..."}));
    EXPECT_EQ(surface.At(3, 2), 0x3F3F3Fu) << "light gray inverted";
}

TEST_F(RasterTest, XorPenTwiceRestores) {
    SelectObject(dc, GetStockObject(WHITE_PEN));
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    EXPECT_EQ(SetROP2(dc, R2_XORPEN), R2_COPYPEN);
    Rectangle(dc, 2, 2, 9, 7);
    EXPECT_EQ(surface.At(2, 2), kBack ^ 0xFFFFFFu);
    Rectangle(dc, 2, 2, 9, 7);
    EXPECT_EQ(ChangedPixels(), 0);
    SetROP2(dc, R2_NOT);
    MoveTo(dc, 0, 0);
    LineTo(dc, 3, 0);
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
    EXPECT_EQ(ExcludeClipRect(dc, 2, 2, 4, 4), COMPLEXREGION);
    EXPECT_EQ(IntersectClipRect(dc, 1, 1, 20, 20), COMPLEXREGION);
    GetClipBox(dc, &box);
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.top, 1);
    EXPECT_EQ(box.right, 10);
    EXPECT_EQ(box.bottom, 8);
    RECT all{-10, -10, 30, 30};
    FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            int dx = x - 4, dy = y - 2;
            bool in = dx >= 1 && dx < 10 && dy >= 1 && dy < 8 &&
                      !(dx >= 2 && dx < 4 && dy >= 2 && dy < 4);
            ASSERT_EQ(surface.At(x, y), in ? 0u : kBack) << x << "," << y;
        }
    RECT damage = GdiTakeDamage(dc);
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
    IntersectClipRect(dc, 0, 0, 1, 1);
    EXPECT_EQ(SaveDC(dc), 2);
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
    EXPECT_EQ(GdiLiveObjectCount(), objectsBefore + 1);
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_FALSE(DeleteObject(red)) << "deleted once";
    MoveTo(dc, 0, 0);
    LineTo(dc, 2, 0);
    EXPECT_EQ(surface.At(0, 0), 0xFF0000u);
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
    InflateRect(&a, -2, 1);
    OffsetRect(&a, 1, 1);
    SetRect(&b, 3, 0, 9, 12);
    EXPECT_TRUE(EqualRect(&a, &b));
    SetRectEmpty(&b);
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
    GdiTakeDamage(dc);
    FillRect(dc, &all, gray);
    RECT two = GdiTakeDamage(dc);
    EXPECT_EQ(two.left, 5);
    EXPECT_EQ(two.top, 3);
    EXPECT_EQ(two.right, 10);
    EXPECT_EQ(two.bottom, 8);
    EXPECT_EQ(ChangedPixels(), 24 * 16);
    DeleteObject(gray);
}
