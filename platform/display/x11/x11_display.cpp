// The X11 display backend.
//
// Every shown top-level platform window is one X window at the platform's place and size (times
// the picture scale). The pixels live in one persistent XImage per window (shared memory where the
// server allows it): Present copies the changed rectangles into it and sends only those; Expose
// repaints from it without asking the program. Input comes back through a DisplayInputSink.
//
// Map, in file order: the default input sink (USER's entry points) -> signals (a self-pipe polled
// with the X connection) -> X errors (none ends the program) -> CP932/UTF-8 at the edge -> the
// X11Display class: start-up (Init), screen and desktop (work area, window-manager support),
// windows (X windows per platform window, properties, titles, icons, show/update/hide), pixels
// (persistent images, shared memory, Present), bell, cursors and desktop moves, events (configure,
// window-manager state, input, Expose) and WaitEvents, then the factory.
#include "display/x11/xlib.h"

#include "display/x11/x11_display.h"

#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "user/input.h"
#include "win16/user.h"

// ---- The default sink: USER's entry points ------------------------------------------------------

void DisplayInputSink::MouseButton(int b, bool d, int x, int y) {
    UserInputMouseButton(b, d, x, y);
}
void DisplayInputSink::MouseMove(int x, int y) {
    UserInputMouseMove(x, y);
}
void DisplayInputSink::Key(bool d, int vk, const char* c) {
    UserInputKey(d, vk, c);
}
void DisplayInputSink::CloseRequest(HWND h) {
    UserInputCloseRequest(h);
}
void DisplayInputSink::MinimizeRequest(HWND h) {
    UserInputMinimizeRequest(h);
}
void DisplayInputSink::RestoreRequest(HWND h) {
    UserInputRestoreRequest(h);
}
void DisplayInputSink::Activate(HWND h, bool a) {
    UserInputActivate(h, a);
}
void DisplayInputSink::MoveRequest(HWND h, int x, int y) {
    UserInputMoveRequest(h, x, y);
}
void DisplayInputSink::ScreenChanged() {
    UserInputScreenChanged();
}
void DisplayInputSink::EndSession() {
    UserInputEndSession();
}

namespace {

DisplayInputSink g_userSink;

// ---- Signals: a self-pipe polled with the X connection ------------------------------------------

int g_signalPipe[2] = {-1, -1};
volatile sig_atomic_t g_signalsSeen = 0;

void OnTerminationSignal(int sig) {
    if (g_signalsSeen > 0) {
        // A second request while the first one is still being served: the user means it.
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    g_signalsSeen = 1;
    int saved = errno;
    char b = static_cast<char>(sig);
    ssize_t ignored = write(g_signalPipe[1], &b, 1); // a full pipe already carries the news
    (void)ignored;
    errno = saved;
}

void InstallSignalPipe() {
    if (g_signalPipe[0] < 0) {
        if (pipe2(g_signalPipe, O_NONBLOCK | O_CLOEXEC) != 0) return;
    }
    g_signalsSeen = 0;
    struct sigaction sa {};
    sa.sa_handler = OnTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

// ---- X errors: none of them ends the program
// -----------------------------------------------------

bool g_catchErrors = false;
int g_caughtError = 0;

int OnXError(XlibDisplay* dpy, XErrorEvent* e) {
    if (g_catchErrors) {
        g_caughtError = e->error_code;
        return 0;
    }
    if (std::getenv("MIREVO_X11_DEBUG")) {
        char text[128];
        XGetErrorText(dpy, e->error_code, text, sizeof text);
        std::fprintf(stderr, "mirevo: X error %s (request %d)\n", text, e->request_code);
    }
    return 0;
}

int OnXIOError(XlibDisplay*) {
    return 0;
} // the exit handler below decides what happens

// ---- CP932 <-> UTF-8 at the edge ---------------------------------------------------------------

std::string Cp932ToUtf8(const char* text) {
    if (!text) return {};
    std::string out;
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return text;
    size_t inLeft = std::strlen(text);
    char* in = const_cast<char*>(text);
    std::vector<char> buf(inLeft * 3 + 4);
    while (inLeft > 0) {
        char* o = buf.data();
        size_t outLeft = buf.size();
        size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
        out.append(buf.data(), buf.size() - outLeft);
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            // A byte that is no CP932: shown as a replacement mark, the rest still converted.
            out += "\xEF\xBF\xBD";
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return out;
}

int FloorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

struct Rect {
    int x, y, w, h;
};

// One platform window shown on the X screen, and the pixels that repaint it.
struct XWin {
    HWND hwnd;
    DisplayWindowInfo info{};
    std::string title;
    Window window = 0;
    bool mapped = false;   // we asked for it to be shown
    bool viewable = false; // the server says it is mapped
    bool wmIconic = false; // the desktop iconified it on its own
    Window parent = 0;     // the root, or a window manager's frame
    // Scaled pixels, window-sized, in the server's format.
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool useShm = false;
    int shmPending = 0;
    int srcW = 0, srcH = 0; // the platform surface size the image holds
    std::vector<RECT> exposed;
    // Positions we asked for ourselves, so that their ConfigureNotify is not taken for the
    // desktop's.
    std::vector<std::pair<int, int>> ownMoves;
};

class X11Display final : public X11DisplayBackend {
  public:
    X11Display(XlibDisplay* dpy, int scale) : dpy_(dpy), scale_(scale) {}
    ~X11Display() override;

    bool Init(std::string* error);

    SIZE ScreenSize() override;
    RECT WorkArea() override;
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

    void SetInputSink(DisplayInputSink* sink) override { sink_ = sink ? sink : &g_userSink; }
    // Every call to USER goes through here, so that WaitEvents knows whether anything arrived.
    DisplayInputSink* Sink() {
        ++delivered_;
        return sink_;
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
    XWin* Find(HWND hwnd);
    XWin* FindX(Window w);
    XWin& Get(HWND hwnd);
    void CreateXWindow(XWin& w);
    void DestroyXWindow(XWin& w);
    void SetProperties(XWin& w);
    void SetTitle(XWin& w);
    void SetIconProperty(XWin& w);
    void PlaceWindow(XWin& w);
    bool EnsureImage(XWin& w, int srcW, int srcH);
    void FreeImage(XWin& w);
    void WaitShmIdle(XWin& w);
    void CopyRect(XWin& w, const Surface& s, const RECT& r);
    void PutRect(XWin& w, const RECT& r);
    RECT ChangedPart(const XWin& w, const Surface& s, const RECT& r) const;
    void FocusSomething(Window except);
    void UpdateScreenInfo();
    bool WmSupports(Atom a);
    void HandleEvent(XEvent& ev);
    void HandleConfigure(XWin& w, XConfigureEvent& ev);
    void HandleWmState(XWin& w);
    void HandleKey(XKeyEvent& ev);
    void DrainEvents();
    void EndSessionOnce();
    // Sends what Xlib has buffered. Each flush also reads the socket, so the wait flushes only
    // when a request was made since the last one.
    void Flush() {
        XFlush(dpy_);
        flushedRequest_ = NextRequest(dpy_);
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
    bool directPixels_ = false; // 32-bit 0x00RRGGBB in host order: copied as they are
    int shmEventBase_ = -1;
    bool shmAvailable_ = false;
    bool dead_ = false;
    bool sessionEnded_ = false;
    bool haveWm_ = false;
    std::vector<Atom> wmSupported_;
    SIZE screen_px_{};
    RECT workArea_{};
    DisplayInputSink* sink_ = &g_userSink;
    unsigned long delivered_ = 0;
    unsigned long flushedRequest_ = 0;
    std::map<uint16_t, std::unique_ptr<XWin>> wins_;
    std::map<int, Cursor> cursors_;
    int cursorId_ = 32512;
    Window focused_ = 0;  // the X window that has the keyboard focus, as far as we know
    Window grabbing_ = 0; // the drop-down that holds the pointer grab
    struct Icon {
        std::vector<unsigned long> data; // _NET_WM_ICON: width, height, ARGB
    };
    std::map<uint16_t, Icon> icons_;

    Atom aProtocols_, aDeleteWindow_, aPing_, aNetWmName_, aUtf8_, aNetWmPid_, aNetWmIcon_,
        aMotifHints_, aWmState_, aNetWorkArea_, aNetSupported_, aNetSupportingCheck_,
        aNetMoveResize_, aWindowType_, aTypeNormal_, aTypeDialog_, aTypeMenu_, aNetIconName_;
};

X11Display* g_ioErrorTarget = nullptr;

void OnXIOErrorExit(XlibDisplay*, void* data) {
    // The server went away: remember it and go back to the caller instead of exiting.
    static_cast<X11Display*>(data)->MarkDead();
}

X11Display::~X11Display() {
    if (!dead_) {
        for (auto& [h, w] : wins_) {
            FreeImage(*w);
            if (w->window) XDestroyWindow(dpy_, w->window);
        }
        for (auto& [id, c] : cursors_)
            XFreeCursor(dpy_, c);
        XCloseDisplay(dpy_);
    } else {
        for (auto& [h, w] : wins_) {
            if (w->useShm && w->shm.shmaddr) shmdt(w->shm.shmaddr);
            if (w->image) {
                w->image->data = nullptr;
                XFree(w->image);
            }
        }
    }
    if (g_ioErrorTarget == this) g_ioErrorTarget = nullptr;
}

bool X11Display::Init(std::string* error) {
    screen_ = DefaultScreen(dpy_);
    root_ = RootWindow(dpy_, screen_);
    XSetErrorHandler(OnXError);
    XSetIOErrorHandler(OnXIOError);
    XSetIOErrorExitHandler(dpy_, OnXIOErrorExit, this);
    g_ioErrorTarget = this;

    visual_ = DefaultVisual(dpy_, screen_);
    depth_ = DefaultDepth(dpy_, screen_);
    colormap_ = DefaultColormap(dpy_, screen_);
    if (visual_->c_class != TrueColor) {
        XVisualInfo vi;
        if (!XMatchVisualInfo(dpy_, screen_, 24, TrueColor, &vi)) {
            if (error) *error = "the X display has no true-colour visual";
            return false;
        }
        visual_ = vi.visual;
        depth_ = vi.depth;
        colormap_ = XCreateColormap(dpy_, root_, visual_, AllocNone);
    }

    auto atom = [&](const char* n) { return XInternAtom(dpy_, n, False); };
    aProtocols_ = atom("WM_PROTOCOLS");
    aDeleteWindow_ = atom("WM_DELETE_WINDOW");
    aPing_ = atom("_NET_WM_PING");
    aNetWmName_ = atom("_NET_WM_NAME");
    aNetIconName_ = atom("_NET_WM_ICON_NAME");
    aUtf8_ = atom("UTF8_STRING");
    aNetWmPid_ = atom("_NET_WM_PID");
    aNetWmIcon_ = atom("_NET_WM_ICON");
    aMotifHints_ = atom("_MOTIF_WM_HINTS");
    aWmState_ = atom("WM_STATE");
    aNetWorkArea_ = atom("_NET_WORKAREA");
    aNetSupported_ = atom("_NET_SUPPORTED");
    aNetSupportingCheck_ = atom("_NET_SUPPORTING_WM_CHECK");
    aNetMoveResize_ = atom("_NET_WM_MOVERESIZE");
    aWindowType_ = atom("_NET_WM_WINDOW_TYPE");
    aTypeNormal_ = atom("_NET_WM_WINDOW_TYPE_NORMAL");
    aTypeDialog_ = atom("_NET_WM_WINDOW_TYPE_DIALOG");
    aTypeMenu_ = atom("_NET_WM_WINDOW_TYPE_DROPDOWN_MENU");

    int major, minor;
    Bool pixmaps;
    if (XShmQueryVersion(dpy_, &major, &minor, &pixmaps)) {
        shmAvailable_ = true;
        shmEventBase_ = XShmGetEventBase(dpy_);
    }
    // Auto-repeat as presses only, as the platform's keyboard repeats.
    XkbSetDetectableAutoRepeat(dpy_, True, nullptr);
    XSelectInput(dpy_, root_, PropertyChangeMask | StructureNotifyMask);
    UpdateScreenInfo();
    return true;
}

// ---- Screen and desktop
// ---------------------------------------------------------------------------

void X11Display::UpdateScreenInfo() {
    int w = DisplayWidth(dpy_, screen_), h = DisplayHeight(dpy_, screen_);
    screen_px_ = SIZE{w / scale_, h / scale_};
    workArea_ = RECT{0, 0, screen_px_.cx, screen_px_.cy};
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy_, root_, aNetWorkArea_, 0, 4, False, XA_CARDINAL, &type, &format, &n,
                           &after, &data) == Success &&
        data && format == 32 && n >= 4) {
        long* v = reinterpret_cast<long*>(data);
        RECT wa{static_cast<int>(v[0]) / scale_, static_cast<int>(v[1]) / scale_,
                static_cast<int>(v[0] + v[2]) / scale_, static_cast<int>(v[1] + v[3]) / scale_};
        if (!RectIsEmpty(wa))
            workArea_ = RectIntersection(wa, RECT{0, 0, screen_px_.cx, screen_px_.cy});
    }
    if (data) XFree(data);

    // Is a window manager there, and what does it support?
    haveWm_ = false;
    wmSupported_.clear();
    data = nullptr;
    if (XGetWindowProperty(dpy_, root_, aNetSupportingCheck_, 0, 1, False, XA_WINDOW, &type,
                           &format, &n, &after, &data) == Success &&
        data && n == 1)
        haveWm_ = true;
    if (data) XFree(data);
    if (!haveWm_) {
        // An ICCCM manager without the extended hints still redirects the root's substructure.
        XWindowAttributes ra;
        if (XGetWindowAttributes(dpy_, root_, &ra) &&
            (ra.all_event_masks & SubstructureRedirectMask))
            haveWm_ = true;
    }
    data = nullptr;
    if (XGetWindowProperty(dpy_, root_, aNetSupported_, 0, 1024, False, XA_ATOM, &type, &format, &n,
                           &after, &data) == Success &&
        data && format == 32) {
        Atom* a = reinterpret_cast<Atom*>(data);
        wmSupported_.assign(a, a + n);
    }
    if (data) XFree(data);
}

bool X11Display::WmSupports(Atom a) {
    for (Atom s : wmSupported_)
        if (s == a) return haveWm_;
    return false;
}

SIZE X11Display::ScreenSize() {
    return screen_px_;
}
RECT X11Display::WorkArea() {
    return workArea_;
}

// ---- Windows ------------------------------------------------------------------------------------

XWin* X11Display::Find(HWND hwnd) {
    auto it = wins_.find(hwnd);
    return it == wins_.end() ? nullptr : it->second.get();
}

XWin* X11Display::FindX(Window x) {
    if (!x) return nullptr;
    for (auto& [h, w] : wins_)
        if (w->window == x) return w.get();
    return nullptr;
}

XWin& X11Display::Get(HWND hwnd) {
    auto& p = wins_[hwnd];
    if (!p) {
        p = std::make_unique<XWin>();
        p->hwnd = hwnd;
        p->info.hwnd = hwnd;
    }
    return *p;
}

void X11Display::CreateXWindow(XWin& w) {
    const RECT& r = w.info.screenRect;
    int width = std::max(1, (r.right - r.left) * scale_);
    int height = std::max(1, (r.bottom - r.top) * scale_);
    XSetWindowAttributes a{};
    a.background_pixmap = None; // no flash of a background: the kept pixels repaint it
    a.border_pixel = 0;
    a.colormap = colormap_;
    a.override_redirect = w.info.kind == DWK_POPUP;
    a.save_under = w.info.kind == DWK_POPUP;
    a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                   KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask |
                   PropertyChangeMask;
    w.window = XCreateWindow(dpy_, root_, r.left * scale_, r.top * scale_, width, height, 0, depth_,
                             InputOutput, visual_,
                             CWBackPixmap | CWBorderPixel | CWColormap | CWOverrideRedirect |
                                 CWSaveUnder | CWEventMask,
                             &a);
    w.parent = root_;
    w.viewable = false;
    w.mapped = false;
    w.ownMoves.clear();
    SetProperties(w);
    auto it = cursors_.find(cursorId_);
    if (it != cursors_.end()) XDefineCursor(dpy_, w.window, it->second);
}

void X11Display::DestroyXWindow(XWin& w) {
    if (!w.window) return;
    if (grabbing_ == w.window) {
        XUngrabPointer(dpy_, CurrentTime);
        grabbing_ = 0;
    }
    Window old = w.window;
    XDestroyWindow(dpy_, w.window);
    w.window = 0;
    w.shmPending = 0; // completions name the old window; the server has our requests in order
    w.mapped = w.viewable = false;
    if (focused_ == old) {
        focused_ = 0;
        FocusSomething(old);
    }
}

void X11Display::SetProperties(XWin& w) {
    // Class, process, host, protocols.
    XClassHint ch;
    ch.res_name = const_cast<char*>("mirevo");
    ch.res_class = const_cast<char*>("Mirevo");
    XSetClassHint(dpy_, w.window, &ch);
    long pid = getpid();
    XChangeProperty(dpy_, w.window, aNetWmPid_, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        XTextProperty tp;
        char* list[1] = {host};
        if (XStringListToTextProperty(list, 1, &tp)) {
            XSetWMClientMachine(dpy_, w.window, &tp);
            XFree(tp.value);
        }
    }
    Atom protocols[2] = {aDeleteWindow_, aPing_};
    XSetWMProtocols(dpy_, w.window, protocols, 2);

    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(dpy_, w.window, &hints);

    // No decorations: the platform draws the frame itself.
    long motif[5] = {2 /* decorations */, 0, 0, 0, 0};
    XChangeProperty(dpy_, w.window, aMotifHints_, aMotifHints_, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(motif), 5);
    Atom type = w.info.kind == DWK_DIALOG  ? aTypeDialog_
                : w.info.kind == DWK_POPUP ? aTypeMenu_
                                           : aTypeNormal_;
    XChangeProperty(dpy_, w.window, aWindowType_, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    if (w.info.kind == DWK_DIALOG && w.info.owner) {
        XWin* o = Find(w.info.owner);
        if (o && o->window) XSetTransientForHint(dpy_, w.window, o->window);
    }
    PlaceWindow(w);
    SetTitle(w);
    SetIconProperty(w);
}

void X11Display::PlaceWindow(XWin& w) {
    // The platform decides where windows go: say so, so that a window manager keeps the place.
    const RECT& r = w.info.screenRect;
    XSizeHints sh{};
    sh.flags = USPosition | PPosition | USSize | PSize | PWinGravity;
    sh.x = r.left * scale_;
    sh.y = r.top * scale_;
    sh.width = std::max(1, (r.right - r.left) * scale_);
    sh.height = std::max(1, (r.bottom - r.top) * scale_);
    sh.win_gravity = StaticGravity;
    XSetWMNormalHints(dpy_, w.window, &sh);
}

void X11Display::SetTitle(XWin& w) {
    std::string utf8 = Cp932ToUtf8(w.title.c_str());
    auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    XChangeProperty(dpy_, w.window, aNetWmName_, aUtf8_, 8, PropModeReplace, bytes,
                    static_cast<int>(utf8.size()));
    XChangeProperty(dpy_, w.window, aNetIconName_, aUtf8_, 8, PropModeReplace, bytes,
                    static_cast<int>(utf8.size()));
    // WM_NAME for older tools: compound text when the title is not plain Latin-1.
    XTextProperty tp{};
    char* list[1] = {const_cast<char*>(utf8.c_str())};
    if (Xutf8TextListToTextProperty(dpy_, list, 1, XStdICCTextStyle, &tp) >= Success) {
        XSetWMName(dpy_, w.window, &tp);
        XSetWMIconName(dpy_, w.window, &tp);
        XFree(tp.value);
    } else {
        XChangeProperty(dpy_, w.window, XA_WM_NAME, aUtf8_, 8, PropModeReplace, bytes,
                        static_cast<int>(utf8.size()));
    }
}

void X11Display::SetIconProperty(XWin& w) {
    auto it = icons_.find(w.hwnd);
    if (it == icons_.end()) it = icons_.find(0);
    if (it == icons_.end()) return;
    const auto& d = it->second.data;
    XChangeProperty(dpy_, w.window, aNetWmIcon_, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(d.data()), static_cast<int>(d.size()));
}

void X11Display::SetWindowIcon(HWND hwnd, const Surface& icon, const Surface* mask) {
    if (icon.width <= 0 || icon.height <= 0) return;
    Icon ic;
    ic.data.reserve(2 + static_cast<size_t>(icon.width) * icon.height);
    ic.data.push_back(static_cast<unsigned long>(icon.width));
    ic.data.push_back(static_cast<unsigned long>(icon.height));
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < icon.width; ++x) {
            bool clear = mask && mask->At(x, y) != 0;
            ic.data.push_back(clear ? 0UL : (0xFF000000UL | (icon.At(x, y) & 0xFFFFFFUL)));
        }
    icons_[hwnd] = std::move(ic);
    if (dead_) return;
    for (auto& [h, w] : wins_)
        if (w->window && (hwnd == 0 || h == hwnd)) SetIconProperty(*w);
    Flush();
}

void X11Display::WindowShow(const DisplayWindowInfo& info) {
    if (dead_) return;
    XWin& w = Get(info.hwnd);
    if (w.window && w.info.kind != info.kind) DestroyXWindow(w); // new kind, new X window
    if (!w.window) {
        w.info = info;
        w.title = info.titleCp932 ? info.titleCp932 : "";
        w.info.titleCp932 = nullptr;
        CreateXWindow(w);
    } else {
        WindowUpdate(info); // shown again, perhaps elsewhere or retitled
    }
    w.wmIconic = false;
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(dpy_, w.window, &hints);
    XMapRaised(dpy_, w.window);
    w.mapped = true;
    if (info.kind == DWK_POPUP) {
        // A drop-down sees every click, also outside the program, so that one closes it.
        if (XGrabPointer(dpy_, w.window, True,
                         ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                         GrabModeAsync, None, None, CurrentTime) == GrabSuccess)
            grabbing_ = w.window;
    } else if (!haveWm_) {
        // Nobody else hands out the keyboard: the window shown last gets it.
        XSetInputFocus(dpy_, w.window, RevertToPointerRoot, CurrentTime);
        focused_ = w.window;
    }
    Flush();
}

void X11Display::WindowUpdate(const DisplayWindowInfo& info) {
    if (dead_) return;
    XWin& w = Get(info.hwnd);
    if (w.window && w.info.kind != info.kind) {
        bool wasMapped = w.mapped;
        DestroyXWindow(w);
        if (wasMapped) {
            WindowShow(info);
            return;
        }
    }
    RECT old = w.info.screenRect;
    HWND oldOwner = w.info.owner;
    w.info = info;
    std::string title = info.titleCp932 ? info.titleCp932 : "";
    w.info.titleCp932 = nullptr;
    if (!w.window) {
        w.title = title;
        return;
    }
    const RECT& r = info.screenRect;
    if (old.left != r.left || old.top != r.top || old.right != r.right || old.bottom != r.bottom) {
        PlaceWindow(w);
        XMoveResizeWindow(dpy_, w.window, r.left * scale_, r.top * scale_,
                          std::max(1, (r.right - r.left) * scale_),
                          std::max(1, (r.bottom - r.top) * scale_));
        w.ownMoves.push_back({r.left * scale_, r.top * scale_});
        if (w.ownMoves.size() > 8) w.ownMoves.erase(w.ownMoves.begin());
    }
    if (title != w.title) {
        w.title = title;
        SetTitle(w);
    }
    if (info.owner != oldOwner && info.kind == DWK_DIALOG) {
        XWin* o = info.owner ? Find(info.owner) : nullptr;
        if (o && o->window) XSetTransientForHint(dpy_, w.window, o->window);
    }
    Flush();
}

void X11Display::FocusSomething(Window except) {
    if (haveWm_ || dead_) return;
    // The keyboard goes back to a shown window of the program: a dialog's owner first.
    XWin* best = nullptr;
    for (auto& [h, w] : wins_)
        if (w->window && w->window != except && w->mapped && w->info.kind != DWK_POPUP)
            best = w.get();
    if (best) {
        XSetInputFocus(dpy_, best->window, RevertToPointerRoot, CurrentTime);
        focused_ = best->window;
    }
}

void X11Display::WindowHide(HWND hwnd) {
    if (dead_) return;
    XWin* w = Find(hwnd);
    if (!w || !w->window || !w->mapped) return;
    w->mapped = false;
    if (grabbing_ == w->window) {
        XUngrabPointer(dpy_, CurrentTime);
        grabbing_ = 0;
    }
    if (w->info.kind == DWK_POPUP)
        XUnmapWindow(dpy_, w->window);
    else
        XWithdrawWindow(dpy_, w->window, screen_);
    if (focused_ == w->window) {
        // Prefer the owner, as the platform gives the activation back to it.
        XWin* o = w->info.owner ? Find(w->info.owner) : nullptr;
        focused_ = 0;
        if (o && o->window && o->mapped && !haveWm_) {
            XSetInputFocus(dpy_, o->window, RevertToPointerRoot, CurrentTime);
            focused_ = o->window;
        } else {
            FocusSomething(w->window);
        }
    }
    Flush();
}

void X11Display::WindowDestroy(HWND hwnd) {
    auto it = wins_.find(hwnd);
    if (it == wins_.end()) return;
    if (!dead_) {
        XWin& w = *it->second;
        XWin* o = w.info.owner ? Find(w.info.owner) : nullptr;
        bool hadFocus = w.window && focused_ == w.window;
        FreeImage(w);
        if (hadFocus && o && o->window && o->mapped && !haveWm_) {
            DestroyXWindow(w); // (focus moves to some window; the owner is set just after)
            XSetInputFocus(dpy_, o->window, RevertToPointerRoot, CurrentTime);
            focused_ = o->window;
        } else {
            DestroyXWindow(w);
        }
        Flush();
    }
    wins_.erase(it);
}

// ---- Pixels
// ---------------------------------------------------------------------------------------

void X11Display::FreeImage(XWin& w) {
    if (!w.image) return;
    if (w.useShm) {
        if (!dead_) XShmDetach(dpy_, &w.shm);
        shmdt(w.shm.shmaddr);
        w.image->data = nullptr;
        XDestroyImage(w.image);
    } else {
        XDestroyImage(w.image); // frees the pixel buffer too
    }
    w.image = nullptr;
    w.useShm = false;
    w.shmPending = 0;
    w.shm = XShmSegmentInfo{};
    w.srcW = w.srcH = 0;
}

bool X11Display::EnsureImage(XWin& w, int srcW, int srcH) {
    if (w.image && w.srcW == srcW && w.srcH == srcH) return false;
    FreeImage(w);
    if (srcW <= 0 || srcH <= 0) return false;
    unsigned iw = static_cast<unsigned>(srcW * scale_), ih = static_cast<unsigned>(srcH * scale_);
    if (shmAvailable_) {
        XImage* img = XShmCreateImage(dpy_, visual_, depth_, ZPixmap, nullptr, &w.shm, iw, ih);
        if (img) {
            w.shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(img->bytes_per_line) * ih,
                                 IPC_CREAT | 0600);
            if (w.shm.shmid >= 0) {
                w.shm.shmaddr = img->data = static_cast<char*>(shmat(w.shm.shmid, nullptr, 0));
                w.shm.readOnly = False;
                if (w.shm.shmaddr != reinterpret_cast<char*>(-1)) {
                    // A server elsewhere on the network cannot attach: find out once, here.
                    g_catchErrors = true;
                    g_caughtError = 0;
                    XShmAttach(dpy_, &w.shm);
                    XSync(dpy_, False);
                    g_catchErrors = false;
                    shmctl(w.shm.shmid, IPC_RMID, nullptr); // gone with the last user
                    if (g_caughtError == 0 && !dead_) {
                        w.image = img;
                        w.useShm = true;
                    } else {
                        shmdt(w.shm.shmaddr);
                        shmAvailable_ = false;
                    }
                } else {
                    shmctl(w.shm.shmid, IPC_RMID, nullptr);
                    shmAvailable_ = false;
                }
            } else {
                shmAvailable_ = false;
            }
            if (!w.image) {
                img->data = nullptr;
                XDestroyImage(img);
                w.shm = XShmSegmentInfo{};
            }
        }
    }
    if (!w.image) {
        XImage* img = XCreateImage(dpy_, visual_, depth_, ZPixmap, 0, nullptr, iw, ih, 32, 0);
        if (!img) return false;
        img->data = static_cast<char*>(std::calloc(static_cast<size_t>(img->bytes_per_line), ih));
        if (!img->data) {
            XDestroyImage(img);
            return false;
        }
        w.image = img;
    }
    XImage* img = w.image;
    directPixels_ = img->bits_per_pixel == 32 && img->red_mask == 0xFF0000 &&
                    img->green_mask == 0xFF00 && img->blue_mask == 0xFF &&
                    img->byte_order == (ImageByteOrder(dpy_) == LSBFirst ? LSBFirst : MSBFirst) &&
                    ((img->byte_order == LSBFirst) == (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__));
    w.srcW = srcW;
    w.srcH = srcH;
    return true;
}

void X11Display::WaitShmIdle(XWin& w) {
    // The server reads a shared image after our request: wait for its word before writing again.
    struct Match {
        int type;
        Window window;
    } m{shmEventBase_ + ShmCompletion, w.window};
    auto pred = [](XlibDisplay*, XEvent* ev, XPointer arg) -> Bool {
        auto* mm = reinterpret_cast<Match*>(arg);
        return ev->type == mm->type &&
               reinterpret_cast<XShmCompletionEvent*>(ev)->drawable == mm->window;
    };
    int waits = 0;
    while (w.shmPending > 0 && !dead_) {
        XEvent ev;
        if (XCheckIfEvent(dpy_, &ev, pred, reinterpret_cast<XPointer>(&m))) {
            --w.shmPending;
            continue;
        }
        Flush();
        pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
        if (poll(&p, 1, 100) == 0 && ++waits > 20) {
            w.shmPending = 0; // the server is stuck; better a torn frame than a hang
            break;
        }
    }
}

void X11Display::CopyRect(XWin& w, const Surface& s, const RECT& r) {
    XImage* img = w.image;
    const int k = scale_;
    for (int y = r.top; y < r.bottom; ++y) {
        const uint32_t* src = s.Row(y);
        for (int dy = 0; dy < k; ++dy) {
            int iy = y * k + dy;
            if (directPixels_) {
                auto* dst = reinterpret_cast<uint32_t*>(img->data + static_cast<size_t>(iy) *
                                                                        img->bytes_per_line);
                if (k == 1) {
                    std::memcpy(dst + r.left, src + r.left, sizeof(uint32_t) * (r.right - r.left));
                } else {
                    uint32_t* d = dst + r.left * k;
                    for (int x = r.left; x < r.right; ++x)
                        for (int dx = 0; dx < k; ++dx)
                            *d++ = src[x];
                }
            } else {
                for (int x = r.left; x < r.right; ++x) {
                    uint32_t p = src[x];
                    auto chan = [](uint32_t v, unsigned long mask) {
                        if (!mask) return 0UL;
                        int shift = __builtin_ctzl(mask);
                        unsigned long bits = mask >> shift;
                        return ((static_cast<unsigned long>(v) * bits + 127) / 255) << shift;
                    };
                    unsigned long px = chan((p >> 16) & 0xFF, img->red_mask) |
                                       chan((p >> 8) & 0xFF, img->green_mask) |
                                       chan(p & 0xFF, img->blue_mask);
                    for (int dx = 0; dx < k; ++dx)
                        XPutPixel(img, x * k + dx, iy, px);
                }
            }
        }
    }
}

// Below this many bytes a rectangle goes through the socket: a shared-memory put must be followed
// by the server's completion event before the image is written again, and that event wakes the
// program once more on every clock tick, which costs more than copying a text cell.
constexpr size_t kShmMinBytes = 64 * 1024;

void X11Display::PutRect(XWin& w, const RECT& r) {
    int x = r.left * scale_, y = r.top * scale_;
    unsigned width = static_cast<unsigned>((r.right - r.left) * scale_);
    unsigned height = static_cast<unsigned>((r.bottom - r.top) * scale_);
    GC gc = DefaultGC(dpy_, screen_);
    if (w.useShm && static_cast<size_t>(width) * height * 4 >= kShmMinBytes) {
        XShmPutImage(dpy_, w.window, gc, w.image, x, y, x, y, width, height, True);
        ++w.shmPending;
    } else {
        XPutImage(dpy_, w.window, gc, w.image, x, y, x, y, width, height);
    }
}

// The part of `r` where the surface differs from the kept image, which holds what the server was
// sent (or is repainted from on exposure). Only when the image holds the surface's pixels as they
// are; otherwise all of `r`.
RECT X11Display::ChangedPart(const XWin& w, const Surface& s, const RECT& r) const {
    if (!directPixels_ || scale_ != 1 || !w.image) return r;
    const XImage* img = w.image;
    int left = r.right, top = r.bottom, right = r.left, bottom = r.top;
    for (int y = r.top; y < r.bottom; ++y) {
        const uint32_t* src = s.Row(y);
        const auto* kept = reinterpret_cast<const uint32_t*>(img->data + static_cast<size_t>(y) *
                                                                             img->bytes_per_line);
        int x0 = r.left, x1 = r.right;
        // Sixteen pixels at a time first: most of a redrawn row is the same.
        constexpr int kRun = 16;
        while (x1 - x0 >= kRun && std::memcmp(src + x0, kept + x0, kRun * 4) == 0)
            x0 += kRun;
        while (x0 < x1 && src[x0] == kept[x0])
            ++x0;
        if (x0 == x1) continue;
        while (x1 - x0 >= kRun && std::memcmp(src + x1 - kRun, kept + x1 - kRun, kRun * 4) == 0)
            x1 -= kRun;
        while (src[x1 - 1] == kept[x1 - 1])
            --x1;
        left = std::min(left, x0);
        right = std::max(right, x1);
        top = std::min(top, y);
        bottom = y + 1;
    }
    return top < bottom ? RECT{left, top, right, bottom} : RECT{0, 0, 0, 0};
}

void X11Display::Present(HWND hwnd, const Surface& pixels, const Region& dirty) {
    if (dead_) return;
    XWin& w = Get(hwnd);
    if (pixels.width <= 0 || pixels.height <= 0) return;
    RECT all{0, 0, pixels.width, pixels.height};
    // At most 32 rectangles, or their bounds: kept on the stack, since this runs every second.
    constexpr size_t kMaxRects = 32;
    RECT rects[kMaxRects];
    size_t count = 0;
    if (EnsureImage(w, pixels.width, pixels.height)) {
        rects[count++] = all; // a new image starts with every pixel
    } else {
        for (const RECT& r : dirty.Rects()) {
            RECT c = RectIntersection(r, all);
            if (RectIsEmpty(c)) continue;
            if (count == kMaxRects) {
                rects[0] = RectIntersection(dirty.Bounds(), all);
                count = 1;
                break;
            }
            rects[count++] = c;
        }
        // Only what differs from the pixels already sent: a text cell drawn again each second
        // sends the digits that changed, and an unchanged one sends nothing.
        size_t kept = 0;
        for (size_t i = 0; i < count; ++i)
            if (RECT c = ChangedPart(w, pixels, rects[i]); !RectIsEmpty(c)) rects[kept++] = c;
        count = kept;
    }
    if (!w.image || count == 0) return;
    if (w.useShm) WaitShmIdle(w);
    for (size_t i = 0; i < count; ++i)
        CopyRect(w, pixels, rects[i]);
    if (w.window && w.viewable) {
        for (size_t i = 0; i < count; ++i)
            PutRect(w, rects[i]);
        Flush();
    }
}

// ---- Bell, cursors, desktop moves ---------------------------------------------------------------

void X11Display::Beep() {
    if (dead_) return;
    XBell(dpy_, 0);
    Flush();
}

void X11Display::SetCursorShape(int cursorId) {
    if (dead_ || cursorId == cursorId_) return;
    unsigned shape;
    switch (cursorId) {
    case 32513: shape = XC_xterm; break;
    case 32514: shape = XC_watch; break;
    case 32515: shape = XC_crosshair; break;
    case 32516: shape = XC_sb_up_arrow; break;
    case 32640:
    case 32646: shape = XC_fleur; break;
    case 32641: shape = XC_icon; break;
    case 32642: shape = XC_bottom_right_corner; break;
    case 32643: shape = XC_bottom_left_corner; break;
    case 32644: shape = XC_sb_h_double_arrow; break;
    case 32645: shape = XC_sb_v_double_arrow; break;
    default:
        shape = XC_left_ptr;
        cursorId = 32512;
        break;
    }
    cursorId_ = cursorId;
    Cursor& c = cursors_[cursorId];
    if (!c) c = XCreateFontCursor(dpy_, shape);
    for (auto& [h, w] : wins_)
        if (w->window) XDefineCursor(dpy_, w->window, c);
    Flush();
}

bool X11Display::BeginDesktopMove(HWND hwnd, int screenX, int screenY) {
    if (dead_ || !WmSupports(aNetMoveResize_)) return false;
    XWin* w = Find(hwnd);
    if (!w || !w->window || !w->viewable || w->info.kind == DWK_POPUP) return false;
    // The press holds an implicit grab; the window manager needs the pointer for itself.
    XUngrabPointer(dpy_, CurrentTime);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w->window;
    ev.xclient.message_type = aNetMoveResize_;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = screenX * scale_;
    ev.xclient.data.l[1] = screenY * scale_;
    ev.xclient.data.l[2] = 8; // _NET_WM_MOVERESIZE_MOVE
    ev.xclient.data.l[3] = Button1;
    ev.xclient.data.l[4] = 1; // a normal application
    XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    Flush();
    return true;
}

// ---- Events
// ---------------------------------------------------------------------------------------

void X11Display::HandleConfigure(XWin& w, XConfigureEvent& ev) {
    int x = ev.x, y = ev.y;
    if (!ev.send_event && w.parent != root_) {
        // Inside a window manager's frame: where are we on the screen?
        Window child;
        if (!XTranslateCoordinates(dpy_, w.window, root_, 0, 0, &x, &y, &child)) return;
    }
    for (auto it = w.ownMoves.begin(); it != w.ownMoves.end(); ++it)
        if (it->first == x && it->second == y) {
            w.ownMoves.erase(w.ownMoves.begin(), it + 1);
            return;
        }
    int px = FloorDiv(x, scale_), py = FloorDiv(y, scale_);
    if (px == w.info.screenRect.left && py == w.info.screenRect.top) return;
    if (w.info.kind == DWK_POPUP) return;
    Sink()->MoveRequest(w.hwnd, px, py);
}

void X11Display::HandleWmState(XWin& w) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    long state = -1;
    if (XGetWindowProperty(dpy_, w.window, aWmState_, 0, 2, False, aWmState_, &type, &format, &n,
                           &after, &data) == Success &&
        data && n >= 1)
        state = reinterpret_cast<long*>(data)[0];
    if (data) XFree(data);
    if (state == IconicState && w.mapped && !w.wmIconic && w.info.kind != DWK_POPUP) {
        // The desktop iconified the window: the program minimises it its own way.
        w.wmIconic = true;
        if (w.info.kind != DWK_ICON) Sink()->MinimizeRequest(w.hwnd);
    } else if (state == NormalState && w.wmIconic) {
        w.wmIconic = false;
        Sink()->RestoreRequest(w.hwnd);
    }
}

void X11Display::HandleKey(XKeyEvent& ev) {
    char text[32];
    KeySym ks = 0;
    int n = XLookupString(&ev, text, sizeof text, &ks, nullptr);
    KeySym base = XLookupKeysym(&ev, 0);
    // Keypad keys follow Num Lock; every other key is named by its unshifted symbol.
    bool keypad = IsKeypadKey(base) || IsKeypadKey(ks);
    int vk = X11KeysymToVirtualKey(keypad ? ks : base);
    if (!vk) vk = X11KeysymToVirtualKey(ks);
    if (!vk) return;
    char ch[3] = {};
    bool typed = false;
    if (ev.type == KeyPress) {
        if (n == 1 && static_cast<unsigned char>(text[0]) < 0x80 && text[0] != 0x7F) {
            ch[0] = text[0]; // ASCII, including the control characters of Ctrl+letter
            typed = true;
        } else {
            typed = X11KeysymToCp932(ks, ch);
        }
        if (vk == VK_DELETE) typed = false; // Delete types nothing on the platform
    }
    Sink()->Key(ev.type == KeyPress, vk, typed ? ch : nullptr);
}

void X11Display::HandleEvent(XEvent& ev) {
    if (shmEventBase_ >= 0 && ev.type == shmEventBase_ + ShmCompletion) {
        XWin* w = FindX(reinterpret_cast<XShmCompletionEvent*>(&ev)->drawable);
        if (w && w->shmPending > 0) --w->shmPending;
        return;
    }
    if (ev.xany.window == root_) {
        if (ev.type == PropertyNotify && ev.xproperty.atom == aNetWorkArea_) {
            UpdateScreenInfo();
            Sink()->ScreenChanged();
        } else if (ev.type == PropertyNotify && ev.xproperty.atom == aNetSupportingCheck_) {
            UpdateScreenInfo();
        } else if (ev.type == ConfigureNotify) {
            XWindowAttributes ra;
            XGetWindowAttributes(dpy_, root_, &ra);
            // Xlib keeps the screen size of the connection's start: follow a resized root.
            if (ra.width / scale_ != screen_px_.cx || ra.height / scale_ != screen_px_.cy) {
                ScreenOfDisplay(dpy_, screen_)->width = ra.width;
                ScreenOfDisplay(dpy_, screen_)->height = ra.height;
                UpdateScreenInfo();
                Sink()->ScreenChanged();
            }
        }
        return;
    }
    XWin* w = FindX(ev.xany.window);
    switch (ev.type) {
    case Expose: {
        if (!w) return;
        RECT r{FloorDiv(ev.xexpose.x, scale_), FloorDiv(ev.xexpose.y, scale_),
               (ev.xexpose.x + ev.xexpose.width + scale_ - 1) / scale_,
               (ev.xexpose.y + ev.xexpose.height + scale_ - 1) / scale_};
        w->exposed.push_back(r);
        if (ev.xexpose.count == 0 && w->image) {
            RECT all{0, 0, w->srcW, w->srcH};
            if (w->useShm) WaitShmIdle(*w);
            for (const RECT& e : w->exposed) {
                RECT c = RectIntersection(e, all);
                if (!RectIsEmpty(c)) PutRect(*w, c);
            }
            w->exposed.clear();
        } else if (ev.xexpose.count == 0) {
            w->exposed.clear();
        }
        return;
    }
    case ButtonPress:
    case ButtonRelease: {
        int b = ev.xbutton.button;
        int button = b == Button1 ? 0 : b == Button3 ? 1 : b == Button2 ? 2 : -1;
        if (button < 0) return; // wheels: the platform has none
        int x, y;
        if (w) {
            x = ToPlatformX(*w, ev.xbutton.x);
            y = ToPlatformY(*w, ev.xbutton.y);
        } else {
            x = FloorDiv(ev.xbutton.x_root, scale_);
            y = FloorDiv(ev.xbutton.y_root, scale_);
        }
        Sink()->MouseButton(button, ev.type == ButtonPress, x, y);
        return;
    }
    case MotionNotify: {
        // Only the latest position of a burst matters.
        while (XEventsQueued(dpy_, QueuedAlready) > 0) {
            XEvent next;
            XPeekEvent(dpy_, &next);
            if (next.type != MotionNotify) break;
            XNextEvent(dpy_, &ev);
        }
        XWin* mw = FindX(ev.xmotion.window);
        int x, y;
        if (mw) {
            x = ToPlatformX(*mw, ev.xmotion.x);
            y = ToPlatformY(*mw, ev.xmotion.y);
        } else {
            x = FloorDiv(ev.xmotion.x_root, scale_);
            y = FloorDiv(ev.xmotion.y_root, scale_);
        }
        Sink()->MouseMove(x, y);
        return;
    }
    case KeyPress:
    case KeyRelease: HandleKey(ev.xkey); return;
    case FocusIn:
    case FocusOut: {
        if (!w) return;
        const XFocusChangeEvent& f = ev.xfocus;
        if (f.mode == NotifyGrab || f.mode == NotifyUngrab) return;
        if (f.detail == NotifyPointer || f.detail == NotifyInferior) return;
        if (ev.type == FocusIn)
            focused_ = w->window;
        else if (focused_ == w->window)
            focused_ = 0;
        Sink()->Activate(w->hwnd, ev.type == FocusIn);
        return;
    }
    case ClientMessage: {
        if (!w || ev.xclient.message_type != aProtocols_) return;
        Atom what = static_cast<Atom>(ev.xclient.data.l[0]);
        if (what == aDeleteWindow_) {
            Sink()->CloseRequest(w->hwnd);
        } else if (what == aPing_) {
            XEvent reply = ev;
            reply.xclient.window = root_;
            XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask,
                       &reply);
        }
        return;
    }
    case MapNotify:
        if (w) w->viewable = true;
        return;
    case UnmapNotify:
        if (w) w->viewable = false;
        return;
    case ReparentNotify:
        if (w) w->parent = ev.xreparent.parent;
        return;
    case ConfigureNotify:
        if (w) HandleConfigure(*w, ev.xconfigure);
        return;
    case PropertyNotify:
        if (w && ev.xproperty.atom == aWmState_) HandleWmState(*w);
        return;
    default: return;
    }
}

void X11Display::DrainEvents() {
    while (!dead_ && XPending(dpy_) > 0) {
        XEvent ev;
        XNextEvent(dpy_, &ev);
        if (dead_) break;
        HandleEvent(ev);
    }
}

void X11Display::EndSessionOnce() {
    if (sessionEnded_) return;
    sessionEnded_ = true;
    Sink()->EndSession();
}

long NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

bool X11Display::WaitEvents(int timeoutMs) {
    if (dead_) {
        EndSessionOnce();
        // Nothing to wait for on the screen any more; still no busy loop for a caller that asks.
        if (timeoutMs > 0) poll(nullptr, 0, timeoutMs);
        return false;
    }
    // Events that reach nobody (our own images' completions, other clients' properties) do not
    // end the wait: only input, desktop requests and the timeout do.
    const unsigned long before = delivered_;
    const long deadline = timeoutMs > 0 ? NowMs() + timeoutMs : 0;
    DrainEvents();
    pollfd fds[2] = {{ConnectionNumber(dpy_), POLLIN, 0}, {g_signalPipe[0], POLLIN, 0}};
    while (delivered_ == before && !dead_) {
        int wait = timeoutMs < 0 ? -1 : timeoutMs == 0 ? 0 : static_cast<int>(deadline - NowMs());
        if (timeoutMs > 0 && wait <= 0) break;
        if (NextRequest(dpy_) != flushedRequest_) Flush();
        int r = poll(fds, g_signalPipe[0] >= 0 ? 2 : 1, wait);
        if (r < 0 && errno == EINTR) continue; // the signal's byte is in the pipe by now
        if (r <= 0) break;
        if (fds[1].revents & POLLIN) {
            char buf[16];
            while (read(g_signalPipe[0], buf, sizeof buf) > 0) {
            }
            EndSessionOnce();
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            // Reading finds a closed connection too (the IO error marks us dead).
            XEventsQueued(dpy_, QueuedAfterReading);
            DrainEvents();
        }
        if (timeoutMs == 0) break;
    }
    if (dead_) {
        EndSessionOnce();
        return false;
    }
    return true;
}

int DecideScale(XlibDisplay* dpy, int requested) {
    if (requested > 0) return std::min(requested, 8);
    int s = DefaultScreen(dpy);
    int mm = DisplayWidthMM(dpy, s);
    if (mm > 0) {
        double dpi = DisplayWidth(dpy, s) * 25.4 / mm;
        if (dpi > 192.0 * 1.05) return 2;
    }
    return 1;
}

} // namespace

DisplayBackend* CreateX11Display(const char* displayName, int scale, std::string* error) {
    const char* name = displayName && *displayName ? displayName : std::getenv("DISPLAY");
    if (!name || !*name) {
        if (error)
            *error = "no X display: DISPLAY is not set (set DISPLAY, pass --display, or run with "
                     "--headless)";
        return nullptr;
    }
    XlibDisplay* dpy = XOpenDisplay(name);
    if (!dpy) {
        if (error)
            *error = std::string("cannot open the X display \"") + name +
                     "\" (check DISPLAY, or run with --headless)";
        return nullptr;
    }
    auto* d = new X11Display(dpy, DecideScale(dpy, scale));
    if (!d->Init(error)) {
        delete d;
        return nullptr;
    }
    InstallSignalPipe();
    return d;
}
