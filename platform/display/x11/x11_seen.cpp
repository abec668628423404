// The X11 display: whether anybody can see a window, told to USER (DisplayInput::Visibility).
//
// A window is not seen while it is fully covered (VisibilityNotify, where no compositor shows it
// elsewhere), while the manager keeps it on a workspace not shown (_NET_WM_STATE_HIDDEN, or
// unmapped by the manager without the iconic WM_STATE), while the screen saver is on (the
// MIT-SCREEN-SAVER extension's notify) or the monitors are off (the DPMS state, which has no
// event: looked at once a minute, at a wake the clock makes anyway). Exposures of a window that
// was not seen wait for the next wait, so the first picture shown is the one USER drew after
// the tick it was due.
#include "display/x11/xlib.h"

#include "display/x11/x11_internal.h"

#include <string>

namespace x11 {

// x11_power.cpp.
int WatchScreenSaver(XlibDisplay* dpy, Window root, bool* on); // its notify's event type, or -1
bool ScreenSaverIsOn(const XEvent& ev);
bool HaveMonitorPower(XlibDisplay* dpy);
bool MonitorsOff(XlibDisplay* dpy);

void X11Display::InitSeen() {
    saverEvent_ = WatchScreenSaver(dpy_, root_, &saverOn_);
    haveDpms_ = HaveMonitorPower(dpy_);
    std::string cm = "_NET_WM_CM_S" + std::to_string(screen_);
    aCompositor_ = XInternAtom(dpy_, cm.c_str(), False);
    aHidden_ = XInternAtom(dpy_, "_NET_WM_STATE_HIDDEN", False);
    PollMonitors();
}

bool X11Display::Unseen(const XWin& w) const {
    if (!w.window || !w.mapped || (w.xKind != DWK_MAIN && w.xKind != DWK_DIALOG)) return false;
    if (saverOn_ || monitorsOff_) return true;
    if (w.obscured) return true;
    return w.wmHidden || (w.unmappedByWm && w.wmState != IconicState);
}

void X11Display::FollowSeen(XWin& w) {
    const bool unseen = Unseen(w);
    if (unseen == w.reportedUnseen) return;
    w.reportedUnseen = unseen;
    if (unseen) w.holdExposures = true;
    Sink()->Visibility(w.hwnd, !unseen);
}

void X11Display::FollowSeenAll() {
    for (auto& [h, w] : wins_)
        FollowSeen(*w);
}

void X11Display::OnVisibility(XEvent& ev) {
    XWin* w = FindX(ev.xany.window);
    if (!w) return;
    // A compositor may show a covered window all the same (a switcher's preview).
    w->obscured = ev.xvisibility.state == VisibilityFullyObscured &&
                  XGetSelectionOwner(dpy_, aCompositor_) == None;
    FollowSeen(*w);
}

void X11Display::OnScreenSaver(XEvent& ev) {
    saverOn_ = ScreenSaverIsOn(ev);
    FollowSeenAll();
}

// Mapped or unmapped by the server: an unmap we did not ask for is the manager's (another
// workspace, or the way to the iconic state, which WM_STATE tells apart). Mapped again, its
// _NET_WM_STATE is read afresh: while iconic its changes were not watched (FollowProperties).
void X11Display::FollowMapping(XWin& w, bool mapped) {
    w.unmappedByWm = !mapped && w.mapped;
    if (mapped)
        FollowWmHidden(w);
    else
        FollowSeen(w);
}

void X11Display::FollowWmHidden(XWin& w) {
    w.wmHidden = HasNetWmState(w, aHidden_);
    FollowSeen(w);
}

// The monitors' power state, which DPMS tells only when asked: at most once a minute.
void X11Display::PollMonitors() {
    if (!haveDpms_) return;
    const long now = NowMs();
    if (now < nextMonitorPoll_) return;
    nextMonitorPoll_ = now + 59000; // the minute's wake comes a little over a minute later
    const bool off = MonitorsOff(dpy_);
    if (off == monitorsOff_) return;
    monitorsOff_ = off;
    FollowSeenAll();
}

// At the start of a wait, after USER drew and presented what was due: the exposures of a window
// seen again are painted from the pixels it has now.
void X11Display::ReleaseHeldExposures() {
    for (auto& [h, w] : wins_) {
        if (!w->holdExposures || w->reportedUnseen) continue;
        w->holdExposures = false;
        PaintExposed(*w);
    }
}

} // namespace x11
