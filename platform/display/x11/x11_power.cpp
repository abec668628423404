// The screen saver and the monitors' power state, apart: the headers of these two extensions
// declare names (BOOL, Display) that the platform has as well.
#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>

namespace x11 {

int WatchScreenSaver(Display* dpy, Window root, bool* on) {
    int base, error;
    if (!XScreenSaverQueryExtension(dpy, &base, &error)) return -1;
    XScreenSaverSelectInput(dpy, root, ScreenSaverNotifyMask);
    if (XScreenSaverInfo* info = XScreenSaverAllocInfo()) {
        if (XScreenSaverQueryInfo(dpy, root, info)) *on = info->state == ScreenSaverOn;
        XFree(info);
    }
    return base + ScreenSaverNotify;
}

bool ScreenSaverIsOn(const XEvent& ev) {
    int state = reinterpret_cast<const XScreenSaverNotifyEvent&>(ev).state;
    return state == ScreenSaverOn || state == ScreenSaverCycle;
}

bool HaveMonitorPower(Display* dpy) {
    int event, error;
    return DPMSQueryExtension(dpy, &event, &error) && DPMSCapable(dpy);
}

bool MonitorsOff(Display* dpy) {
    CARD16 level = DPMSModeOn;
    BOOL enabled = False;
    return DPMSInfo(dpy, &level, &enabled) && enabled && level != DPMSModeOn;
}

} // namespace x11
