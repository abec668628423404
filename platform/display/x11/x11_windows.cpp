// The X11 display's windows: one X window per shown platform window, its class, title, icon and
// hints, shown, updated, hidden and destroyed, and where the keyboard goes without a window
// manager.
#include "display/x11/xlib.h"

#include "display/x11/x11_internal.h"

#include <unistd.h>

#include <algorithm>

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
    ch.res_name = const_cast<char*>(kClassName);
    ch.res_class = const_cast<char*>(kClassClass);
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
} // namespace x11
