// The test harness (see harness.h).
#include "testing/harness.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>

#include "display/display.h"
#include "display/headless/headless_display.h"
#include "gdi/gdi_internal.h"
#include "kernel/clock.h"
#include "kernel/kernel_internal.h"
#include "kernel/resource.h"
#include "user/input.h"
#include "user/wnd.h"

namespace harness {
namespace {

// One instance serves the whole process. Stop leaves boxes, display and the handles in place, so a
// test can still read them afterwards; StartPlatform replaces them.
struct State {
    void (*report)(const char*) = nullptr;
    HeadlessDisplay* display = nullptr;
    std::string driveC;
    HINSTANCE instance = 0;
    HINSTANCE previous = 0;
    bool kernelStarted = false;
    std::deque<std::function<void()>> idle;
    std::deque<int> answers;
    std::vector<MessageBoxRecord> boxes;
    bool running = false;
    bool inIdleAction = false; // an action runs while a loop waits for input
} g;

void Fail(const char* message) {
    if (g.report)
        g.report(message);
    else
        std::fprintf(stderr, "harness: %s\n", message);
}

// Runs one queued action per call. With the queue empty it turns unwinding on, so a loop that
// would wait for ever ends and the test fails instead of hanging.
bool IdleHook() {
    if (!g.idle.empty()) {
        auto action = std::move(g.idle.front());
        // Taken off before it runs: an action that starts a waiting loop of its own gets the next
        // action there, not itself again.
        g.idle.pop_front();
        // Actions nest, so the former value is put back: after an inner action the outer one must
        // still count as running.
        bool outer = g.inIdleAction;
        g.inIdleAction = true;
        action();
        g.inIdleAction = outer;
        return true;
    }
    // Already unwinding: the failure was reported when it began, so further waits pass quietly.
    if (UserUnwinding()) return true;
    Fail("a loop waits for input or time, and no RunWhenIdle action is left: unwinding");
    UserSetUnwinding(true);
    return true;
}

// Answers are used up in order, one per box. With none queued the box is still recorded, with
// answer 0, and 0 is returned.
int MessageBoxHook(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
    MessageBoxRecord r{owner, text ? text : "", caption ? caption : "", style, 0};
    if (g.answers.empty()) {
        g.boxes.push_back(r);
        return 0;
    }
    r.answer = g.answers.front();
    g.answers.pop_front();
    g.boxes.push_back(r);
    return r.answer;
}

int64_t Now() {
    return platform_clock::MonotonicMs();
}

} // namespace

void SetFailureReporter(void (*report)(const char*)) {
    g.report = report;
}

// A platform still running is stopped first, so a test may call this repeatedly. The clock is set
// before anything else starts, and the idle hook and queues come last.
void StartPlatform(const Setup& s) {
    if (g.running) Stop();
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0: March 1994 becomes 94 and 2. The -1 below
    // leaves open whether daylight saving holds.
    tm.tm_year = s.year - 1900;
    tm.tm_mon = s.month - 1;
    tm.tm_mday = s.day;
    tm.tm_hour = s.hour;
    tm.tm_min = s.minute;
    tm.tm_sec = s.second;
    tm.tm_isdst = -1;
    platform_clock::UseManualClock(tm);
    platform_clock::WatchZone(); // the TZ the test set

    // The old display is deleted only after the new one is set and connected, so nothing is left
    // pointing at a freed one in between.
    HeadlessDisplay* old = g.display;
    g.display = static_cast<HeadlessDisplay*>(CreateHeadlessDisplay(s.screenWidth, s.screenHeight));
    SetDisplay(g.display);
    UserConnectDisplay();
    delete old;

    // mkdtemp writes the folder's name over the X's, so this must be a writable array and not a
    // literal.
    char dir[] = "/tmp/mirevo-test-XXXXXX";
    if (!mkdtemp(dir)) Fail("cannot make a temporary folder for drive c:");
    g.driveC = dir;
    std::error_code ec;
    std::filesystem::create_directories(g.driveC + "/windows/system", ec);

    if (s.module) {
        // Each test process has an instance lock of its own, so tests run side by side do not
        // see each other as earlier instances.
        static std::string runtime;
        // Made once and kept for the life of the process, so later starts share it. It must be in
        // the environment before KernelStart.
        if (runtime.empty()) {
            char rt[] = "/tmp/mirevo-test-run-XXXXXX";
            if (mkdtemp(rt)) runtime = rt;
            if (!runtime.empty()) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        }
        KernelStartInfo info = KernelStart(s.module, nullptr); // the executable from /proc
        g.instance = info.instance;
        g.previous = info.previousInstance;
        g.kernelStarted = true;
    } else {
        // Without a module the kernel is not started: the instance is a fixed number, and
        // kernelStarted stays false so that Stop skips KernelShutdown.
        g.instance = HINSTANCE(0x0F00);
        g.previous = 0;
    }
    KernelSetDriveMap(("c=" + g.driveC).c_str());
    if (s.resources) ResBindModule(g.instance, s.resources);

    UserResetForTests();
    g_userIdleHook = &IdleHook;
    g_userMessageBoxHook = &MessageBoxHook;
    g.idle.clear();
    g.answers.clear();
    g.boxes.clear();
    g.running = true;
}

// Does nothing when not running, so a second call is harmless. Windows go first, while the kernel
// and the c: folder still exist for whatever their destruction runs.
void Stop() {
    if (!g.running) return;
    // Unwinding left over from a failed test would otherwise carry into the next one.
    UserSetUnwinding(false);
    UserResetForTests(); // destroys the windows, kills the timers
    g.idle.clear();
    g.answers.clear();
    if (g.kernelStarted) KernelShutdown();
    g.kernelStarted = false;
    std::error_code ec;
    if (!g.driveC.empty()) std::filesystem::remove_all(g.driveC, ec);
    platform_clock::UseSystemClock();
    g.running = false;
}

HINSTANCE Instance() {
    return g.instance;
}
HINSTANCE PreviousInstance() {
    return g.previous;
}
const std::string& DriveC() {
    return g.driveC;
}
HeadlessDisplay* Screen() {
    return g.display;
}

// ---- Running ----------------------------------------------------------------------------------

// Inside an idle action the waiting loop (a dialog's, a menu's) must see the input itself, as
// it would from a user: keys and clicks stay queued for it, everything else is dispatched.
static void PumpAllButInput() {
    // The gaps between the ranges are the input: non-client mouse, keyboard and client mouse
    // messages. The + 5 also steps over the non-client messages after the right button's release,
    // its double click and the middle button's.
    static const UINT kRanges[][2] = {{WM_NULL, WM_NCMOUSEMOVE - 1},
                                      {WM_NCRBUTTONUP + 5, WM_KEYFIRST - 1},
                                      {WM_KEYLAST + 1, WM_MOUSEFIRST - 1},
                                      {WM_MOUSELAST + 1, 0xFFFF}};
    MSG m;
    for (long guard = 0; guard < 200000; ++guard) {
        bool got = false;
        for (const auto& r : kRanges)
            if ((got = PeekMessage(&m, 0, r[0], r[1], PM_REMOVE))) break;
        if (!got) break;
        if (m.message == WM_QUIT) {
            // The peek above has removed the quit, so it is posted again with its exit code for
            // the loop that waits. Without the break the next pass would fetch it once more.
            PostQuitMessage(m.wParam); // not ours to take
            break;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    UserFlushDamage();
}

// Dispatches until no message is left, then flushes the damage. The input functions below end with
// it, so their effects are done when they return.
void Pump() {
    if (g.inIdleAction) {
        PumpAllButInput();
        return;
    }
    MSG m;
    long guard = 0;
    while (UserPeekNoQuit(&m)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
        // A window that posts to itself without end fails the test here instead of hanging it.
        if (++guard > 200000) {
            Fail("Pump: messages keep coming (a window that repaints or posts for ever?)");
            break;
        }
    }
    UserFlushDamage();
}

// Walks from one timer deadline to the next, so each timer fires at its own time. With a 100 ms
// timer, advancing by 250 stops at 100 and 200, then ends at 250.
void AdvanceTime(int64_t ms) {
    int64_t target = Now() + ms;
    for (long guard = 0; guard < 10000000; ++guard) {
        platform_clock::TakeWakeEvents(); // a zone file changed meanwhile is seen at once
        int64_t d = UserNextTimerDeadline();
        if (d < 0 || d > target) break;
        // A deadline already past needs only the pump; the clock never goes back.
        if (d > Now()) platform_clock::AdvanceManual(d - Now());
        Pump();
    }
    // A handler may itself have moved the clock up to or past the target, so only what is still
    // missing is added.
    if (target > Now()) platform_clock::AdvanceManual(target - Now());
    Pump();
}

// Passes the whole span in one step and pumps once, where AdvanceTime stops at every deadline.
void StallTime(int64_t ms) {
    platform_clock::StallMonotonicManual(ms);
    Pump();
}

// Does not pump: whatever follows from the jump shows at the next Pump.
void JumpWallClock(int64_t ms) {
    platform_clock::JumpWallManual(ms);
}

void Suspend(int64_t ms) {
    platform_clock::SuspendManual(ms);
    Pump();
}

// Actions run in the order queued, one for each time a loop finds nothing to do. Queue them before
// the call that will wait.
void RunWhenIdle(std::function<void()> action) {
    g.idle.push_back(std::move(action));
}
int PendingIdleActions() {
    return (int)g.idle.size();
}
bool QuitPosted(int* code) {
    return UserQuitPending(code);
}

// ---- Input ------------------------------------------------------------------------------------

void MouseDown(int x, int y, int button) {
    UserInputMouseMove(x, y);
    UserInputMouseButton(button, true, x, y);
    // Pumps with the button still down. A loop that the press starts finds no release queued and
    // falls back on the idle actions.
    Pump();
}

void MouseUp(int x, int y, int button) {
    UserInputMouseMove(x, y);
    UserInputMouseButton(button, false, x, y);
    Pump();
}

void MouseMove(int x, int y) {
    UserInputMouseMove(x, y);
    Pump();
}

void Click(int x, int y, int button) {
    // Press and release are both queued before the pump, so a loop started by the press finds its
    // release waiting.
    UserInputMouseMove(x, y);
    UserInputMouseButton(button, true, x, y);
    UserInputMouseButton(button, false, x, y);
    Pump();
}

void DoubleClick(int x, int y) {
    UserInputMouseMove(x, y);
    UserInputMouseButton(0, true, x, y);
    UserInputMouseButton(0, false, x, y);
    UserInputMouseButton(0, true, x, y);
    UserInputMouseButton(0, false, x, y);
    Pump();
}

// The stop halfway gives the target two moves with the button down: from (10, 10) to (30, 20) it
// passes (20, 15). All is queued before the pump, as in Click.
void Drag(int x0, int y0, int x1, int y1) {
    UserInputMouseMove(x0, y0);
    UserInputMouseButton(0, true, x0, y0);
    UserInputMouseMove((x0 + x1) / 2, (y0 + y1) / 2);
    UserInputMouseMove(x1, y1);
    UserInputMouseButton(0, false, x1, y1);
    Pump();
}

POINT ClientPoint(HWND wnd, int x, int y) {
    POINT p{x, y};
    ClientToScreen(wnd, &p);
    return p;
}

void ClickClient(HWND wnd, int x, int y) {
    POINT p = ClientPoint(wnd, x, y);
    Click(p.x, p.y);
}

void DoubleClickClient(HWND wnd, int x, int y) {
    POINT p = ClientPoint(wnd, x, y);
    DoubleClick(p.x, p.y);
}

// Gives the character a key types, or an empty string for keys that type none, such as arrows.
// Ctrl turns letters into control codes: Ctrl+C is 'C' - 'A' + 1 = 3.
static void TypedChar(int vk, int mods, char out[3]) {
    out[0] = out[1] = out[2] = 0;
    bool shift = mods & kShift, ctrl = mods & kCtrl;
    if (vk >= 'A' && vk <= 'Z') {
        out[0] = ctrl ? (char)(vk - 'A' + 1) : (char)(shift ? vk : std::tolower(vk));
    } else if (vk >= '0' && vk <= '9' && !ctrl) {
        out[0] = (char)vk;
    } else if (vk == VK_SPACE) {
        out[0] = ' ';
    } else if (vk == VK_RETURN) {
        out[0] = '\r';
    } else if (vk == VK_BACK) {
        out[0] = '\b';
    } else if (vk == VK_TAB) {
        out[0] = '\t';
    } else if (vk == VK_ESCAPE) {
        out[0] = 0x1B;
    }
}

// Modifiers go down before the key and come up after it in reverse order, as fingers would do it.
// A key without a character passes null as its text.
void Key(int virtualKey, int modifiers) {
    if (modifiers & kShift) UserInputKey(true, VK_SHIFT, nullptr);
    if (modifiers & kCtrl) UserInputKey(true, VK_CONTROL, nullptr);
    if (modifiers & kAlt) UserInputKey(true, VK_MENU, nullptr);
    char ch[3];
    TypedChar(virtualKey, modifiers, ch);
    UserInputKey(true, virtualKey, ch[0] ? ch : nullptr);
    UserInputKey(false, virtualKey, nullptr);
    if (modifiers & kAlt) UserInputKey(false, VK_MENU, nullptr);
    if (modifiers & kCtrl) UserInputKey(false, VK_CONTROL, nullptr);
    if (modifiers & kShift) UserInputKey(false, VK_SHIFT, nullptr);
    Pump();
}

void TypeText(const char* cp932) {
    for (const unsigned char* p = (const unsigned char*)cp932; p && *p;) {
        char ch[3] = {(char)p[0], 0, 0};
        bool lead = (p[0] >= 0x81 && p[0] <= 0x9F) || (p[0] >= 0xE0 && p[0] <= 0xFC);
        // A lead byte right before the terminator is sent alone, so the step below cannot pass the
        // end. The bytes 0x82 0xA0 go as one key press carrying both.
        if (lead && p[1]) ch[1] = (char)p[1];
        int vk = 0xE5; // typed by the input method, no key of its own
        bool shift = false;
        if (!ch[1] && std::isalpha(p[0]))
            vk = std::toupper(p[0]), shift = std::isupper(p[0]);
        else if (!ch[1] && std::isdigit(p[0]))
            vk = p[0];
        else if (!ch[1] && p[0] == ' ')
            vk = VK_SPACE;
        // Only capital letters press Shift: 'a' and 'A' are both key 'A', told apart by Shift and
        // the character sent.
        if (shift) UserInputKey(true, VK_SHIFT, nullptr);
        UserInputKey(true, vk, ch);
        UserInputKey(false, vk, nullptr);
        if (shift) UserInputKey(false, VK_SHIFT, nullptr);
        p += ch[1] ? 2 : 1;
    }
    Pump();
}

// ---- Message boxes, beeps ---------------------------------------------------------------------

void AnswerMessageBoxes(std::initializer_list<int> answers) {
    // Added behind answers still waiting, so several calls build one queue.
    for (int a : answers)
        g.answers.push_back(a);
}
const std::vector<MessageBoxRecord>& MessageBoxes() {
    return g.boxes;
}
int Beeps() {
    return g.display ? g.display->BeepCount() : 0;
}
int CursorId() {
    return g.display ? g.display->CursorId() : 0;
}

// ---- Pixels and counts ------------------------------------------------------------------------

COLORREF WindowPixel(HWND wnd, int x, int y) {
    // Child windows have no surface of their own here: the pixel is read from the top-level
    // window's, at the child's offset in it. An unknown window or missing surface gives 0, the
    // same value as black.
    Wnd* w = WndFromHandle(wnd);
    Wnd* top = WndTopLevel(w);
    if (!w || !top->surface) return 0;
    POINT o = WndClientToSurface(w);
    return ColorrefFromPixel(top->surface->At(o.x + x, o.y + y));
}

COLORREF WindowPixelNc(HWND wnd, int x, int y) {
    Wnd* w = WndFromHandle(wnd);
    Wnd* top = WndTopLevel(w);
    if (!w || !top->surface) return 0;
    // Counts from the window's outer corner, so (0, 0) lies on the frame, not in the client area.
    POINT o = WndWindowToSurface(w);
    return ColorrefFromPixel(top->surface->At(o.x + x, o.y + y));
}

// Damage is flushed first so that the composed screen holds the latest painting. Needs a display,
// hence an earlier StartPlatform.
COLORREF ScreenPixel(int x, int y) {
    UserFlushDamage();
    Surface s;
    g.display->ComposeScreen(&s);
    return ColorrefFromPixel(s.At(x, y));
}

bool SnapshotWindow(HWND wnd, const char* hostPath) {
    UserFlushDamage();
    Wnd* w = WndFromHandle(wnd);
    Wnd* top = WndTopLevel(w);
    if (!w || !top->surface) return false;
    POINT o = WndWindowToSurface(w);
    // An iconic window is saved as its whole surface from (0, 0), since its rect does not give the
    // surface's size then. Otherwise only the window's own part is cut out, so a child comes
    // without its parent.
    int W = w->iconic ? top->surface->width : RectW(w->rect);
    int H = w->iconic ? top->surface->height : RectH(w->rect);
    if (w->iconic) o = POINT{0, 0};
    Surface crop(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            crop.Row(y)[x] = top->surface->At(o.x + x, o.y + y);
    return WriteSurfacePng(crop, hostPath);
}

bool SnapshotScreen(const char* hostPath) {
    UserFlushDamage();
    Surface s;
    g.display->ComposeScreen(&s);
    return WriteSurfacePng(s, hostPath);
}

int LiveWindows() {
    return UserLiveWindowCount();
}
int LiveTimers() {
    return UserLiveTimerCount();
}
int LiveGdiObjects() {
    return GdiLiveObjectCount();
}
int LiveProcInstances() {
    return KernelLiveProcInstances();
}

} // namespace harness
