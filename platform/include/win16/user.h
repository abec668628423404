// USER: window classes and windows, messages, timers, painting, input, menus, accelerators,
// dialogs and controls, message boxes, cursors, icons, help.
#pragma once

#include "base.h"
#include "gdi.h"

// ---- Messages ---------------------------------------------------------------------------------
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
#define WM_QUIT 0x0012
#define WM_QUERYOPEN 0x0013
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_ENDSESSION 0x0016
#define WM_SHOWWINDOW 0x0018
#define WM_CTLCOLOR 0x0019
#define WM_ACTIVATEAPP 0x001C
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_GETMINMAXINFO 0x0024
#define WM_PAINTICON 0x0026
#define WM_ICONERASEBKGND 0x0027
#define WM_NEXTDLGCTL 0x0028
#define WM_DRAWITEM 0x002B
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_QUERYDRAGICON 0x0037
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
// The first and last keyboard values exist to be passed as the range to GetMessage or PeekMessage;
// the low bound shares its number with WM_KEYDOWN, so a switch must not list both.
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_KEYLAST 0x0108
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_MENUCHAR 0x0120
#define WM_ENTERIDLE 0x0121
// WM_MOUSEFIRST to WM_MOUSELAST spans 0x0200 to 0x0209 and holds client-area mouse messages only.
// The non-client ones at 0x00A0 to 0x00A5 lie outside it, so a filter on this range misses clicks
// on the caption or border.
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSELAST 0x0209
#define WM_PARENTNOTIFY 0x0210
// Control messages are offsets from here and are unique only within one control class: WM_USER + 1
// is BM_SETCHECK to a button, EM_SETSEL to an edit control and LB_ADDSTRING to a list box. Sending
// one to the wrong kind of control runs a different operation instead of failing.
#define WM_USER 0x0400

// WM_SIZE codes
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
#define SIZE_MAXSHOW 3
#define SIZE_MAXHIDE 4

// WM_ACTIVATE codes
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// WM_NCHITTEST results
#define HTERROR (-2)
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTSIZE 4
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTREDUCE HTMINBUTTON
#define HTMAXBUTTON 9
#define HTZOOM HTMAXBUTTON
// The eight sizing edges and corners run without a gap from 10 to 17, so a single range test
// recognises them all; keep them contiguous.
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18

// WM_SYSCOMMAND codes
#define SC_SIZE 0xF000
// The low four bits of wParam in WM_SYSCOMMAND are used by the system, so mask them before
// comparing: 0xF012 & 0xFFF0 gives 0xF010, which is SC_MOVE, while a direct comparison would miss
// it.
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_ICON SC_MINIMIZE
#define SC_MAXIMIZE 0xF030
#define SC_ZOOM SC_MAXIMIZE
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_CLOSE 0xF060
#define SC_VSCROLL 0xF070
#define SC_HSCROLL 0xF080
#define SC_MOUSEMENU 0xF090
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120
#define SC_TASKLIST 0xF130

// WM_CTLCOLOR types (HIWORD of lParam; LOWORD is the control)
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

// Mouse key state (wParam of mouse messages)
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// ---- Virtual keys -----------------------------------------------------------------------------
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_EXECUTE 0x2B
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
// '0'-'9' and 'A'-'Z' are their ASCII codes
#define VK_NUMPAD0 0x60
// The numeric keypad digits are VK_NUMPAD0 plus the digit, so 9 is 0x69, just below this value.
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
// Function keys are consecutive: key n is VK_F1 + n - 1, so F10 is 0x70 + 9 = 0x79.
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90

// ---- Classes and windows ----------------------------------------------------------------------
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_KEYCVTWINDOW 0x0004
// Without this class style a window gets no double-click messages; the second press arrives as
// another ordinary button-down.
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_BYTEALIGNCLIENT 0x1000
#define CS_BYTEALIGNWINDOW 0x2000
#define CS_GLOBALCLASS 0x4000

// The class must be registered before CreateWindow names it. A system colour used as hbrBackground
// is given as its index plus one, because COLOR_SCROLLBAR is 0 and would otherwise look like a
// null brush; COLOR_WINDOW is therefore passed as 6.
struct WNDCLASS {
    UINT style;
    WNDPROCPTR lpfnWndProc;
    int cbClsExtra;
    // Extra bytes kept for each window, reached through the non-negative indexes of GetWindowWord
    // and GetWindowLong. An index plus the size of its value must stay within this count.
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};
ATOM RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* wc);
int GetClassName(HWND wnd, LPSTR buffer, int size);

// This style is zero, so no bit test can detect it; a window is overlapped when neither WS_POPUP
// nor WS_CHILD is set.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// A caption is WS_BORDER and WS_DLGFRAME together, 0x00800000 | 0x00400000. Test for it with
// (style & WS_CAPTION) == WS_CAPTION, since a plain non-zero test also accepts a window that has
// only a border.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
// WS_GROUP and WS_TABSTOP reuse the bits of WS_MINIMIZEBOX and WS_MAXIMIZEBOX. They describe
// controls in a dialog, while the box styles describe windows with a caption, so the bit alone
// does not tell which is meant.
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_ICONIC WS_MINIMIZE
#define WS_SIZEBOX WS_THICKFRAME
#define WS_OVERLAPPEDWINDOW                                                                        \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD

// The inner cast makes 0x8000 the 16-bit value -32768 and the outer one keeps that sign in a wider
// int. Without the int16_t step the constant would be +32768 and would not equal a sign-extended
// 16-bit default.
#define CW_USEDEFAULT ((int)(int16_t)0x8000)

// WM_NCCREATE and WM_CREATE carry a pointer to this in lParam, with CreateWindow's last argument
// in lpCreateParams. The size and position fields run cy, cx, y, x, the reverse of CreateWindow's
// parameters, so fill them by name and not by position.
struct CREATESTRUCT {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};
// The structure arrives with WM_GETMINMAXINFO already holding defaults, so a window procedure
// changes only the limits it cares about.
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

// For a WS_CHILD window the menu argument carries the control's id, the one GetDlgItem looks up.
// WM_CREATE is delivered before this returns, so a variable meant to receive the handle is not set
// yet while that message is handled; use the handle passed to the procedure.
HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND wnd);
BOOL IsWindow(HWND wnd);
HWND GetParent(HWND wnd);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND wnd);
BOOL IsChild(HWND parent, HWND wnd);
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
HWND GetWindow(HWND wnd, UINT relation);
HWND GetDesktopWindow(void);

// Negative indexes name the window's built-in values, while those from zero up are byte offsets
// into its extra bytes. The DWL_ offsets 0, 4 and 8 belong to the second kind and mean what they
// say only on dialog windows.
#define GWL_WNDPROC (-4)
#define GWW_HINSTANCE (-6)
#define GWW_HWNDPARENT (-8)
#define GWW_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define DWL_MSGRESULT 0
#define DWL_DLGPROC 4
#define DWL_USER 8
LONG GetWindowLong(HWND wnd, int index);
LONG SetWindowLong(HWND wnd, int index, LONG value);
WORD GetWindowWord(HWND wnd, int index);
WORD SetWindowWord(HWND wnd, int index, WORD value);
// A procedure that replaces another through GWL_WNDPROC passes on what it does not handle with
// this, giving the value SetWindowLong returned. Calling DefWindowProc there would skip the
// replaced procedure and lose the control's own behaviour.
LRESULT CallWindowProc(FARPROC proc, HWND wnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam);

// The size includes the terminating zero, so text of length n needs a buffer of n + 1; longer text
// is cut.
int GetWindowText(HWND wnd, LPSTR buffer, int size);
void SetWindowText(HWND wnd, LPCSTR text);
int GetWindowTextLength(HWND wnd);

BOOL EnableWindow(HWND wnd, BOOL enable); // returns non-zero when it was disabled before
BOOL IsWindowEnabled(HWND wnd);
BOOL IsWindowVisible(HWND wnd);
BOOL IsIconic(HWND wnd);
BOOL IsZoomed(HWND wnd);
HWND SetFocus(HWND wnd);
HWND GetFocus(void);
HWND SetActiveWindow(HWND wnd);
HWND GetActiveWindow(void);
HWND SetCapture(HWND wnd);
void ReleaseCapture(void);
HWND GetCapture(void);

#define SW_HIDE 0
// WinMain's showCommand is one of these values and is meant for the first ShowWindow of the main
// window.
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
BOOL ShowWindow(HWND wnd, int command); // returns non-zero when it was visible before
BOOL OpenIcon(HWND wnd);
void CloseWindow(HWND wnd);
void MoveWindow(HWND wnd, int x, int y, int width, int height, BOOL repaint);
// The SWP_NO flags switch parts of the call off, so with flags of 0 the window is moved, resized
// and reordered at once. To move it only, pass SWP_NOSIZE | SWP_NOZORDER, which is 0x0005; cx, cy
// and insertAfter are then ignored.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
// The top position is the null handle, so a null insertAfter without SWP_NOZORDER raises the
// window and does not leave its order alone.
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
void SetWindowPos(HWND wnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
void BringWindowToTop(HWND wnd);
// The client rectangle starts at 0, 0, so right and bottom are the width and height; GetWindowRect
// gives screen coordinates. Convert before mixing the two.
void GetClientRect(HWND wnd, RECT* rect);
void GetWindowRect(HWND wnd, RECT* rect);
void ClientToScreen(HWND wnd, POINT* point);
void ScreenToClient(HWND wnd, POINT* point);
void ArrangeIconicWindows(HWND parent);

#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3
// Equal minimum and maximum positions hide a window's standard scroll bar, which also changes the
// size of its client area.
void SetScrollRange(HWND wnd, int bar, int minPos, int maxPos, BOOL redraw);

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXICONSPACING 38
#define SM_CYICONSPACING 39
#define SM_DBCSENABLED 42
int GetSystemMetrics(int index);

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
// The result is packed as 0x00BBGGRR, with red in the lowest byte.
DWORD GetSysColor(int index);

// ---- Messages and the loop --------------------------------------------------------------------
struct MSG {
    // Null for a message that belongs to no window, as with WM_QUIT.
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002
// Returns zero for WM_QUIT, which is what ends the usual message loop, and otherwise waits until a
// message comes. Passing 0 for both first and last means no filtering.
BOOL GetMessage(MSG* msg, HWND wnd, UINT first, UINT last);
// Returns at once, and non-zero means that a message was found, WM_QUIT included, so a loop built
// on it must check for WM_QUIT itself.
BOOL PeekMessage(MSG* msg, HWND wnd, UINT first, UINT last, UINT remove);
// Produces the WM_CHAR messages from key presses and leaves msg as it was, so it has to run before
// DispatchMessage in the loop.
BOOL TranslateMessage(const MSG* msg);
LONG DispatchMessage(const MSG* msg);
// The call returns before the message is handled, so lParam must not point to the caller's local
// data. SendMessage returns only after handling, which makes such pointers usable there.
BOOL PostMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
LONG GetMessageTime(void);
int GetKeyState(int virtualKey);

// ---- Timers -----------------------------------------------------------------------------------
UINT SetTimer(HWND wnd, UINT id, UINT elapse, TIMERPROCPTR proc); // 0 when no timer is free
// Needs the same window and id as the SetTimer call; for a timer set without a window, the id is
// the value SetTimer returned.
BOOL KillTimer(HWND wnd, UINT id);

// ---- Painting ---------------------------------------------------------------------------------
struct PAINTSTRUCT {
    HDC hdc;
    // Non-zero when the background still has to be erased by the painting code, because
    // WM_ERASEBKGND did not do it.
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
};
// Marks the update region as valid, so a WM_PAINT handler that skips it gets the same message
// again and again. It belongs only in WM_PAINT and is paired with EndPaint; elsewhere use GetDC
// with ReleaseDC.
HDC BeginPaint(HWND wnd, PAINTSTRUCT* ps);
void EndPaint(HWND wnd, const PAINTSTRUCT* ps);
HDC GetDC(HWND wnd);
int ReleaseDC(HWND wnd, HDC dc);
// A null rectangle means the whole client area. Nothing is drawn here: the area is painted when
// WM_PAINT arrives, or at once through UpdateWindow.
void InvalidateRect(HWND wnd, const RECT* rect, BOOL erase);
void ValidateRect(HWND wnd, const RECT* rect);
void UpdateWindow(HWND wnd);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);

// ---- Rectangles -------------------------------------------------------------------------------
void SetRect(RECT* r, int left, int top, int right, int bottom);
void SetRectEmpty(RECT* r);
void CopyRect(RECT* dst, const RECT* src);
// Each side moves outward, so the size grows by twice the amount: 10, 10, 20, 20 inflated by 2
// becomes 8, 8, 22, 22, and the width goes from 10 to 14. Negative amounts shrink it.
void InflateRect(RECT* r, int dx, int dy);
void OffsetRect(RECT* r, int dx, int dy);
// Returns zero and empties dst when the two do not overlap. Rectangles that only touch, one ending
// at 10 and the other starting at 10, do not.
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b);
BOOL IsRectEmpty(const RECT* r);
// The left and top edges are inside, the right and bottom ones outside: in 0, 0, 10, 10 a point at
// 9, 9 is in and one at 10, 9 is not. Adjacent rectangles thus never both claim a point.
BOOL PtInRect(const RECT* r, POINT p);
BOOL EqualRect(const RECT* a, const RECT* b);

// ---- Cursors, icons, beep ---------------------------------------------------------------------
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZE MAKEINTRESOURCE(32640)
#define IDC_ICON MAKEINTRESOURCE(32641)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
// These numbers overlap the cursor ones, 32513 being both IDC_IBEAM and IDI_HAND; only the choice
// of LoadIcon or LoadCursor tells them apart. The predefined ones are loaded with a null instance.
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
BOOL DestroyIcon(HICON icon);
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);
void MessageBeep(UINT type);

// ---- Menus and accelerators -------------------------------------------------------------------
#define MF_INSERT 0x0000
// Flag values are reused between calls: 0x0080 is MF_CHANGE, MF_HILITE and MF_END. Names with
// value 0, such as MF_ENABLED and MF_BYCOMMAND, cannot be tested as bits; check that their
// opposite is absent.
#define MF_CHANGE 0x0080
#define MF_APPEND 0x0100
#define MF_DELETE 0x0200
#define MF_REMOVE 0x1000
#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_STRING 0x0000
#define MF_POPUP 0x0010
#define MF_MENUBARBREAK 0x0020
#define MF_MENUBREAK 0x0040
#define MF_HILITE 0x0080
#define MF_UNHILITE 0x0000
#define MF_HELP 0x4000
#define MF_END 0x0080
HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
HMENU GetMenu(HWND wnd);
BOOL SetMenu(HWND wnd, HMENU menu);
HMENU GetSystemMenu(HWND wnd, BOOL revert);
HMENU GetSubMenu(HMENU menu, int position);
BOOL DestroyMenu(HMENU menu);
// With MF_POPUP, idOrPopup carries the handle of the submenu instead of a command id.
BOOL AppendMenu(HMENU menu, UINT flags, UINT idOrPopup, LPCSTR text);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags); // returns the previous state, -1 if absent
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags); // returns the previous state, -1 if absent
void DrawMenuBar(HWND wnd);

#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10
HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
// Non-zero means that the key was taken as a command; the message must then not go on to
// TranslateMessage and DispatchMessage, or the key would act twice.
int TranslateAccelerator(HWND wnd, HACCEL accel, const MSG* msg);

// ---- Dialogs and controls ---------------------------------------------------------------------
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L

// The low values are a numbered list and not separate bits: SS_ICON is 3, the same as SS_CENTER |
// SS_RIGHT. Mask the type out and compare it whole; SS_NOPREFIX is a real flag that can be added.
#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L
#define SS_ICON 0x00000003L
#define SS_BLACKRECT 0x00000004L
#define SS_GRAYRECT 0x00000005L
#define SS_WHITERECT 0x00000006L
#define SS_BLACKFRAME 0x00000007L
#define SS_SIMPLE 0x0000000BL
#define SS_LEFTNOWORDWRAP 0x0000000CL
#define SS_NOPREFIX 0x00000080L

// Button types are numbered the same way, so BS_AUTOCHECKBOX (3) contains the bits of
// BS_DEFPUSHBUTTON and BS_CHECKBOX and a single-bit test misreads it. BS_LEFTTEXT combines with
// any of them.
#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_RADIOBUTTON 0x00000004L
#define BS_3STATE 0x00000005L
#define BS_AUTO3STATE 0x00000006L
#define BS_GROUPBOX 0x00000007L
#define BS_AUTORADIOBUTTON 0x00000009L
#define BS_OWNERDRAW 0x0000000BL
#define BS_LEFTTEXT 0x00000020L
#define BM_GETCHECK (WM_USER + 0)
#define BM_SETCHECK (WM_USER + 1)
#define BM_GETSTATE (WM_USER + 2)
#define BM_SETSTATE (WM_USER + 3)
#define BM_SETSTYLE (WM_USER + 4)
#define BN_CLICKED 0
#define BN_DOUBLECLICKED 5

#define ES_LEFT 0x00000000L
#define ES_CENTER 0x00000001L
#define ES_RIGHT 0x00000002L
#define ES_MULTILINE 0x00000004L
#define ES_UPPERCASE 0x00000008L
#define ES_LOWERCASE 0x00000010L
#define ES_PASSWORD 0x00000020L
#define ES_AUTOVSCROLL 0x00000040L
#define ES_AUTOHSCROLL 0x00000080L
#define ES_NOHIDESEL 0x00000100L
#define ES_READONLY 0x00000800L
#define EM_GETSEL (WM_USER + 0)
#define EM_SETSEL (WM_USER + 1)
#define EM_LIMITTEXT (WM_USER + 21)
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_MAXTEXT 0x0501

#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_NOREDRAW 0x0004L
#define LBS_MULTIPLESEL 0x0008L
#define LBS_OWNERDRAWFIXED 0x0010L
#define LBS_HASSTRINGS 0x0040L
#define LBS_USETABSTOPS 0x0080L
#define LBS_NOINTEGRALHEIGHT 0x0100L
#define LBS_WANTKEYBOARDINPUT 0x0400L
#define LBS_DISABLENOSCROLL 0x1000L
// Sorting is included, so LB_ADDSTRING may place a string anywhere; use the index it returns.
// LB_INSERTSTRING puts the string where told, without sorting.
#define LBS_STANDARD (LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER)
#define LB_ADDSTRING (WM_USER + 1)
#define LB_INSERTSTRING (WM_USER + 2)
#define LB_DELETESTRING (WM_USER + 3)
#define LB_RESETCONTENT (WM_USER + 5)
#define LB_SETSEL (WM_USER + 6)
#define LB_SETCURSEL (WM_USER + 7)
#define LB_GETSEL (WM_USER + 8)
#define LB_GETCURSEL (WM_USER + 9)
#define LB_GETTEXT (WM_USER + 10)
#define LB_GETTEXTLEN (WM_USER + 11)
#define LB_GETCOUNT (WM_USER + 12)
#define LB_SELECTSTRING (WM_USER + 13)
#define LB_GETTOPINDEX (WM_USER + 15)
#define LB_FINDSTRING (WM_USER + 16)
#define LB_SETTOPINDEX (WM_USER + 24)
// Index 0 is a valid result, so compare with LB_ERR and do not test for zero.
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)
#define LB_OKAY 0
#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// Returns only after the dialog procedure calls EndDialog, with the result given there; -1 means
// the dialog could not be created.
int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROCPTR proc);
int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROCPTR proc,
                   LPARAM param);
void EndDialog(HWND dialog, int result);
// Non-zero means that the message has been fully handled, dispatching included, so the loop must
// skip its own translate and dispatch.
BOOL IsDialogMessage(HWND dialog, MSG* msg);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
void SetDlgItemText(HWND dialog, int id, LPCSTR text);
int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size);
UINT IsDlgButtonChecked(HWND dialog, int id);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// ---- Message boxes ----------------------------------------------------------------------------
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_ABORTRETRYIGNORE 0x0002
#define MB_YESNOCANCEL 0x0003
#define MB_YESNO 0x0004
#define MB_RETRYCANCEL 0x0005
// The style packs separate numbers, each cut out by its mask. MB_YESNO | MB_ICONQUESTION |
// MB_DEFBUTTON2 is 0x0124: this mask gives 4, MB_ICONMASK gives 0x0020 and MB_DEFMASK gives
// 0x0100.
#define MB_TYPEMASK 0x000F
#define MB_ICONHAND 0x0010
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x0020
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONASTERISK 0x0040
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x00F0
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_DEFMASK 0x0F00
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_TASKMODAL 0x2000
// Returns the id of the chosen button, IDOK to IDNO, so a yes/no question is compared with IDYES
// and not tested for non-zero, which IDNO is too.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style);

// ---- Help -------------------------------------------------------------------------------------
#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_INDEX 0x0003
#define HELP_CONTENTS 0x0003
#define HELP_HELPONHELP 0x0004
#define HELP_SETINDEX 0x0005
#define HELP_KEY 0x0101
#define HELP_MULTIKEY 0x0201
// The command decides what data means: a context number for HELP_CONTEXT, while HELP_QUIT does not
// use it.
BOOL WinHelp(HWND owner, LPCSTR helpFile, UINT command,
             LPARAM data); // HELP_KEY: data is the LPCSTR keyword
