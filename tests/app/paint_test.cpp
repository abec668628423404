// The clock's pixels: the face text, the frame and band around it, and the painted icon. The
// text is checked against the ink of the same text drawn once at the origin of a bitmap.
#include "clock_fixture.h"

#include <png.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/face.h"
#include "app/mainwnd.h"

namespace {

#define RED RGB(255, 0, 0)

typedef std::set<std::pair<int, int>> Pixels;

// Ink offsets of `text` drawn once, transparent, at (0, 0) in `font`; its extent in `size`.
Pixels InkOf(HWND window, const LOGFONT& logFont, const char* text, SIZE* size) {
    HDC screen = GetDC(window);
    HFONT font = CreateFontIndirect(&logFont);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ oldFont = SelectObject(memory, font);
    DWORD extent = GetTextExtent(memory, text, lstrlen(text));
    size->cx = LOWORD(extent);
    size->cy = HIWORD(extent);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, size->cx + 4, size->cy + 4);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    PatBlt(memory, 0, 0, size->cx + 4, size->cy + 4, WHITENESS);
    SetBkMode(memory, TRANSPARENT);
    SetTextColor(memory, RED);
    TextOut(memory, 0, 0, text, lstrlen(text));
    Pixels ink;
    for (int y = 0; y < size->cy + 4; ++y)
        for (int x = 0; x < size->cx + 4; ++x)
            if (GetPixel(memory, x, y) == RED) ink.insert({x, y});
    SelectObject(memory, oldBitmap);
    SelectObject(memory, oldFont);
    DeleteObject(bitmap);
    DeleteObject(font);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    return ink;
}

Pixels PixelsOf(HWND window, COLORREF color) {
    RECT client;
    GetClientRect(window, &client);
    Pixels found;
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x)
            if (harness::WindowPixel(window, x, y) == color) found.insert({x, y});
    return found;
}

// `ink` moved by (dx, dy), kept inside width x height.
void AddShifted(Pixels* out, const Pixels& ink, int dx, int dy, int width, int height) {
    for (auto [x, y] : ink)
        if (x + dx >= 0 && x + dx < width && y + dy >= 0 && y + dy < height)
            out->insert({x + dx, y + dy});
}

Pixels Minus(const Pixels& a, const Pixels& b) {
    Pixels out;
    for (auto p : a)
        if (!b.count(p)) out.insert(p);
    return out;
}

class PaintTest : public ClockTest {
  protected:
    void StartRed() {
        ASSERT_TRUE(StartClock());
        AppState.textColorR = 255;
        AppState.textColorG = 0;
        AppState.textColorB = 0;
    }
    void RepaintFace() {
        InvalidateRect(AppState.hScreenWnd, nullptr, TRUE);
        UpdateWindow(AppState.hScreenWnd);
        harness::Pump();
    }
    // The face of `width` x `height` pixels must hold: the text struck at (x, y) and (x + 1, y),
    // over a white copy at (x + 2, y + 1). The text is the 189 x 14 face text of "System" 14.
    void ExpectFace(int width, int height, int x, int y) {
        HWND face = AppState.hScreenWnd;
        SIZE size;
        Pixels ink = InkOf(face, AppState.faceFont, AppState.faceText, &size);
        ASSERT_FALSE(ink.empty());
        ASSERT_EQ(size.cx, 189);
        ASSERT_EQ(size.cy, 14);
        RECT client;
        GetClientRect(face, &client);
        ASSERT_EQ(client.right, width);
        ASSERT_EQ(client.bottom, height);
        Pixels red, white;
        AddShifted(&red, ink, x, y, width, height);
        AddShifted(&red, ink, x + 1, y, width, height);
        AddShifted(&white, ink, x + 2, y + 1, width, height);
        white = Minus(white, red);
        EXPECT_EQ(PixelsOf(face, RED), red);
        EXPECT_EQ(PixelsOf(face, WHITE), white);
    }
};

// In a 361 x 41 face the 189 x 14 text (190 with the strike's extra pixel) starts at (85, 13).
TEST_F(PaintTest, FaceTextIsCentredWithItsHighlightAndDoubleStrike) {
    StartRed();
    MoveWindow(clock, 10, 10, 401, 120, TRUE);
    harness::Pump();
    RepaintFace();
    ExpectFace(361, 41, 85, 13);
    // The once-a-second update draws without erasing: the highlight pass wipes the old digits
    harness::AdvanceTime(1000);
    ExpectFace(361, 41, 85, 13);
}

// In a 101 x 11 face it starts at (-45, -2), rounded down: cut by 45 pixels on the left and 44
// on the right, 2 at the top and 1 at the bottom.
TEST_F(PaintTest, FaceTextWiderThanTheWindowIsCutOnBothSides) {
    StartRed();
    MoveWindow(clock, 10, 10, 141, 109, TRUE);
    harness::Pump();
    RepaintFace();
    ExpectFace(101, 11, -45, -2);
    RECT client;
    GetClientRect(AppState.hScreenWnd, &client);
    bool leftInk = false, rightInk = false;
    for (int y = 0; y < client.bottom; ++y) {
        leftInk |= harness::WindowPixel(AppState.hScreenWnd, 0, y) != LIGHT_GRAY;
        rightInk |= harness::WindowPixel(AppState.hScreenWnd, client.right - 1, y) != LIGHT_GRAY;
    }
    EXPECT_TRUE(leftInk);
    EXPECT_TRUE(rightInk);
}

TEST_F(PaintTest, FrameIsRaisedOutsideAndSunkenAroundTheFace) {
    ASSERT_TRUE(StartClock());
    RECT client;
    GetClientRect(clock, &client);
    int w = client.right, h = client.bottom, b = 16;
    const struct {
        int x, y;
        COLORREF color;
    } pixels[] = {
        // Outer highlight: left and top
        {0, 0, WHITE},
        {0, h - 2, WHITE},
        {w - 1, 0, WHITE},
        // Outer shadow: right and bottom
        {w - 1, 1, DARK_GRAY},
        {w - 1, h - 1, DARK_GRAY},
        {0, h - 1, DARK_GRAY},
        // Inner edge: shadow left and top, highlight right and bottom
        {b - 1, b - 1, DARK_GRAY},
        {b - 1, h / 2, DARK_GRAY},
        {w / 2, b - 1, DARK_GRAY},
        {w - b, b - 1, WHITE},
        {w - b, h / 2, WHITE},
        {w / 2, h - b, WHITE},
        {b - 1, h - b, WHITE},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(harness::WindowPixel(clock, p.x, p.y), p.color) << p.x << "," << p.y;
    // The strips hold the gray pattern: more than one colour, aligned to the client area
    std::set<COLORREF> strip;
    for (int y = 1; y < b - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
            strip.insert(harness::WindowPixel(clock, x, y));
    EXPECT_GE(strip.size(), 2u);
    EXPECT_EQ(harness::WindowPixel(clock, 3, 3), harness::WindowPixel(clock, 3, h - 5));
}

TEST_F(PaintTest, BandIsARaisedLightGrayPanelAboveTheFrame) {
    ASSERT_TRUE(StartClock());
    AppState.smartIconsShown = 1; // the band without its buttons
    RECT client;
    GetClientRect(clock, &client);
    SendMessage(clock, WM_SIZE, 0, MAKELONG(client.right, client.bottom));
    InvalidateRect(clock, nullptr, TRUE);
    UpdateWindow(clock);
    harness::Pump();
    int w = client.right;
    const struct {
        int x, y;
        COLORREF color;
    } pixels[] = {
        {10, 0, WHITE},          {0, 10, WHITE},         {w - 1, 0, WHITE},
        {10, 21, DARK_GRAY},     {w - 1, 10, DARK_GRAY}, {10, 10, LIGHT_GRAY},
        {w / 2, 11, LIGHT_GRAY}, {10, 22, WHITE}, // the frame's outer edge starts below the band
        {15, 37, DARK_GRAY},                      // and its inner edge 16 pixels further
    };
    for (const auto& p : pixels)
        EXPECT_EQ(harness::WindowPixel(clock, p.x, p.y), p.color) << p.x << "," << p.y;
}

class IconTest : public PaintTest {
  protected:
    void Minimise() {
        ShowWindow(clock, SW_MINIMIZE);
        harness::Pump();
        ASSERT_TRUE(IsIconic(clock));
    }
    void RepaintIcon() {
        InvalidateRect(clock, nullptr, TRUE);
        UpdateWindow(clock);
        harness::Pump();
    }
    // The PNG file is width x height and holds the clock's client area at (dx, dy).
    void ExpectPicture(const std::string& path, int width, int height, int dx, int dy) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << path;
        image.format = PNG_FORMAT_RGB;
        std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << path;
        ASSERT_EQ((int)image.width, width);
        ASSERT_EQ((int)image.height, height);
        RECT client;
        GetClientRect(clock, &client);
        int wrong = 0;
        for (int y = 0; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x) {
                const unsigned char* p = &rgb[3 * ((size_t)(y + dy) * width + (x + dx))];
                wrong += RGB(p[0], p[1], p[2]) != harness::WindowPixel(clock, x, y);
            }
        EXPECT_EQ(wrong, 0) << path;
    }
};

TEST_F(IconTest, IconHasARaisedBorderTwoPixelsWide) {
    StartRed();
    Minimise();
    RECT client;
    GetClientRect(clock, &client);
    ASSERT_EQ(client.right, 32);
    ASSERT_EQ(client.bottom, 32);
    const struct {
        int x, y;
        COLORREF color;
    } pixels[] = {
        {0, 0, WHITE},      {30, 0, WHITE},     {0, 30, WHITE},      {1, 1, WHITE},
        {29, 1, WHITE},     {1, 29, WHITE},     {31, 0, DARK_GRAY},  {31, 31, DARK_GRAY},
        {0, 31, DARK_GRAY}, {30, 1, DARK_GRAY}, {30, 30, DARK_GRAY}, {1, 30, DARK_GRAY},
        {2, 2, LIGHT_GRAY},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(harness::WindowPixel(clock, p.x, p.y), p.color) << p.x << "," << p.y;
}

TEST_F(IconTest, TwelvePixelLinesSitAtX4AndY3AndY17) {
    StartRed();
    Minimise();
    AppState.iconFont.lfHeight = 12; // "0315" in the 6 x 12 system font: 24 x 12
    RepaintIcon();
    SIZE size;
    Pixels ink1 = InkOf(clock, AppState.iconFont, AppState.iconLine1, &size);
    ASSERT_EQ(size.cx, 24);
    ASSERT_EQ(size.cy, 12);
    SIZE size2;
    Pixels ink2 = InkOf(clock, AppState.iconFont, AppState.iconLine2, &size2);
    Pixels red, white;
    AddShifted(&red, ink1, 4, 3, 32, 32);
    AddShifted(&red, ink2, 4, 17, 32, 32);
    AddShifted(&white, ink1, 5, 4, 32, 32);
    AddShifted(&white, ink2, 5, 18, 32, 32);
    white = Minus(white, red);
    Pixels redFound = PixelsOf(clock, RED);
    EXPECT_EQ(redFound, red);
    // Border pixels are white too: compare inside it
    Pixels whiteInside;
    for (auto p : PixelsOf(clock, WHITE))
        if (p.first >= 2 && p.first < 30 && p.second >= 2 && p.second < 30) whiteInside.insert(p);
    EXPECT_EQ(whiteInside, white);
}

// The pictures for a person to look at (build/clock_open.png, build/clock_icon.png) hold what the
// windows show: the open window's client area at its place inside the frame, and the icon.
TEST_F(IconTest, SnapshotsShowTheOpenClockAndItsIcon) {
    StartRed();
    std::string folder = MIREVO_BINARY_DIR;
    std::string open = folder + "/clock_open.png", icon = folder + "/clock_icon.png";
    ASSERT_TRUE(harness::SnapshotWindow(clock, open.c_str()));
    RECT outer;
    GetWindowRect(clock, &outer);
    POINT origin{0, 0};
    ClientToScreen(clock, &origin);
    ExpectPicture(open, outer.right - outer.left, outer.bottom - outer.top, origin.x - outer.left,
                  origin.y - outer.top);
    Minimise();
    ASSERT_TRUE(harness::SnapshotWindow(clock, icon.c_str()));
    ExpectPicture(icon, 72, 52, 20, 0); // the 32 x 32 icon centred above its title
}

} // namespace
