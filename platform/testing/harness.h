// The test harness: the platform on the headless display with a manual clock, for GoogleTest.
//
//   class MyTest : public harness::PlatformTest {};          // Start() in SetUp, Stop() in
//   TearDown TEST_F(MyTest, Ticks) {
//       HWND w = CreateWindow(...);  ShowWindow(w, SW_SHOWNORMAL);
//       harness::Pump();                         // dispatch everything pending, never blocks
//       harness::AdvanceTime(1000);              // timers fire in deadline order, no sleeping
//       harness::Click(100, 50);                 // screen pixels; ClickClient(w, x, y) for client
//       EXPECT_EQ(harness::WindowPixel(w, 3, 3), RGB(192, 192, 192));
//   }
//
// Start gives every test a fresh platform: the manual clock at Setup's local date and time, a
// headless screen of Setup's size, a temporary drive c: holding c:\windows and c:\windows\system,
// no windows, timers, classes of the program or queued messages. Stop destroys what the test left.
//
// Loops that wait (the program's GetMessage loop, a dialog's or a message box's modal loop,
// moving a window with the mouse) run the actions queued with RunWhenIdle, one per wait. When a
// loop would wait with no action left, the test fails and the harness unwinds: every modal loop
// ends and GetMessage returns WM_QUIT, so the test returns instead of hanging.
//
// Message boxes: after AnswerMessageBoxes({IDYES, IDNO}) the next boxes are answered in that
// order without being shown, and recorded (MessageBoxes()). A box with no answer queued is shown
// for real (and so, with no RunWhenIdle action to press a button, fails the test).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "win16.h"

class HeadlessDisplay;
struct ResourceModule;

namespace harness {

struct Setup {
    int year = 2024, month = 3, day = 15, hour = 10, minute = 30, second = 0; // local time
    int screenWidth = 640, screenHeight = 480;
    // Program tests: KernelStart runs with this module (exports, resources, instance lock).
    const MODULEDEFINITION* module = nullptr;
    // Platform tests: resources bound to Instance().
    const ResourceModule* resources = nullptr;
};

void SetFailureReporter(void (*report)(const char* message));
void StartPlatform(const Setup& setup);
void Stop();

inline void ReportToGtest(const char* message) {
    ADD_FAILURE() << message;
}
inline void Start(const Setup& setup = Setup()) {
    SetFailureReporter(&ReportToGtest);
    StartPlatform(setup);
}

// A fixture: set `setup` in the derived constructor to change the defaults.
class PlatformTest : public ::testing::Test {
  protected:
    void SetUp() override { Start(setup); }
    void TearDown() override { Stop(); }
    harness::Setup setup;
};

HINSTANCE Instance();
HINSTANCE PreviousInstance();
const std::string& DriveC(); // host folder of c:
HeadlessDisplay* Screen();

// ---- Running ---------------------------------------------------------------------------------
void Pump();                  // dispatch everything pending (input, posted, paints, due timers)
void AdvanceTime(int64_t ms); // clock forward, firing due timers in deadline order, Pump after each
void StallTime(int64_t ms);   // the timers' clock jumps (a suspend); wall time stays
// The date and time jump (set by the user or the network): timers aligned to the wall clock fire
// at once when the second (minute) they last showed is gone, else at the next boundary.
void JumpWallClock(int64_t ms);
// A sleep of the machine: wall time moves on, the monotonic clock does not; taken as a set clock.
void Suspend(int64_t ms);
// TZ=":PATH" and the like take effect at Start; a zone file written, replaced or relinked while a
// test runs is seen at the next AdvanceTime, as the program's wait sees it at once.
void RunWhenIdle(std::function<void()> action);
int PendingIdleActions();
bool QuitPosted(int* code = nullptr); // WM_QUIT is waiting (PostQuitMessage was called)

// ---- Input (screen pixels; the *Client forms take a window's client coordinates) --------------
enum Modifiers { kNone = 0, kShift = 1, kCtrl = 2, kAlt = 4 };
void MouseDown(int x, int y, int button = 0);
void MouseUp(int x, int y, int button = 0);
void MouseMove(int x, int y);
void Click(int x, int y, int button = 0);
void DoubleClick(int x, int y);
void Drag(int x0, int y0, int x1, int y1); // press, move, release, then Pump
POINT ClientPoint(HWND wnd, int x, int y); // client -> screen
void ClickClient(HWND wnd, int x, int y);
void DoubleClickClient(HWND wnd, int x, int y);
void Key(int virtualKey, int modifiers = kNone); // press and release, with WM_CHAR where typed
void TypeText(const char* cp932);

// ---- Message boxes and beeps -----------------------------------------------------------------
struct MessageBoxRecord {
    HWND owner;
    std::string text;    // CP932 bytes as given
    std::string caption; // CP932 bytes
    UINT style;
    int answer; // 0 when the box was shown for real
};
void AnswerMessageBoxes(std::initializer_list<int> answers);
const std::vector<MessageBoxRecord>& MessageBoxes();
int Beeps();
int CursorId(); // IDC number the display shows

// ---- Pixels and counts -----------------------------------------------------------------------
COLORREF WindowPixel(HWND wnd, int clientX, int clientY); // what the window's surface holds
COLORREF WindowPixelNc(HWND wnd, int x, int y);           // window coordinates, frame included
COLORREF ScreenPixel(int x, int y);                       // what was presented to the screen
bool SnapshotWindow(HWND wnd, const char* hostPath);      // PNG of the whole window
bool SnapshotScreen(const char* hostPath);
int LiveWindows();
int LiveTimers();
int LiveGdiObjects();
int LiveProcInstances();

} // namespace harness
