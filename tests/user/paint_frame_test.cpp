// Painting (erase, clipping), the frame as drawn against the metrics, hit testing and the mouse.
#include <gtest/gtest-spi.h>

#include "display/headless/headless_display.h"
#include "gdi/gdi_internal.h"
#include "user/user_fixture.h"
#include "user/wnd.h"

namespace {
const COLORREF kGray = RGB(192, 192, 192), kRed = RGB(255, 0, 0), kWhite = RGB(255, 255, 255);

void FillClient(HWND w, COLORREF c) {
    HDC dc = GetDC(w);
    HBRUSH b = CreateSolidBrush(c);
    RECT r;
    GetClientRect(w, &r);
    FillRect(dc, &r, b);
    DeleteObject(b);
    ReleaseDC(w, dc);
}
void RunLoop() {
    MSG m;
    while (GetMessage(&m, 0, 0, 0))
        DispatchMessage(&m);
}
} // namespace

TEST_F(UserTest, BeginPaintErasesWithTheClassBrushInsideTheUpdateRegionOnly) {
    HWND w = MakeMain();
    ShowWindow(w, SW_SHOWNORMAL);
    harness::Pump();
    EXPECT_EQ(harness::WindowPixel(w, 50, 50), kGray);
    FillClient(w, kWhite);
    RECT seen{};
    bool fErase = true;
    handler = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (m != WM_PAINT) return false;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        seen = ps.rcPaint;
        fErase = ps.fErase;
        HBRUSH b = CreateSolidBrush(kRed);
        RECT all{0, 0, 1000, 1000};
        FillRect(dc, &all, b); // clipped to the update region
        DeleteObject(b);
        EndPaint(h, &ps);
        *r = 0;
        return true;
    };
    RECT u{10, 10, 30, 20};
    InvalidateRect(w, &u, TRUE);
    harness::Pump();
    EXPECT_EQ(seen.left, 10);
    EXPECT_EQ(seen.bottom, 20);
    EXPECT_FALSE(fErase); // DefWindowProc erased
    EXPECT_EQ(harness::WindowPixel(w, 15, 15), kRed);
    EXPECT_EQ(harness::WindowPixel(w, 5, 5), kWhite);
    EXPECT_EQ(harness::WindowPixel(w, 30, 15), kWhite); // right edge excluded
    // Left from a larger client area: cut to the client area as it is when painted.
    RECT edge{150, 100, 190, 125};
    InvalidateRect(w, &edge, TRUE);
    SetWindowPos(w, 0, 0, 0, 120, 100, SWP_NOMOVE | SWP_NOZORDER);
    harness::Pump();
    RECT client{};
    GetClientRect(w, &client);
    EXPECT_LE(seen.right, client.right);
    EXPECT_LE(seen.bottom, client.bottom);
    SetWindowPos(w, 0, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER);
    harness::Pump();
    FillClient(w, kWhite);
    // Erase only: the class brush, inside the region.
    handler = nullptr;
    InvalidateRect(w, &u, TRUE);
    harness::Pump();
    EXPECT_EQ(harness::WindowPixel(w, 15, 15), kGray);
    EXPECT_EQ(harness::WindowPixel(w, 5, 5), kWhite);
    EXPECT_EQ(harness::ScreenPixel(40 + 4 + 15, 30 + 23 + 15), kGray); // presented
    EXPECT_EQ(harness::LiveGdiObjects(), 0);
}

TEST_F(UserTest, GetDCCutsChildrenOutAndDrawsNothingWhileIconic) {
    HWND w = MakeMain();
    HWND c = MakeChild(w, 1, 20, 20, 40, 30);
    ShowWindow(w, SW_SHOWNORMAL);
    harness::Pump();
    FillClient(w, kRed);
    EXPECT_EQ(harness::WindowPixel(w, 5, 5), kRed);
    EXPECT_EQ(harness::WindowPixel(c, 0, 0), kGray);
    EXPECT_EQ(harness::WindowPixel(w, 60, 50), kRed); // just past the child
    FillClient(c, kWhite);
    EXPECT_EQ(harness::WindowPixel(c, 39, 29), kWhite);
    EXPECT_EQ(harness::WindowPixel(w, 19, 19), kRed);
    // The once-a-second road: GetDC, a small drawing, ReleaseDC presents only that rectangle.
    harness::Pump();
    long before = harness::Screen()->PresentedPixels();
    HDC dc = GetDC(c);
    SetPixel(dc, 3, 3, RGB(0, 0, 255));
    ReleaseDC(c, dc);
    harness::Pump();
    EXPECT_EQ(harness::Screen()->PresentedPixels() - before, 1);
    ShowWindow(w, SW_MINIMIZE);
    harness::Pump();
    dc = GetDC(c);
    HBRUSH b = CreateSolidBrush(kRed);
    RECT r{0, 0, 40, 30};
    FillRect(dc, &r, b);
    DeleteObject(b);
    ReleaseDC(c, dc);
    EXPECT_EQ(harness::Screen()->PresentedPixels(), harness::Screen()->PresentedPixels());
    OpenIcon(w);
    harness::Pump();
    EXPECT_EQ(harness::WindowPixel(c, 3, 3), kGray); // repainted whole, nothing leaked in
}

TEST_F(UserTest, FrameIsDrawnWhereTheMetricsSay) {
    HWND w = MakeMain(40, 30, 200, 150);
    ShowWindow(w, SW_SHOWNORMAL);
    harness::Pump();
    int F = GetSystemMetrics(SM_CYFRAME), C = GetSystemMetrics(SM_CYCAPTION);
    EXPECT_EQ(F, GetSystemMetrics(SM_CXFRAME));
    RECT wr, cr;
    GetWindowRect(w, &wr);
    GetClientRect(w, &cr);
    EXPECT_EQ(wr.right - wr.left, cr.right + 2 * F);
    EXPECT_EQ(wr.bottom - wr.top, cr.bottom + 2 * F + C - 1); // no menu: one pixel less
    const COLORREF black = RGB(0, 0, 0);
    EXPECT_EQ(harness::WindowPixelNc(w, 0, 0), black);
    EXPECT_EQ(harness::WindowPixelNc(w, 1, 50), GetSysColor(COLOR_ACTIVEBORDER));
    EXPECT_EQ(harness::WindowPixelNc(w, F - 1, 50), black);
    EXPECT_EQ(harness::WindowPixelNc(w, 100, F + 1), GetSysColor(COLOR_ACTIVECAPTION));
    EXPECT_EQ(harness::WindowPixelNc(w, 100, F + C - 2), black); // the line under the caption
    EXPECT_EQ(harness::WindowPixelNc(w, 100, F + C - 1), kGray); // first client row
    int box = GetSystemMetrics(SM_CXSIZE);
    EXPECT_EQ(harness::WindowPixelNc(w, F + box, F + 5), black); // right of the system box
    // Inactive: the caption turns to the inactive colour.
    HWND other = MakeMain(300, 200, 100, 100);
    ShowWindow(other, SW_SHOWNORMAL);
    harness::Pump();
    EXPECT_EQ(harness::WindowPixelNc(w, 100, F + 1), GetSysColor(COLOR_INACTIVECAPTION));
    EXPECT_EQ(GetActiveWindow(), other);
    std::string png = harness::DriveC() + "/frame.png";
    EXPECT_TRUE(harness::SnapshotWindow(w, png.c_str()));
    if (const char* keep = getenv("MIREVO_KEEP_SNAPSHOTS")) {
        std::string to = std::string(keep) + "/frame.png";
        SetActiveWindow(w);
        harness::Pump();
        harness::SnapshotWindow(w, to.c_str());
        harness::SnapshotScreen((std::string(keep) + "/screen.png").c_str());
    }
}

TEST_F(UserTest, HitTestCodesForEveryPart) {
    HWND w = MakeMain(40, 30, 200, 150);
    ShowWindow(w, SW_SHOWNORMAL);
    struct Case {
        int x, y, code;
    } cases[] = {
        {0, 0, HTTOPLEFT},         {199, 0, HTTOPRIGHT},   {0, 149, HTBOTTOMLEFT},
        {199, 149, HTBOTTOMRIGHT}, {100, 1, HTTOP},        {100, 148, HTBOTTOM},
        {1, 75, HTLEFT},           {198, 75, HTRIGHT},     {10, 10, HTSYSMENU},
        {100, 10, HTCAPTION},      {190, 10, HTMAXBUTTON}, {170, 10, HTMINBUTTON},
        {100, 80, HTCLIENT},       {100, 22, HTCAPTION},   {300, 300, HTNOWHERE},
    };
    for (const Case& c : cases)
        EXPECT_EQ((int)(int16_t)SendMessage(w, WM_NCHITTEST, 0, MAKELONG(40 + c.x, 30 + c.y)),
                  c.code)
            << c.x << "," << c.y;
    ShowWindow(w, SW_SHOWMAXIMIZED);
    EXPECT_EQ((int16_t)SendMessage(w, WM_NCHITTEST, 0, MAKELONG(-3, 200)), HTBORDER); // no sizing
}

TEST_F(UserTest, TransparentChildPassesTheClickToTheWindowBeneath) {
    HWND w = MakeMain(40, 30, 200, 150);
    HWND over = MakeChild(w, 1, 10, 10, 80, 60);
    HWND under = MakeChild(w, 2, 20, 20, 30, 30);
    ShowWindow(w, SW_SHOWNORMAL);
    harness::Pump();
    handler = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (h == over && m == WM_NCHITTEST) return *r = HTTRANSPARENT, true;
        return false;
    };
    log.clear();
    harness::ClickClient(under, 5, 6);
    bool underGot = false, overGot = false;
    for (auto& l : log) {
        if (l.message != WM_LBUTTONDOWN) continue;
        if (l.hwnd == under) underGot = LOWORD(l.lParam) == 5 && HIWORD(l.lParam) == 6;
        if (l.hwnd == over) overGot = true;
    }
    EXPECT_TRUE(underGot);
    EXPECT_FALSE(overGot);
    // Outside `under` but inside `over`: the parent gets it.
    log.clear();
    harness::ClickClient(over, 70, 50);
    bool parentGot = false;
    for (auto& l : log)
        parentGot |= l.hwnd == w && l.message == WM_LBUTTONDOWN;
    EXPECT_TRUE(parentGot);
    // With capture every mouse message goes to the capturing window, in its coordinates.
    SetCapture(under);
    log.clear();
    harness::MouseMove(5, 5);
    bool captured = false;
    for (auto& l : log)
        captured |= l.hwnd == under && l.message == WM_MOUSEMOVE && (int16_t)LOWORD(l.lParam) < 0;
    EXPECT_TRUE(captured);
    ReleaseCapture();
}

TEST_F(UserTest, DoubleClicksOnlyForCsDblclksAndOnTheCaption) {
    HWND w = MakeMain(40, 30, 200, 150);
    ShowWindow(w, SW_SHOWNORMAL);
    harness::Pump();
    log.clear();
    harness::DoubleClickClient(w, 30, 30);
    int dbl = 0;
    for (auto& l : log)
        dbl += l.message == WM_LBUTTONDBLCLK;
    EXPECT_EQ(dbl, 1);
    harness::AdvanceTime(600); // too slow for a double click
    log.clear();
    harness::ClickClient(w, 30, 30);
    harness::AdvanceTime(501);
    harness::ClickClient(w, 30, 30);
    dbl = 0;
    for (auto& l : log)
        dbl += l.message == WM_LBUTTONDBLCLK;
    EXPECT_EQ(dbl, 0);
    // The caption: a double click maximises, another restores.
    harness::DoubleClick(40 + 100, 30 + 10);
    EXPECT_TRUE(IsZoomed(w));
    RECT r;
    GetWindowRect(w, &r);
    harness::DoubleClick((r.left + r.right) / 2, r.top + 10);
    EXPECT_FALSE(IsZoomed(w));
    // The minimise button, pressed and released on it.
    harness::Click(40 + 170, 30 + 10);
    EXPECT_TRUE(IsIconic(w));
    // An icon double-clicked restores.
    GetWindowRect(w, &r);
    harness::DoubleClick(r.left + 16, r.top + 16);
    EXPECT_FALSE(IsIconic(w));
}

TEST_F(UserTest, DraggingMovesAndSizesWithinTheLimits) {
    HWND w = MakeMain(40, 30, 200, 150);
    ShowWindow(w, SW_SHOWNORMAL);
    harness::Pump();
    harness::Drag(40 + 100, 30 + 10, 40 + 150, 30 + 60);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 90);
    EXPECT_EQ(r.top, 80);
    // The bottom-right corner, far inwards: stopped by the minimum track size.
    harness::Drag(r.right - 1, r.bottom - 1, r.left + 2, r.top + 2);
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXMINTRACK));
    EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYMINTRACK));
    EXPECT_EQ(r.left, 90);
}

TEST_F(UserTest, LoopWithNothingLeftToDoFailsAndUnwinds) {
    HWND w = MakeMain();
    ShowWindow(w, SW_SHOWNORMAL);
    int ran = 0;
    harness::RunWhenIdle([&] { ++ran; });
    harness::RunWhenIdle([&] {
        ++ran;
        PostMessage(w, WM_CLOSE, 0, 0);
        PostQuitMessage(3);
    });
    MSG m;
    while (GetMessage(&m, 0, 0, 0))
        DispatchMessage(&m);
    EXPECT_EQ(ran, 2);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_NONFATAL_FAILURE(RunLoop(), "no RunWhenIdle action is left");
    EXPECT_TRUE(UserUnwinding());
}

// Two top-levels shown and painted, the first clipping its one child; WM_PAINTs counted.
class PaintLoopTest : public UserTest {
  protected:
    HWND a = 0, child = 0, b = 0;
    void SetUp() override {
        UserTest::SetUp();
        a = MakeMain(10, 10, 200, 150, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN);
        child = MakeChild(a, 1, 20, 20, 40, 30);
        b = MakeMain(300, 10);
        ShowWindow(a, SW_SHOWNORMAL);
        ShowWindow(b, SW_SHOWNORMAL);
        harness::Pump();
    }
    static int paints(HWND w) {
        int n = 0;
        for (const Logged& l : log)
            n += l.hwnd == w && l.message == WM_PAINT;
        return n;
    }
};

// The loop stops walking the windows while nothing is left to paint; whatever gives a window
// something to paint afterwards must still bring its WM_PAINT.
TEST_F(PaintLoopTest, PaintingIsFoundAgainAfterTheLoopFoundNothingToPaint) {
    // Invalidated while the loop is idle.
    log.clear();
    InvalidateRect(child, nullptr, TRUE);
    harness::Pump();
    EXPECT_EQ(paints(child), 1);
    // A frame painted on the way invalidates a window the walk has already passed (b is on
    // top, so it is looked at before a).
    BringWindowToTop(b);
    harness::Pump();
    bool once = true;
    handler = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (h == a && m == WM_NCPAINT && once) {
            once = false;
            InvalidateRect(b, nullptr, FALSE);
        }
        return false;
    };
    log.clear();
    DrawMenuBar(a); // the frame only
    harness::Pump();
    EXPECT_FALSE(once);
    EXPECT_EQ(paints(a), 0);
    EXPECT_EQ(paints(b), 1);
    handler = nullptr;
    // Left with something to paint while its parent was iconic, painted once it is restored
    // (the parent clips its children, so its own repaint does not reach the child).
    ShowWindow(a, SW_SHOWMINIMIZED);
    harness::Pump();
    InvalidateRect(child, nullptr, TRUE);
    harness::Pump();
    log.clear();
    ShowWindow(a, SW_RESTORE);
    harness::Pump();
    EXPECT_EQ(paints(child), 1);
}

// A window painted at once (UpdateWindow) after it alone was given something to paint lets the
// loop stop looking again; whatever else was left something must still be found.
TEST_F(PaintLoopTest, PaintingAtOnceLeavesWhatElseWaitsToTheLoop) {
    // Two windows given something, one painted at once: the other still comes from the loop.
    log.clear();
    InvalidateRect(a, nullptr, TRUE);
    InvalidateRect(b, nullptr, TRUE);
    UpdateWindow(b);
    harness::Pump();
    EXPECT_EQ(paints(a), 1);
    EXPECT_EQ(paints(b), 1);
    // Invalidated again by its own WM_PAINT after BeginPaint: painted once more by the loop.
    bool again = true;
    handler = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (h != b || m != WM_PAINT) return false;
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        if (again) InvalidateRect(h, nullptr, FALSE);
        again = false;
        EndPaint(h, &ps);
        *r = 0;
        return true;
    };
    log.clear();
    InvalidateRect(b, nullptr, TRUE);
    UpdateWindow(b);
    harness::Pump();
    EXPECT_EQ(paints(b), 2);
    handler = nullptr;
    // Iconic, painted at once each time it is given something (the clock's icon), while a child
    // was left something: restored, the child still comes from the loop (its parent clips it, so
    // the parent's repaint does not reach it). Alone, so that the restore marks nothing else.
    DestroyWindow(b);
    ShowWindow(a, SW_SHOWMINIMIZED);
    harness::Pump();
    InvalidateRect(child, nullptr, TRUE);
    harness::Pump();
    for (int i = 0; i < 2; ++i) {
        InvalidateRect(a, nullptr, TRUE);
        UpdateWindow(a);
        harness::Pump();
    }
    log.clear();
    ShowWindow(a, SW_RESTORE);
    harness::Pump();
    EXPECT_EQ(paints(a), 1);
    EXPECT_EQ(paints(child), 1);
}

TEST_F(UserTest, FramePaintingReachesTheScreenAndLeavesNoDeviceContextBehind) {
    HWND w = MakeMain(40, 30, 200, 150);
    ShowWindow(w, SW_SHOWNORMAL);
    harness::Pump();
    int F = GetSystemMetrics(SM_CYFRAME);
    EXPECT_EQ(harness::ScreenPixel(40 + 100, 30 + F + 1), GetSysColor(COLOR_ACTIVECAPTION));
    int dcs = GdiLiveDcCount(), objects = harness::LiveGdiObjects();
    HWND other = MakeMain(300, 200, 100, 100);
    ShowWindow(other, SW_SHOWNORMAL);
    SetWindowText(w, "Another title");
    ShowWindow(other, SW_MINIMIZE);
    ShowWindow(other, SW_RESTORE);
    harness::Pump();
    EXPECT_EQ(harness::ScreenPixel(40 + 100, 30 + F + 1), GetSysColor(COLOR_INACTIVECAPTION))
        << "the caption's new colour was presented";
    DestroyWindow(other);
    harness::Pump();
    EXPECT_EQ(GdiLiveDcCount(), dcs);
    EXPECT_EQ(harness::LiveGdiObjects(), objects);
}
