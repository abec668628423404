// USER's internal window record and the calls that the rest of USER builds on.
//
// Every HWND names one Wnd. The menus, dialogs, controls and message boxes of USER (menu*.cpp,
// dialog*.cpp, ctl_*.cpp, msgbox*.cpp, help*.cpp) work through the public API where they can and
// through this header where they need more: the record itself, geometry helpers, painting and
// the loop's hooks.
//
// Coordinates, in one picture:
//
//   screen ──► top-level window rect (Wnd::rect of a top-level is in screen pixels)
//                 └─► client area (Wnd::client, relative to the window's own top-left)
//                        └─► child window rect (Wnd::rect of a child is in its parent's
//                            client coordinates) ─► its client ...
//
// Pixels: every top-level window owns one Surface holding the whole window, non-client area
// included (for an iconic window: the icon cell, icon and title under it). Children draw into
// their top-level's surface at their offset (WndClientToSurface). Device contexts are made by
// GDI on that surface with a clip region (GdiCreateTargetDC); what they change is collected as
// damage and handed to the display before the loop waits (UserFlushDamage).
//
// Ownership: the Wnd records live in a handle table inside USER; a Wnd* stays valid until its
// window has received WM_NCDESTROY. Code that sends messages and keeps using a Wnd* afterwards
// must look the window up again (WndFromHandle), since the procedure may have destroyed it.
#pragma once

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "win16.h"
#include "kernel/handles.h"
#include "gdi/region.h"
#include "gdi/surface.h"

// ---- Classes --------------------------------------------------------------------------------
struct WndClass {
    std::string name; // as registered; looked up without regard to case
    UINT style = 0;   // CS_*
    WNDPROCPTR proc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE instance = 0; // 0 for the platform's own classes
    HICON icon = 0;
    HCURSOR cursor = 0;
    HBRUSH background = 0;
    std::string menuName; // empty: none
    std::vector<uint8_t> classExtra;
    ATOM atom = 0;
    bool platform = false; // registered by USER itself (UserRegisterPlatformClass)
    bool imported = false; // taken from another instance's published record
};

// Registers a class of the platform (BUTTON, STATIC, EDIT, LISTBOX, the dialog class, ...).
// Platform classes survive UserResetForTests and are never published to other instances.
// Registering a name again replaces the procedure and styles. Returns the atom.
ATOM UserRegisterPlatformClass(const WNDCLASS& wc);
// The class a window of this name would be made of: this process's classes first, then the
// platform's, then one published by another instance (imported on first use). Null if none.
WndClass* UserFindClass(const char* name);

// ---- Windows --------------------------------------------------------------------------------
// WS_EX_DLGMODALFRAME: the dialog code sets it for DS_MODALFRAME dialogs; the frame is then a
// dialog frame (SM_CXDLGFRAME) instead of a border.
#ifndef WS_EX_DLGMODALFRAME
#define WS_EX_DLGMODALFRAME 0x0001L
#endif

struct ScrollInfo {
    int minPos = 0, maxPos = 0, pos = 0; // the bar shows when the style bit is set and min < max
};

// The loop looks for a window to paint on every fetch; walking the whole tree each time costs
// more than the rest of an idle wake-up. Anything that can give a window something to paint
// calls UserPaintMayBePending (with the window, or null when not known), and the walk is
// skipped while nothing was marked since a walk that found nothing, or since BeginPaint took
// everything from the one window marked after such a walk.
struct Wnd;
void UserPaintMayBePending(const Wnd* w);

// What a window context is clipped to is kept per window (Wnd::visible*), because the clock gets
// one every second. Whatever changes the tree, a window's place, size, visibility or iconic state,
// or a top-level's surface calls UserLayoutChanged, which makes every kept clip stale.
extern uint32_t g_userLayoutGeneration;
inline void UserLayoutChanged() {
    ++g_userLayoutGeneration;
}

struct Wnd {
    HWND hwnd = 0;
    WndClass* cls = nullptr;
    DWORD style = 0; // WS_* with the class-independent low word (BS_*, ES_*, ...)
    DWORD exStyle = 0;
    WNDPROCPTR proc = nullptr; // current procedure (SetWindowLong GWL_WNDPROC changes it)
    HINSTANCE instance = 0;
    int id = 0;                 // child id (children only)
    HMENU menu = 0;             // menu bar (top-levels only)
    HMENU systemMenu = 0;       // for the menu code: a window's own copy of the system menu, if any
    std::string text;           // CP932 bytes
    std::vector<uint8_t> extra; // cbWndExtra bytes, zeroed at creation

    // Tree. `children` is in z-order, topmost first; a new child goes to the bottom (the end),
    // so creation order is tab order. Top-levels have parent 0 (the desktop).
    HWND parent = 0;
    HWND owner = 0; // top-levels: the owner window (a dialog's, a message box's)
    std::vector<HWND> children;

    // Geometry (see the picture at the top).
    RECT rect{};     // window rectangle: screen (top-level) or parent client (child)
    RECT client{};   // client area relative to rect's top-left
    RECT restored{}; // top-levels: the normal rectangle, kept while iconic or zoomed
    bool iconic = false, zoomed = false;
    bool restoreToZoomed = false; // minimised from maximised: a restore maximises again
    RECT zoomRect{};              // the maximised rectangle, kept while minimised from it
    bool iconPlaced = false;      // iconPos is set (slot taken, or moved by the user)
    POINT iconPos{};              // top-left of the icon cell on the screen
    SIZE iconTitle{};             // the icon title's text, wrapped (WndMeasureIconTitle)
    bool defaultPlaced = false;   // created at the system's default position, defaultOrigin
    POINT defaultOrigin{};
    MINMAXINFO minMax{}; // top-levels: the last WM_GETMINMAXINFO answer (for the desktop)

    // State.
    bool visible() const { return (style & WS_VISIBLE) != 0; }
    bool enabled() const { return (style & WS_DISABLED) == 0; }
    bool isChild() const { return (style & WS_CHILD) != 0; }
    bool sendSizeMove = true; // WM_SIZE/WM_MOVE not sent yet: the first show or move sends them
    bool destroying = false;
    bool shownOnDisplay = false; // top-levels: the display has it mapped
    int displayHeld = 0;         // a state change in progress tells the display once, at its end

    // Painting. `update` is in client coordinates; `ncDirty` asks for WM_NCPAINT. What gives
    // them something goes through WndAddUpdate and WndInvalidateFrame, which tell the loop
    // (UserPaintMayBePending).
    Region update;
    bool eraseNeeded = false;
    bool ncDirty = false;
    bool inPaint = false;
    bool ncActive = false; // the caption shows the active colours
    bool painted = false;  // BeginPaint was called since the last WM_PAINT was dispatched
    // The client area's visible region in surface coordinates, its origin there and the top-level
    // that holds the surface, as of layout generation visibleGeneration (0: never).
    uint32_t visibleGeneration = 0;
    Region visibleClient;
    POINT visibleOrigin{};
    Wnd* visibleTop = nullptr;

    // Top-levels only: the pixels of the whole window (or of the icon cell while iconic).
    std::unique_ptr<Surface> surface;
    Region damage; // surface coordinates, not yet presented

    ScrollInfo scrollH, scrollV;

    // Window longs at non-negative offsets keep their full width here (a LONG holds a pointer
    // on this platform); the extra bytes hold the low 32 bits as Win16 lays them out.
    std::vector<std::pair<int, LONG>> wideLongs;

    // Free slot for the code that owns a class (dialogs, controls): deleted with the window.
    std::shared_ptr<void> classData;
};

// The window records; the desktop's is among them (made on first use, 0 until then).
extern HandleTable<Wnd> g_userWnds;
extern HWND g_userDesktopHwnd;
// Null for 0, a stale handle or the desktop. Inline: nearly every path of a tick looks windows up.
inline Wnd* WndFromHandle(HWND hwnd) {
    Wnd* w = g_userWnds.Get(hwnd);
    return hwnd == g_userDesktopHwnd ? nullptr : w;
}
Wnd* WndTopLevel(Wnd* w); // w itself for a top-level
HWND UserDesktopWindow();
// Top-level windows in z-order, topmost first (hidden ones included).
const std::vector<HWND>& UserTopLevels();
int UserLiveWindowCount();

// Calls the window's current procedure (no checks beyond the handle). What SendMessage does.
LRESULT WndSend(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Geometry -------------------------------------------------------------------------------
// Screen position of the window's top-left and of its client area's top-left.
POINT WndScreenOrigin(const Wnd* w);
POINT WndClientScreenOrigin(const Wnd* w);
// Offset of the client area's (0,0) inside the top-level's surface, and of the window's (0,0).
POINT WndClientToSurface(const Wnd* w);
POINT WndWindowToSurface(const Wnd* w);
// Visible and not inside an iconic ancestor (an iconic window itself counts as drawable: its
// client is the icon). Windows for which this is false paint nothing.
bool WndIsDrawable(const Wnd* w);

// Non-client layout of a window, in window coordinates (0,0 = window top-left).
struct NcLayout {
    int border = 0;     // frame thickness on each side (SM_CXFRAME, SM_CXDLGFRAME, 1 or 0)
    bool thick = false; // sizing frame
    RECT caption{};     // caption bar without its bottom line; empty when none
    RECT sysBox{}, minBox{}, maxBox{}; // empty when absent
    RECT menuBar{};                    // empty when no menu
    RECT vscroll{}, hscroll{};
    RECT client{};
};
NcLayout WndNcLayout(const Wnd* w); // for the window's current rect, style, menu and state
// Recomputes the client area after a change of style, menu or scroll bars (SetMenu, DrawMenuBar,
// SetScrollRange): sends WM_SIZE when the client size changed and redraws the frame.
void WndRecalcFrame(Wnd* w);
void WndInvalidateFrame(Wnd* w); // the frame (caption, menu bar, borders) is painted again soon
void WndAddUpdate(Wnd* w, const RECT& clientRect); // added to the update region
void WndPaintFrameNow(Wnd* w);                     // ... and now (what WM_NCPAINT does)

// ---- Painting -------------------------------------------------------------------------------
// rect in client coordinates, null for the whole client area. Children are invalidated too
// unless the window has WS_CLIPCHILDREN, as the platform does.
void WndInvalidate(Wnd* w, const RECT* rect, bool erase);
// A DC on the window's client area (client == true) or whole window, clipped to what is visible
// and with visible children cut out. Release with UserReleaseTargetDC, which collects damage.
HDC UserMakeDC(Wnd* w, bool client);
void UserReleaseTargetDC(Wnd* w, HDC dc);
void UserAddDamage(Wnd* top, const RECT& surfaceRect);
void UserFlushDamage(); // presents every top-level's damage to the display

// ---- The loop -------------------------------------------------------------------------------
// One step of a modal loop: retrieves one message (waiting when there is none) and dispatches it
// with TranslateMessage. Returns false when WM_QUIT was retrieved; the quit is then posted again,
// so that the loop outside ends too. Menus, dialogs and message boxes run on this (or on
// GetMessage with the same rule).
bool UserModalStep();
// True while the test harness unwinds a stuck test: every modal loop ends at once (a dialog with
// IDCANCEL), and GetMessage returns WM_QUIT.
bool UserUnwinding();
void UserSetUnwinding(bool on);
// When set (by the test harness), called where a loop would wait; returns true when it did
// something (ran an action, started unwinding), false to let the loop wait as usual.
extern bool (*g_userIdleHook)();
// When set (by whoever assembles the platform: the font cache's trim), run before the loop sleeps
// for 500 ms or more, at most once a minute after it last returned true (it did something).
extern bool (*g_userBeforeLongSleep)();
// When set (by the test harness), MessageBox calls it first: a non-zero result is the answer and
// no box is shown.
extern int (*g_userMessageBoxHook)(HWND owner, LPCSTR text, LPCSTR caption, UINT style);
// Set from a signal handler (SIGTERM, SIGINT, SIGHUP): the loop ends the session at its next wait.
extern volatile std::sig_atomic_t g_userTerminateSignal;
// Retrieves a message without WM_QUIT (the harness's Pump); false when nothing is pending.
bool UserPeekNoQuit(MSG* msg);
bool UserQuitPending(int* code);
// Earliest timer deadline (MonotonicMs), or -1 when no timer runs.
int64_t UserNextTimerDeadline();

// ---- Input state ----------------------------------------------------------------------------
// Mouse position of the last input (screen) and the keys' state as of the last retrieved input.
POINT UserCursorPos();
int UserCurrentCursorId(); // IDC number last given to the display

// ---- Tests ----------------------------------------------------------------------------------
void UserSetTimerLimit(int limit); // timers per process (16 by default)
int UserLiveTimerCount();
// Destroys every window, kills every timer, empties the queue and clears focus, capture,
// activation, classes of the program and the hooks above. Platform classes stay.
void UserResetForTests();

// ---- Small rectangle helpers (USER's own; the public ones belong to GDI) ---------------------
inline RECT MakeRect(int l, int t, int r, int b) {
    return RECT{l, t, r, b};
}
inline RECT OffsetR(RECT r, int dx, int dy) {
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}
inline bool PtIn(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}
inline bool EqualRectR(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline int RectW(const RECT& r) {
    return r.right - r.left;
}
inline int RectH(const RECT& r) {
    return r.bottom - r.top;
}
