// State and helpers shared by USER's window, message, painting and frame code (not for the menu,
// dialog and control code, which use wnd.h).
#pragma once

#include <deque>
#include <functional>

#include "kernel/clock.h"
#include "kernel/handles.h"
#include "user/wnd.h"

struct TimerRec {
    HWND hwnd;
    UINT id;
    UINT elapse;
    TIMERPROCPTR proc;
    int64_t deadline; // MonotonicMs: when it is due by its own period
    // While its window cannot be seen: the minute boundary it waits for (-1: not worked out).
    int64_t heldUntil = -1;
    // Aligned to the wall clock: the local second or minute (platform_clock::LocalUnitNow) of its
    // last expiry, and the count of time changes (platform_clock::TimeChanges) it has followed.
    int64_t shownUnit = INT64_MIN;
    uint64_t changes = 0;
};

// Raw input, turned into messages only when the loop takes it (so capture and activation changes
// made by earlier messages are seen).
struct InputEvent {
    enum Kind { Move, Button, Key } kind;
    int button = 0; // 0 left, 1 right, 2 middle
    bool down = false;
    POINT pt{};
    int vk = 0;
    char ch[3] = {0, 0, 0};
    DWORD time = 0;
    int mods = -1; // DisplayModifier bits held before the event; -1: not known
};

struct DcRecord {
    HDC dc;
    HWND top;
};

struct UserState {
    std::vector<std::unique_ptr<WndClass>> classes;
    ATOM nextAtom = 0xC000;
    std::vector<HWND> topLevels; // z-order, topmost first
    std::deque<MSG> posted;
    // Marks of something to paint (UserPaintMayBePending), and whether a full walk since the
    // last mark found nothing to paint anywhere.
    uint32_t paintMarks = 0;
    bool paintIdle = false;
    HWND paintMarkedAlone = 0; // the one window marked since the walk found nothing (0: several)
    std::deque<InputEvent> input;
    std::deque<MSG> inputMsgs; // converted input waiting to be taken
    bool quit = false;
    int quitCode = 0;
    std::vector<TimerRec> timers;
    int timerLimit = 16;
    HWND focus = 0, active = 0, capture = 0;
    uint8_t keySync[256] = {};
    uint8_t keyAsync[256] = {};
    bool altAlone = false;
    POINT cursorPos{};
    int cursorId = 0;
    HCURSOR cursor = 0;
    DWORD msgTime = 0;
    // When the user last acted on the program (UserInputIsRecent); its start counts as such a
    // moment, which is the process's start, not the first time anyone asks.
    int64_t lastInputMs = platform_clock::MonotonicMs();
    POINT msgPos{};
    // Double clicks: the last press.
    int lastDownButton = -1;
    HWND lastDownWnd = 0;
    int lastDownHit = 0;
    int64_t lastDownTime = 0;
    POINT lastDownPt{};
    // TranslateMessage: the characters of the last key-down taken from the input.
    MSG lastKeyMsg{};
    char lastKeyChar[3] = {0, 0, 0};
    std::vector<DcRecord> dcs;
    int cascade = 0;
    bool unwinding = false;
    // A mouse tracker (moving, sizing, caption buttons): raw mouse events go to it.
    std::function<bool(const InputEvent&)> tracker;
};
// USER's state: a plain object, since U() is called on nearly every path of every tick.
extern UserState g_userState;
inline UserState& U() {
    return g_userState;
}

// window.cpp
void UserDestroyAllWindows();
bool UserIsDescendant(HWND parent, HWND wnd);
void UserRemoveTopLevel(HWND hwnd);
void UserBringToTop(Wnd* w);
void UserSetActive(HWND hwnd, int how); // WM_NCACTIVATE/WM_ACTIVATE pairs
void UserFocusLost(Wnd* w);             // focus or capture inside w goes away
// winpos.cpp
void WndSetRect(Wnd* w, RECT r, int sizeType, bool repaint, bool forceMessages);
MINMAXINFO WndMinMax(Wnd* w);
bool WndUsesMinMax(const Wnd* w);
void WndShowInternal(Wnd* w, bool show);
void WndDisplayUpdate(Wnd* w);
void WndEnsureSurface(Wnd* w);
RECT WndSurfaceScreenRect(const Wnd* top);
int WndSizeType(const Wnd* w);
void UserActivateNext(HWND leaving);
POINT UserDefaultPosition(const Wnd* self, SIZE size);
// The work area of the monitor holding the pointer: where a new window takes its default size
// and place.
RECT UserDefaultWorkArea();
// After a change of the screen or its monitors: each top-level window and icon with less than a
// caption's height inside every monitor moves into the nearest one (WM_MOVE), keeping its size
// where it fits; icons that were in their slots take their slots again.
void UserKeepWindowsOnMonitors();
// message.cpp
bool UserMatches(const MSG& m, HWND filter, UINT first, UINT last);
void UserWait();
bool UserFetch(MSG* msg, HWND filter, UINT first, UINT last, bool remove, bool allowQuit);
void UserRunTracker(const std::function<bool(const InputEvent&)>& tracker);
void UserEndSession();
// timers.cpp
bool UserFetchTimer(MSG* msg, HWND filter, UINT first, UINT last, bool remove);
// An open top-level window that the display says nobody can see (covered, on another workspace,
// the screen asleep): its short timers wait for the minute and nothing of it is presented.
bool UserWindowUnseen(const Wnd* top);
void UserForgetVisibility(HWND topLevel); // a top-level went (0: all of them)
// paint.cpp
bool UserFindPaint(MSG* msg, HWND filter);
// Set by UserResetForTests: each kept clip is checked against a fresh one as it is used.
extern bool g_userCheckKeptClips;
void UserForgetWindowDCs(HWND top);
// A DC on w's window coordinates for its frame (the whole icon cell while iconic); release with
// UserReleaseTargetDC. 0 when w cannot be drawn now.
HDC UserMakeFrameDC(Wnd* w);
// nonclient.cpp
int WndHitTest(Wnd* w, POINT screen);
int UserMetric(int index);
uint32_t SysPixel(int colorIndex);
LRESULT UserDefWindowProc(Wnd* w, UINT message, WPARAM wParam, LPARAM lParam);
// cursor.cpp
int CursorIdFromHandle(HCURSOR c);
HCURSOR CursorFromId(int id);

// Icon cells at the bottom of the work area: a slot of kIconCellW x kIconCellH holds the icon
// and a title under it (from y kIconTitleTop), wrapped at word breaks within the slot's width.
constexpr int kIconCellW = 72;
constexpr int kIconCellH = 52;
constexpr int kIconOffsetX = (kIconCellW - 32) / 2;
constexpr int kIconTitleTop = 34;
// An iconic window's icon cell in screen coordinates: its slot (iconPos), grown for a title of
// more lines upwards and for a wider word to both sides, so the title keeps the slot's bottom.
// `icon` is the window's rectangle (32 x 32), `title` the title's area in window coordinates.
struct IconCell {
    RECT cell, icon, title;
};
IconCell WndIconCell(const Wnd* w);
// Measures w's text as its icon title (the system font, wrapped within a slot's width).
void WndMeasureIconTitle(Wnd* w);
// The desktop moved w's icon cell (its top-left now at cellTopLeft, screen coordinates).
void WndMoveIconCell(Wnd* w, POINT cellTopLeft);
// w's text changed while iconic: the title is measured again and the cell follows it.
void WndRetitleIcon(Wnd* w);
constexpr int kDoubleClickMs = 500;
