// Where the system puts windows and icons: inside the desktop's work area, cascaded from the
// windows of the program already on the display (other instances too), icons in free slots.
#include "display/headless/headless_display.h"
#include "user/input.h"
#include "user/user_fixture.h"

namespace {
// A panel of 30 pixels along the top of the 640x480 screen and one of 20 along the bottom.
const RECT kWork{0, 30, 640, 460};
// The cascade moves by the same amount both ways: one step from the corner 0,30 puts a window at
// 24,54.
const int kStep = 20 + 4; // caption and frame

RECT WindowRect(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    return r;
}
} // namespace

// Each test runs with the reduced work area, on the window class that UserTest::SetUp registers.
// MakeDefault leaves the position to the system and MakeMain states one, so the maker a test calls
// picks the case.
class PlacementTest : public UserTest {
  protected:
    void SetUp() override {
        UserTest::SetUp();
        harness::Screen()->SetWorkArea(kWork);
    }
    HWND MakeDefault() {
        return CreateWindow("UserTest", "Default", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                            CW_USEDEFAULT, 300, 200, 0, 0, harness::Instance(), nullptr);
    }
    // Asks the display's record of the window, not USER's; a window the display has no record of
    // also gives false.
    bool ProgramPosition(HWND w) {
        const DisplayWindowInfo* info = harness::Screen()->Info(w);
        return info && info->programPosition;
    }
};

TEST_F(PlacementTest, ADefaultPositionLiesInTheWorkAreaAndIsMarkedAsTheSystemsChoice) {
    HWND w = MakeDefault();
    ShowWindow(w, SW_SHOWNORMAL);
    harness::Pump();
    RECT r = WindowRect(w);
    EXPECT_EQ(r.left, kWork.left);
    EXPECT_EQ(r.top, kWork.top) << "the caption is not under the top panel";
    EXPECT_TRUE(ProgramPosition(w));
    MoveWindow(w, 100, 120, 300, 200, TRUE);
    EXPECT_FALSE(ProgramPosition(w)) << "moved: the position is no longer the default one";
    HWND given = MakeMain(50, 60, 200, 150);
    ShowWindow(given, SW_SHOWNORMAL);
    EXPECT_FALSE(ProgramPosition(given)) << "a position the program gives is the user's";
}

TEST_F(PlacementTest, MaximisedTheFrameLiesJustOutsideTheWorkArea) {
    HWND w = MakeMain(40, 50, 200, 150);
    ShowWindow(w, SW_SHOWMAXIMIZED);
    RECT r = WindowRect(w), c;
    GetClientRect(w, &c);
    // The frame is pushed out on all four sides, so that the client area fills the work area: with
    // F = 4 the window spans -4,26 to 644,464. The one metric serves for both directions.
    int F = GetSystemMetrics(SM_CXFRAME);
    EXPECT_EQ(r.left, kWork.left - F);
    EXPECT_EQ(r.top, kWork.top - F);
    EXPECT_EQ(r.right, kWork.right + F);
    EXPECT_EQ(r.bottom, kWork.bottom + F);
    ShowWindow(w, SW_RESTORE);
    EXPECT_EQ(WindowRect(w).left, 40);
}

TEST_F(PlacementTest, DefaultPositionsCascadeFromTheProgramsWindowsOnTheDisplay) {
    struct Case {
        const char* what;
        std::vector<RECT> others; // windows of other instances
        int ownBefore;            // windows of this instance made before, at default places
        int expectedStep;
    };
    // In "after both" the other instance holds step 0, the first own window takes step 1 and the
    // second step 2, at 48,78. In the last case two windows exist but neither is at the corner, so
    // the answer is step 0: free places count, not the number of windows.
    const Case cases[] = {
        {"alone", {}, 0, 0},
        {"after a window of this instance", {}, 1, 1},
        {"after another instance's window",
         {RECT{kWork.left, kWork.top, kWork.left + 300, kWork.top + 200}},
         0,
         1},
        {"after both", {RECT{kWork.left, kWork.top, kWork.left + 300, kWork.top + 200}}, 1, 2},
        {"a moved window frees its place",
         {RECT{kWork.left + kStep, kWork.top + kStep, 400, 300}, RECT{300, 200, 500, 300}},
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        harness::Screen()->SetOtherInstanceWindows(c.others, {});
        std::vector<HWND> made;
        // Runs ownBefore + 1 times; the extra window is the one measured. Each is shown before the
        // next is made, as the cascade goes by windows on the display.
        for (int i = 0; i <= c.ownBefore; ++i) {
            made.push_back(MakeDefault());
            ShowWindow(made.back(), SW_SHOWNORMAL);
        }
        RECT r = WindowRect(made.back());
        EXPECT_EQ(r.left, kWork.left + c.expectedStep * kStep);
        EXPECT_EQ(r.top, kWork.top + c.expectedStep * kStep);
        // Own windows left over would shift the next case's cascade.
        for (HWND h : made)
            DestroyWindow(h);
    }
}

TEST_F(PlacementTest, ANewIconTakesTheFirstSlotNoInstanceHolds) {
    // Another instance's icon in the first slot along the bottom of the work area.
    RECT slot0{kWork.left, kWork.bottom - 52, kWork.left + 72, kWork.bottom};
    // Slot 0 spans 0,408 to 72,460, so this instance's icons have to start at slot 1.
    harness::Screen()->SetOtherInstanceWindows({}, {slot0});
    HWND a = MakeMain(40, 50, 200, 150), b = MakeMain(60, 70, 200, 150);
    ShowWindow(a, SW_SHOWMINNOACTIVE);
    ShowWindow(b, SW_SHOWMINNOACTIVE);
    RECT ra = WindowRect(a), rb = WindowRect(b);
    // A 32-pixel icon is centred in a 72-pixel slot, 20 pixels from its edge: a lands at 92 and b
    // at 164.
    const int offset = (72 - 32) / 2;
    EXPECT_EQ(ra.left, kWork.left + 72 + offset);
    EXPECT_EQ(ra.top, kWork.bottom - 52);
    EXPECT_EQ(rb.left, kWork.left + 2 * 72 + offset) << "this instance's own icon counts too";
}

TEST_F(PlacementTest, StartedMinimisedWithoutActivationTheIconShowsAndTheRestoreIsTheCreatedPlace) {
    HWND other = MakeMain(300, 100, 200, 150);
    ShowWindow(other, SW_SHOWNORMAL);
    HWND w = MakeDefault();
    log.clear();
    ShowWindow(w, SW_SHOWMINNOACTIVE); // the first show, as a program started minimised does
    EXPECT_TRUE(IsIconic(w));
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(GetActiveWindow(), other) << "the icon does not take the activation";
    EXPECT_EQ(GetFocus(), other);
    const DisplayWindowInfo* info = harness::Screen()->Info(w);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->kind, DWK_ICON);
    EXPECT_TRUE(harness::Screen()->IsShown(w));
    // The display's rectangle for an icon covers the title as well, so its bottom is the slot's;
    // GetWindowRect gives the icon alone.
    EXPECT_EQ(info->screenRect.bottom, kWork.bottom) << "in the first slot of the work area";
    harness::Pump();
    OpenIcon(w);
    RECT r = WindowRect(w);
    EXPECT_EQ(r.left, kWork.left);
    EXPECT_EQ(r.top, kWork.top);
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_EQ(GetActiveWindow(), w);
    // Opening the icon puts the window where the system chose, so the mark survives; MoveWindow
    // would clear it.
    EXPECT_TRUE(ProgramPosition(w));
}

TEST_F(PlacementTest, AnIconTitleWrapsAtWordBreaksAndItsAreaGrowsToShowItWhole) {
    HWND w = MakeMain(40, 50, 200, 150);
    SetWindowText(w, "2024.01.07 Sun");
    ShowWindow(w, SW_SHOWMINNOACTIVE);
    harness::Pump();
    HDC dc = GetDC(0);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SIZE word{LOWORD(GetTextExtent(dc, "2024.01.07", 10)), HIWORD(GetTextExtent(dc, "Sun", 3))};
    ReleaseDC(0, dc);
    ASSERT_GT(word.cx, 72) << "the date alone is wider than a slot";
    const DisplayWindowInfo* info = harness::Screen()->Info(w);
    ASSERT_TRUE(info);
    RECT cell = info->screenRect;
    EXPECT_EQ(cell.bottom, kWork.bottom) << "the title keeps the slot's bottom";
    EXPECT_EQ(cell.left, kWork.left) << "the first slot's cell grows into the work area only";
    EXPECT_GE(cell.right - cell.left, word.cx) << "wide enough for the longest word";
    EXPECT_GE(cell.bottom - cell.top, 34 + 2 * word.cy) << "two lines";
    // Caption-text pixels on each line, and across the whole width of the date.
    RECT icon = WindowRect(w);
    const COLORREF text = GetSysColor(COLOR_CAPTIONTEXT);
    auto inked = [&](int top, int bottom, int left, int right) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += harness::WindowPixelNc(w, x - icon.left, y - icon.top) == text;
        return n;
    };
    int line1 = cell.bottom - 2 * word.cy - 1, line2 = cell.bottom - word.cy - 1;
    EXPECT_GT(inked(line1, line2, cell.left, cell.right), 0);
    EXPECT_GT(inked(line2, cell.bottom, cell.left, cell.right), 0);
    int slotLeft = kWork.left, slotRight = kWork.left + 72;
    EXPECT_GT(inked(line1, line2, cell.left, slotLeft + 4) +
                  inked(line1, line2, slotRight - 4, cell.right),
              0)
        << "the date reaches past the slot's edges";
    // Moved by the desktop (the cell's new top-left), the cell lands where it was put.
    // (The display moved it already: it is not told again.)
    int iconInCell = WindowRect(w).left - cell.left;
    UserInputMoveRequest(w, 300, 200);
    EXPECT_EQ(WindowRect(w).left, 300 + iconInCell);
    EXPECT_EQ(WindowRect(w).top, 200) << "the icon at the top of its cell";
    // A short title stays one line in the slot.
    SetWindowText(w, "Sun");
    harness::Pump();
    info = harness::Screen()->Info(w);
    EXPECT_EQ(info->screenRect.right - info->screenRect.left, 72);
    EXPECT_EQ(info->screenRect.bottom - info->screenRect.top, 52);
}

// Two monitors side by side, as RandR reports them, under panels along the top and bottom of the
// whole screen: each monitor's work area is its part of the desktop's.
class TwoMonitorsTest : public PlacementTest {
  protected:
    const RECT kLeft{0, 0, 640, 480}, kRight{640, 0, 1280, 480};
    const RECT kRightWork{640, 30, 1280, 460};
    void SetUp() override {
        PlacementTest::SetUp();
        harness::Screen()->Resize(1280, 480);
        harness::Screen()->SetWorkArea(RECT{0, 30, 1280, 460});
        harness::Screen()->SetMonitors({kLeft, kRight});
        harness::Screen()->SetPointer(POINT{900, 200});
    }
    static bool Inside(const RECT& r, const RECT& area) {
        return r.left >= area.left && r.top >= area.top && r.right <= area.right &&
               r.bottom <= area.bottom;
    }
};

TEST_F(TwoMonitorsTest, ANewWindowTakesItsSizeAndPlaceFromThePointersMonitor) {
    std::vector<HWND> windows;
    for (int i = 0; i < 3; ++i) {
        windows.push_back(CreateWindow("UserTest", "Default", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                       CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0,
                                       harness::Instance(), nullptr));
        ShowWindow(windows.back(), SW_SHOWNORMAL);
    }
    RECT first = WindowRect(windows[0]);
    EXPECT_EQ(first.left, kRightWork.left);
    EXPECT_EQ(first.top, kRightWork.top);
    EXPECT_EQ(first.right - first.left, 640 * 3 / 4) << "three quarters of one monitor";
    EXPECT_EQ(first.bottom - first.top, 430 * 3 / 4);
    for (HWND w : windows)
        EXPECT_TRUE(Inside(WindowRect(w), kRightWork)) << "the cascade stays on the monitor";
    EXPECT_EQ(WindowRect(windows[1]).left, kRightWork.left + kStep);
}

TEST_F(TwoMonitorsTest, MaximiseFillsTheWorkAreaOfTheMonitorHoldingTheWindowsCentre) {
    // A program that asks for the whole screen (the clock does) gets its monitor.
    int F = GetSystemMetrics(SM_CXFRAME);
    handler = [F](HWND, UINT m, WPARAM, LPARAM lp, LRESULT* r) {
        if (m != WM_GETMINMAXINFO) return false;
        auto* mm = reinterpret_cast<MINMAXINFO*>(lp);
        mm->ptMaxSize = POINT{1280 + 2 * F, 480 + 2 * F};
        mm->ptMaxPosition = POINT{-F, -F};
        mm->ptMaxTrackSize = mm->ptMaxSize;
        *r = 0;
        return true;
    };
    HWND w = MakeMain(560, 100, 300, 200); // its centre, 710, on the right monitor
    ShowWindow(w, SW_SHOWMAXIMIZED);
    RECT r = WindowRect(w);
    EXPECT_EQ(r.left, kRightWork.left - F);
    EXPECT_EQ(r.top, kRightWork.top - F);
    EXPECT_EQ(r.right, kRightWork.right + F);
    EXPECT_EQ(r.bottom, kRightWork.bottom + F);
    ShowWindow(w, SW_RESTORE);
    EXPECT_EQ(WindowRect(w).left, 560);
}

TEST_F(TwoMonitorsTest, IconSlotsRunAlongTheBottomOfTheWindowsMonitor) {
    HWND a = MakeMain(700, 100, 300, 200), b = MakeMain(800, 150, 300, 200);
    HWND left = MakeMain(40, 100, 300, 200);
    for (HWND w : {a, b, left})
        ShowWindow(w, SW_SHOWMINIMIZED);
    RECT ra = WindowRect(a), rb = WindowRect(b), rl = WindowRect(left);
    EXPECT_EQ(ra.left, kRightWork.left + (72 - 32) / 2);
    EXPECT_EQ(ra.bottom, kRightWork.bottom - 52 + 32);
    EXPECT_EQ(rb.left, ra.left + 72) << "the next slot";
    EXPECT_EQ(rl.left, (72 - 32) / 2) << "the left monitor's own first slot";
}

// The right monitor goes and the screen shrinks: what lay on it comes back onto the left one as
// the program's own move would bring it (WM_MOVE), at its size where that fits; what can still be
// taken by its caption stays.
TEST_F(TwoMonitorsTest, WindowsLeftOutsideEveryMonitorMoveIntoTheNearest) {
    HWND onRight = MakeMain(900, 100, 300, 200);
    HWND wide = MakeMain(700, 50, 900, 300);
    HWND edge = MakeMain(600, 300, 300, 100); // 40 pixels on the left monitor
    HWND icon = MakeMain(1000, 200, 200, 150);
    for (HWND w : {onRight, wide, edge})
        ShowWindow(w, SW_SHOWNORMAL);
    ShowWindow(icon, SW_SHOWMINIMIZED);
    harness::Pump();
    log.clear();
    harness::Screen()->Resize(640, 480);
    harness::Screen()->SetWorkArea(RECT{0, 30, 640, 460});
    harness::Screen()->SetMonitors({kLeft});
    UserInputScreenChanged();

    RECT r = WindowRect(onRight);
    EXPECT_EQ(r.left, 640 - 300);
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(r.right - r.left, 300) << "its size kept";
    EXPECT_EQ(Names(onRight, {WM_MOVE}), (std::vector<std::string>{"MOVE"}));
    r = WindowRect(wide);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right - r.left, 640) << "narrowed to the monitor it no longer fits";
    EXPECT_EQ(WindowRect(edge).left, 600) << "still reachable: left where it is";
    r = WindowRect(icon);
    EXPECT_LT(r.right, 640) << "the icon in a slot of the left monitor";
    OpenIcon(icon);
    r = WindowRect(icon);
    EXPECT_EQ(r.left, 640 - 200) << "and its restore there too";
    EXPECT_EQ(r.right - r.left, 200);
}
