// Start-up notification (freedesktop startup-notification): a launcher that started the clock
// with DESKTOP_STARTUP_ID shows a busy cursor or a "starting" entry until the clock's main window
// appears and ends it.
#pragma once

#include "display/x11/xlib.h"

namespace x11 {

// Takes DESKTOP_STARTUP_ID out of the environment, so that nothing the clock starts inherits it.
void TakeStartupId();

// The first main window, about to be mapped: tagged with _NET_STARTUP_ID for the window manager,
// and the launcher told that the start is over ("remove"). Later windows are left alone.
void EndStartupNotification(XlibDisplay* dpy, Window root, Window window);

} // namespace x11
