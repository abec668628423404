// One picture using every primitive, written as a PNG for a person to look at
// (build folder, gdi_showcase.png), with a few of its pixels checked.
#include <string>

#include "gdi_fixture.h"

TEST(ShowcaseTest, EveryPrimitiveInOnePicture) {
    int before = GdiLiveObjectCount();
    Surface s(200, 140, 0xC0C0C0);
    DcTarget t;
    t.surface = &s;
    t.clip = Region(RECT{0, 0, 200, 140});
    HDC dc = GdiCreateTargetDC(t);

    // A patterned frame with a raised outer edge and a sunken inner one, as the clock draws it.
    uint8_t bits[16];
    for (int y = 0; y < 8; ++y)
        bits[2 * y] = (y % 2) ? 0xAA : 0x55;
    HBITMAP grayBits = CreateBitmap(8, 8, 1, 1, bits);
    HBRUSH gray = CreatePatternBrush(grayBits);
    HPEN shadow = CreatePen(PS_SOLID, 1, RGB(127, 127, 127));
    SelectObject(dc, GetStockObject(NULL_PEN));
    UnrealizeObject(gray);
    SelectObject(dc, gray);
    SetBrushOrg(dc, 1, 1);
    Rectangle(dc, 0, 0, 201, 9);
    SelectObject(dc, GetStockObject(WHITE_PEN));
    MoveTo(dc, 0, 7);
    LineTo(dc, 0, 0);
    LineTo(dc, 200, 0);
    SelectObject(dc, shadow);
    MoveTo(dc, 199, 1);
    LineTo(dc, 199, 7);
    LineTo(dc, -1, 7);

    // Rectangles: pen and brush, null pen, hollow brush, a wide pen.
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HPEN wide = CreatePen(PS_SOLID, 3, RGB(0, 0, 128));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, red);
    Rectangle(dc, 6, 14, 36, 34);
    SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, 42, 14, 72, 34);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    SelectObject(dc, wide);
    Rectangle(dc, 78, 14, 108, 34);

    // Lines in every direction from one point, and a polygon star with a lamp beside it.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    for (int i = 0; i < 16; ++i) {
        static const int dx[16] = {12, 12, 12, 6, 0, -6, -12, -12, -12, -12, -12, -6, 0, 6, 12, 12};
        static const int dy[16] = {0, 6, 12, 12, 12, 12, 12, 6, 0, -6, -12, -12, -12, -12, -12, -6};
        MoveTo(dc, 128, 24);
        LineTo(dc, 128 + dx[i], 24 + dy[i]);
    }
    POINT star[] = {{170, 12}, {180, 36}, {156, 21}, {184, 21}, {160, 36}};
    SelectObject(dc, GetStockObject(DKGRAY_BRUSH));
    Polygon(dc, star, 5);
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    SelectObject(dc, green);
    SelectObject(dc, GetStockObject(NULL_PEN));
    POINT lamp[] = {{190, 14}, {190, 21}, {197, 14}};
    Polygon(dc, lamp, 3);
    SelectObject(dc, shadow);
    MoveTo(dc, 197, 14);
    LineTo(dc, 190, 14);
    LineTo(dc, 190, 21);
    SelectObject(dc, GetStockObject(WHITE_PEN));
    LineTo(dc, 197, 14);

    // A 4 x 4 bitmap blitted, stretched and inverted; fills, frames and pixels.
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bmp = CreateCompatibleBitmap(dc, 4, 4);
    HGDIOBJ oldBmp = SelectObject(mem, bmp);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            SetPixel(mem, x, y, RGB(x * 85, y * 85, 255 - x * 60));
    BitBlt(dc, 6, 42, 4, 4, mem, 0, 0, SRCCOPY);
    StretchBlt(dc, 14, 42, 24, 24, mem, 0, 0, 4, 4, SRCCOPY);
    StretchBlt(dc, 42, 42, 24, 24, mem, 0, 0, 4, 4, NOTSRCCOPY);
    RECT fr{72, 42, 96, 66};
    FillRect(dc, &fr, (HBRUSH)GetStockObject(WHITE_BRUSH));
    FrameRect(dc, &fr, red);
    RECT inv{80, 38, 88, 70};
    InvertRect(dc, &inv);
    for (int i = 0; i < 10; ++i)
        SetPixel(dc, 100 + i, 42 + i, RGB(255, 255, 0));
    PatBlt(dc, 100, 56, 10, 10, DSTINVERT);

    // Icons.
    LPCSTR ids[] = {IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK};
    for (int i = 0; i < 5; ++i)
        DrawIcon(dc, 6 + 38 * i, 72, LoadIcon(0, ids[i]));

    // Text: opaque with a white highlight under transparent coloured strikes, and DrawText.
    SetBkColor(dc, RGB(192, 192, 192));
    SetTextColor(dc, RGB(255, 255, 255));
    TextOut(dc, 8, 110, "12:34:56 時計", 13);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 255));
    TextOut(dc, 6, 109, "12:34:56 時計", 13);
    TextOut(dc, 7, 109, "12:34:56 時計", 13);
    SetTextColor(dc, RGB(0, 0, 0));
    RECT dt{110, 104, 196, 138};
    DrawText(dc, "&Help 時計の設定", -1, &dt, DT_CENTER | DT_WORDBREAK);

    // XOR drag rectangle.
    SetROP2(dc, R2_XORPEN);
    SelectObject(dc, GetStockObject(WHITE_PEN));
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 2, 106, 108, 130);
    SetROP2(dc, R2_COPYPEN);

    std::string path = std::string(MIREVO_BINARY_DIR) + "/gdi_showcase.png";
    EXPECT_TRUE(WriteSurfacePng(s, path.c_str()));

    EXPECT_EQ(s.At(6, 14), 0x000000u) << "rectangle outline corner";
    EXPECT_EQ(s.At(7, 15), 0xFF0000u) << "rectangle fill";
    EXPECT_EQ(s.At(71, 33), 0xC0C0C0u) << "null-pen fill stops a pixel short";
    EXPECT_EQ(s.At(6 + 38 + 15, 72 + 15), 0xFFFFFFu) << "the hand's white cross";

    SelectObject(mem, oldBmp);
    DeleteDC(mem);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    for (HGDIOBJ o : {HGDIOBJ(gray), HGDIOBJ(grayBits), HGDIOBJ(shadow), HGDIOBJ(red),
                      HGDIOBJ(wide), HGDIOBJ(green), HGDIOBJ(bmp)})
        EXPECT_TRUE(DeleteObject(o));
    GdiDeleteTargetDC(dc);
    EXPECT_EQ(GdiLiveObjectCount(), before);
}
