// The X11 display backend.
//
// Every shown top-level platform window is one X window at the platform's place and size (times
// the picture scale). Its pixels are sent from the window's surface itself where the server takes
// them as they are, else from one persistent XImage per window (shared memory where the server
// allows it); Present sends only the changed rectangles, Expose repaints without asking the
// program. Small rectangles go through XCB (x11_present.cpp). Input goes to USER's DisplayInput
// (display.h), or to a test's sink.
//
// Map of the files of this folder:
//   x11_display.cpp  (this file) start-up (Init), the screen, the work area and whether a window
//                    manager runs, signals (a self-pipe polled with the X connection), X errors
//                    (none ends the program), bell and cursors, the wait for events (with the
//                    clock's wake files), the factory
//   x11_internal.h   the window record (XWin) and the X11Display class
//   x11_windows.cpp  window life and naming: X windows per platform window, class, role, title
//                    and hints, show (with or without the keyboard) / update / hide / destroy,
//                    where the keyboard goes without a manager
//   x11_icons.cpp    the program's taskbar icon, the live icon of a window minimised through the
//                    manager, shaped icon windows without one
//   x11_present.cpp  pixels: persistent images, shared memory, Present, repainting exposures
//   x11_events.cpp   events: one table from event type to handler, input (buttons, motion, keys
//                    with their modifiers, focus), structure and property changes
//   x11_wm.cpp       the window-manager protocol: its moves, resizes and maximise, WM_STATE and
//                    iconify through it, user time and activation, ping, close, desktop moves
//                    (_NET_WM_MOVERESIZE), other instances' windows
//   x11_keys.cpp     keysyms to virtual keys and CP932
//   x11_scale.cpp    the picture's scale: the choice among the desktop's settings, the XSETTINGS
//                    and resource database readers
//   x11_seen.cpp     whether anybody can see a window (covered, another workspace, the screen
//                    saver, the monitors off), told to USER; exposures held until it has drawn
//   x11_power.cpp    the screen saver and DPMS extensions, apart for their headers' names
#include "display/x11/xlib.h"

#include "display/x11/x11_internal.h"
#include "display/x11/x11_scale.h"
#include "display/x11/x11_startup.h"

#include <X11/keysym.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

namespace x11 {

const char* const kRoleMain = "main";
const char* const kRoleIcon = "icon";

bool ErrorTrap::catching = false;
int ErrorTrap::caught = 0;

namespace {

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

// ---- X errors: none of them ends the program ---------------------------------------------------

int OnXError(XlibDisplay* dpy, XErrorEvent* e) {
    if (ErrorTrap::catching) {
        ErrorTrap::caught = e->error_code;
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

X11Display* g_ioErrorTarget = nullptr;

void OnXIOErrorExit(XlibDisplay*, void* data) {
    // The server went away: remember it and go back to the caller instead of exiting.
    static_cast<X11Display*>(data)->MarkDead();
}

} // namespace

// ---- CP932 <-> UTF-8 at the edge ---------------------------------------------------------------

std::string Cp932ToUtf8(const char* text) {
    std::string out;
    if (!text) return out;
    return codec::Cp932ToUtf8(text, &out, codec::BadInput::Replace) ? out : std::string(text);
}

int FloorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

long NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

// ---- Start and end ------------------------------------------------------------------------------

X11Display::~X11Display() {
    if (timerFd_ >= 0) close(timerFd_);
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

    // All the atoms in one round trip (one each would cost a round trip apiece at start-up).
    static constexpr std::pair<const char*, Atom X11Display::*> kAtoms[] = {
        {"WM_PROTOCOLS", &X11Display::aProtocols_},
        {"WM_DELETE_WINDOW", &X11Display::aDeleteWindow_},
        {"_NET_WM_PING", &X11Display::aPing_},
        {"_NET_WM_NAME", &X11Display::aNetWmName_},
        {"_NET_WM_ICON_NAME", &X11Display::aNetIconName_},
        {"UTF8_STRING", &X11Display::aUtf8_},
        {"_NET_WM_PID", &X11Display::aNetWmPid_},
        {"_NET_WM_ICON", &X11Display::aNetWmIcon_},
        {"_MOTIF_WM_HINTS", &X11Display::aMotifHints_},
        {"WM_STATE", &X11Display::aWmState_},
        {"_NET_WORKAREA", &X11Display::aNetWorkArea_},
        {"_NET_SUPPORTED", &X11Display::aNetSupported_},
        {"_NET_SUPPORTING_WM_CHECK", &X11Display::aNetSupportingCheck_},
        {"_NET_WM_MOVERESIZE", &X11Display::aNetMoveResize_},
        {"_NET_WM_WINDOW_TYPE", &X11Display::aWindowType_},
        {"_NET_WM_WINDOW_TYPE_NORMAL", &X11Display::aTypeNormal_},
        {"_NET_WM_WINDOW_TYPE_DIALOG", &X11Display::aTypeDialog_},
        {"_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", &X11Display::aTypeMenu_},
        {"_NET_WM_USER_TIME", &X11Display::aNetWmUserTime_},
        {"_NET_ACTIVE_WINDOW", &X11Display::aNetActiveWindow_},
        {"_NET_WM_STATE", &X11Display::aNetWmState_},
        {"_NET_WM_STATE_MAXIMIZED_HORZ", &X11Display::aMaxHorz_},
        {"_NET_WM_STATE_MAXIMIZED_VERT", &X11Display::aMaxVert_},
        {"WM_WINDOW_ROLE", &X11Display::aWindowRole_},
        {"_NET_CURRENT_DESKTOP", &X11Display::aNetCurrentDesktop_},
        {"_NET_CLIENT_LIST", &X11Display::aNetClientList_},
        {"_NET_WM_STATE_MODAL", &X11Display::aStateModal_},
        {"_NET_WM_STATE_SKIP_TASKBAR", &X11Display::aSkipTaskbar_},
        {"_NET_WM_STATE_SKIP_PAGER", &X11Display::aSkipPager_},
        {"_NET_RESTACK_WINDOW", &X11Display::aNetRestack_},
    };
    char* names[std::size(kAtoms)];
    Atom atoms[std::size(kAtoms)] = {};
    for (size_t i = 0; i < std::size(kAtoms); ++i)
        names[i] = const_cast<char*>(kAtoms[i].first);
    XInternAtoms(dpy_, names, static_cast<int>(std::size(kAtoms)), False, atoms);
    for (size_t i = 0; i < std::size(kAtoms); ++i)
        this->*kAtoms[i].second = atoms[i];
    int shapeEvent, shapeError;
    haveShape_ = XShapeQueryExtension(dpy_, &shapeEvent, &shapeError);

    int major, minor;
    Bool pixmaps;
    if (XShmQueryVersion(dpy_, &major, &minor, &pixmaps)) {
        shmAvailable_ = true;
        shmEventBase_ = XShmGetEventBase(dpy_);
    }
    // Auto-repeat as presses only, as the platform's keyboard repeats.
    XkbSetDetectableAutoRepeat(dpy_, True, nullptr);
    FindAltMask();
    XSelectInput(dpy_, root_, PropertyChangeMask | StructureNotifyMask);
    InitMonitors();
    UpdateScreenInfo();
    InitSeen();
    return true;
}

// Which modifier bit the Alt keys set (Mod1 nearly everywhere, but the keymap says).
void X11Display::FindAltMask() {
    XModifierKeymap* map = XGetModifierMapping(dpy_);
    if (!map) return;
    KeyCode altL = XKeysymToKeycode(dpy_, XK_Alt_L), altR = XKeysymToKeycode(dpy_, XK_Alt_R);
    for (int mod = Mod1MapIndex; mod <= Mod5MapIndex; ++mod)
        for (int k = 0; k < map->max_keypermod; ++k) {
            KeyCode c = map->modifiermap[mod * map->max_keypermod + k];
            if (c && (c == altL || c == altR)) {
                altMask_ = 1u << mod;
                XFreeModifiermap(map);
                return;
            }
        }
    XFreeModifiermap(map);
}

// ---- Screen and desktop -------------------------------------------------------------------------

void X11Display::UpdateScreenInfo() {
    int w = DisplayWidth(dpy_, screen_), h = DisplayHeight(dpy_, screen_);
    screen_px_ = SIZE{w / scale_, h / scale_};
    workArea_ = RECT{0, 0, screen_px_.cx, screen_px_.cy};
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    // _NET_WORKAREA holds one rectangle per desktop: the current desktop's is the one in use.
    long desktop = 0;
    if (XGetWindowProperty(dpy_, root_, aNetCurrentDesktop_, 0, 1, False, XA_CARDINAL, &type,
                           &format, &n, &after, &data) == Success &&
        data && format == 32 && n == 1)
        desktop = std::max(0L, *reinterpret_cast<long*>(data));
    if (data) XFree(data);
    data = nullptr;
    if (XGetWindowProperty(dpy_, root_, aNetWorkArea_, 0, 4 * 64, False, XA_CARDINAL, &type,
                           &format, &n, &after, &data) == Success &&
        data && format == 32 && n >= 4) {
        if (static_cast<unsigned long>(desktop) * 4 + 4 > n) desktop = 0;
        long* v = reinterpret_cast<long*>(data) + desktop * 4;
        RECT wa{static_cast<int>(v[0]) / scale_, static_cast<int>(v[1]) / scale_,
                static_cast<int>(v[0] + v[2]) / scale_, static_cast<int>(v[1] + v[3]) / scale_};
        if (!RectIsEmpty(wa))
            workArea_ = RectIntersection(wa, RECT{0, 0, screen_px_.cx, screen_px_.cy});
    }
    if (data) XFree(data);
    UpdateMonitors();

    // Is a window manager there, and what does it support?
    haveWm_ = false;
    wmNamed_ = false;
    wmSupported_.clear();
    data = nullptr;
    Window check = 0;
    if (XGetWindowProperty(dpy_, root_, aNetSupportingCheck_, 0, 1, False, XA_WINDOW, &type,
                           &format, &n, &after, &data) == Success &&
        data && format == 32 && n == 1)
        check = *reinterpret_cast<Window*>(data);
    if (data) XFree(data);
    data = nullptr;
    // Valid only while the manager's window exists and names itself (a stale one is left behind
    // by a manager that died).
    if (check) {
        ErrorTrap::catching = true;
        ErrorTrap::caught = 0;
        if (XGetWindowProperty(dpy_, check, aNetSupportingCheck_, 0, 1, False, XA_WINDOW, &type,
                               &format, &n, &after, &data) == Success &&
            data && format == 32 && n == 1 && *reinterpret_cast<Window*>(data) == check) {
            haveWm_ = wmNamed_ = true;
            if (check != wmCheck_) XSelectInput(dpy_, check, StructureNotifyMask);
            wmCheck_ = check;
        }
        XSync(dpy_, False);
        ErrorTrap::catching = false;
        if (data) XFree(data);
    }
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

SIZE X11Display::ScreenSize() {
    return screen_px_;
}
RECT X11Display::WorkArea() {
    return workArea_;
}

// ---- Bell and cursors ---------------------------------------------------------------------------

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

// ---- Waiting for events -------------------------------------------------------------------------

// Handles what Xlib already holds, without reading the socket: the events it read while the
// program waited for a reply, or while it flushed.
void X11Display::DrainQueued() {
    while (!dead_ && QLength(dpy_) > 0) {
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

// Each pass: Xlib's queue, then one flush if anything was asked since the last (a flush reads
// the socket too, so the queue is looked at again), then poll; otherwise the socket is read only
// when poll finds it readable. A tick that sent one digit costs one write and one poll.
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
    if (!unfocused_.empty()) {
        std::vector<HWND> unfocused;
        unfocused.swap(unfocused_);
        for (HWND h : unfocused) {
            XWin* w = Find(h);
            if (w && w->window && w->mapped && focused_ != w->window) Sink()->Activate(h, false);
        }
    }
    if (timeoutMs > 0 && timerFd_ < 0) timerFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    const bool timed = timeoutMs > 0 && timerFd_ >= 0;
    const long deadline = timeoutMs > 0 && !timed ? NowMs() + timeoutMs : 0;
    if (timed) { // (setting the timer also forgets an expiry a wait ended before)
        itimerspec due{};
        due.it_value.tv_sec = timeoutMs / 1000;
        due.it_value.tv_nsec = (timeoutMs % 1000) * 1000000L;
        timerfd_settime(timerFd_, 0, &due, nullptr);
    }
    ReleaseHeldExposures();
    PollMonitors();
    // The X connection, the timeout, the signals, and the clock's wake files (set, zone).
    const int* wakeFiles;
    const int wakeCount = std::min(DisplayWakeFiles(&wakeFiles), 4);
    pollfd fds[3 + 4] = {{ConnectionNumber(dpy_), POLLIN, 0},
                         {timed ? timerFd_ : -1, POLLIN, 0},
                         {g_signalPipe[0], POLLIN, 0}};
    for (int i = 0; i < wakeCount; ++i)
        fds[3 + i] = pollfd{wakeFiles[i], POLLIN, 0};
    bool polled = false;
    for (;;) {
        if (wmRecheckAt_ && NowMs() >= wmRecheckAt_) FollowTheManager();
        DrainQueued();
        if (delivered_ != before || dead_) break;
        if (NextRequest(dpy_) != flushedRequest_) {
            Flush();
            if (QLength(dpy_) > 0) continue; // read by the flush
        } else if (xcbUnflushed_) {
            // XCB reads the socket as it writes (here, or at a request too large for its
            // buffer), into a queue of its own that neither poll nor Xlib's queue shows: an
            // event that came just then would wait for the next one.
            xcb_connection_t* xcb = XGetXCBConnection(dpy_);
            xcb_flush(xcb);
            xcbUnflushed_ = false;
            if (xcb_total_read(xcb) != xcbReadBefore_ &&
                XEventsQueued(dpy_, QueuedAfterReading) > 0)
                continue;
        }
        if (timeoutMs == 0 && polled) break;
        int wait = timeoutMs < 0 || timed ? -1
                   : timeoutMs == 0       ? 0
                                          : static_cast<int>(deadline - NowMs());
        if (timeoutMs > 0 && !timed && wait <= 0) break;
        bool recheck = false; // woken early to look at the manager again
        if (wmRecheckAt_) {
            int due = static_cast<int>(std::max(0L, wmRecheckAt_ - NowMs()));
            if (wait < 0 || due < wait) wait = due, recheck = true;
        }
        int r = poll(fds, 3 + wakeCount, wait);
        polled = true;
        if (r < 0 && errno == EINTR) continue; // the signal's byte is in the pipe by now
        if (r == 0 && recheck) continue;
        if (r < 0 || (r == 0 && timeoutMs != 0)) break;
        if (fds[2].revents & POLLIN) {
            char buf[16];
            while (read(g_signalPipe[0], buf, sizeof buf) > 0) {
            }
            EndSessionOnce();
        }
        // Reading finds a closed connection too (the IO error marks us dead).
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) XEventsQueued(dpy_, QueuedAfterReading);
        bool woken = fds[1].revents & POLLIN; // the timeout
        for (int i = 0; i < wakeCount; ++i)
            if (fds[3 + i].revents & POLLIN) {
                NoteDisplayWakeReady(i);
                woken = true;
            }
        if (woken) { // after what arrived with it
            DrainQueued();
            break;
        }
    }
    if (dead_) {
        EndSessionOnce();
        return false;
    }
    return true;
}

} // namespace x11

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
    XSetErrorHandler(x11::OnXError); // before the scale's settings are read
    auto* d = new x11::X11Display(dpy, x11::DecideScale(dpy, scale));
    if (!d->Init(error)) {
        delete d;
        return nullptr;
    }
    x11::InstallSignalPipe();
    x11::TakeStartupId();
    return d;
}
