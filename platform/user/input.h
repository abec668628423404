// USER's input entry points: what the display's DisplayInput (user/display_input.cpp) and the test
// harness call to hand input and desktop requests to USER. Coordinates are screen pixels of the
// platform (already scaled back by the display). All calls are made on the program's thread.
#pragma once

#include "win16/base.h"

// `modifiers`: the DisplayModifier bits (display/display.h) held just before the event, which
// VK_SHIFT, VK_CONTROL and VK_MENU of the key-state tables then follow; -1 where not known (the
// tables follow the modifier keys' own presses and releases only).
// button: 0 left, 1 right, 2 middle. Double clicks are found by USER (time and distance).
void UserInputMouseButton(int button, bool down, int screenX, int screenY, int modifiers = -1);
void UserInputMouseMove(int screenX, int screenY, int modifiers = -1);
// A turn of the mouse wheel: `delta` is 120 for each notch away from the user, -120 towards.
// Posted as WM_MOUSEWHEEL (wParam the delta, lParam the screen point) to the enabled window under
// the pointer; windows that do not answer it let it pass.
void UserInputMouseWheel(int delta, int screenX, int screenY);
#define WM_MOUSEWHEEL 0x020A
// A key with its virtual-key code (VK_*, 'A'-'Z', '0'-'9'); modifiers arrive as their own keys
// (VK_SHIFT, VK_CONTROL, VK_MENU). `cp932Char` is the typed character for WM_CHAR (1 or 2 bytes,
// null when the key types none).
void UserInputKey(bool down, int virtualKey, const char* cp932Char, int modifiers = -1);
void UserInputModifiers(int modifiers);       // the modifiers held now (the keyboard came back)
void UserInputCloseRequest(HWND topLevel);    // the desktop's close: as the close item
void UserInputMinimizeRequest(HWND topLevel); // the desktop's iconify: SC_MINIMIZE
void UserInputRestoreRequest(HWND topLevel);  // a minimised window's icon was opened
void UserInputActivate(HWND topLevel, bool active);
void UserInputMoveRequest(HWND topLevel, int screenX, int screenY); // moved by a window manager
// Resized (and perhaps moved) by a window manager: as a drag of the frame, within the limits.
void UserInputSizeRequest(HWND topLevel, RECT screenRect);
void UserInputMaximizeRequest(HWND topLevel, bool maximized); // the desktop's (un)maximise
void UserInputScreenChanged(); // the screen or work area changed size
// Whether anybody can see the top-level window (covered, on another workspace, the screen asleep:
// not seen). An unseen open window's short timers wait for the minute (user/timers.cpp).
void UserInputVisibility(HWND topLevel, bool seen);
void UserInputEndSession();    // display gone or SIGTERM/SIGINT/SIGHUP

// Whether the user acted on the program (a key, a button, a desktop request) a moment ago, or it
// has just started: what USER shows then may take the keyboard; what it shows on its own may not.
bool UserInputIsRecent();

// Hands USER's DisplayInput to the display (SetDisplayInput); called once where the platform
// starts, before the first wait for input.
void UserConnectDisplay();
