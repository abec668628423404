// The kit as a whole: start-up and release, the frame size setting, the colour answer, the gray
// pattern brush, the dialog bevel, the gauge and the logo window.
#include "kit_fixture.h"

#include <cstdio>
#include <fstream>

#include "app/smarticons.h"

namespace kit_test {
namespace {

TEST_F(KitTest, ColourAnswerByControlType) {
    HWND host = Parent(50, 50);
    HDC dc = GetDC(host);
    struct {
        UINT type;
        HBRUSH expected;
    } cases[] = {
        {CTLCOLOR_LISTBOX, StockBrush(LTGRAY_BRUSH)},
        {CTLCOLOR_BTN, StockBrush(LTGRAY_BRUSH)},
        {CTLCOLOR_DLG, AppState.grayPatternBrush},
        {CTLCOLOR_SCROLLBAR, StockBrush(LTGRAY_BRUSH)},
        {CTLCOLOR_STATIC, StockBrush(LTGRAY_BRUSH)},
    };
    // Without this the dialog case could pass by comparing one null brush with another.
    ASSERT_NE(AppState.grayPatternBrush, HBRUSH(0));
    for (auto c : cases) {
        SCOPED_TRACE(c.type);
        // The DC starts each round with values that differ from the expected ones, so the checks
        // below show what the call itself set and not what an earlier round left.
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, RGB(1, 2, 3));
        SetTextColor(dc, RGB(4, 5, 6));
        // The control type sits in the high word of lParam, as in the 16-bit WM_CTLCOLOR message.
        EXPECT_EQ(ControlKitCtlColor(dc, MAKELONG(0, c.type)), c.expected);
        EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
        EXPECT_EQ(GetBkColor(dc), kFace);
        EXPECT_EQ(GetTextColor(dc), kBlack);
    }
    // For these two types the kit gives no brush and must not touch the DC, so the odd values set
    // here have to survive.
    for (UINT type : {CTLCOLOR_MSGBOX, CTLCOLOR_EDIT}) {
        SCOPED_TRACE(type);
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, RGB(1, 2, 3));
        SetTextColor(dc, RGB(4, 5, 6));
        EXPECT_EQ(ControlKitCtlColor(dc, MAKELONG(0, type)), HBRUSH(0));
        EXPECT_EQ(GetBkMode(dc), OPAQUE) << "left alone";
        EXPECT_EQ(GetBkColor(dc), RGB(1, 2, 3));
        EXPECT_EQ(GetTextColor(dc), RGB(4, 5, 6));
    }
    ReleaseDC(host, dc);
}

TEST_F(KitTest, GrayPatternBrushPaintsWhiteDotsAtOddColumnsAndRows) {
    HWND host = Parent(40, 40);
    HDC dc = GetDC(host);
    SetBrushOrg(dc, 0, 0);
    // Unrealizing makes the brush pick up the origin just set when it is next selected; the dots
    // then fall on known columns and rows.
    UnrealizeObject(AppState.grayPatternBrush);
    RECT r = {0, 0, 24, 24};
    FillRect(dc, &r, AppState.grayPatternBrush);
    ReleaseDC(host, dc);
    // Only pixels with both coordinates odd are white, one in four: (1,1) is white, (1,2) and
    // (2,1) are gray.
    for (int y = 0; y < 24; y++)
        for (int x = 0; x < 24; x++)
            EXPECT_EQ(Pixel(host, x, y), (x % 2 && y % 2) ? kWhite : kFace) << x << "," << y;
}

TEST_F(KitTest, FrameSizeComesFromTheSuiteProfile) {
    // Section and key match in any case, leading blanks are skipped and reading stops at the first
    // character that is no digit, so " 7px" gives 7. A missing section, an empty value or plain
    // text gives 0. 65548 - 65536 leaves 12.
    struct {
        const char* file; // the profile's text; null: no file at all
        int16_t expected;
    } cases[] = {
        {"[NUV FRAME]\r\nsize=12\r\n", 12},    {"[nuv frame]\r\nSIZE= 7px\r\n", 7},
        {"[NUV FRAME]\r\nsize=abc\r\n", 0},    {"[NUV FRAME]\r\nsize=\r\n", 0},
        {"[Other]\r\nsize=5\r\n", 0},          {"[NUV FRAME]\r\nsize=-3\r\n", -3},
        {"[NUV FRAME]\r\nsize=65548\r\n", 12}, // only the low 16 bits count
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.file);
        // Opening the file truncates it, so each case replaces the last one. The stream is a
        // temporary that closes at the end of the statement, before the kit reads the profile.
        std::ofstream(profileHost, std::ios::binary) << c.file;
        ReleaseControlKit();
        // A previous instance other than 0 keeps the kit from registering the classes that SetUp
        // has already registered.
        ASSERT_EQ(InitControlKit(AppState.hInstance, AppState.hInstance), 0);
        EXPECT_EQ(AppState.frameSize, c.expected);
    }
}

TEST_F(KitTest, LaterInstanceRegistersNothingButMakesItsOwnBrush) {
    ReleaseControlKit();
    // With the class gone beforehand, its absence after the second start proves that a later
    // instance does not register it.
    ASSERT_TRUE(UnregisterClass("NuvBar", AppState.hInstance));
    // Any non-null procedure will do; it only has to be there for the reset to null to show.
    AppState.bevelOldProc = (FARPROC)DefWindowProc;
    // Only whether the previous instance is zero matters here, so 77 stands for some other running
    // copy.
    ASSERT_EQ(InitControlKit(AppState.hInstance, HINSTANCE(77)), 0);
    WNDCLASS wc;
    EXPECT_FALSE(GetClassInfo(AppState.hInstance, "NuvBar", &wc)) << "not registered again";
    EXPECT_NE(AppState.grayPatternBrush, HBRUSH(0));
    EXPECT_EQ(AppState.bevelOldProc, nullptr);
}

TEST_F(KitTest, ReleaseDeletesTheBrushAndItsBitmap) {
    int before = GdiLiveObjectCount();
    ReleaseControlKit();
    // The two objects are the pattern brush and the bitmap it was made from. The second release
    // finds neither and must leave the count as it is.
    EXPECT_EQ(GdiLiveObjectCount(), before - 2);
    EXPECT_EQ(AppState.grayPatternBrush, HBRUSH(0));
    ReleaseControlKit(); // harmless a second time
    EXPECT_EQ(GdiLiveObjectCount(), before - 2);
}

TEST_F(KitTest, MissingPatternLeavesDialogBackgroundToTheSystem) {
    ReleaseControlKit();
    // With no module bound the pattern bitmap cannot be found. Start-up must still report success,
    // merely without a brush.
    ResBindModule(AppState.hInstance, nullptr);
    ASSERT_EQ(InitControlKit(AppState.hInstance, AppState.hInstance), 0);
    EXPECT_EQ(AppState.grayPatternBrush, HBRUSH(0));
    HWND host = Parent(10, 10);
    HDC dc = GetDC(host);
    EXPECT_EQ(ControlKitCtlColor(dc, MAKELONG(0, CTLCOLOR_DLG)), HBRUSH(0));
    ReleaseDC(host, dc);
}

TEST_F(KitTest, NothingIsLeftAfterPaintsOfEveryStyle) {
    HWND host = Parent(100, 100);
    // The counts are taken once the host exists, so only what the children leave behind can change
    // them.
    int before = GdiLiveObjectCount(), dcs = GdiLiveDcCount();
    for (int style : {0, 1, 6, 12, 15, 16, 18, 19}) {
        HWND w = Custom(host, style, "SI_EXIT_UP", 5, 10, 10, 30, 30);
        // Custom has already painted the window once; this forces a second paint, so objects lost
        // in repeated painting would show too.
        InvalidateRect(w, nullptr, TRUE);
        UpdateWindow(w);
        DestroyWindow(w);
    }
    EXPECT_EQ(GdiLiveObjectCount(), before);
    EXPECT_EQ(GdiLiveDcCount(), dcs);
}

// ---- Dialog bevel ----------------------------------------------------------------------------

LRESULT PatternedDialogProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    // 1234 and the 55 below are arbitrary but distinct, so the test can tell whose return value
    // reaches the sender.
    if (m == WM_USER) return 1234;
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        RECT r;
        GetClientRect(w, &r);
        FillRect(dc, &r, AppState.grayPatternBrush);
        EndPaint(w, &ps);
        return 55;
    }
    return DefWindowProc(w, m, wp, lp);
}

TEST_F(KitTest, DialogBevelRaisesTheClientEdge) {
    WNDCLASS wc = {};
    wc.lpfnWndProc = PatternedDialogProc;
    wc.hInstance = AppState.hInstance;
    wc.lpszClassName = "KitPatternedDialog";
    RegisterClass(&wc);
    HWND dialog = CreateWindow("KitPatternedDialog", "", WS_POPUP | WS_VISIBLE, 300, 300, 100, 50,
                               0, 0, AppState.hInstance, nullptr);
    // The old procedure has to be stored before NUVDLGPROC is installed, because NUVDLGPROC passes
    // messages on to it from the first one it gets.
    AppState.bevelOldProc = (FARPROC)GetWindowLong(dialog, GWL_WNDPROC);
    SetWindowLong(dialog, GWL_WNDPROC, (LONG)(intptr_t)NUVDLGPROC);
    // The window was painted before it was subclassed, so it needs a new paint to receive its
    // bevel.
    InvalidateRect(dialog, nullptr, TRUE);
    UpdateWindow(dialog);
    Pump();

    auto expectBevel = [&](int w, int h) {
        // The bevel is two pixels thick. The loops stay two pixels away from the corners, which
        // are checked one by one below.
        for (int i = 2; i < w - 2; i++) {
            EXPECT_EQ(Pixel(dialog, i, 0), kWhite) << i;
            EXPECT_EQ(Pixel(dialog, i, 1), kWhite) << i;
            EXPECT_EQ(Pixel(dialog, i, h - 2), kShadow) << i;
            EXPECT_EQ(Pixel(dialog, i, h - 1), kShadow) << i;
        }
        for (int i = 2; i < h - 2; i++) {
            EXPECT_EQ(Pixel(dialog, 0, i), kWhite) << i;
            EXPECT_EQ(Pixel(dialog, 1, i), kWhite) << i;
            EXPECT_EQ(Pixel(dialog, w - 2, i), kShadow) << i;
            EXPECT_EQ(Pixel(dialog, w - 1, i), kShadow) << i;
        }
        // The corners where the two meet.
        EXPECT_EQ(Pixel(dialog, w - 1, 0), kWhite);
        EXPECT_EQ(Pixel(dialog, w - 2, 1), kWhite);
        // At the bottom left the two colours meet on a diagonal: white reaches down to (0,h-1) and
        // (1,h-2), and shadow begins at (1,h-1).
        EXPECT_EQ(Pixel(dialog, 0, h - 1), kWhite);
        EXPECT_EQ(Pixel(dialog, 1, h - 2), kWhite);
        EXPECT_EQ(Pixel(dialog, 1, h - 1), kShadow);
        EXPECT_EQ(Pixel(dialog, w - 1, h - 1), kShadow);
        // Inside, the dialog's own pattern.
        EXPECT_EQ(Pixel(dialog, 3, 3), kWhite);
        // The brush paints white where both coordinates are odd, so (3,3) is a dot and (4,3) is
        // not.
        EXPECT_EQ(Pixel(dialog, 4, 3), kFace);
    };
    expectBevel(100, 50);

    // Every message but WM_PAINT returns what the previous procedure returned.
    EXPECT_EQ(SendMessage(dialog, WM_USER, 0, 0), 1234);
    // The dialog's own paint handler returns 55; the subclass paints the bevel after it and
    // answers 0 itself.
    EXPECT_EQ(SendMessage(dialog, WM_PAINT, 0, 0), 0);

    MoveWindow(dialog, 300, 300, 120, 60, TRUE);
    Pump();
    expectBevel(120, 60);
    // Column 99 was the right shadow line at width 100. At width 120 it lies inside, so the resize
    // must have repainted it with the pattern.
    EXPECT_NE(Pixel(dialog, 99, 20), kShadow) << "no bevel line left inside";
    DestroyWindow(dialog);
}

// ---- Gauge -----------------------------------------------------------------------------------

TEST_F(KitTest, GaugeShowsItsLevelInTheWell) {
    // The main window must be known before the gauge is created, since the gauge places itself
    // relative to that window's client origin.
    AppState.hMainWnd = Parent(400, 200);
    // The position and size given here are ignored: the gauge moves itself to (20,50) in the main
    // window and makes itself 232 x 38.
    HWND gauge = CreateWindow("NuvBar", "", WS_POPUP | WS_BORDER | WS_VISIBLE, 0, 0, 10, 10, 0, 0,
                              AppState.hInstance, nullptr);
    ASSERT_NE(gauge, HWND(0));
    RECT outer, client;
    GetWindowRect(gauge, &outer);
    GetClientRect(gauge, &client);
    POINT mainOrigin = {0, 0};
    ClientToScreen(AppState.hMainWnd, &mainOrigin);
    EXPECT_EQ(outer.left, mainOrigin.x + 20);
    EXPECT_EQ(outer.top, mainOrigin.y + 50);
    EXPECT_EQ(outer.right - outer.left, 232);
    EXPECT_EQ(outer.bottom - outer.top, 38);
    int w = client.right, h = client.bottom;
    Pump();

    // The pixels are read with no message handling in between, so the level has to be drawn by the
    // time the call returns.
    SetGaugeLevel(gauge, 50);
    const COLORREF green = RGB(0, 255, 0);
    // The fill is two pixels wide per unit and starts at column 15, so level 50 covers 15 to 114.
    // The rows run between the well's own lines at 14 and h - 15.
    for (int y = 15; y <= h - 16; y++) {
        for (int x = 15; x <= 114; x++)
            EXPECT_EQ(Pixel(gauge, x, y), green) << x << "," << y;
        EXPECT_EQ(Pixel(gauge, 115, y), kFace) << y;
        EXPECT_EQ(Pixel(gauge, 14, y), kShadow) << "well shadow " << y;
        EXPECT_EQ(Pixel(gauge, w - 15, y), kWhite) << "well highlight " << y;
    }
    EXPECT_EQ(Pixel(gauge, 50, 14), kShadow);
    EXPECT_EQ(Pixel(gauge, 50, h - 15), kWhite);
    // The outer raised bevel.
    EXPECT_EQ(Pixel(gauge, 0, 5), kWhite);
    EXPECT_EQ(Pixel(gauge, 1, 5), kWhite);
    EXPECT_EQ(Pixel(gauge, w - 1, 5), kShadow);
    EXPECT_EQ(Pixel(gauge, w - 2, 5), kShadow);

    // A lower level adds nothing and erases nothing until the next paint.
    SetGaugeLevel(gauge, 20);
    // Level 20 ends at column 15 + 40 - 1 = 54, yet column 100 keeps the green of level 50 until
    // the background is erased.
    EXPECT_EQ(Pixel(gauge, 100, 17), green);
    InvalidateRect(gauge, nullptr, TRUE);
    UpdateWindow(gauge);
    EXPECT_EQ(Pixel(gauge, 100, 17), kFace);
    EXPECT_EQ(Pixel(gauge, 54, 17), green);
    EXPECT_EQ(Pixel(gauge, 55, 17), kFace);
    DestroyWindow(gauge);
}

// ---- Logo window -----------------------------------------------------------------------------

TEST_F(KitTest, LogoWindowRefusesToCloseBeforeItsTimeOut) {
    // A fixed screen size makes the expected position a known number, whatever the platform
    // reports. Size and time-out must be set before the window is created.
    AppState.screenWidth = 640;
    AppState.screenHeight = 480;
    KitState.logoTimeout = 3000;
    HWND logo = CreateWindow("NuvLogo", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0,
                             AppState.hInstance, nullptr);
    ASSERT_NE(logo, HWND(0));
    RECT r;
    GetWindowRect(logo, &r);
    // No PGM_LOGO in the resources: a 202 x 152 window centred on the screen.
    EXPECT_EQ(r.left, (640 - 200) / 2);
    // The position is worked out from 200 x 150, giving (220,165), while the window itself is two
    // pixels larger each way.
    EXPECT_EQ(r.top, (480 - 150) / 2);
    EXPECT_EQ(r.right - r.left, 202);
    EXPECT_EQ(r.bottom - r.top, 152);

    SendMessage(logo, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(logo));
    // 2900 ms is still short of the 3000 ms time-out, so the close is refused again; the next 200
    // ms carry the clock past it.
    Advance(2900);
    SendMessage(logo, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(logo));
    Advance(200);
    EXPECT_FALSE(IsWindow(logo)) << "closed itself when the timer fired";

    // A second logo window waits out its own time as well.
    logo = CreateWindow("NuvLogo", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0,
                        AppState.hInstance, nullptr);
    // The first window's expired time must not count for this one, which has to refuse until its
    // own 3000 ms are over.
    SendMessage(logo, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(logo));
    Advance(3100);
    EXPECT_FALSE(IsWindow(logo));

    KitState.logoTimeout = 0;
    logo = CreateWindow("NuvLogo", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0,
                        AppState.hInstance, nullptr);
    SendMessage(logo, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(logo)) << "without a time-out it closes on request";
}

// ---- Smart icon bar on a plain parent ------------------------------------------------------

TEST_F(KitTest, SmartIconsAreEightButtonsInFourGroups) {
    HWND main = Parent(300, 100);
    ASSERT_EQ(CreateSmartIcons(main), 0);
    EXPECT_EQ(AppState.smartIconsShown, 1);
    // Buttons within a group are 23 pixels apart, so these 24-pixel buttons share an edge column;
    // a new group starts 32 pixels on. The groups hold 1, 2, 3 and 2 buttons, and the first begins
    // two pixels left of the client area.
    const int xs[8] = {-2, 30, 53, 85, 108, 131, 163, 186};
    const int ids[8] = {199, 301, 302, 701, 702, 703, 901, 999};
    // The comparison is case-sensitive, so the mixed case of SI_Help_UP has to match the text
    // given to the button.
    const char* texts[8] = {"SI_EXIT_UP", "SI_DEFVIEW_UP",  "SI_SMART_UP", "SI_VIEW_UP",
                            "SI_FONT_UP", "SI_ICONFONT_UP", "SI_Help_UP",  "SI_ABOUT_UP"};
    for (int i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        HWND b = AppState.smartIconButtons[i];
        ASSERT_NE(b, HWND(0));
        EXPECT_EQ(GetParent(b), main);
        RECT r;
        GetWindowRect(b, &r);
        POINT origin = {0, 0};
        ClientToScreen(main, &origin);
        EXPECT_EQ(r.left - origin.x, xs[i]);
        EXPECT_EQ(r.top - origin.y, -1);
        EXPECT_EQ(r.right - r.left, 24);
        EXPECT_EQ(r.bottom - r.top, 22);
        EXPECT_EQ(GetDlgCtrlID(b), ids[i]);
        EXPECT_EQ(Text(b), texts[i]);
        // The low byte of the window style holds the kit's style number, and 15 is the button.
        EXPECT_EQ(GetWindowLong(b, GWL_STYLE) & 0xFF, 15);
    }
    // Each click arrives at the parent as its command.
    commands.clear();
    // Click pumps the queue after the release, so the posted command has reached the parent before
    // it is checked.
    Click(AppState.smartIconButtons[4], 10, 10);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].id, 702);
}

TEST_F(KitTest, SmartIconsStopAtTheFirstButtonThatFails) {
    HWND main = Parent(300, 100);
    // Without the class the very first button cannot be created. The call must then report 1 and
    // leave the bar marked as not shown.
    ASSERT_TRUE(UnregisterClass("NuvCustom", AppState.hInstance));
    EXPECT_EQ(CreateSmartIcons(main), 1);
    EXPECT_EQ(AppState.smartIconsShown, 0);
    EXPECT_EQ(AppState.smartIconButtons[0], HWND(0));
}

} // namespace
} // namespace kit_test
