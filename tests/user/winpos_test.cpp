// Window states and their messages: the platform's order and nesting of WM_SIZE/WM_MOVE, the
// WM_GETMINMAXINFO limits, icons.
#include "user/user_fixture.h"
#include "display/headless/headless_display.h"
#include "user/input.h"

using V = std::vector<std::string>;
static const std::vector<UINT> kStateMsgs = {WM_SHOWWINDOW, WM_QUERYOPEN, WM_GETMINMAXINFO,
                                             WM_MOVE,       WM_SIZE,      WM_NCACTIVATE,
                                             WM_ACTIVATE,   WM_SETFOCUS,  WM_KILLFOCUS};

TEST_F(UserTest, CreateSendsNoSizeAndTheFirstShowDoes) {
    HWND w = MakeMain();
    ASSERT_NE(w, 0);
    EXPECT_EQ(Names(w, {WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}),
              (V{"GETMINMAXINFO", "NCCREATE", "CREATE"}));
    log.clear();
    ShowWindow(w, SW_SHOWNORMAL);
    EXPECT_EQ(Names(w, kStateMsgs),
              (V{"SHOWWINDOW", "MOVE", "SIZE", "NCACTIVATE", "ACTIVATE", "SETFOCUS"}));
    EXPECT_EQ(GetFocus(), w);
    EXPECT_EQ(GetActiveWindow(), w);
}

TEST_F(UserTest, MinimiseAndOpenIconSendMoveAndSizeNestedInTheCall) {
    HWND w = MakeMain(40, 30, 200, 150);
    ShowWindow(w, SW_SHOWNORMAL);
    harness::Pump();
    log.clear();
    ShowWindow(w, SW_MINIMIZE);
    EXPECT_EQ(Names(w, kStateMsgs), (V{"KILLFOCUS", "MOVE", "SIZE"}));
    for (auto& l : log)
        EXPECT_EQ(l.depth, 0) << Name(l.message); // sent by ShowWindow itself
    const Logged& size = log.back();
    EXPECT_EQ(size.wParam, SIZE_MINIMIZED);
    EXPECT_EQ(LOWORD(size.lParam), 32);
    EXPECT_EQ(HIWORD(size.lParam), 32);
    EXPECT_TRUE(IsIconic(w));
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, 32);
    EXPECT_EQ(r.bottom, 480 - 52 + 32); // icons sit at the bottom of the screen
    EXPECT_EQ(r.left, (72 - 32) / 2);

    log.clear();
    EXPECT_TRUE(OpenIcon(w));
    EXPECT_EQ(Names(w, kStateMsgs), (V{"QUERYOPEN", "GETMINMAXINFO", "MOVE", "SIZE", "SETFOCUS"}));
    for (auto& l : log)
        if (l.message == WM_SIZE) {
            EXPECT_EQ(l.wParam, SIZE_RESTORED);
            EXPECT_EQ(LOWORD(l.lParam), 200 - 8);
            EXPECT_EQ(HIWORD(l.lParam), 150 - 8 - 19);
        }
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 30);
    EXPECT_FALSE(IsIconic(w));
}

TEST_F(UserTest, ShowMinimizedFromHiddenShowsThenSizes) {
    HWND w = MakeMain();
    log.clear();
    ShowWindow(w, SW_SHOWMINIMIZED);
    EXPECT_EQ(Names(w, kStateMsgs), (V{"SHOWWINDOW", "MOVE", "SIZE", "NCACTIVATE", "ACTIVATE"}));
    EXPECT_TRUE(IsIconic(w));
    EXPECT_EQ(GetFocus(), 0); // an active icon has no focus: keys arrive as WM_SYSKEYDOWN
    // Hidden while iconic, shown again as an icon: no new size.
    ShowWindow(w, SW_HIDE);
    log.clear();
    ShowWindow(w, SW_SHOWMINIMIZED);
    EXPECT_EQ(Names(w, {WM_SIZE, WM_MOVE, WM_SHOWWINDOW}), (V{"SHOWWINDOW"}));
    EXPECT_TRUE(IsWindowVisible(w));
    // CloseWindow minimises a restored window.
    OpenIcon(w);
    CloseWindow(w);
    EXPECT_TRUE(IsIconic(w));
}

TEST_F(UserTest, MinMaxInfoLimitsMoveWindowAndMaximise) {
    handler = [](HWND, UINT m, WPARAM, LPARAM lp, LRESULT* r) {
        if (m != WM_GETMINMAXINFO) return false;
        auto* mm = reinterpret_cast<MINMAXINFO*>(lp);
        mm->ptMinTrackSize = POINT{100, 80};
        mm->ptMaxTrackSize = POINT{300, 250};
        mm->ptMaxSize = POINT{280, 200};
        mm->ptMaxPosition = POINT{10, 20};
        *r = 0;
        return true;
    };
    HWND w = MakeMain(40, 30, 50, 50);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, 100); // even the size given at creation
    EXPECT_EQ(r.bottom - r.top, 80);
    ShowWindow(w, SW_SHOWNORMAL);
    MoveWindow(w, 5, 6, 1000, 1000, TRUE);
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_EQ(r.bottom - r.top, 250);
    MoveWindow(w, 5, 6, 120, 90, TRUE);
    log.clear();
    ShowWindow(w, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(w));
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right - r.left, 280);
    EXPECT_EQ(r.bottom - r.top, 200);
    EXPECT_EQ(Names(w, {WM_GETMINMAXINFO, WM_MOVE, WM_SIZE}), (V{"GETMINMAXINFO", "MOVE", "SIZE"}));
    EXPECT_EQ(log[2].wParam, SIZE_MAXIMIZED);
    ShowWindow(w, SW_RESTORE);
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.right - r.left, 120);
    // Minimised from maximised, a restore maximises again.
    ShowWindow(w, SW_SHOWMAXIMIZED);
    ShowWindow(w, SW_MINIMIZE);
    ShowWindow(w, SW_RESTORE);
    EXPECT_TRUE(IsZoomed(w));
}

TEST_F(UserTest, ClientAndScreenCoordinates) {
    HWND w = MakeMain(40, 30, 200, 150);
    HWND c = MakeChild(w, 7, 10, 12, 50, 40);
    POINT p{1, 2};
    ClientToScreen(c, &p);
    EXPECT_EQ(p.x, 40 + 4 + 10 + 1);
    EXPECT_EQ(p.y, 30 + 4 + 19 + 12 + 2);
    ScreenToClient(c, &p);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 2);
    RECT r;
    GetClientRect(c, &r);
    EXPECT_EQ(r.right, 50);
    EXPECT_EQ(GetDlgItem(w, 7), c);
    EXPECT_EQ(GetParent(c), w);
    EXPECT_EQ(GetWindowWord(c, GWW_HWNDPARENT), (WORD)w);
    EXPECT_EQ(GetWindowWord(c, GWW_ID), 7);
}

// Nothing inside an iconic window is painted (its client is the icon), and the loop does not keep
// looking for it: a child invalidated while its window is an icon, directly or through the window,
// is painted once the window is opened again, whichever way it opens.
TEST_F(UserTest, AChildInvalidatedWhileIconicIsPaintedAfterTheRestore) {
    const struct {
        const char* how;
        int show;
    } opens[] = {{"restored", SW_SHOWNORMAL}, {"maximised", SW_SHOWMAXIMIZED}};
    for (const auto& open : opens) {
        for (bool direct : {true, false}) {
            HWND w = MakeMain(40, 30, 200, 150);
            HWND c = MakeChild(w, 1, 10, 10, 50, 30);
            ShowWindow(w, SW_SHOWNORMAL);
            harness::Pump();
            ShowWindow(w, SW_MINIMIZE);
            harness::Pump();
            log.clear();
            InvalidateRect(direct ? c : w, nullptr, TRUE);
            harness::Pump();
            EXPECT_TRUE(Names(c, {WM_PAINT}).empty()) << open.how << direct;
            ShowWindow(w, open.show);
            harness::Pump();
            EXPECT_EQ(Names(c, {WM_PAINT}), (V{"PAINT"})) << open.how << direct;
            DestroyWindow(w);
        }
    }
}

static bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The display is told the state, and while the window is minimised its own rectangle (the
// normal one, or the maximised one a restore goes back to) with the normal window's limits: a
// desktop that iconifies the window itself keeps it at that size.
TEST_F(UserTest, TheDisplayIsToldTheStateAndTheWindowsOwnRectangleWhileMinimised) {
    HWND w = MakeMain(40, 30, 300, 200);
    ShowWindow(w, SW_SHOWNORMAL);
    ShowWindow(w, SW_MINIMIZE);
    const DisplayWindowInfo* info = harness::Screen()->Info(w);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->state, DWS_MINIMIZED);
    EXPECT_EQ(info->kind, DWK_ICON);
    EXPECT_TRUE(SameRect(info->windowRect, RECT{40, 30, 340, 230}));
    EXPECT_GT(info->maxTrack.cx, 300) << "the normal window's limits, not the icon's";
    EXPECT_LT(info->minTrack.cx, 300);
    SendMessage(w, WM_SYSCOMMAND, SC_RESTORE, 0); // the popup's and a taskbar's way back
    EXPECT_EQ(harness::Screen()->Info(w)->state, DWS_NORMAL);
    EXPECT_TRUE(SameRect(harness::Screen()->Info(w)->screenRect, RECT{40, 30, 340, 230}));

    ShowWindow(w, SW_SHOWMAXIMIZED);
    RECT maximised = harness::Screen()->Info(w)->screenRect;
    EXPECT_EQ(harness::Screen()->Info(w)->state, DWS_MAXIMIZED);
    CloseWindow(w);
    EXPECT_TRUE(SameRect(harness::Screen()->Info(w)->windowRect, maximised));
    OpenIcon(w);
    EXPECT_TRUE(IsZoomed(w)) << "a restore gives back the state before the minimise";
    ShowWindow(w, SW_RESTORE);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_TRUE(SameRect(r, RECT{40, 30, 340, 230})) << "at the normal rectangle";
}

// The program's start counts as the user's last input; what it shows long after it by itself
// (the hourly popup of a clock started minimised) does not take the keyboard.
TEST_F(UserTest, AShowLongAfterTheStartWithoutInputLeavesTheKeyboard) {
    // (Asked first a minute after the start: the start is still when the last input was.)
    harness::AdvanceTime(60000);
    EXPECT_FALSE(UserInputIsRecent()) << "a minute later, no input since";
    HWND w = MakeMain();
    ShowWindow(w, SW_SHOWMINNOACTIVE);
    OpenIcon(w);
    EXPECT_FALSE(harness::Screen()->Info(w)->activate);
}
