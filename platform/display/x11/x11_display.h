// The X11 display: each top-level platform window as an undecorated X window, input back to USER.
#pragma once

#include <string>

#include "display/display.h"

// Where the X11 display hands input and desktop requests. The default sends them to USER (the
// UserInput* calls of user/input.h); tests of the display install their own to see what arrives.
class DisplayInputSink {
  public:
    virtual ~DisplayInputSink() = default;
    virtual void MouseButton(int button, bool down, int screenX, int screenY);
    virtual void MouseMove(int screenX, int screenY);
    virtual void Key(bool down, int virtualKey, const char* cp932Char);
    virtual void CloseRequest(HWND topLevel);
    virtual void MinimizeRequest(HWND topLevel);
    virtual void RestoreRequest(HWND topLevel);
    virtual void Activate(HWND topLevel, bool active);
    virtual void MoveRequest(HWND topLevel, int screenX, int screenY);
    virtual void ScreenChanged();
    virtual void EndSession();
};

// What the X11 display offers beyond DisplayBackend (tests, the process entry).
class X11DisplayBackend : public DisplayBackend {
  public:
    virtual void SetInputSink(DisplayInputSink* sink) = 0; // null: back to USER
    virtual int Scale() const = 0;                         // whole-number picture scale in use
    virtual unsigned long XWindowOf(HWND hwnd) const = 0;  // 0 when hwnd has no X window
    virtual void Sync() = 0;                               // waits until the server has it all
};

// Opens the X display (null name: $DISPLAY). scale 0 decides: 2 on screens of more than about
// 192 dots per inch, else 1 (the entry reads MIREVO_SCALE). Null with *error set when the display cannot be
// opened. Also takes SIGTERM, SIGINT and SIGHUP, which end the session through WaitEvents.
DisplayBackend* CreateX11Display(const char* displayName, int scale, std::string* error);
inline X11DisplayBackend* AsX11Display(DisplayBackend* d) {
    return dynamic_cast<X11DisplayBackend*>(d);
}

// Keyboard mapping (pure, no connection needed): the virtual key of an unshifted keysym (0: none),
// and the CP932 bytes a keysym types (false when it types nothing representable).
int X11KeysymToVirtualKey(unsigned long keysym);
bool X11KeysymToCp932(unsigned long keysym, char out[3]);
