// The X11 display's windows: one X window per shown platform window, its class, title, icon and
// hints, shown, updated, hidden and destroyed, and where the keyboard goes without a window
// manager.
#include "display/x11/xlib.h"

#include "display/x11/x11_internal.h"
#include "display/x11/x11_startup.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace x11 {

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

// Where the X window goes: the window's own rectangle, also while the manager has it iconified
// (the icon cell is only the pixels' then); an icon window of our own is the cell.
RECT X11Display::XRectOf(const XWin& w) const {
    if (w.xKind == DWK_ICON || w.info.kind != DWK_ICON) return w.info.screenRect;
    return RectIsEmpty(w.info.windowRect) ? w.placed : w.info.windowRect;
}

void X11Display::CreateXWindow(XWin& w) {
    w.xKind = XKindFor(w.info);
    const RECT r = XRectOf(w);
    w.placed = r;
    w.askedState = w.wmState = 0;
    w.askedMax = -1;
    w.throughWm = w.quietMap = w.wmMaximized = false;
    w.watchingProps = true;
    w.liveIcon.clear();
    w.livePicture.clear();
    w.shapedAs.clear();
    int width = std::max(1, (r.right - r.left) * scale_);
    int height = std::max(1, (r.bottom - r.top) * scale_);
    XSetWindowAttributes a{};
    a.background_pixmap = None; // no flash of a background: the kept pixels repaint it
    a.border_pixel = 0;
    a.colormap = colormap_;
    a.override_redirect = w.xKind == DWK_POPUP;
    a.save_under = w.xKind == DWK_POPUP;
    a.event_mask = kWindowEvents | PropertyChangeMask;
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
    ch.res_name = const_cast<char*>(KernelModuleFileName());
    ch.res_class = const_cast<char*>(KernelModuleName());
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
    Atom type = w.xKind == DWK_DIALOG  ? aTypeDialog_
                : w.xKind == DWK_POPUP ? aTypeMenu_
                                       : aTypeNormal_;
    XChangeProperty(dpy_, w.window, aWindowType_, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    // The role tells other instances which of our windows are main windows and which icons.
    const char* role = w.xKind == DWK_ICON ? kRoleIcon : w.xKind == DWK_MAIN ? kRoleMain : "";
    XChangeProperty(dpy_, w.window, aWindowRole_, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(role), static_cast<int>(strlen(role)));
    if (w.info.kind == DWK_DIALOG && w.info.owner) {
        XWin* o = Find(w.info.owner);
        if (o && o->window) XSetTransientForHint(dpy_, w.window, o->window);
    }
    PlaceWindow(w);
    SetTitle(w);
    SetIconProperty(w);
}

void X11Display::PlaceWindow(XWin& w) {
    // The place: the program's own (a saved position, one it asked for) is the user's choice,
    // which a window manager keeps; the platform's default only a suggestion it may better.
    const RECT r = XRectOf(w);
    XSizeHints sh{};
    sh.flags = (w.info.programPosition ? PPosition : USPosition | PPosition) | USSize | PSize |
               PWinGravity | PMinSize | PMaxSize;
    sh.x = r.left * scale_;
    sh.y = r.top * scale_;
    sh.width = std::max(1, (r.right - r.left) * scale_);
    sh.height = std::max(1, (r.bottom - r.top) * scale_);
    sh.win_gravity = StaticGravity;
    // The sizes allowed: WM_GETMINMAXINFO's limits for a sizable window, else its size alone.
    const SIZE& mn = w.info.minTrack;
    const SIZE& mx = w.info.maxTrack;
    bool sizable = w.xKind == DWK_MAIN && mx.cx > 0 && mx.cy > 0;
    sh.min_width = sizable ? std::max(1, (int)mn.cx * scale_) : sh.width;
    sh.min_height = sizable ? std::max(1, (int)mn.cy * scale_) : sh.height;
    sh.max_width = sizable ? std::max(sh.min_width, (int)mx.cx * scale_) : sh.width;
    sh.max_height = sizable ? std::max(sh.min_height, (int)mx.cy * scale_) : sh.height;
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

// The kind of X window a platform window needs: where a window manager runs, a minimised window
// keeps its own X window, iconified through the manager (its taskbar shows the icon).
int X11Display::XKindFor(const DisplayWindowInfo& info) const {
    return haveWm_ && info.kind == DWK_ICON ? DWK_MAIN : info.kind;
}

void X11Display::Remember(XWin& w, const DisplayWindowInfo& info) {
    w.info = info;
    w.info.titleCp932 = nullptr;
    w.title = info.titleCp932 ? info.titleCp932 : "";
}

// The manager's states a window starts with, set while it is withdrawn (afterwards they are
// asked of the manager): a dialog is modal where it is and has no taskbar entry of its own; a
// window shown maximised is maximised by the manager.
void X11Display::SetNetWmStateBeforeMap(XWin& w) {
    std::vector<Atom> states;
    if (w.xKind == DWK_DIALOG) {
        if (w.info.modal) states.push_back(aStateModal_);
        states.push_back(aSkipTaskbar_);
        states.push_back(aSkipPager_);
    }
    if (haveWm_ && w.xKind == DWK_MAIN && w.info.state == DWS_MAXIMIZED) {
        states.push_back(aMaxHorz_);
        states.push_back(aMaxVert_);
        w.askedMax = 1;
    }
    XChangeProperty(dpy_, w.window, aNetWmState_, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(states.data()),
                    static_cast<int>(states.size()));
}

void X11Display::WindowShow(const DisplayWindowInfo& info) {
    if (dead_) return;
    XWin& w = Get(info.hwnd);
    if (w.window && w.xKind != XKindFor(info)) DestroyXWindow(w); // new kind, new X window
    if (w.window) {
        WindowUpdate(info); // shown again, perhaps elsewhere or retitled
    } else {
        Remember(w, info);
        CreateXWindow(w);
    }
    if (!w.mapped && w.xKind != DWK_POPUP) SetNetWmStateBeforeMap(w);
    if (haveWm_ && info.kind == DWK_ICON)
        IconifyThroughWm(w);
    else
        MapWindow(w, info.activate);
    Flush();
}

// Maps the window raised. Without `activate` it leaves the keyboard where it is: no focus of our
// own, and for a window manager no input wanted and a user time of 0 until the window is mapped
// (OnMap asks for input again, so that a click gives it the keyboard as usual).
void X11Display::MapWindow(XWin& w, bool activate) {
    bool quiet = !activate && w.xKind != DWK_POPUP;
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = !(quiet && haveWm_);
    hints.initial_state = NormalState;
    XSetWMHints(dpy_, w.window, &hints);
    if (haveWm_ && w.xKind != DWK_POPUP && (quiet || lastUserTime_)) {
        long time = quiet ? 0 : static_cast<long>(lastUserTime_);
        XChangeProperty(dpy_, w.window, aNetWmUserTime_, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&time), 1);
    }
    w.quietMap = quiet && haveWm_;
    bool fromIcon = w.wmState == IconicState || w.askedState == IconicState;
    if (haveWm_ && fromIcon && quiet && w.viewable) {
        // A compositing manager keeps an iconified window mapped, so a map asks it nothing, and
        // an activation would take the keyboard: the window is withdrawn and mapped again, which
        // shows it where it was without the keyboard.
        XWithdrawWindow(dpy_, w.window, screen_);
        SetNetWmStateBeforeMap(w);
    }
    if (haveWm_ && fromIcon) w.askedState = NormalState; // a restore: wait for the manager's
    if (w.xKind != DWK_POPUP) EndStartupNotification(dpy_, root_, w.window);
    XMapRaised(dpy_, w.window);
    w.mapped = true;
    FollowProperties(w);
    if (w.xKind == DWK_POPUP) {
        // A drop-down sees every click, also outside the program, so that one closes it.
        if (XGrabPointer(dpy_, w.window, True,
                         ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                         GrabModeAsync, None, None, CurrentTime) == GrabSuccess)
            grabbing_ = w.window;
    } else if (!haveWm_ && activate) {
        // Nobody else hands out the keyboard: the window shown last gets it.
        XSetInputFocus(dpy_, w.window, RevertToPointerRoot, CurrentTime);
        focused_ = w.window;
    } else if (haveWm_ && activate && fromIcon) {
        ActivateThroughWm(w);
    } else if (haveWm_ && activate && w.xKind == DWK_DIALOG && NowMs() - closeRequestMs_ < 3000) {
        // The question a close from the desktop asks: its answer is awaited in front, whatever
        // lies over the window the user closed.
        w.activateAtMap = true;
    }
    // USER made it active; the keyboard stays elsewhere, so its caption must say so too (told
    // from the wait, not from inside USER's own show).
    if (quiet && focused_ != w.window) unfocused_.push_back(w.hwnd);
}

void X11Display::WindowUpdate(const DisplayWindowInfo& info) {
    if (dead_) return;
    XWin& w = Get(info.hwnd);
    if (w.window && w.xKind != XKindFor(info)) {
        bool wasMapped = w.mapped;
        DestroyXWindow(w);
        if (wasMapped) {
            WindowShow(info);
            return;
        }
    }
    bool wasIcon = w.info.kind == DWK_ICON;
    HWND oldOwner = w.info.owner;
    bool limitsChanged =
        info.minTrack.cx != w.info.minTrack.cx || info.minTrack.cy != w.info.minTrack.cy ||
        info.maxTrack.cx != w.info.maxTrack.cx || info.maxTrack.cy != w.info.maxTrack.cy;
    std::string title = info.titleCp932 ? info.titleCp932 : "";
    bool retitled = title != w.title;
    Remember(w, info);
    if (!w.window) return;
    // Minimised through the window manager, the X window keeps its place and size; maximised,
    // the manager gives it the monitor's work area.
    FollowMaximize(w);
    const RECT r = XRectOf(w);
    bool managersPlace = haveWm_ && w.xKind == DWK_MAIN && (w.wmMaximized || w.askedMax == 1) &&
                         info.state != DWS_NORMAL;
    if (!managersPlace && !SameRect(r, w.placed)) {
        w.placed = r;
        PlaceWindow(w);
        XMoveResizeWindow(dpy_, w.window, r.left * scale_, r.top * scale_,
                          std::max(1, (r.right - r.left) * scale_),
                          std::max(1, (r.bottom - r.top) * scale_));
        w.ownMoves.push_back(
            RECT{r.left * scale_, r.top * scale_, r.right * scale_, r.bottom * scale_});
        if (w.ownMoves.size() > 8) w.ownMoves.erase(w.ownMoves.begin());
    } else if (limitsChanged) {
        PlaceWindow(w); // WM_GETMINMAXINFO answered anew
    }
    if (retitled) SetTitle(w);
    if (info.owner != oldOwner && info.kind == DWK_DIALOG) {
        XWin* o = info.owner ? Find(info.owner) : nullptr;
        if (o && o->window) XSetTransientForHint(dpy_, w.window, o->window);
    }
    if (haveWm_ && w.mapped && wasIcon != (info.kind == DWK_ICON)) {
        if (info.kind == DWK_ICON)
            IconifyThroughWm(w);
        else
            RestoreThroughWm(w);
    }
    Flush();
}

void X11Display::FocusSomething(Window except) {
    if (haveWm_ || dead_) return;
    // The keyboard goes back to a shown window of the program: a dialog's owner first.
    XWin* best = nullptr;
    for (auto& [h, w] : wins_)
        if (w->window && w->window != except && w->mapped && w->xKind != DWK_POPUP &&
            w->info.kind != DWK_ICON)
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
    if (w->xKind == DWK_POPUP) {
        XUnmapWindow(dpy_, w->window);
    } else {
        XWithdrawWindow(dpy_, w->window, screen_);
        w->askedState = 0; // withdrawn: no state of the manager's to wait for
        w->wmState = 0;
        FollowProperties(*w);
    }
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
    FreeImage(*it->second); // ours to free, whether or not the server is still there
    if (!dead_) {
        XWin& w = *it->second;
        XWin* o = w.info.owner ? Find(w.info.owner) : nullptr;
        bool hadFocus = w.window && focused_ == w.window;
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
} // namespace x11
