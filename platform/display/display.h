// The display: where top-level window surfaces are shown and where input comes from.
//
// USER owns windows and their pixels; a display backend only mirrors top-level windows (and icons)
// on a screen and feeds input back through the DisplayInput that USER hands over at start-up. Two
// backends: headless (in memory, for tests and --headless) and x11. The display knows nothing else
// of USER: what it needs to know about windows comes through DisplayWindowInfo and DisplayInput.
#pragma once

#include <vector>

#include "gdi/region.h"
#include "gdi/surface.h"
#include "win16/base.h"

// What a display hands to USER: input and the desktop's requests, in screen pixels of the
// platform (already scaled back by the display), and the few facts about windows that a backend
// needs to show them. All calls are made on the program's thread, from inside
// DisplayBackend::WaitEvents. The base does nothing: it stands in until USER hands its own over.
enum DisplayModifier { DM_SHIFT = 1, DM_CONTROL = 2, DM_ALT = 4 };

class DisplayInput {
  public:
    virtual ~DisplayInput() = default;
    // Every mouse and key event carries the modifiers held just before it (DisplayModifier bits,
    // read from the event itself, never counted from presses and releases, which a desktop's
    // shortcuts swallow), or -1 where they are not known.
    // button: 0 left, 1 right, 2 middle. Double clicks are found by USER (time and distance).
    virtual void MouseButton(int button, bool down, int screenX, int screenY, int modifiers) {}
    virtual void MouseMove(int screenX, int screenY, int modifiers) {}
    // A turn of the wheel: 120 for each notch away from the user, -120 towards.
    virtual void MouseWheel(int delta, int screenX, int screenY) {}
    // A key with its virtual-key code (VK_*, 'A'-'Z', '0'-'9'); modifiers arrive as their own keys
    // (VK_SHIFT, VK_CONTROL, VK_MENU) too. `cp932Char` is the typed character for WM_CHAR (1 or 2
    // bytes, null when the key types none).
    virtual void Key(bool down, int virtualKey, const char* cp932Char, int modifiers) {}
    // The modifiers held now, read again when the keyboard comes back to the program.
    virtual void Modifiers(int modifiers) {}
    virtual void CloseRequest(HWND topLevel) {}    // the desktop's close: as the close item
    virtual void MinimizeRequest(HWND topLevel) {} // the desktop's iconify: SC_MINIMIZE
    virtual void RestoreRequest(HWND topLevel) {}  // a minimised window's icon was opened
    virtual void Activate(HWND topLevel, bool active) {}
    virtual void MoveRequest(HWND topLevel, int screenX, int screenY) {} // moved by the desktop
    // Resized (and perhaps moved) by the desktop: taken as a drag of the frame would be.
    virtual void SizeRequest(HWND topLevel, RECT screenRect) {}
    virtual void MaximizeRequest(HWND topLevel, bool maximized) {} // the desktop's (un)maximise
    virtual void ScreenChanged() {} // the screen or work area changed size
    // Whether anybody can see the top-level window now: not while it is fully covered (where no
    // compositor shows it elsewhere), on a workspace not shown, or the screen saver or the
    // monitors' power saving is on. A minimised window's taskbar icon is always seen.
    virtual void Visibility(HWND topLevel, bool seen) {}
    virtual void EndSession() {}    // display gone or SIGTERM/SIGINT/SIGHUP

    // Facts for a backend that composes the screen itself: the top-level windows, topmost first,
    // and the desktop's colour.
    virtual std::vector<HWND> TopLevelOrder() { return {}; }
    virtual COLORREF DesktopColor() { return RGB(0, 128, 128); }
};

// A top-level window's state, as USER keeps it (one for the program's commands and the desktop's
// requests alike) and as the display shows it.
enum DisplayWindowState {
    DWS_NORMAL,
    DWS_MINIMIZED, // kind DWK_ICON: the pixels are the icon cell's
    DWS_MAXIMIZED,
};

// One monitor of the screen, in platform pixels: its rectangle and its part of the work area (the
// desktop's work area intersected with it), with its density where the display knows it.
struct DisplayMonitor {
    RECT rect{};
    RECT work{};
    int dpi = 0; // the device's pixels per inch across it (before any scaling); 0: not known
};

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
    // Shown or restored taking the keyboard. False for what the program shows on its own (the
    // hourly popup, SW_SHOWNOACTIVATE, SW_SHOWMINNOACTIVE): above the others, the keyboard left
    // where it is, until the user clicks the window.
    bool activate;
    bool programPosition; // the place is the platform's default, not one the program asked for
    RECT iconPicture;     // DWK_ICON: where the icon's picture lies in the window's pixels
    // A sizable overlapped window: the smallest and largest window WM_GETMINMAXINFO allows (0: no
    // limit), those of the normal window also while it is minimised.
    SIZE minTrack, maxTrack;
    int state; // DisplayWindowState
    // The window's rectangle when it is not minimised: screenRect, or while minimised the normal
    // rectangle (the maximised one when a restore maximises again). A display whose desktop
    // iconifies windows itself keeps its window there; the icon cell is only the pixels'.
    RECT windowRect;
    bool modal; // DWK_DIALOG: its owner (or, without one, the program) waits for it
};

class DisplayBackend {
  public:
    virtual ~DisplayBackend() = default;

    virtual SIZE ScreenSize() = 0;
    virtual RECT WorkArea() = 0; // the screen less panels, across every monitor
    // The monitors, each with its part of the work area; never empty (without any, the screen is
    // one). Placement, maximise and icon slots go by these (DisplayMonitorAt, DisplayMonitorOf).
    virtual std::vector<DisplayMonitor> Monitors();
    virtual POINT PointerPosition() { return POINT{0, 0}; } // where a new window opens
    // Screen rectangles of the top-level windows and of the icons of other instances of this
    // program on this display: a default position cascades from them, a new icon avoids them.
    virtual void OtherInstanceWindows(std::vector<RECT>* windows, std::vector<RECT>* icons) {}

    // Window life: shown (mapped), moved or resized, retitled, hidden, destroyed.
    virtual void WindowShow(const DisplayWindowInfo& info) = 0;
    virtual void WindowUpdate(const DisplayWindowInfo& info) = 0;
    virtual void WindowHide(HWND hwnd) = 0;
    virtual void WindowDestroy(HWND hwnd) = 0;
    // The pixels of a shown window changed inside `dirty` (window coordinates). A backend may keep
    // what it sends until the next WaitEvents, which every presentation is followed by.
    virtual void Present(HWND hwnd, const Surface& pixels, const Region& dirty) = 0;

    // The program's icon for the desktop's taskbar and switcher (hwnd 0: every window without one
    // of its own). Nonzero pixels of `mask` (same size, may be null) are transparent.
    virtual void SetWindowIcon(HWND hwnd, const Surface& icon, const Surface* mask) {}
    // A press on the caption: asks the desktop to move the window with the pointer. True when the
    // desktop took the move over (the result arrives as DisplayInput::MoveRequest); false when USER
    // must track the move itself and report it with WindowUpdate.
    virtual bool BeginDesktopMove(HWND hwnd, int screenX, int screenY) { return false; }
    // Whether BeginDesktopMove would be taken: USER then hands a caption's press over only once
    // the pointer moves, so that a click and a double click stay its own.
    virtual bool DesktopMovesWindows() { return false; }

    virtual void Beep() = 0;
    virtual void SetCursorShape(int cursorId) = 0; // the IDC_ number (32512 arrow, 32514 wait ...)

    // Waits for input, until timeoutMs passes (-1: no limit; 0: just poll) or until one of the
    // wake files (DisplayWakeFiles) can be read, delivering any input through DisplayUserInput().
    // Returns false when the display is gone.
    virtual bool WaitEvents(int timeoutMs) = 0;
};

// The monitor holding point p, else the nearest one.
DisplayMonitor DisplayMonitorAt(POINT p);
// The monitor holding the centre of screen rectangle r, else the nearest one: where a window is
// maximised and its icon goes, and whose density its picture follows.
DisplayMonitor DisplayMonitorOf(const RECT& r);
// The density of the monitor holding the centre of screen rectangle r (dots per inch of the
// device, 0 when not known): what the picture's scale may follow.
int DisplayMonitorDpi(const RECT& r);
// Monitors from their rectangles and the desktop's work area, each given its part of it (the whole
// monitor where the work area misses it); the screen alone when `rects` is empty.
std::vector<DisplayMonitor> DisplayMonitorsFrom(const std::vector<RECT>& rects, SIZE screen,
                                                RECT workArea);

// The backend in use; set once at start-up (PlatformStart), never null after it.
DisplayBackend* Display();
void SetDisplay(DisplayBackend* backend);

// Where every backend delivers input: USER's DisplayInput once USER has handed it over
// (SetDisplayInput, at start-up), before that a DisplayInput that drops everything.
DisplayInput* DisplayUserInput();
void SetDisplayInput(DisplayInput* input);

// Files whose readiness also ends a wait (the clock's wall-clock timer and zone watch): set by
// USER before it waits, polled by the backend with its own, read by their owner afterwards.
void SetDisplayWakeFiles(const int* fds, int count); // and forgets which were readable
int DisplayWakeFiles(const int** fds);               // how many
// A backend's poll found wake file `index` readable; its owner reads only those.
void NoteDisplayWakeReady(int index);
int DisplayWakeReady(int fds[4]); // the readable ones since SetDisplayWakeFiles
