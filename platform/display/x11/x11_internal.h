// The X11 display's own header: its window record and its class, shared by the files of this
// folder (x11_display.cpp has the map of them). Include after "display/x11/xlib.h".
#pragma once

#include <sys/shm.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "display/x11/x11_display.h"
#include "kernel/codec.h"
#include "kernel/kernel_internal.h"

namespace x11 {

// The program's name in WM_CLASS, which window managers, panels and session tools match on.
// One place, so that it can come from the program's module definition.
// WM_WINDOW_ROLE of main windows and of icon windows, which other instances look for.
extern const char* const kRoleMain;
extern const char* const kRoleIcon;

int FloorDiv(int a, int b);
inline bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
std::string Cp932ToUtf8(const char* text); // a byte that is no CP932 becomes U+FFFD
// Row `src` (n pixels) enlarged k times, each pixel a k x k square: into the k rows from `dst` on,
// `stride` pixels apart. Doubling, the common scale, writes both rows in one pass, four pixels at
// a time (the compiler's vectors); four times, a pixel is one vector (x11_present.cpp).
void EnlargeRow(const uint32_t* src, int n, int k, uint32_t* dst, size_t stride);
long NowMs();
// The density of the monitor under the pointer (RandR), 0 where it is not known.
double PointerMonitorDpi(XlibDisplay* dpy);

// Errors of the requests made while `catching` is set are recorded in `caught`, not reported.
struct ErrorTrap {
    static bool catching;
    static int caught;
};

// What a platform window's X window listens to (property changes only while watched: see
// FollowProperties).
constexpr long kWindowEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask |
                               PointerMotionMask | KeyPressMask | KeyReleaseMask | FocusChangeMask |
                               StructureNotifyMask | VisibilityChangeMask;

// One platform window shown on the X screen, and the pixels that repaint it.
struct XWin {
    HWND hwnd;
    DisplayWindowInfo info{}; // as USER last said (titleCp932 not kept: see title)
    std::string title;
    Window window = 0;
    int xKind = DWK_MAIN;  // the kind the X window was made for (XKindFor)
    RECT placed{};         // where the X window was last put, in platform pixels
    bool mapped = false;   // we asked for it to be shown
    bool viewable = false; // the server says it is mapped
    Window parent = 0;     // the root, or a window manager's frame
    // The window manager's WM_STATE as last read, and the one we asked for and wait to see
    // (0: none), so that the manager's answer to our own request is not taken for the user's.
    long wmState = 0, askedState = 0;
    bool iconifyAsked = false; // asked again: the manager mapped it normal first
    bool throughWm = false;    // minimised through the window manager: info.kind is DWK_ICON
    bool quietMap = false;     // mapped without the keyboard: input is asked for again at MapNotify
    bool activateAtMap = false; // a question the user's close request opened: activated once mapped
    bool wmMaximized = false;   // the manager's _NET_WM_STATE says maximised
    int askedMax = -1;          // the maximise (1) or restore (0) we asked of it, not yet seen
    bool watchingProps = true;  // PropertyChangeMask selected
    std::vector<uint32_t> liveIcon;    // _NET_WM_ICON painted while minimised through the manager
    std::vector<uint32_t> livePicture; // the picture's pixels in it, as painted
    std::vector<RECT> shapedAs;        // without a manager: the icon window's shape
    // Scaled pixels, window-sized, in the server's format (at a scale above 1, those of the
    // last large change or exposure: small changes are sent without it).
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool useShm = false;
    int shmPending = 0;
    int srcW = 0, srcH = 0;          // the platform surface size the image holds
    bool borrowed = false;           // the image's pixels are the surface's own (no copy kept)
    const Surface* source = nullptr; // the surface last presented (USER's, the window's own)
    // Where the image keeps no copy of the pixels sent as they are (borrowed, or scaled): those
    // last sent of the few rectangles presented lately, to cut the next presentation of the same
    // rectangle (a clock's text each second) to the pixels that changed.
    struct SentPixels {
        RECT r{};
        std::vector<uint32_t> pixels; // r's, a row of r's width after another
        uint64_t used = 0;            // when last presented, to give the oldest's place away
    };
    std::vector<SentPixels> sent;
    uint64_t presents = 0;
    std::vector<RECT> exposed;
    // Whether anybody can see it (x11_seen.cpp): the parts, what USER was told, and exposures
    // kept back until USER has drawn what became due while it was not seen.
    bool obscured = false, wmHidden = false, unmappedByWm = false;
    bool reportedUnseen = false, holdExposures = false;
    // Rectangles we asked for ourselves (X pixels, root coordinates), so that their
    // ConfigureNotify is not taken for the desktop's.
    std::vector<RECT> ownMoves;
};

class X11Display final : public X11DisplayBackend {
  public:
    X11Display(XlibDisplay* dpy, int scale) : dpy_(dpy), scale_(scale) {}
    ~X11Display() override;

    bool Init(std::string* error);

    SIZE ScreenSize() override;
    RECT WorkArea() override;
    std::vector<DisplayMonitor> Monitors() override { return monitors_; }
    POINT PointerPosition() override;
    bool DesktopMovesWindows() override { return !dead_ && WmSupports(aNetMoveResize_); }
    void WindowShow(const DisplayWindowInfo& info) override;
    void WindowUpdate(const DisplayWindowInfo& info) override;
    void WindowHide(HWND hwnd) override;
    void WindowDestroy(HWND hwnd) override;
    void Present(HWND hwnd, const Surface& pixels, const Region& dirty) override;
    void SetWindowIcon(HWND hwnd, const Surface& icon, const Surface* mask) override;
    bool BeginDesktopMove(HWND hwnd, int screenX, int screenY) override;
    void Beep() override;
    void SetCursorShape(int cursorId) override;
    bool WaitEvents(int timeoutMs) override;

    void SetInputSink(DisplayInput* sink) override { sink_ = sink; }
    // Every call to USER goes through here, so that WaitEvents knows whether anything arrived.
    DisplayInput* Sink() {
        ++delivered_;
        return sink_ ? sink_ : DisplayUserInput();
    }
    int Scale() const override { return scale_; }
    unsigned long XWindowOf(HWND hwnd) const override {
        auto it = wins_.find(hwnd);
        return it == wins_.end() ? 0 : it->second->window;
    }
    void Sync() override {
        if (!dead_) XSync(dpy_, False);
    }

    void MarkDead() { dead_ = true; }

  private:
    // Windows (x11_windows.cpp).
    XWin* Find(HWND hwnd);
    XWin* FindX(Window w);
    XWin& Get(HWND hwnd);
    void CreateXWindow(XWin& w);
    void DestroyXWindow(XWin& w);
    void SetProperties(XWin& w);
    void SetTitle(XWin& w);
    void SetIconProperty(XWin& w);
    void PlaceWindow(XWin& w);
    void FocusSomething(Window except);
    int XKindFor(const DisplayWindowInfo& info) const;
    void Remember(XWin& w, const DisplayWindowInfo& info);
    void MapWindow(XWin& w, bool activate);
    RECT XRectOf(const XWin& w) const;
    void SetNetWmStateBeforeMap(XWin& w);
    // Icons (x11_icons.cpp).
    void UpdateLiveIcon(XWin& w, const Surface& s, const Region& dirty);
    void PutIcon(Window window, const std::vector<uint32_t>& data);
    void ShapeIcon(XWin& w, const Surface& s);
    // The window manager (x11_wm.cpp).
    void IconifyThroughWm(XWin& w);
    void RestoreThroughWm(XWin& w);
    void ActivateThroughWm(XWin& w, bool byUser = false);
    void RaiseThroughWm(XWin& w);
    void LeaveTheManager();
    void FollowProperties(XWin& w);
    void FollowTheManager();
    void HandleNetWmState(XWin& w);
    bool HasNetWmState(const XWin& w, Atom state, Atom also = 0); // the first, or both
    void AskMaximized(XWin& w, bool maximized);
    void FollowMaximize(XWin& w);
    void NoteUserTime(XWin* w, Time t);
    // Pixels (x11_present.cpp).
    bool EnsureImage(XWin& w, const Surface& s);
    bool BorrowImage(XWin& w, const Surface& s);
    void FreeImage(XWin& w);
    void WaitShmIdle(XWin& w);
    void CopyRect(XWin& w, const Surface& s, const RECT& r);
    void PutRect(XWin& w, const RECT& r);
    void PutRows(XWin& w, GC gc, int x, int y, unsigned width, unsigned height, size_t bytes,
                 const char* data);
    bool PutEnlarged(XWin& w, const Surface& s, const RECT& r);
    RECT TakeChanges(XWin& w, const Surface& s, const RECT& r);
    RECT TakeSentChanges(XWin& w, const Surface& s, const RECT& r);
    static void NoteSent(XWin& w, const Surface& s, const RECT& r, const XWin::SentPixels* skip);
    // The screen, its monitors and the window manager (x11_display.cpp, x11_monitors.cpp,
    // x11_wm.cpp).
    void UpdateScreenInfo();
    void InitMonitors();
    void UpdateMonitors();
    bool OnRandrEvent(XEvent& ev);
    bool WmSupports(Atom a);
    // Events (x11_events.cpp): one handler per event type, dispatched through one table; the
    // window manager's (x11_wm.cpp).
    using Handler = void (X11Display::*)(XEvent& ev);
    static const std::array<Handler, LASTEvent> kHandlers;
    void HandleEvent(XEvent& ev);
    void OnShmCompletion(XEvent& ev);
    void OnRootProperty(XEvent& ev);
    void OnRootConfigure(XEvent& ev);
    void OnExpose(XEvent& ev);
    POINT PointerPoint(Window window, int x, int y, int xRoot, int yRoot);
    int ModifiersOf(unsigned state) const;
    void FindAltMask();
    void OnButton(XEvent& ev);
    void OnMotion(XEvent& ev);
    void OnKey(XEvent& ev);
    void OnFocus(XEvent& ev);
    void OnClientMessage(XEvent& ev);
    void OnMap(XEvent& ev);
    void OnUnmap(XEvent& ev);
    void OnReparent(XEvent& ev);
    void OnDestroy(XEvent& ev);
    void OnConfigure(XEvent& ev);
    void OnProperty(XEvent& ev);
    // Visibility (x11_seen.cpp).
    void InitSeen();
    bool Unseen(const XWin& w) const;
    void FollowSeen(XWin& w);
    void FollowSeenAll();
    void FollowMapping(XWin& w, bool mapped);
    void FollowWmHidden(XWin& w);
    void OnVisibility(XEvent& ev);
    void OnScreenSaver(XEvent& ev);
    void PollMonitors();
    void ReleaseHeldExposures();
    void PaintExposed(XWin& w);

  public:
    void OtherInstanceWindows(std::vector<RECT>* windows, std::vector<RECT>* icons) override;

  private:
    void HandleConfigure(XWin& w, XConfigureEvent& ev);
    void HandleWmState(XWin& w);
    void AnswerPing(XEvent& ev);
    void DrainQueued();
    void EndSessionOnce();
    // Sends what Xlib has buffered. Each flush also reads the socket, so the wait flushes only
    // when a request was made since the last one.
    void Flush() {
        XFlush(dpy_); // (XCB's requests too: Xlib takes the socket back from XCB first)
        flushedRequest_ = NextRequest(dpy_);
        xcbUnflushed_ = false;
    }
    // Before a request made through XCB, which may write at once and read what came meanwhile
    // into its own queue: the wait after it looks whether XCB read anything since the first.
    void BeforeXcbRequest() {
        if (!xcbUnflushed_) xcbReadBefore_ = xcb_total_read(XGetXCBConnection(dpy_));
        xcbUnflushed_ = true;
    }
    int ToPlatformX(const XWin& w, int x) const {
        return w.info.screenRect.left + FloorDiv(x, scale_);
    }
    int ToPlatformY(const XWin& w, int y) const {
        return w.info.screenRect.top + FloorDiv(y, scale_);
    }

    XlibDisplay* dpy_;
    int scale_;
    int screen_ = 0;
    Window root_ = 0;
    Visual* visual_ = nullptr;
    int depth_ = 0;
    Colormap colormap_ = 0;
    unsigned altMask_ = Mod1Mask; // the modifier bit that Alt sets
    bool directPixels_ = false;   // 32-bit 0x00RRGGBB in host order: copied as they are
    int shmEventBase_ = -1;
    bool shmAvailable_ = false;
    bool dead_ = false;
    bool sessionEnded_ = false;
    // The wait's timeout: poll lets a timeout run late by a thousandth of its length (60 ms on a
    // minute), a timer does not, so a tick comes on its second.
    int timerFd_ = -1;
    Window wmCheck_ = 0; // the manager's check window, watched for its end
    bool haveWm_ = false;
    bool wmNamed_ = false; // haveWm_ through a check window, not the root's redirect alone
    // A manager that named itself went, but the root is still redirected: it may be on its way
    // out. Looked at again every so often until then.
    long wmRecheckAt_ = 0, wmRecheckUntil_ = 0;
    std::vector<Atom> wmSupported_;
    SIZE screen_px_{};
    RECT workArea_{};
    std::vector<DisplayMonitor> monitors_; // RandR's, each with its part of workArea_
    int randrEventBase_ = -1;
    bool randrMonitors_ = false;   // RandR 1.5: XRRGetMonitors
    DisplayInput* sink_ = nullptr; // null: USER's (DisplayUserInput)
    unsigned long delivered_ = 0;
    unsigned long flushedRequest_ = 0;
    bool xcbUnflushed_ = false;  // requests made through XCB since the last flush
    uint64_t xcbReadBefore_ = 0; // what XCB had read before the first of them
    std::vector<char> putRows_;  // a small rectangle's rows, gathered for XCB
    std::map<uint16_t, std::unique_ptr<XWin>> wins_;
    std::map<int, Cursor> cursors_;
    int cursorId_ = 32512;
    Window focused_ = 0;          // the X window that has the keyboard focus, as far as we know
    Window grabbing_ = 0;         // the drop-down that holds the pointer grab
    std::vector<HWND> unfocused_; // shown without the keyboard: USER hears it at the next wait
    Time lastUserTime_ = 0;       // the server time of the user's last press on one of our windows
    long closeRequestMs_ = -1000000; // when the desktop last asked a window of ours to close
    bool haveShape_ = false;         // the X Shape extension
    int saverEvent_ = -1;            // the MIT-SCREEN-SAVER extension's notify
    bool saverOn_ = false, monitorsOff_ = false;
    bool haveDpms_ = false;
    long nextMonitorPoll_ = 0;
    Atom aCompositor_ = 0, aHidden_ = 0;
    struct Icon {
        std::vector<uint32_t> data; // _NET_WM_ICON: width, height, ARGB
    };
    std::map<uint16_t, Icon> icons_;

    Atom aProtocols_, aDeleteWindow_, aPing_, aNetWmName_, aUtf8_, aNetWmPid_, aNetWmIcon_,
        aMotifHints_, aWmState_, aNetWorkArea_, aNetSupported_, aNetSupportingCheck_,
        aNetMoveResize_, aWindowType_, aTypeNormal_, aTypeDialog_, aTypeMenu_, aNetIconName_,
        aNetWmUserTime_, aNetActiveWindow_, aNetWmState_, aMaxHorz_, aMaxVert_, aWindowRole_,
        aNetCurrentDesktop_, aNetClientList_, aStateModal_, aSkipTaskbar_, aSkipPager_,
        aNetRestack_;
};

} // namespace x11
