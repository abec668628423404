// The X11 display and the window manager: its moves and resizes (ConfigureNotify), maximise
// (_NET_WM_STATE), iconify and restore (WM_STATE, XIconifyWindow), who gets the keyboard
// (_NET_WM_USER_TIME, _NET_ACTIVE_WINDOW), its close and ping (WM_PROTOCOLS), moves handed to it
// (_NET_WM_MOVERESIZE), and the windows of other instances.
#include "display/x11/xlib.h"

#include "display/x11/x11_internal.h"
#include "display/x11/x11_startup.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace x11 {

bool X11Display::WmSupports(Atom a) {
    for (Atom s : wmSupported_)
        if (s == a) return haveWm_;
    return false;
}

bool X11Display::BeginDesktopMove(HWND hwnd, int screenX, int screenY) {
    if (dead_ || !WmSupports(aNetMoveResize_)) return false;
    XWin* w = Find(hwnd);
    if (!w || !w->window || !w->viewable || w->xKind == DWK_POPUP) return false;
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

// The window manager moved or resized the window (its own moves, maximise, tiling, a user's drag
// of its frame): USER takes the place and size as a drag of the frame would.
void X11Display::HandleConfigure(XWin& w, XConfigureEvent& ev) {
    if (w.xKind == DWK_POPUP || w.throughWm) return;
    int x = ev.x, y = ev.y;
    if (!ev.send_event && w.parent != root_) {
        // Inside a window manager's frame: where are we on the screen?
        Window child;
        if (!XTranslateCoordinates(dpy_, w.window, root_, 0, 0, &x, &y, &child)) return;
    }
    RECT got{x, y, x + ev.width, y + ev.height};
    for (auto it = w.ownMoves.begin(); it != w.ownMoves.end(); ++it)
        if (SameRect(*it, got) ||
            (!ev.send_event && it->left == x && it->top == y && it->right - it->left == ev.width &&
             it->bottom - it->top == ev.height)) {
            w.ownMoves.erase(w.ownMoves.begin(), it + 1);
            return;
        }
    const RECT& r = w.info.screenRect;
    int px = FloorDiv(x, scale_), py = FloorDiv(y, scale_);
    int pw = ev.width / scale_, ph = ev.height / scale_;
    bool sized = pw != r.right - r.left || ph != r.bottom - r.top;
    if (sized && w.xKind == DWK_MAIN && w.info.kind == DWK_MAIN) {
        w.placed = RECT{px, py, px + pw, py + ph};
        // A manager may resize before it says why: a maximise is taken first, so that the size
        // before it stays the one to restore.
        HandleNetWmState(w);
        Sink()->SizeRequest(w.hwnd, w.placed);
    } else if (px != r.left || py != r.top) {
        w.placed = RECT{px, py, px + (w.placed.right - w.placed.left),
                        py + (w.placed.bottom - w.placed.top)};
        Sink()->MoveRequest(w.hwnd, px, py);
    }
}

// WM_STATE: the manager's answer to our own iconify or restore, or the user's through the
// manager (its taskbar, a key of its own), which USER then does as SC_MINIMIZE or SC_RESTORE.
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
    if (state != IconicState && state != NormalState) return;
    w.wmState = state;
    if (w.askedState) {
        // Until the manager has done what we asked, its states are on the way there. One that
        // maps a window shown minimised as a normal one (Mutter does) is asked once more.
        if (state == w.askedState) {
            w.askedState = 0;
        } else if (w.askedState == IconicState && state == NormalState && !w.iconifyAsked) {
            w.iconifyAsked = true;
            XIconifyWindow(dpy_, w.window, screen_);
        }
    } else if (w.mapped && w.xKind != DWK_POPUP) {
        if (state == IconicState && w.info.kind != DWK_ICON) {
            if (haveWm_) w.throughWm = true;
            Sink()->MinimizeRequest(w.hwnd);
        } else if (state == NormalState && w.info.kind == DWK_ICON) {
            Sink()->RestoreRequest(w.hwnd);
        }
    }
    FollowProperties(w);
}

// Settled in the manager's iconic state, a window's property changes are not watched: the
// taskbar's icon we set each minute would wake us for nothing. The manager can only give the
// window back by mapping it, and OnMap watches again and reads what changed meanwhile; whatever
// we ask of the manager is watched until it is done.
void X11Display::FollowProperties(XWin& w) {
    const bool watch = !(haveWm_ && w.throughWm && w.wmState == IconicState && !w.askedState &&
                         !w.viewable && w.mapped);
    if (watch == w.watchingProps || !w.window) return;
    w.watchingProps = watch;
    XSelectInput(dpy_, w.window, kWindowEvents | (watch ? PropertyChangeMask : 0));
    if (!watch) return;
    // Selected first, then read: a change after this read still comes as an event.
    HandleWmState(w);
    HandleNetWmState(w);
}

// Whether the window's _NET_WM_STATE holds `state` (and `also`, where given).
bool X11Display::HasNetWmState(const XWin& w, Atom state, Atom also) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    bool first = false, second = !also;
    if (XGetWindowProperty(dpy_, w.window, aNetWmState_, 0, 64, False, XA_ATOM, &type, &format, &n,
                           &after, &data) == Success &&
        data && format == 32) {
        const Atom* a = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < n; ++i) {
            first |= a[i] == state;
            second |= also && a[i] == also;
        }
    }
    if (data) XFree(data);
    return first && second;
}

// _NET_WM_STATE: the manager's maximise (both directions) is the system's maximise, its
// un-maximise the system's restore.
void X11Display::HandleNetWmState(XWin& w) {
    bool maximized = HasNetWmState(w, aMaxHorz_, aMaxVert_);
    if (w.askedMax >= 0) {
        // Until the manager has done what we asked, its states are on the way there.
        w.wmMaximized = maximized;
        if (maximized == (w.askedMax == 1)) w.askedMax = -1;
        return;
    }
    if (maximized == w.wmMaximized) return;
    w.wmMaximized = maximized;
    if (w.xKind == DWK_MAIN && w.info.kind == DWK_MAIN && w.mapped)
        Sink()->MaximizeRequest(w.hwnd, maximized);
}

// USER's maximise and restore of a shown window, asked of the manager (which then gives it its
// geometry); minimised, the manager keeps whichever it has.
void X11Display::FollowMaximize(XWin& w) {
    if (!haveWm_ || !w.mapped || w.xKind != DWK_MAIN || w.info.state == DWS_MINIMIZED) return;
    if (!WmSupports(aMaxHorz_)) return;
    bool want = w.info.state == DWS_MAXIMIZED;
    bool has = w.askedMax >= 0 ? w.askedMax == 1 : w.wmMaximized;
    if (want != has) AskMaximized(w, want);
}

void X11Display::AskMaximized(XWin& w, bool maximized) {
    w.askedMax = maximized ? 1 : 0;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w.window;
    ev.xclient.message_type = aNetWmState_;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = maximized ? 1 : 0; // _NET_WM_STATE_ADD, _NET_WM_STATE_REMOVE
    ev.xclient.data.l[1] = static_cast<long>(aMaxHorz_);
    ev.xclient.data.l[2] = static_cast<long>(aMaxVert_);
    ev.xclient.data.l[3] = 1; // a normal application
    XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

// Minimised where a manager runs: the same X window, iconified by the manager, whose taskbar
// shows the icon picture (_NET_WM_ICON) and the icon title (_NET_WM_ICON_NAME).
void X11Display::IconifyThroughWm(XWin& w) {
    w.throughWm = true;
    SetIconProperty(w);
    if (w.askedState == IconicState || (w.wmState == IconicState && !w.askedState && w.mapped))
        return;
    w.askedState = IconicState;
    // Asked again only for a window mapped minimised: the normal state of an earlier map is on
    // its way otherwise.
    w.iconifyAsked = w.mapped;
    FollowProperties(w);
    if (!w.mapped) {
        // Shown minimised: mapped in the iconic state (ICCCM).
        XWMHints hints{};
        hints.flags = InputHint | StateHint;
        hints.input = True;
        hints.initial_state = IconicState;
        XSetWMHints(dpy_, w.window, &hints);
        EndStartupNotification(dpy_, root_, w.window);
        XMapWindow(dpy_, w.window);
        w.mapped = true;
    } else {
        XIconifyWindow(dpy_, w.window, screen_);
    }
}

// Restored by the program: the manager shows the window again (unless it already has, when the
// restore is the user's through the manager).
void X11Display::RestoreThroughWm(XWin& w) {
    w.throughWm = false;
    w.liveIcon.clear(); // painted whole again at the next minimise
    w.livePicture.clear();
    SetIconProperty(w);
    if (w.wmState == NormalState && w.askedState != IconicState) return;
    MapWindow(w, w.info.activate);
}

// The manager went away: windows minimised through it become icon windows of our own again (the
// server has mapped them back at their restored size), which USER repaints.
void X11Display::LeaveTheManager() {
    bool any = false;
    for (auto& [h, w] : wins_) {
        if (!w->window || !w->throughWm) continue;
        bool mapped = w->mapped;
        DestroyXWindow(*w);
        w->throughWm = false;
        if (!mapped) continue;
        CreateXWindow(*w);
        MapWindow(*w, false);
        any = true;
    }
    if (any) Sink()->ScreenChanged();
    Flush();
}

// After a sign that the manager ended (its check window or the root's name of it gone, our
// windows handed back): is there still one? A manager that ends holds the root's redirect until its
// connection closes, often a little after those signs, and a window mapped before that would wait
// for it in vain; so while only the redirect is left of a manager that named itself, this is
// looked at again every 100 ms for five seconds (a manager replacing it names itself).
void X11Display::FollowTheManager() {
    const bool had = haveWm_, named = wmNamed_;
    UpdateScreenInfo();
    if (!haveWm_ || wmNamed_) {
        wmRecheckAt_ = wmRecheckUntil_ = 0;
    } else if (named || wmRecheckUntil_) {
        const long now = NowMs();
        if (!wmRecheckUntil_) wmRecheckUntil_ = now + 5000;
        wmRecheckAt_ = now < wmRecheckUntil_ ? now + 100 : 0;
        if (!wmRecheckAt_) wmRecheckUntil_ = 0;
    }
    if (had && !haveWm_) LeaveTheManager();
}

// Asks the manager for the keyboard as an application may: in answer to the user's own action.
// `byUser`: the user asked through the desktop's own tools (a taskbar's close), whose request it
// passes on as theirs.
void X11Display::ActivateThroughWm(XWin& w, bool byUser) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w.window;
    ev.xclient.message_type = aNetActiveWindow_;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = byUser ? 2 : 1; // a pager or taskbar; an application
    ev.xclient.data.l[1] = static_cast<long>(lastUserTime_);
    XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

// Asks the manager to put the window above the others without giving it the keyboard, as a
// pager may (_NET_RESTACK_WINDOW).
void X11Display::RaiseThroughWm(XWin& w) {
    if (!WmSupports(aNetRestack_)) return;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w.window;
    ev.xclient.message_type = aNetRestack_;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 2; // a pager: the user's own tool
    ev.xclient.data.l[1] = 0; // no sibling
    ev.xclient.data.l[2] = Above;
    XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

// The user pressed a key or a button on one of our windows: managers compare this time with
// other clients' to decide who may take the keyboard.
void X11Display::NoteUserTime(XWin* w, Time t) {
    lastUserTime_ = t;
    if (!w || !haveWm_ || w->xKind == DWK_POPUP) return;
    long time = static_cast<long>(t);
    XChangeProperty(dpy_, w->window, aNetWmUserTime_, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&time), 1);
}

void X11Display::OnClientMessage(XEvent& ev) {
    XWin* w = FindX(ev.xany.window);
    if (!w || ev.xclient.message_type != aProtocols_) return;
    Atom what = static_cast<Atom>(ev.xclient.data.l[0]);
    if (what == aDeleteWindow_) {
        // The user's act through the desktop: its time lets the question it opens take the
        // keyboard from the window in front.
        if (Time t = static_cast<Time>(ev.xclient.data.l[1])) lastUserTime_ = t;
        closeRequestMs_ = NowMs();
        Sink()->CloseRequest(w->hwnd);
    } else if (what == aPing_)
        AnswerPing(ev);
}

void X11Display::AnswerPing(XEvent& ev) {
    XEvent reply = ev;
    reply.xclient.window = root_;
    XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &reply);
}

// Other instances' windows: top-level X windows of our class and role whose process is not this
// one, found among the root's children and, under a manager, its client list.
void X11Display::OtherInstanceWindows(std::vector<RECT>* windows, std::vector<RECT>* icons) {
    if (dead_) return;
    std::vector<Window> candidates;
    Window rootRet, parentRet, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(dpy_, root_, &rootRet, &parentRet, &children, &count)) {
        candidates.assign(children, children + count);
        if (children) XFree(children);
    }
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy_, root_, aNetClientList_, 0, 4096, False, XA_WINDOW, &type, &format,
                           &n, &after, &data) == Success &&
        data && format == 32) {
        const Window* list = reinterpret_cast<const Window*>(data);
        candidates.insert(candidates.end(), list, list + n);
    }
    if (data) XFree(data);
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

    const long self = getpid();
    ErrorTrap::catching = true; // a window may go while we look
    for (Window c : candidates) {
        if (FindX(c)) continue;
        XClassHint ch{};
        if (!XGetClassHint(dpy_, c, &ch)) continue;
        bool ours = ch.res_name && ch.res_class &&
                    strcmp(ch.res_name, KernelModuleFileName()) == 0 &&
                    strcmp(ch.res_class, KernelModuleName()) == 0;
        if (ch.res_name) XFree(ch.res_name);
        if (ch.res_class) XFree(ch.res_class);
        if (!ours) continue;
        long pid = -1;
        data = nullptr;
        if (XGetWindowProperty(dpy_, c, aNetWmPid_, 0, 1, False, XA_CARDINAL, &type, &format, &n,
                               &after, &data) == Success &&
            data && format == 32 && n == 1)
            pid = *reinterpret_cast<long*>(data);
        if (data) XFree(data);
        if (pid == self) continue;
        std::string role;
        data = nullptr;
        if (XGetWindowProperty(dpy_, c, aWindowRole_, 0, 16, False, XA_STRING, &type, &format, &n,
                               &after, &data) == Success &&
            data && format == 8)
            role.assign(reinterpret_cast<const char*>(data), n);
        if (data) XFree(data);
        std::vector<RECT>* into = role == kRoleMain ? windows : role == kRoleIcon ? icons : nullptr;
        XWindowAttributes a{};
        if (!into || !XGetWindowAttributes(dpy_, c, &a) || a.map_state != IsViewable) continue;
        int x, y;
        Window child;
        if (!XTranslateCoordinates(dpy_, c, root_, 0, 0, &x, &y, &child)) continue;
        into->push_back(RECT{FloorDiv(x, scale_), FloorDiv(y, scale_),
                             FloorDiv(x + a.width, scale_), FloorDiv(y + a.height, scale_)});
    }
    XSync(dpy_, False);
    ErrorTrap::catching = false;
}

} // namespace x11
