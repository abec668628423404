// The X11 display and the window manager: its moves (ConfigureNotify), its iconify and restore
// (WM_STATE), its close and ping (WM_PROTOCOLS), and moves handed to it (_NET_WM_MOVERESIZE).
#include "display/x11/xlib.h"

#include "display/x11/x11_internal.h"

namespace x11 {

bool X11Display::WmSupports(Atom a) {
    for (Atom s : wmSupported_)
        if (s == a) return haveWm_;
    return false;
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

void X11Display::OnClientMessage(XEvent& ev) {
    XWin* w = FindX(ev.xany.window);
    if (!w || ev.xclient.message_type != aProtocols_) return;
    Atom what = static_cast<Atom>(ev.xclient.data.l[0]);
    if (what == aDeleteWindow_)
        Sink()->CloseRequest(w->hwnd);
    else if (what == aPing_)
        AnswerPing(ev);
}

void X11Display::AnswerPing(XEvent& ev) {
    XEvent reply = ev;
    reply.xclient.window = root_;
    XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &reply);
}

} // namespace x11
