// The X11 display: each top-level platform window as an undecorated X window, input back to USER.
#pragma once

#include <string>

#include "display/display.h"

// What the X11 display offers beyond DisplayBackend (tests, the process entry).
class X11DisplayBackend : public DisplayBackend {
  public:
    // Where input goes instead of USER's DisplayInput (tests of the display); null: back to USER.
    virtual void SetInputSink(DisplayInput* sink) = 0;
    virtual int Scale() const = 0;                        // whole-number picture scale in use
    virtual unsigned long XWindowOf(HWND hwnd) const = 0; // 0 when hwnd has no X window
    virtual void Sync() = 0;                              // waits until the server has it all
};

// Opens the X display (null name: $DISPLAY). scale 0 decides from the desktop's settings, the
// first that is set of MIREVO_SCALE, GDK_SCALE, the XSETTINGS window scale, Xft.dpi and the
// screen's density (x11_scale.h); a setting that is no scale is named on standard error. Null
// with *error set when the display cannot be opened. Also takes SIGTERM, SIGINT and SIGHUP, which
// end the session through WaitEvents.
DisplayBackend* CreateX11Display(const char* displayName, int scale, std::string* error);
// A picture scale as written on a command line or in the environment: a whole number from 1 to 8
// and nothing else, or 0.
int X11ScaleFromText(const char* text);
inline X11DisplayBackend* AsX11Display(DisplayBackend* d) {
    return dynamic_cast<X11DisplayBackend*>(d);
}

// Keyboard mapping (pure, no connection needed): the virtual key of an unshifted keysym (0: none),
// and the CP932 bytes a keysym types (false when it types nothing representable).
int X11KeysymToVirtualKey(unsigned long keysym);
bool X11KeysymToCp932(unsigned long keysym, char out[3]);
