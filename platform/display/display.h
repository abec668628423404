// The display: where top-level window surfaces are shown and where input comes from.
//
// USER owns windows and their pixels; a display backend only mirrors top-level windows (and icons)
// on a screen and feeds input back through the UserInput* entry points (user/input.h). Two
// backends: headless (in memory, for tests and --headless) and x11.
#pragma once

#include <vector>

#include "gdi/region.h"
#include "gdi/surface.h"
#include "win16/base.h"

enum DisplayWindowKind {
    DWK_MAIN,   // an overlapped top-level window
    DWK_DIALOG, // a dialog or message box: transient for its owner
    DWK_POPUP,  // a menu drop-down: override-redirect
    DWK_ICON,   // a minimised window's icon with its title under it
};

struct DisplayWindowInfo {
    HWND hwnd;
    HWND owner;      // 0 when none
    int kind;        // DisplayWindowKind
    RECT screenRect; // where the platform put it, in screen pixels (before any display scaling)
    const char* titleCp932;
    bool programPosition; // the platform chose the position (a default one), not the user
};

class DisplayBackend {
  public:
    virtual ~DisplayBackend() = default;

    virtual SIZE ScreenSize() = 0;
    virtual RECT WorkArea() = 0; // the screen less panels; icons go at its bottom-left
    // Screen rectangles of the top-level windows and of the icons of other instances of this
    // program on this display: a default position cascades from them, a new icon avoids them.
    virtual void OtherInstanceWindows(std::vector<RECT>* windows, std::vector<RECT>* icons) {}

    // Window life: shown (mapped), moved or resized, retitled, hidden, destroyed.
    virtual void WindowShow(const DisplayWindowInfo& info) = 0;
    virtual void WindowUpdate(const DisplayWindowInfo& info) = 0;
    virtual void WindowHide(HWND hwnd) = 0;
    virtual void WindowDestroy(HWND hwnd) = 0;
    // The pixels of a shown window changed inside `dirty` (window coordinates).
    virtual void Present(HWND hwnd, const Surface& pixels, const Region& dirty) = 0;

    // The program's icon for the desktop's taskbar and switcher (hwnd 0: every window without one
    // of its own). Nonzero pixels of `mask` (same size, may be null) are transparent.
    virtual void SetWindowIcon(HWND hwnd, const Surface& icon, const Surface* mask) {}
    // A press on the caption: asks the desktop to move the window with the pointer. True when the
    // desktop took the move over (the result arrives as UserInputMoveRequest); false when USER
    // must track the move itself and report it with WindowUpdate.
    virtual bool BeginDesktopMove(HWND hwnd, int screenX, int screenY) { return false; }

    virtual void Beep() = 0;
    virtual void SetCursorShape(int cursorId) = 0; // the IDC_ number (32512 arrow, 32514 wait ...)

    // Waits for input or until timeoutMs passes (-1: no limit; 0: just poll), delivering any input
    // through the UserInput* calls. Returns false when the display is gone.
    virtual bool WaitEvents(int timeoutMs) = 0;
};

// The backend in use; set once at start-up (PlatformStart), never null after it.
DisplayBackend* Display();
void SetDisplay(DisplayBackend* backend);
