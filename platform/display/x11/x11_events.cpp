// The X11 display's events: one table from the event type to its handler, each handler short.
// Input goes to the sink (USER's DisplayInput); the window manager's events are in x11_wm.cpp.
#include "display/x11/xlib.h"

#include "display/x11/x11_internal.h"

#include "win16/user.h"

namespace x11 {

const std::array<X11Display::Handler, LASTEvent> X11Display::kHandlers = [] {
    std::array<Handler, LASTEvent> t{};
    t[Expose] = &X11Display::OnExpose;
    t[ButtonPress] = t[ButtonRelease] = &X11Display::OnButton;
    t[MotionNotify] = &X11Display::OnMotion;
    t[KeyPress] = t[KeyRelease] = &X11Display::OnKey;
    t[FocusIn] = t[FocusOut] = &X11Display::OnFocus;
    t[ClientMessage] = &X11Display::OnClientMessage;
    t[MapNotify] = &X11Display::OnMap;
    t[UnmapNotify] = &X11Display::OnUnmap;
    t[ReparentNotify] = &X11Display::OnReparent;
    t[DestroyNotify] = &X11Display::OnDestroy;
    t[ConfigureNotify] = &X11Display::OnConfigure;
    t[PropertyNotify] = &X11Display::OnProperty;
    t[VisibilityNotify] = &X11Display::OnVisibility;
    return t;
}();

void X11Display::HandleEvent(XEvent& ev) {
    if (shmEventBase_ >= 0 && ev.type == shmEventBase_ + ShmCompletion) return OnShmCompletion(ev);
    if (saverEvent_ >= 0 && ev.type == saverEvent_) return OnScreenSaver(ev);
    if (ev.type >= LASTEvent && OnRandrEvent(ev)) return;
    if (ev.type >= 0 && ev.type < LASTEvent && kHandlers[ev.type]) (this->*kHandlers[ev.type])(ev);
}

void X11Display::OnShmCompletion(XEvent& ev) {
    XWin* w = FindX(reinterpret_cast<XShmCompletionEvent*>(&ev)->drawable);
    if (w && w->shmPending > 0) --w->shmPending;
}

// ---- The root: work area, window manager, screen size -------------------------------------------

void X11Display::OnRootProperty(XEvent& ev) {
    if (ev.xproperty.atom == aNetWorkArea_ || ev.xproperty.atom == aNetCurrentDesktop_) {
        UpdateScreenInfo();
        Sink()->ScreenChanged();
    } else if (ev.xproperty.atom == aNetSupportingCheck_) {
        FollowTheManager();
    }
}

void X11Display::OnRootConfigure(XEvent&) {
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

// ---- Input --------------------------------------------------------------------------------------

// The platform's modifiers of an event's state (held just before the event).
int X11Display::ModifiersOf(unsigned state) const {
    return (state & ShiftMask ? DM_SHIFT : 0) | (state & ControlMask ? DM_CONTROL : 0) |
           (state & altMask_ ? DM_ALT : 0);
}

// The platform's screen point of a pointer event: from the window's own coordinates where the
// window is ours (its place is the platform's), else from the root's.
POINT X11Display::PointerPoint(Window window, int x, int y, int xRoot, int yRoot) {
    if (XWin* w = FindX(window)) return POINT{ToPlatformX(*w, x), ToPlatformY(*w, y)};
    return POINT{FloorDiv(xRoot, scale_), FloorDiv(yRoot, scale_)};
}

void X11Display::OnButton(XEvent& ev) {
    int b = ev.xbutton.button;
    if (b == Button4 || b == Button5) { // the wheel: a press for each notch
        POINT p = PointerPoint(ev.xbutton.window, ev.xbutton.x, ev.xbutton.y, ev.xbutton.x_root,
                               ev.xbutton.y_root);
        if (ev.type == ButtonPress) Sink()->MouseWheel(b == Button4 ? 120 : -120, p.x, p.y);
        return;
    }
    int button = b == Button1 ? 0 : b == Button3 ? 1 : b == Button2 ? 2 : -1;
    if (button < 0) return;
    XWin* w = FindX(ev.xbutton.window);
    if (ev.type == ButtonPress) {
        NoteUserTime(w, ev.xbutton.time);
        // Without a manager a click hands the keyboard to the window clicked.
        if (w && !haveWm_ && w->xKind != DWK_POPUP && focused_ != w->window && w->viewable) {
            XSetInputFocus(dpy_, w->window, RevertToPointerRoot, ev.xbutton.time);
            focused_ = w->window;
        }
    }
    POINT p = PointerPoint(ev.xbutton.window, ev.xbutton.x, ev.xbutton.y, ev.xbutton.x_root,
                           ev.xbutton.y_root);
    Sink()->MouseButton(button, ev.type == ButtonPress, p.x, p.y, ModifiersOf(ev.xbutton.state));
}

void X11Display::OnMotion(XEvent& ev) {
    // Only the latest position of a burst matters.
    while (QLength(dpy_) > 0) {
        XEvent next;
        XPeekEvent(dpy_, &next);
        if (next.type != MotionNotify) break;
        XNextEvent(dpy_, &ev);
    }
    POINT p = PointerPoint(ev.xmotion.window, ev.xmotion.x, ev.xmotion.y, ev.xmotion.x_root,
                           ev.xmotion.y_root);
    Sink()->MouseMove(p.x, p.y, ModifiersOf(ev.xmotion.state));
}

void X11Display::OnKey(XEvent& event) {
    XKeyEvent& ev = event.xkey;
    if (ev.type == KeyPress) NoteUserTime(FindX(ev.window), ev.time);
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
    Sink()->Key(ev.type == KeyPress, vk, typed ? ch : nullptr, ModifiersOf(ev.state));
}

void X11Display::OnFocus(XEvent& ev) {
    XWin* w = FindX(ev.xany.window);
    if (!w) return;
    const XFocusChangeEvent& f = ev.xfocus;
    if (f.mode == NotifyGrab || f.mode == NotifyUngrab) return;
    if (f.detail == NotifyPointer || f.detail == NotifyInferior) return;
    if (ev.type == FocusIn)
        focused_ = w->window;
    else if (focused_ == w->window)
        focused_ = 0;
    Sink()->Activate(w->hwnd, ev.type == FocusIn);
    if (ev.type == FocusIn) {
        // The keys held while the keyboard was elsewhere (an Alt+Tab's Alt) are not ours to count.
        Window root, child;
        int rx, ry, wx, wy;
        unsigned mask = 0;
        if (XQueryPointer(dpy_, root_, &root, &child, &rx, &ry, &wx, &wy, &mask))
            Sink()->Modifiers(ModifiersOf(mask));
    }
}

// ---- Structure and properties -------------------------------------------------------------------

void X11Display::OnMap(XEvent& ev) {
    XWin* w = FindX(ev.xany.window);
    if (!w) return;
    w->viewable = true;
    if (w->activateAtMap) {
        w->activateAtMap = false;
        ActivateThroughWm(*w, true);
    }
    if (w->quietMap) {
        // Shown without taking the keyboard; from now on a click gives it as usual. A manager
        // that keeps such a window below the focused one (Mutter) is asked to put it on top.
        w->quietMap = false;
        RaiseThroughWm(*w);
        XWMHints hints{};
        hints.flags = InputHint | StateHint;
        hints.input = True;
        hints.initial_state = NormalState;
        XSetWMHints(dpy_, w->window, &hints);
    }
    FollowProperties(*w);
    FollowMapping(*w, true);
}

void X11Display::OnUnmap(XEvent& ev) {
    if (XWin* w = FindX(ev.xany.window)) {
        w->viewable = false;
        FollowProperties(*w);
        FollowMapping(*w, false);
    }
}

void X11Display::OnReparent(XEvent& ev) {
    XWin* w = FindX(ev.xany.window);
    if (!w) return;
    bool released = w->parent != root_ && ev.xreparent.parent == root_;
    w->parent = ev.xreparent.parent;
    // A manager that ends hands its windows back to the root: is there still one?
    if (released && haveWm_) FollowTheManager();
}

// The manager's own check window went: the manager ended, perhaps after it had handed our windows
// back (then the reparent found it still there).
void X11Display::OnDestroy(XEvent& ev) {
    if (ev.xdestroywindow.window == wmCheck_ && haveWm_) FollowTheManager();
}

void X11Display::OnConfigure(XEvent& ev) {
    if (ev.xany.window == root_) return OnRootConfigure(ev);
    if (XWin* w = FindX(ev.xany.window)) HandleConfigure(*w, ev.xconfigure);
}

void X11Display::OnProperty(XEvent& ev) {
    if (ev.xany.window == root_) return OnRootProperty(ev);
    XWin* w = FindX(ev.xany.window);
    if (w && ev.xproperty.atom == aWmState_) HandleWmState(*w);
    if (w && ev.xproperty.atom == aNetWmState_) HandleNetWmState(*w);
    if (w && ev.xproperty.atom == aNetWmState_) FollowWmHidden(*w);
    if (w && ev.xproperty.atom == aWmState_) FollowSeen(*w);
}

} // namespace x11
