// The kit tests' fixture: the platform harness with the kit's resources bound to its instance, the
// suite profile on its drive c:, the kit initialised, and a plain parent class.
#include "kit_fixture.h"

#include <cstdio>

#include "testing/harness.h"

namespace kit_test {

// Static because ParentProc is a plain function with no fixture object to reach. They outlive a
// test, so SetUp empties them.
std::vector<PostedCommand> KitTest::commands;
int KitTest::parentMouseDowns = 0;

namespace {

LRESULT ParentProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_COMMAND) {
        char text[256] = "";
        // The cast keeps the low 16 bits with their sign, so an id that arrives as 0xFFFF is
        // looked up as -1. With no such child the recorded text stays empty.
        HWND sender = GetDlgItem(w, (int16_t)wp);
        if (sender) GetWindowText(sender, text, sizeof text);
        KitTest::commands.push_back({wp, lp, text});
        return 0;
    }
    // The press is only counted; unlike WM_COMMAND it still goes on to the default procedure.
    if (m == WM_LBUTTONDOWN) KitTest::parentMouseDowns++;
    return DefWindowProc(w, m, wp, lp);
}

} // namespace

void KitTest::SetUp() {
    // The resources are loaded before the platform starts, which is handed a pointer to their
    // module. The module is a member of the fixture and so stays valid until after TearDown.
    resources.Load();
    harness::Setup setup;
    setup.resources = &resources.module;
    harness::Start(setup);
    // Both resets come before the fields below are filled in, or they would wipe them.
    ResetAppState();
    ResetControlKitState();
    commands.clear();
    parentMouseDowns = 0;

    AppState.hInstance = harness::Instance();
    AppState.screenWidth = (int16_t)GetSystemMetrics(SM_CXSCREEN);
    AppState.screenHeight = (int16_t)GetSystemMetrics(SM_CYSCREEN);
    AppState.systemLineHeight = 16;
    AppState.systemCharWidth = 8;
    driveFolder = harness::DriveC();
    profileHost = driveFolder + "/nuvwin.ini";
    lstrcpy(AppState.suiteProfile, "c:\\nuvwin.ini");
    // The kit reads its frame size from the suite profile while initialising, so the profile path
    // must be set by now. A previous instance of 0 makes this the first instance, which registers
    // the window classes.
    ASSERT_EQ(InitControlKit(AppState.hInstance, 0), 0);

    WNDCLASS wc = {};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = AppState.hInstance;
    wc.hbrBackground = StockBrush(WHITE_BRUSH);
    wc.lpszClassName = "KitTestParent";
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    RegisterClass(&wc);
}

void KitTest::TearDown() {
    // The kit gives back its brush while the platform it came from is still running.
    ReleaseControlKit();
    harness::Stop();
}

HWND KitTest::Parent(int w, int h) {
    // A popup without border or caption has a client area equal to its window, so w and h are
    // client pixels.
    HWND parent = CreateWindow("KitTestParent", "", WS_POPUP | WS_VISIBLE, 100, 100, w, h, 0, 0,
                               AppState.hInstance, nullptr);
    EXPECT_NE(parent, HWND(0));
    UpdateWindow(parent);
    return parent;
}

HWND KitTest::Custom(HWND parent, int style, LPCSTR text, int id, int x, int y, int w, int h) {
    // The style number travels in the low bits of the window style, beside the WS_ flags.
    HWND child = CreateWindow("NuvCustom", text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                              HMENU(id), AppState.hInstance, nullptr);
    EXPECT_NE(child, HWND(0));
    UpdateWindow(child);
    return child;
}

COLORREF KitTest::Pixel(HWND window, int x, int y) {
    return harness::WindowPixel(window, x, y);
}
void KitTest::Pump() {
    harness::Pump();
}
void KitTest::Advance(int ms) {
    harness::AdvanceTime(ms);
}

void KitTest::Down(HWND window, int x, int y) {
    POINT p = harness::ClientPoint(window, x, y);
    // The pointer is moved to the spot first, so that the button event happens where the pointer
    // already is.
    harness::MouseMove(p.x, p.y);
    harness::MouseDown(p.x, p.y);
}
void KitTest::Up(HWND window, int x, int y) {
    POINT p = harness::ClientPoint(window, x, y);
    harness::MouseMove(p.x, p.y);
    harness::MouseUp(p.x, p.y);
}
void KitTest::Move(HWND window, int x, int y) {
    POINT p = harness::ClientPoint(window, x, y);
    harness::MouseMove(p.x, p.y);
}

std::string KitTest::Text(HWND window) {
    char text[256] = "";
    GetWindowText(window, text, sizeof text);
    return text;
}

} // namespace kit_test
