// The kit tests' fixture: a display that only answers the screen size, the manual clock, a
// temporary drive for the suite profile, and the kit's resources bound to the test instance.
#include "kit_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "display/display.h"
#include "kernel/clock.h"
#include "kernel/kernel_internal.h"
#include "user/input.h"
#include "user/wnd.h"

namespace kit_test {

std::vector<PostedCommand> KitTest::commands;
int KitTest::parentMouseDowns = 0;

namespace {

// The kit's pixels are read from the windows themselves, so the display keeps nothing.
class QuietDisplay : public DisplayBackend {
  public:
    SIZE ScreenSize() override { return {1024, 768}; }
    RECT WorkArea() override { return {0, 0, 1024, 768}; }
    void WindowShow(const DisplayWindowInfo&) override {}
    void WindowUpdate(const DisplayWindowInfo&) override {}
    void WindowHide(HWND) override {}
    void WindowDestroy(HWND) override {}
    void Present(HWND, const Surface&, const Region&) override {}
    void Beep() override {}
    void SetCursorShape(int) override {}
    bool WaitEvents(int) override { return true; }
};
QuietDisplay quietDisplay;

const HINSTANCE kTestInstance = HINSTANCE(0x4B49);

LRESULT ParentProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_COMMAND) {
        char text[256] = "";
        HWND sender = GetDlgItem(w, (int16_t)wp);
        if (sender) GetWindowText(sender, text, sizeof text);
        KitTest::commands.push_back({wp, lp, text});
        return 0;
    }
    if (m == WM_LBUTTONDOWN) KitTest::parentMouseDowns++;
    return DefWindowProc(w, m, wp, lp);
}

} // namespace

void KitTest::SetUp() {
    SetDisplay(&quietDisplay);
    std::tm start = {};
    start.tm_year = 126;
    start.tm_mon = 5;
    start.tm_mday = 1;
    start.tm_hour = 21;
    start.tm_min = 19;
    start.tm_isdst = -1;
    platform_clock::UseManualClock(start);
    UserResetForTests();
    ResetAppState();
    ResetControlKitState();
    commands.clear();
    parentMouseDowns = 0;

    char folder[] = "/tmp/mirevo-kit-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    driveFolder = folder;
    KernelSetDriveMap(("c=" + driveFolder).c_str());
    profileHost = driveFolder + "/nuvwin.ini";
    lstrcpy(AppState.suiteProfile, "c:\\nuvwin.ini");

    AppState.hInstance = kTestInstance;
    AppState.systemLineHeight = 16;
    AppState.systemCharWidth = 8;
    resources.Load();
    ResBindModule(kTestInstance, &resources.module);
    ASSERT_EQ(InitControlKit(kTestInstance, 0), 0);

    WNDCLASS wc = {};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = kTestInstance;
    wc.hbrBackground = StockBrush(WHITE_BRUSH);
    wc.lpszClassName = "KitTestParent";
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    RegisterClass(&wc);
}

void KitTest::TearDown() {
    for (HWND w : std::vector<HWND>(UserTopLevels()))
        DestroyWindow(w);
    ReleaseControlKit();
    ResBindModule(kTestInstance, nullptr);
    UserResetForTests();
    std::remove(profileHost.c_str());
    rmdir(driveFolder.c_str());
}

HWND KitTest::Parent(int w, int h) {
    HWND parent = CreateWindow("KitTestParent", "", WS_POPUP | WS_VISIBLE, 100, 100, w, h, 0, 0,
                               kTestInstance, nullptr);
    EXPECT_NE(parent, HWND(0));
    UpdateWindow(parent);
    return parent;
}

HWND KitTest::Custom(HWND parent, int style, LPCSTR text, int id, int x, int y, int w, int h) {
    HWND child = CreateWindow("NuvCustom", text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                              HMENU(id), kTestInstance, nullptr);
    EXPECT_NE(child, HWND(0));
    UpdateWindow(child);
    return child;
}

COLORREF KitTest::Pixel(HWND window, int x, int y) {
    HDC dc = GetDC(window);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return c;
}

void KitTest::Pump() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

void KitTest::Advance(int ms) {
    // In steps, so that timers fire at their deadlines.
    for (int done = 0; done < ms; done += 10) {
        platform_clock::AdvanceManual(ms - done < 10 ? ms - done : 10);
        Pump();
    }
}

static POINT ScreenPoint(HWND window, int x, int y) {
    POINT p = {x, y};
    ClientToScreen(window, &p);
    return p;
}
void KitTest::Down(HWND window, int x, int y) {
    POINT p = ScreenPoint(window, x, y);
    UserInputMouseMove(p.x, p.y);
    UserInputMouseButton(0, true, p.x, p.y);
}
void KitTest::Up(HWND window, int x, int y) {
    POINT p = ScreenPoint(window, x, y);
    UserInputMouseMove(p.x, p.y);
    UserInputMouseButton(0, false, p.x, p.y);
}
void KitTest::Move(HWND window, int x, int y) {
    POINT p = ScreenPoint(window, x, y);
    UserInputMouseMove(p.x, p.y);
}

std::string KitTest::Text(HWND window) {
    char text[256] = "";
    GetWindowText(window, text, sizeof text);
    return text;
}

} // namespace kit_test
