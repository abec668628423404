// The X11 display's monitors: RandR's (XRRGetMonitors, which also holds the monitors a user set
// with `xrandr --setmonitor`), each with its part of the work area; the whole screen where RandR
// has none. Followed as RandR reports screen, output and monitor changes.
#include "display/x11/xlib.h"

// (With Xlib's names renamed, as xlib.h does.)
#define Display XlibDisplay
#define Region XlibRegion
#include <X11/extensions/Xrandr.h>
#undef Display
#undef Region

#include "display/x11/x11_internal.h"

namespace x11 {

void X11Display::InitMonitors() {
    int eventBase, errorBase, major = 0, minor = 0;
    if (!XRRQueryExtension(dpy_, &eventBase, &errorBase) || !XRRQueryVersion(dpy_, &major, &minor))
        return;
    randrEventBase_ = eventBase;
    randrMonitors_ = major > 1 || (major == 1 && minor >= 5);
    // A monitor set or deleted comes as an output or CRTC change, a new screen size as a screen
    // change.
    XRRSelectInput(dpy_, root_,
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask |
                       RROutputPropertyNotifyMask);
}

void X11Display::UpdateMonitors() {
    std::vector<RECT> rects;
    std::vector<int> dpi;
    if (randrMonitors_) {
        int n = 0;
        XRRMonitorInfo* m = XRRGetMonitors(dpy_, root_, True, &n);
        for (int i = 0; m && i < n; ++i) {
            RECT r{FloorDiv(m[i].x, scale_), FloorDiv(m[i].y, scale_),
                   FloorDiv(m[i].x + m[i].width, scale_), FloorDiv(m[i].y + m[i].height, scale_)};
            // A monitor beyond a screen that shrank before RandR told of it counts as far as it
            // lies on the screen.
            r = RectIntersection(r, RECT{0, 0, screen_px_.cx, screen_px_.cy});
            if (RectIsEmpty(r)) continue;
            rects.push_back(r);
            dpi.push_back(
                m[i].mwidth > 0 ? static_cast<int>(m[i].width * 254L / (m[i].mwidth * 10L)) : 0);
        }
        if (m) XRRFreeMonitors(m);
    }
    monitors_ = DisplayMonitorsFrom(rects, screen_px_, workArea_);
    for (size_t i = 0; i < dpi.size() && i < monitors_.size(); ++i)
        monitors_[i].dpi = dpi[i];
}

// The density of the RandR monitor under the pointer, where a new window opens: 0 where RandR
// has no monitors or the monitor tells no physical size.
double PointerMonitorDpi(XlibDisplay* dpy) {
    int eventBase, errorBase, major = 0, minor = 0;
    if (!XRRQueryExtension(dpy, &eventBase, &errorBase) || !XRRQueryVersion(dpy, &major, &minor) ||
        (major == 1 && minor < 5))
        return 0;
    Window root = DefaultRootWindow(dpy), child;
    int px = 0, py = 0, wx, wy;
    unsigned mask;
    if (!XQueryPointer(dpy, root, &root, &child, &px, &py, &wx, &wy, &mask)) return 0;
    int n = 0;
    double dpi = 0;
    XRRMonitorInfo* m = XRRGetMonitors(dpy, root, True, &n);
    for (int i = 0; m && i < n; ++i) {
        if (px < m[i].x || py < m[i].y || px >= m[i].x + m[i].width || py >= m[i].y + m[i].height)
            continue;
        if (m[i].mwidth > 0) dpi = m[i].width * 25.4 / m[i].mwidth;
        break;
    }
    if (m) XRRFreeMonitors(m);
    return dpi;
}

// RandR's events: the screen's size (which Xlib is told of) and its monitors changed.
bool X11Display::OnRandrEvent(XEvent& ev) {
    if (randrEventBase_ < 0) return false;
    if (ev.type == randrEventBase_ + RRScreenChangeNotify)
        XRRUpdateConfiguration(&ev);
    else if (ev.type != randrEventBase_ + RRNotify)
        return false;
    SIZE oldScreen = screen_px_;
    std::vector<DisplayMonitor> old = monitors_;
    UpdateScreenInfo();
    bool same = old.size() == monitors_.size() && oldScreen.cx == screen_px_.cx &&
                oldScreen.cy == screen_px_.cy;
    for (size_t i = 0; same && i < old.size(); ++i)
        same = SameRect(old[i].rect, monitors_[i].rect) && SameRect(old[i].work, monitors_[i].work);
    if (!same) Sink()->ScreenChanged();
    return true;
}

POINT X11Display::PointerPosition() {
    Window root, child;
    int rx = 0, ry = 0, wx, wy;
    unsigned mask;
    if (dead_ || !XQueryPointer(dpy_, root_, &root, &child, &rx, &ry, &wx, &wy, &mask))
        return POINT{0, 0};
    return POINT{FloorDiv(rx, scale_), FloorDiv(ry, scale_)};
}

} // namespace x11
