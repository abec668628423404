// The message queue and loop, input routing and the display's requests (timers: timers.cpp).
//
// What GetMessage returns, in the platform's order: posted messages, WM_QUIT, input (turned into
// messages when taken), WM_PAINT for a window with an update region, WM_TIMER for the timer with
// the earliest deadline that is due. With nothing to return it waits in the display until the
// next deadline or input: no polling.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "display/display.h"
#include "kernel/clock.h"
#include "kernel/kernel_internal.h"
#include "user/dialog_internal.h"
#include "user/input.h"
#include "user/user_local.h"

bool (*g_userIdleHook)() = nullptr;
bool (*g_userBeforeLongSleep)() = nullptr;
int (*g_userMessageBoxHook)(HWND, LPCSTR, LPCSTR, UINT) = nullptr;
volatile std::sig_atomic_t g_userTerminateSignal = 0;

static int64_t Now() {
    return platform_clock::MonotonicMs();
}

bool UserMatches(const MSG& m, HWND filter, UINT first, UINT last) {
    if (filter && m.hwnd != filter && !UserIsDescendant(filter, m.hwnd)) return false;
    if ((first || last) && (m.message < first || m.message > last)) return false;
    return true;
}

// ---- Posting and sending ----------------------------------------------------------------------

BOOL PostMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    UserState& u = U();
    if (wnd == 0xFFFF) {
        for (HWND h : u.topLevels)
            PostMessage(h, message, wParam, lParam);
        return TRUE;
    }
    if (wnd && !WndFromHandle(wnd)) return FALSE;
    if (u.posted.size() >= 20000) return FALSE; // a runaway poster; the platform's queue is full
    MSG m{};
    m.hwnd = wnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    m.pt = u.cursorPos;
    u.posted.push_back(m);
    return TRUE;
}

LRESULT SendMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (wnd == 0xFFFF) {
        std::vector<HWND> tops = U().topLevels;
        for (HWND h : tops)
            WndSend(h, message, wParam, lParam);
        return 0;
    }
    return WndSend(wnd, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    U().quit = true;
    U().quitCode = exitCode;
}

LONG GetMessageTime(void) {
    return (LONG)U().msgTime;
}

int GetKeyState(int virtualKey) {
    uint8_t s = U().keySync[virtualKey & 0xFF];
    return (s & 0x80 ? (int)(int16_t)0x8000 : 0) | (s & 1);
}
int GetAsyncKeyState(int virtualKey) {
    return U().keyAsync[virtualKey & 0xFF] & 0x80 ? (int)(int16_t)0x8000 : 0;
}

POINT UserCursorPos() {
    return U().cursorPos;
}

// ---- Input ------------------------------------------------------------------------------------

static void SetKey(uint8_t* table, int vk, bool down) {
    vk &= 0xFF;
    if (down) {
        if (!(table[vk] & 0x80)) table[vk] ^= 1; // toggle on each press
        table[vk] |= 0x80;
    } else {
        table[vk] &= ~0x80;
    }
}

// VK_SHIFT, VK_CONTROL and VK_MENU as the display says they are held: a desktop shortcut can
// swallow a press or a release, so the count of them alone would leave a key held for ever.
static void FollowModifiers(uint8_t* table, int mods) {
    if (mods < 0) return;
    static const struct {
        int bit, vk;
    } keys[] = {{DM_SHIFT, VK_SHIFT}, {DM_CONTROL, VK_CONTROL}, {DM_ALT, VK_MENU}};
    for (const auto& k : keys) {
        bool held = (mods & k.bit) != 0;
        if (held == ((table[k.vk] & 0x80) != 0)) continue;
        SetKey(table, k.vk, held);
        if (k.vk == VK_MENU && table == U().keySync) U().altAlone = false;
    }
}

// When the user last pressed a key or a button on the program, or asked a window of it something
// through the desktop (close, minimise, restore); the program's start counts as such a moment.
constexpr int64_t kUserInputRecentMs = 2000;

static void NoteUserInput() {
    U().lastInputMs = Now();
}

bool UserInputIsRecent() {
    return Now() - U().lastInputMs <= kUserInputRecentMs;
}

static void PushInput(const InputEvent& e) {
    UserState& u = U();
    if (u.input.size() >= 4096) return; // input that nobody takes is dropped, not hoarded
    if (e.kind == InputEvent::Move && !u.input.empty() && u.input.back().kind == InputEvent::Move) {
        u.input.back() = e; // consecutive moves merge
        return;
    }
    u.input.push_back(e);
}

void UserInputMouseButton(int button, bool down, int screenX, int screenY, int modifiers) {
    if (button < 0 || button > 2) return;
    static const int vks[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    FollowModifiers(U().keyAsync, modifiers);
    SetKey(U().keyAsync, vks[button], down);
    if (down) NoteUserInput();
    InputEvent e{InputEvent::Button};
    e.mods = modifiers;
    e.button = button;
    e.down = down;
    e.pt = POINT{screenX, screenY};
    e.time = GetTickCount();
    PushInput(e);
}

void UserInputMouseMove(int screenX, int screenY, int modifiers) {
    FollowModifiers(U().keyAsync, modifiers);
    InputEvent e{InputEvent::Move};
    e.mods = modifiers;
    e.pt = POINT{screenX, screenY};
    e.time = GetTickCount();
    PushInput(e);
}

static HWND HitTop(POINT pt, int* hit, bool send);

void UserInputMouseWheel(int delta, int screenX, int screenY) {
    // Not to a window that a modal dialog or message box has disabled.
    int hit = 0;
    HWND target = HitTop(POINT{screenX, screenY}, &hit, false);
    Wnd* w = WndFromHandle(target);
    Wnd* top = w ? WndTopLevel(w) : nullptr;
    if (!top || !IsWindowEnabled(top->hwnd) || !IsWindowEnabled(target)) return;
    PostMessage(target, WM_MOUSEWHEEL, (WPARAM)(int16_t)std::clamp(delta, -32768, 32767),
                MAKELONG(screenX, screenY));
}

void UserInputKey(bool down, int virtualKey, const char* cp932Char, int modifiers) {
    FollowModifiers(U().keyAsync, modifiers);
    SetKey(U().keyAsync, virtualKey, down);
    if (down) NoteUserInput();
    InputEvent e{InputEvent::Key};
    e.mods = modifiers;
    e.down = down;
    e.vk = virtualKey & 0xFF;
    if (cp932Char) {
        e.ch[0] = cp932Char[0];
        e.ch[1] = cp932Char[0] ? cp932Char[1] : 0;
    }
    e.time = GetTickCount();
    PushInput(e);
}

void UserInputModifiers(int modifiers) {
    FollowModifiers(U().keyAsync, modifiers);
    // Queued input carries its own state, which the tables take when it is read.
    if (U().input.empty()) FollowModifiers(U().keySync, modifiers);
}

void UserInputCloseRequest(HWND topLevel) {
    NoteUserInput();
    Wnd* w = WndFromHandle(topLevel);
    if (!w) return;
    // The question a close asks is open already (a modal window over the disabled owner) or on
    // its way: the desktop's request brings that forward instead of asking again.
    HWND modal = DialogInnermostModal();
    if (!w->enabled() && modal) {
        BringWindowToTop(modal);
        return;
    }
    for (const MSG& m : U().posted)
        if (m.hwnd == topLevel && m.message == WM_SYSCOMMAND && (m.wParam & 0xFFF0) == SC_CLOSE)
            return;
    PostMessage(topLevel, WM_SYSCOMMAND, SC_CLOSE, 0);
}
void UserInputMinimizeRequest(HWND topLevel) {
    NoteUserInput();
    if (WndFromHandle(topLevel)) PostMessage(topLevel, WM_SYSCOMMAND, SC_MINIMIZE, 0);
}
void UserInputRestoreRequest(HWND topLevel) {
    NoteUserInput();
    if (WndFromHandle(topLevel)) PostMessage(topLevel, WM_SYSCOMMAND, SC_RESTORE, 0);
}

void UserInputActivate(HWND topLevel, bool active) {
    Wnd* w = WndFromHandle(topLevel);
    if (!w || w->parent) return;
    if (active) {
        if (w->visible() && w->enabled()) UserSetActive(topLevel, WA_ACTIVE);
    } else if (U().active == topLevel) {
        UserSetActive(0, WA_INACTIVE);
    }
}

void UserInputMoveRequest(HWND topLevel, int screenX, int screenY) {
    Wnd* w = WndFromHandle(topLevel);
    if (!w || w->parent) return;
    if (w->iconic) {
        WndMoveIconCell(w, POINT{screenX, screenY});
        return;
    }
    WndSetRect(w, OffsetR(w->rect, screenX - w->rect.left, screenY - w->rect.top), WndSizeType(w),
               false, false);
    if ((w = WndFromHandle(topLevel)) && !w->zoomed) w->restored = w->rect;
}

void UserInputSizeRequest(HWND topLevel, RECT r) {
    Wnd* w = WndFromHandle(topLevel);
    if (!w || w->parent || w->iconic) return;
    NoteUserInput();
    // As a drag of the frame would: inside WM_GETMINMAXINFO's limits, then WM_MOVE and WM_SIZE.
    if (WndUsesMinMax(w)) {
        MINMAXINFO mm = WndMinMax(w);
        if (!(w = WndFromHandle(topLevel))) return;
        int maxW = std::max(mm.ptMinTrackSize.x, mm.ptMaxTrackSize.x);
        int maxH = std::max(mm.ptMinTrackSize.y, mm.ptMaxTrackSize.y);
        r.right = r.left + std::clamp((int)(r.right - r.left), (int)mm.ptMinTrackSize.x, maxW);
        r.bottom = r.top + std::clamp((int)(r.bottom - r.top), (int)mm.ptMinTrackSize.y, maxH);
    }
    WndSetRect(w, r, WndSizeType(w), true, false);
    if ((w = WndFromHandle(topLevel)) && !w->zoomed) w->restored = w->rect;
}

void UserInputMaximizeRequest(HWND topLevel, bool maximized) {
    Wnd* w = WndFromHandle(topLevel);
    if (!w || w->parent || w->iconic || w->zoomed == maximized) return;
    NoteUserInput();
    // At once, as a size request is taken: the manager's resize that comes with its maximise
    // must find the window maximised, so that the size before it stays the one to restore.
    WndSend(topLevel, WM_SYSCOMMAND, maximized ? SC_MAXIMIZE : SC_RESTORE, 0);
}

void UserInputScreenChanged() {
    UserKeepWindowsOnMonitors();
    InvalidateRect(0, nullptr, TRUE);
}

void UserEndSession() {
    std::vector<HWND> tops = U().topLevels;
    for (HWND h : tops)
        WndSend(h, WM_QUERYENDSESSION, 0, 0);
    for (HWND h : tops)
        WndSend(h, WM_ENDSESSION, TRUE, 0);
    UserDestroyAllWindows();
    PostQuitMessage(0);
}

void UserInputEndSession() {
    UserEndSession();
}

// Where the mouse is: the capture, or the deepest visible enabled window under the point whose
// WM_NCHITTEST does not answer HTTRANSPARENT.
static HWND HitChild(Wnd* w, POINT pt, int* hit, bool send) {
    HWND hwnd = w->hwnd;
    if (!w->iconic) {
        POINT co = WndClientScreenOrigin(w);
        if (PtIn(OffsetR(w->client, co.x - w->client.left, co.y - w->client.top), pt.x, pt.y)) {
            std::vector<HWND> kids = w->children;
            for (HWND c : kids) {
                Wnd* cw = WndFromHandle(c);
                if (!cw || !cw->visible() || !cw->enabled()) continue;
                POINT o = WndScreenOrigin(cw);
                if (!PtIn(RECT{o.x, o.y, o.x + RectW(cw->rect), o.y + RectH(cw->rect)}, pt.x, pt.y))
                    continue;
                if (HWND r = HitChild(cw, pt, hit, send)) return r;
            }
        }
    }
    if (!WndFromHandle(hwnd)) return 0;
    int h =
        send ? (int)(int16_t)WndSend(hwnd, WM_NCHITTEST, 0, MAKELONG((int16_t)pt.x, (int16_t)pt.y))
             : HTCLIENT;
    if (h == HTTRANSPARENT) return 0;
    *hit = h;
    return hwnd;
}

static HWND HitTop(POINT pt, int* hit, bool send) {
    std::vector<HWND> tops = U().topLevels;
    for (HWND h : tops) {
        Wnd* w = WndFromHandle(h);
        if (!w || !w->visible()) continue;
        if (!PtIn(WndSurfaceScreenRect(w), pt.x, pt.y)) continue;
        if (w->iconic && !PtIn(w->rect, pt.x, pt.y)) {
            *hit = HTCAPTION; // the title under the icon
            return h;
        }
        if (HWND r = HitChild(w, pt, hit, send)) return r;
    }
    return 0;
}

static WPARAM MouseKeys() {
    const uint8_t* k = U().keySync;
    WPARAM w = 0;
    if (k[VK_LBUTTON] & 0x80) w |= MK_LBUTTON;
    if (k[VK_RBUTTON] & 0x80) w |= MK_RBUTTON;
    if (k[VK_MBUTTON] & 0x80) w |= MK_MBUTTON;
    if (k[VK_SHIFT] & 0x80) w |= MK_SHIFT;
    if (k[VK_CONTROL] & 0x80) w |= MK_CONTROL;
    return w;
}

static bool ConvertMouse(const InputEvent& e, MSG* out) {
    UserState& u = U();
    static const int vks[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    FollowModifiers(u.keySync, e.mods);
    if (e.kind == InputEvent::Button) SetKey(u.keySync, vks[e.button], e.down);
    u.cursorPos = e.pt;
    int hit = HTCLIENT;
    HWND hwnd = u.capture;
    if (hwnd && !WndFromHandle(hwnd)) hwnd = u.capture = 0;
    UINT buttonMsg = WM_MOUSEMOVE;
    if (e.kind == InputEvent::Button) {
        static const UINT downs[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
        static const UINT ups[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
        buttonMsg = e.down ? downs[e.button] : ups[e.button];
    }
    if (!hwnd) {
        hwnd = HitTop(e.pt, &hit, true);
        if (!hwnd) return false;
        Wnd* w = WndFromHandle(hwnd);
        Wnd* top = WndTopLevel(w);
        if (!top->enabled()) {
            // A window under a modal dialog: the press beeps and brings the dialog forward.
            if (e.kind == InputEvent::Button && e.down) {
                MessageBeep(0);
                for (HWND h : u.topLevels) {
                    Wnd* o = WndFromHandle(h);
                    if (o && o->owner == top->hwnd && o->visible() && o->enabled()) {
                        UserSetActive(h, WA_ACTIVE);
                        break;
                    }
                }
            }
            return false;
        }
        WndSend(hwnd, WM_SETCURSOR, hwnd, MAKELONG(hit, buttonMsg));
        if (!WndFromHandle(hwnd)) return false;
        if (e.kind == InputEvent::Button && e.down && u.active != top->hwnd) {
            UserSetActive(top->hwnd, WA_CLICKACTIVE);
            if (!WndFromHandle(hwnd)) return false;
            if (U().focus == 0 && !top->iconic && WndFromHandle(top->hwnd) &&
                U().active == top->hwnd)
                SetFocus(top->hwnd);
            if (!WndFromHandle(hwnd)) return false;
        }
    }
    Wnd* w = WndFromHandle(hwnd);
    if (!w) return false;
    MSG m{};
    m.hwnd = hwnd;
    m.time = e.time;
    m.pt = e.pt;
    UINT msgId = buttonMsg;
    if (hit == HTCLIENT) {
        POINT o = WndClientScreenOrigin(w);
        m.lParam = MAKELONG((int16_t)(e.pt.x - o.x), (int16_t)(e.pt.y - o.y));
        m.wParam = MouseKeys();
    } else {
        switch (buttonMsg) {
        case WM_MOUSEMOVE: msgId = WM_NCMOUSEMOVE; break;
        case WM_LBUTTONDOWN: msgId = WM_NCLBUTTONDOWN; break;
        case WM_LBUTTONUP: msgId = WM_NCLBUTTONUP; break;
        case WM_RBUTTONDOWN: msgId = WM_NCRBUTTONDOWN; break;
        case WM_RBUTTONUP: msgId = WM_NCRBUTTONUP; break;
        default: return false;
        }
        m.wParam = (WPARAM)(int16_t)hit;
        m.lParam = MAKELONG((int16_t)e.pt.x, (int16_t)e.pt.y);
    }
    if (e.kind == InputEvent::Button && e.down) {
        int64_t now = Now();
        bool nc = hit != HTCLIENT;
        bool allowed = nc || (w->cls && (w->cls->style & CS_DBLCLKS));
        int dx = std::abs(e.pt.x - u.lastDownPt.x), dy = std::abs(e.pt.y - u.lastDownPt.y);
        if (allowed && u.lastDownButton == e.button && u.lastDownWnd == hwnd &&
            u.lastDownHit == hit && now - u.lastDownTime <= kDoubleClickMs &&
            dx <= UserMetric(SM_CXDOUBLECLK) / 2 && dy <= UserMetric(SM_CYDOUBLECLK) / 2) {
            msgId = msgId + 2; // DOWN -> DBLCLK in every group
            u.lastDownButton = -1;
        } else {
            u.lastDownButton = e.button;
            u.lastDownWnd = hwnd;
            u.lastDownHit = hit;
            u.lastDownTime = now;
            u.lastDownPt = e.pt;
        }
    }
    m.message = msgId;
    *out = m;
    return true;
}

static bool ConvertKey(const InputEvent& e, MSG* out) {
    UserState& u = U();
    FollowModifiers(u.keySync, e.mods);
    bool wasDown = (u.keySync[e.vk] & 0x80) != 0;
    SetKey(u.keySync, e.vk, e.down);
    if (e.down) u.altAlone = e.vk == VK_MENU ? (!wasDown || u.altAlone) : false;
    bool alt = (u.keySync[VK_MENU] & 0x80) != 0 || (e.vk == VK_MENU && !e.down);
    HWND target = u.focus ? u.focus : u.active;
    if (!target || !WndFromHandle(target)) return false;
    bool sys = alt || e.vk == VK_F10 || !u.focus;
    if (e.vk == VK_MENU && !e.down && !u.altAlone) sys = true;
    MSG m{};
    m.hwnd = target;
    m.message = e.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    m.wParam = (WPARAM)e.vk;
    DWORD lp = 1;
    if (alt) lp |= 1u << 29;
    if (wasDown) lp |= 1u << 30;
    if (!e.down) lp |= (1u << 31) | (1u << 30);
    if (e.vk == VK_MENU && !e.down && u.altAlone) lp |= 1u << 24; // marks Alt pressed alone
    m.lParam = (LPARAM)(int32_t)lp;
    m.time = e.time;
    m.pt = u.cursorPos;
    if (!e.down && e.vk == VK_MENU) u.altAlone = false;
    *out = m;
    u.lastKeyMsg = m;
    memcpy(u.lastKeyChar, e.down ? e.ch : "\0\0", 3);
    return true;
}

static bool TakeInput(MSG* msg, HWND filter, UINT first, UINT last, bool remove) {
    UserState& u = U();
    while (u.inputMsgs.empty() && !u.input.empty()) {
        InputEvent e = u.input.front();
        u.input.pop_front();
        MSG m;
        bool ok = e.kind == InputEvent::Key ? ConvertKey(e, &m) : ConvertMouse(e, &m);
        if (ok) u.inputMsgs.push_back(m);
    }
    if (u.inputMsgs.empty() || !UserMatches(u.inputMsgs.front(), filter, first, last)) return false;
    *msg = u.inputMsgs.front();
    if (remove) u.inputMsgs.pop_front();
    return true;
}

// ---- Fetching and waiting ---------------------------------------------------------------------

bool UserFetch(MSG* msg, HWND filter, UINT first, UINT last, bool remove, bool allowQuit) {
    UserState& u = U();
    // Empty queues are passed over without walking them: this runs several times a tick.
    if (!u.posted.empty()) {
        for (auto it = u.posted.begin(); it != u.posted.end(); ++it) {
            if (!UserMatches(*it, filter, first, last)) continue;
            *msg = *it;
            if (remove) u.posted.erase(it);
            return true;
        }
    }
    if (u.quit && allowQuit) {
        *msg = MSG{};
        msg->message = WM_QUIT;
        msg->wParam = (WPARAM)u.quitCode;
        msg->time = GetTickCount();
        if (remove) u.quit = false;
        return true;
    }
    if ((!u.input.empty() || !u.inputMsgs.empty()) && TakeInput(msg, filter, first, last, remove))
        return true;
    if ((!first && !last) || (first <= WM_PAINT && last >= WM_PAINT))
        if (UserFindPaint(msg, filter)) return true;
    return UserFetchTimer(msg, filter, first, last, remove);
}

void UserWait() {
    UserFlushDamage();
    KernelFirstInstanceStarted(); // set up: later instances may start now
    if (g_userTerminateSignal) {
        g_userTerminateSignal = 0;
        UserEndSession();
        return;
    }
    if (g_userIdleHook && g_userIdleHook()) return;
    if (U().unwinding) return;
    // What the last wait's wake files said: a time change makes aligned timers due now.
    int ready[4];
    platform_clock::TakeWakeEvents(ready, DisplayWakeReady(ready));
    int64_t deadline = UserNextTimerDeadline();
    int64_t now = Now();
    if (platform_clock::IsManual()) {
        // No harness: time under the manual clock moves only to the next deadline.
        if (deadline >= 0) {
            if (deadline > now) platform_clock::AdvanceManual(deadline - now);
            return;
        }
        if (!Display()->WaitEvents(0) || U().input.empty()) {
            std::fprintf(stderr, "platform: the loop would wait for ever under the manual clock\n");
            UserSetUnwinding(true);
        }
        return;
    }
    int timeout = deadline < 0 ? -1 : (int)std::clamp<int64_t>(deadline - now, 0, 0x7FFFFFFF);
    // A long sleep: the work registered for it (caches that can be dropped) runs, at most once a
    // minute after the first time it did something, because a program warming up keeps refilling
    // them for a while.
    static int64_t lastWork = -1;
    if (g_userBeforeLongSleep && (timeout < 0 || timeout >= 500) &&
        (lastWork < 0 || now - lastWork >= 60000) && g_userBeforeLongSleep())
        lastWork = now;
    // The wall-clock timer ends the wait at the deadline, or at once when the time jumps.
    if (timeout != 0 && platform_clock::ArmWake(deadline)) timeout = -1;
    int fds[1];
    int files = platform_clock::WakeFiles(fds);
    SetDisplayWakeFiles(fds, files);
    if (!Display()->WaitEvents(timeout)) UserEndSession();
}

bool UserUnwinding() {
    return U().unwinding;
}
void UserSetUnwinding(bool on) {
    U().unwinding = on;
    if (on) PostQuitMessage(0);
}

bool UserPeekNoQuit(MSG* msg) {
    if (UserFetch(msg, 0, 0, 0, true, false)) {
        U().msgTime = msg->time;
        U().msgPos = msg->pt;
        return true;
    }
    return false;
}

bool UserQuitPending(int* code) {
    if (code) *code = U().quitCode;
    return U().quit;
}

BOOL GetMessage(MSG* msg, HWND wnd, UINT first, UINT last) {
    MSG local;
    if (!msg) msg = &local;
    for (;;) {
        if (U().unwinding) {
            *msg = MSG{};
            msg->message = WM_QUIT;
            return FALSE;
        }
        if (UserFetch(msg, wnd, first, last, true, true)) {
            U().msgTime = msg->time;
            U().msgPos = msg->pt;
            return msg->message != WM_QUIT;
        }
        UserWait();
    }
}

BOOL PeekMessage(MSG* msg, HWND wnd, UINT first, UINT last, UINT remove) {
    MSG local;
    if (!msg) msg = &local;
    bool rm = (remove & PM_REMOVE) != 0;
    if (!UserFetch(msg, wnd, first, last, rm, true)) {
        UserFlushDamage();
        if (!platform_clock::IsManual()) Display()->WaitEvents(0);
        if (!UserFetch(msg, wnd, first, last, rm, true)) return FALSE;
    }
    if (rm) {
        U().msgTime = msg->time;
        U().msgPos = msg->pt;
    }
    return TRUE;
}

bool UserModalStep() {
    MSG m;
    if (!GetMessage(&m, 0, 0, 0)) {
        PostQuitMessage((int)m.wParam);
        return false;
    }
    TranslateMessage(&m);
    DispatchMessage(&m);
    return true;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg) return FALSE;
    UserState& u = U();
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
    const MSG& k = u.lastKeyMsg;
    if (k.hwnd != msg->hwnd || k.message != msg->message || k.wParam != msg->wParam ||
        k.lParam != msg->lParam || k.time != msg->time || !u.lastKeyChar[0])
        return FALSE;
    UINT charMsg = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    // A double-byte character arrives as two WM_CHAR, lead byte first.
    std::vector<MSG> chars;
    for (int i = 0; i < 2 && u.lastKeyChar[i]; ++i) {
        MSG c = *msg;
        c.message = charMsg;
        c.wParam = (WPARAM)(uint8_t)u.lastKeyChar[i];
        chars.push_back(c);
    }
    for (auto it = chars.rbegin(); it != chars.rend(); ++it)
        u.posted.push_front(*it);
    u.lastKeyChar[0] = 0;
    return TRUE;
}

LONG DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        // Only a live timer's own procedure is called.
        for (const TimerRec& t : U().timers) {
            if (t.hwnd == msg->hwnd && t.id == msg->wParam &&
                (LPARAM)(intptr_t)t.proc == msg->lParam) {
                TIMERPROCPTR proc = t.proc;
                proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
                return 0;
            }
        }
        return 0;
    }
    Wnd* w = WndFromHandle(msg->hwnd);
    if (!w) return 0;
    if (msg->message == WM_PAINT) {
        HWND h = msg->hwnd;
        w->painted = false;
        LONG r = (LONG)WndSend(h, WM_PAINT, msg->wParam, msg->lParam);
        // A procedure that neither painted nor validated would get WM_PAINT for ever.
        if ((w = WndFromHandle(h)) && !w->painted) w->update.Clear(), w->eraseNeeded = false;
        return r;
    }
    return (LONG)WndSend(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// ---- Mouse trackers (moving, sizing, caption buttons) -----------------------------------------

void UserRunTracker(const std::function<bool(const InputEvent&)>& tracker) {
    UserState& u = U();
    for (;;) {
        if (u.unwinding) return;
        if (!u.input.empty()) {
            InputEvent e = u.input.front();
            u.input.pop_front();
            FollowModifiers(u.keySync, e.mods);
            if (e.kind == InputEvent::Key) {
                SetKey(u.keySync, e.vk, e.down);
                if (e.down && e.vk == VK_ESCAPE) {
                    InputEvent cancel{InputEvent::Key};
                    cancel.vk = VK_ESCAPE;
                    cancel.down = true;
                    tracker(cancel);
                    return;
                }
                continue;
            }
            static const int vks[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
            if (e.kind == InputEvent::Button) SetKey(u.keySync, vks[e.button], e.down);
            u.cursorPos = e.pt;
            if (!tracker(e)) return;
            continue;
        }
        // Everything else goes on: posted messages, paints, timers.
        MSG m;
        if (UserFetch(&m, 0, 0, 0, true, false)) {
            if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) continue;
            if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) continue;
            DispatchMessage(&m);
            continue;
        }
        if (u.quit) return;
        UserWait();
    }
}
