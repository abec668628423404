// Window positions and states: ShowWindow and its SW_ codes, minimise/maximise/restore, icons,
// MoveWindow, SetWindowPos, WM_GETMINMAXINFO, rectangles and coordinate conversion, and where
// windows go on the monitors (default placement, maximise, icon slots, monitors that go away).
// Every change of a window's state, the program's or the desktop's, goes through ChangeState.
//
// The platform's order of messages for a state change:
//   WM_QUERYOPEN (leaving the icon)  WM_SHOWWINDOW (when it was hidden)
//   WM_GETMINMAXINFO (maximise, restore)  WM_MOVE  WM_SIZE  then activation
//   (WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS from DefWindowProc).
// Each is sent before ShowWindow returns.
#include <algorithm>

#include "display/display.h"
#include "user/input.h"
#include "user/user_local.h"

// ---- Geometry helpers -------------------------------------------------------------------------

POINT WndScreenOrigin(const Wnd* w) {
    // WndScreenOrigin and WndClientScreenOrigin call each other up the parent chain, each level
    // adding the window's place and then its client offset. A child at 10,10 in a top-level at
    // 100,50 whose client starts at 4,23 comes out at 114,83. The parent's handle must still name
    // a live window.
    if (!w->parent) return POINT{w->rect.left, w->rect.top};
    POINT p = WndClientScreenOrigin(WndFromHandle(w->parent));
    return POINT{p.x + w->rect.left, p.y + w->rect.top};
}

POINT WndClientScreenOrigin(const Wnd* w) {
    POINT p = WndScreenOrigin(w);
    return POINT{p.x + w->client.left, p.y + w->client.top};
}

// While iconic, rect holds only the 32 by 32 icon, but the surface covers the whole cell with the
// title, so the two must not be mixed up.
RECT WndSurfaceScreenRect(const Wnd* top) {
    return top->iconic ? WndIconCell(top).cell : top->rect;
}

void WndMeasureIconTitle(Wnd* w) {
    HDC dc = GetDC(0); // goes with ReleaseDC, and the font with it
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    RECT r{0, 0, kIconCellW, 0};
    // DT_CALCRECT draws nothing: it grows r to fit the wrapped text. A single word wider than the
    // cell widens r past kIconCellW, which is why WndIconCell can grow sideways as well as up.
    DrawText(dc, w->text.c_str(), (int)w->text.size(), &r,
             DT_CALCRECT | DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    ReleaseDC(0, dc);
    w->iconTitle = SIZE{RectW(r), RectH(r)};
    UserLayoutChanged();
}

// A top-level window's normal rectangle (its place and size when neither minimised nor maximised).
static RECT NormalRect(const Wnd* w) {
    return w->iconic || w->zoomed ? w->restored : w->rect;
}

// The work area of the monitor that holds the window: where it is maximised and iconified.
static RECT WindowWorkArea(const Wnd* w) {
    return DisplayMonitorOf(NormalRect(w)).work;
}

RECT UserDefaultWorkArea() {
    return DisplayMonitorAt(Display()->PointerPosition()).work;
}

IconCell WndIconCell(const Wnd* w) {
    int growX = std::max(0, (int)w->iconTitle.cx - kIconCellW + 1) / 2;
    int growY = std::max(0, kIconTitleTop + (int)w->iconTitle.cy + 2 - kIconCellH);
    POINT p = w->iconPos;
    IconCell c;
    c.cell = RECT{p.x - growX, p.y - growY, p.x + kIconCellW + growX, p.y + kIconCellH};
    // A cell grown past an edge of the work area (the first slot's) moves back inside it.
    RECT work = DisplayMonitorAt(p).work;
    if (c.cell.left < work.left && p.x >= work.left)
        c.cell = OffsetR(c.cell, work.left - c.cell.left, 0);
    else if (c.cell.right > work.right && p.x + kIconCellW <= work.right)
        c.cell = OffsetR(c.cell, work.right - c.cell.right, 0);
    c.icon = RECT{p.x + kIconOffsetX, c.cell.top, p.x + kIconOffsetX + 32, c.cell.top + 32};
    c.title = RECT{c.cell.left - c.icon.left, kIconTitleTop, c.cell.right - c.icon.left,
                   c.cell.bottom - c.icon.top};
    return c;
}

POINT WndWindowToSurface(const Wnd* w) {
    const Wnd* top = WndTopLevel(const_cast<Wnd*>(w));
    RECT s = WndSurfaceScreenRect(top);
    POINT p = WndScreenOrigin(w);
    // For an icon this is the icon's place inside its cell, since the surface starts at the cell's
    // corner and not at rect's.
    return POINT{p.x - s.left, p.y - s.top};
}

POINT WndClientToSurface(const Wnd* w) {
    POINT p = WndWindowToSurface(w);
    return POINT{p.x + w->client.left, p.y + w->client.top};
}

bool WndIsDrawable(const Wnd* w) {
    // Only the ancestors are tested for being iconic, because an icon still paints itself while
    // its children do not.
    if (!w->visible()) return false;
    for (Wnd* p = WndFromHandle(w->parent); p; p = WndFromHandle(p->parent))
        if (!p->visible() || p->iconic) return false;
    return true;
}

int WndSizeType(const Wnd* w) {
    return w->iconic ? SIZE_MINIMIZED : w->zoomed ? SIZE_MAXIMIZED : SIZE_RESTORED;
}

void WndEnsureSurface(Wnd* w) {
    // Children have no surface of their own; they draw into that of their top-level.
    if (w->parent) return;
    RECT s = WndSurfaceScreenRect(w);
    int sw = std::max(0, RectW(s)), sh = std::max(0, RectH(s));
    if (!w->surface) {
        w->surface = std::make_unique<Surface>();
        UserLayoutChanged();
    }
    if (w->surface->width != sw || w->surface->height != sh) {
        w->surface->Resize(sw, sh, SysPixel(COLOR_BTNFACE));
        UserLayoutChanged();
        // The old damage was measured on the old size, so it is dropped and the whole new surface
        // is marked for presenting instead.
        w->damage.Clear();
        w->damage.Add(RECT{0, 0, sw, sh});
    }
}

// Whether the show or state change in progress may take the keyboard on the desktop: only one the
// user asked for a moment ago (or the program's start) does. What the program shows on its own,
// such as the hourly popup's restore, is shown above the others and leaves the keyboard where it
// is; the user's click on it activates it as usual.
static bool g_showActivates = true;

// Sets g_showActivates for one call and puts the former value back on every way out. This matters
// because a window procedure may call ShowWindow again from inside a state change. The flag
// reaches only the display, through DisplayInfo; USER's own activation does not depend on it.
struct ShowActivation {
    bool saved;
    explicit ShowActivation(bool activate) : saved(g_showActivates) {
        g_showActivates = activate && UserInputIsRecent();
    }
    ~ShowActivation() { g_showActivates = saved; }
};

// What the display is told of a top-level window: its kind, place and title.
static DisplayWindowInfo DisplayInfo(const Wnd* w) {
    DisplayWindowInfo info{};
    info.hwnd = w->hwnd;
    info.owner = w->owner;
    info.kind = w->iconic                                                        ? DWK_ICON
                : (w->style & WS_POPUP) && (w->style & WS_CAPTION) == WS_CAPTION ? DWK_DIALOG
                : (w->style & WS_POPUP)                                          ? DWK_POPUP
                                                                                 : DWK_MAIN;
    info.screenRect = WndSurfaceScreenRect(w);
    info.titleCp932 = w->text.c_str();
    RECT normal = w->iconic || w->zoomed ? w->restored : w->rect;
    info.programPosition = !w->iconic && w->defaultPlaced && normal.left == w->defaultOrigin.x &&
                           normal.top == w->defaultOrigin.y;
    info.activate = g_showActivates;
    if (w->iconic) {
        IconCell c = WndIconCell(w);
        info.iconPicture = OffsetR(c.icon, -c.cell.left, -c.cell.top);
    }
    if (!(w->style & WS_POPUP) && (w->style & WS_THICKFRAME)) {
        info.minTrack = SIZE{w->minMax.ptMinTrackSize.x, w->minMax.ptMinTrackSize.y};
        info.maxTrack = SIZE{w->minMax.ptMaxTrackSize.x, w->minMax.ptMaxTrackSize.y};
    }
    info.state = w->iconic ? DWS_MINIMIZED : w->zoomed ? DWS_MAXIMIZED : DWS_NORMAL;
    info.windowRect = !w->iconic ? w->rect : w->restoreToZoomed ? w->zoomRect : w->restored;
    if (info.kind == DWK_DIALOG) {
        const Wnd* o = WndFromHandle(w->owner);
        info.modal = !o || !o->enabled();
    }
    return info;
}

// ---- Default placement ------------------------------------------------------------------------

// The system's place for a new top-level window of `size`: the top-left of the work area of the
// pointer's monitor (UserDefaultWorkArea), moved down
// and right by a caption and a frame for each window of the program already there (this
// instance's and, on the same display, the others'), the first such place that is free.
POINT UserDefaultPosition(const Wnd* self, SIZE size) {
    RECT work = UserDefaultWorkArea();
    std::vector<RECT> others;
    Display()->OtherInstanceWindows(&others, nullptr);
    for (HWND h : U().topLevels) {
        const Wnd* o = WndFromHandle(h);
        if (o && o != self && o->visible() && !o->iconic) others.push_back(o->rect);
    }
    int step = UserMetric(SM_CYCAPTION) + UserMetric(SM_CYFRAME);
    // Places that keep the window inside the work area; at least the first.
    int places = 1 + std::max(0, std::min(RectW(work) - size.cx, RectH(work) - size.cy) / step);
    for (int k = 0; k < places; ++k) {
        POINT p{work.left + k * step, work.top + k * step};
        if (std::none_of(others.begin(), others.end(),
                         [&](const RECT& r) { return r.left == p.x && r.top == p.y; }))
            return p;
    }
    int k = U().cascade++ % places; // every place taken: go round them
    return POINT{work.left + k * step, work.top + k * step};
}

void WndDisplayUpdate(Wnd* w) {
    if (w->parent || !w->shownOnDisplay || w->displayHeld) return;
    Display()->WindowUpdate(DisplayInfo(w));
}

static void DisplayShow(Wnd* w) {
    if (w->parent || w->shownOnDisplay) return;
    w->shownOnDisplay = true;
    Display()->WindowShow(DisplayInfo(w));
    WndEnsureSurface(w);
    // A surface kept from an earlier show may already have the right size, in which case
    // WndEnsureSurface marks nothing; the full damage is therefore added here.
    w->damage.Add(RECT{0, 0, w->surface->width, w->surface->height});
}

// ---- Min/max ----------------------------------------------------------------------------------

bool WndUsesMinMax(const Wnd* w) {
    // Any one bit is enough: a sizing frame, or either of the two bits that make up WS_CAPTION. A
    // plain border therefore counts too.
    return !w->parent && (w->style & (WS_THICKFRAME | WS_CAPTION)) != 0;
}

MINMAXINFO WndMinMax(Wnd* w) {
    HWND hwnd = w->hwnd;
    int b = WndNcLayout(w).border;
    if (w->iconic) b = (w->style & WS_THICKFRAME) ? UserMetric(SM_CXFRAME) : b;
    MINMAXINFO mm{};
    // Maximised, the window fills its monitor's work area with its frame just outside it.
    RECT work = WindowWorkArea(w);
    mm.ptMaxSize = POINT{RectW(work) + 2 * b, RectH(work) + 2 * b};
    mm.ptMaxPosition = POINT{work.left - b, work.top - b};
    mm.ptMinTrackSize = POINT{UserMetric(SM_CXMINTRACK), UserMetric(SM_CYMINTRACK)};
    mm.ptMaxTrackSize = mm.ptMaxSize;
    WndSend(w->hwnd, WM_GETMINMAXINFO, 0, (LPARAM)&mm);
    if ((w = WndFromHandle(hwnd))) w->minMax = mm;
    return mm;
}

static SIZE ClampTrack(const MINMAXINFO& mm, int cx, int cy) {
    // The maximum is applied first and the minimum last, so the minimum wins if they conflict: 90
    // with a maximum of 80 and a minimum of 100 becomes 80 and then 100.
    cx = std::min(cx, (int)mm.ptMaxTrackSize.x);
    cy = std::min(cy, (int)mm.ptMaxTrackSize.y);
    cx = std::max(cx, (int)mm.ptMinTrackSize.x);
    cy = std::max(cy, (int)mm.ptMinTrackSize.y);
    return SIZE{cx, cy};
}

// Maximised, a top-level window lies within its monitor's work area, the border outside it,
// whatever larger size its WM_GETMINMAXINFO asks for (one screen across every monitor).
static RECT MaximizedRect(const Wnd* w, const MINMAXINFO& mm) {
    SIZE size = ClampTrack(mm, mm.ptMaxSize.x, mm.ptMaxSize.y);
    RECT r{mm.ptMaxPosition.x, mm.ptMaxPosition.y, mm.ptMaxPosition.x + size.cx,
           mm.ptMaxPosition.y + size.cy};
    if (w->parent) return r;
    int b = (w->style & WS_THICKFRAME) ? UserMetric(SM_CXFRAME) : WndNcLayout(w).border;
    RECT work = WindowWorkArea(w);
    RECT within{work.left - b, work.top - b, work.right + b, work.bottom + b};
    RECT in = RectIntersection(r, within);
    return RectIsEmpty(in) ? within : in;
}

// ---- Setting the rectangle --------------------------------------------------------------------

void WndSetRect(Wnd* w, RECT r, int sizeType, bool repaint, bool forceMessages) {
    HWND hwnd = w->hwnd;
    RECT old = w->rect;
    RECT oldClient = w->client;
    // Moves are judged by the client area's corner, as that is what WM_MOVE reports. A change of
    // frame thickness can thus count as a move with the window's own corner unchanged.
    POINT oldClientOrigin = POINT{old.left + oldClient.left, old.top + oldClient.top};
    // Must be read before rect changes. Callers that change iconic, iconPos or iconTitle
    // beforehand have already altered what this returns for an icon, so they tell the display
    // themselves where needed.
    RECT oldSurface = w->parent ? RECT{} : WndSurfaceScreenRect(w);
    bool sizeChanged = RectW(old) != RectW(r) || RectH(old) != RectH(r);
    w->rect = r;
    w->client = WndNcLayout(w).client;
    UserLayoutChanged();
    bool clientSized = RectW(oldClient) != RectW(w->client) || RectH(oldClient) != RectH(w->client);
    bool moved =
        oldClientOrigin.x != r.left + w->client.left || oldClientOrigin.y != r.top + w->client.top;

    if (!w->parent) {
        RECT ns = WndSurfaceScreenRect(w);
        bool surfaceSized = RectW(ns) != RectW(oldSurface) || RectH(ns) != RectH(oldSurface);
        WndEnsureSurface(w);
        // A top-level that only moves keeps its pixels and needs no painting; the display is just
        // told its new place below.
        if (surfaceSized || sizeChanged || forceMessages) {
            WndInvalidateFrame(w);
            WndInvalidate(w, nullptr, true);
        }
        if (ns.left != oldSurface.left || ns.top != oldSurface.top || surfaceSized)
            WndDisplayUpdate(w);
    } else if (repaint && (moved || sizeChanged || clientSized)) {
        // rect of a child is in its parent's client coordinates, so the old rectangle can be
        // invalidated there as it is, to repaint what the child uncovers.
        if (Wnd* p = WndFromHandle(w->parent)) WndInvalidate(p, &old, true);
        WndInvalidateFrame(w);
        WndInvalidate(w, nullptr, true);
    }

    bool first = w->sendSizeMove;
    // Cleared before the messages go out, so that a nested call from the window procedure is not
    // taken for the first one again.
    w->sendSizeMove = false;
    if (moved || first || forceMessages) {
        POINT o = POINT{r.left + w->client.left, r.top + w->client.top};
        // Coordinates travel as signed 16-bit words: an x of -4 goes into the low word as 0xFFFC.
        WndSend(hwnd, WM_MOVE, 0, MAKELONG((int16_t)o.x, (int16_t)o.y));
        if (!(w = WndFromHandle(hwnd))) return;
    }
    if (clientSized || first || forceMessages) {
        // The client size is read after WM_MOVE has been handled, so a resize made by that handler
        // shows in this message.
        WndSend(hwnd, WM_SIZE, sizeType, MAKELONG(RectW(w->client), RectH(w->client)));
    }
}

// ---- Icons ------------------------------------------------------------------------------------

// The first free icon slot along the bottom of the work area of the window's monitor, counting
// this instance's icons and those of the other instances on the display.
static void PlaceIcon(Wnd* w) {
    if (w->iconPlaced) return;
    RECT work = WindowWorkArea(w);
    std::vector<RECT> others;
    Display()->OtherInstanceWindows(nullptr, &others);
    for (int slot = 0;; ++slot) {
        POINT p{work.left + slot * kIconCellW, work.bottom - kIconCellH};
        RECT cell{p.x, p.y, p.x + kIconCellW, p.y + kIconCellH};
        bool taken = std::any_of(others.begin(), others.end(), [&](const RECT& r) {
            return !RectIsEmpty(RectIntersection(r, cell));
        });
        for (HWND h : U().topLevels) {
            Wnd* o = WndFromHandle(h);
            if (o && o != w && o->iconic && o->iconPlaced && o->iconPos.x == p.x &&
                o->iconPos.y == p.y)
                taken = true;
        }
        if (!taken || p.x + kIconCellW > work.right) {
            w->iconPos = p;
            UserLayoutChanged();
            w->iconPlaced = true;
            return;
        }
    }
}

static RECT IconRect(const Wnd* w) {
    return WndIconCell(w).icon;
}

void WndMoveIconCell(Wnd* w, POINT cellTopLeft) {
    RECT cell = WndIconCell(w).cell;
    // The shift is taken from the cell's shown corner, not from iconPos, which differs from it
    // when the title has widened the cell. With iconPos.x 100 and the cell at 90, a move to 190
    // gives 200.
    w->iconPos =
        POINT{w->iconPos.x + cellTopLeft.x - cell.left, w->iconPos.y + cellTopLeft.y - cell.top};
    w->iconPlaced = true;
    WndSetRect(w, IconRect(w), SIZE_MINIMIZED, false, false);
}

void WndRetitleIcon(Wnd* w) {
    HWND hwnd = w->hwnd;
    SIZE old = w->iconTitle;
    WndMeasureIconTitle(w);
    if (old.cx != w->iconTitle.cx || old.cy != w->iconTitle.cy) {
        // The cell takes its new size (the surface and the display follow it).
        WndSetRect(w, IconRect(w), SIZE_MINIMIZED, true, false);
        if (!(w = WndFromHandle(hwnd))) return;
        // The title was measured before WndSetRect ran, so that call saw the same cell before and
        // after and neither updated the display nor repainted the client. It is done here.
        WndEnsureSurface(w);
        WndDisplayUpdate(w);
        WndInvalidate(w, nullptr, true);
    }
    WndInvalidateFrame(w);
}

void ArrangeIconicWindows(HWND) {
    std::vector<Wnd*> icons;
    for (HWND h : U().topLevels)
        if (Wnd* w = WndFromHandle(h); w && w->iconic) icons.push_back(w);
    // Sorting by x keeps the icons' left-to-right order when they are put back into slots.
    std::sort(icons.begin(), icons.end(),
              [](Wnd* a, Wnd* b) { return a->iconPos.x < b->iconPos.x; });
    // All flags are cleared before the first icon is placed; otherwise PlaceIcon would count the
    // old spots of icons still waiting their turn as taken.
    for (Wnd* w : icons)
        w->iconPlaced = false;
    for (Wnd* w : icons) {
        HWND h = w->hwnd;
        PlaceIcon(w);
        if ((w = WndFromHandle(h))) WndSetRect(w, IconRect(w), SIZE_MINIMIZED, true, false);
    }
}

// ---- Monitors that change ----------------------------------------------------------------------

// Whether enough of r lies on one monitor to take it by its caption.
static bool Reachable(const RECT& r, const std::vector<DisplayMonitor>& monitors) {
    int caption = UserMetric(SM_CYCAPTION);
    for (const DisplayMonitor& m : monitors) {
        RECT in = RectIntersection(r, m.rect);
        if (RectH(in) >= caption && RectW(in) >= caption) return true;
    }
    return false;
}

// r moved into the work area, its size kept where it fits.
static RECT MovedInto(RECT r, const RECT& work) {
    int w = std::min(RectW(r), RectW(work)), h = std::min(RectH(r), RectH(work));
    int x = std::clamp((int)r.left, (int)work.left, (int)work.right - w);
    int y = std::clamp((int)r.top, (int)work.top, (int)work.bottom - h);
    return RECT{x, y, x + w, y + h};
}

void UserKeepWindowsOnMonitors() {
    std::vector<DisplayMonitor> monitors = Display()->Monitors();
    std::vector<HWND> tops = U().topLevels;
    for (HWND h : tops) {
        Wnd* w = WndFromHandle(h);
        if (!w || w->destroying) continue;
        RECT normal = NormalRect(w);
        if (!Reachable(normal, monitors)) {
            w->restored = MovedInto(normal, DisplayMonitorOf(normal).work);
            if (!w->iconic && !w->zoomed) {
                WndSetRect(w, w->restored, SIZE_RESTORED, true, false); // as MoveWindow would
                if (!(w = WndFromHandle(h))) continue;
            }
        }
        if (w->zoomed && !Reachable(w->rect, monitors)) {
            MINMAXINFO mm = WndMinMax(w);
            if (!(w = WndFromHandle(h))) continue;
            WndSetRect(w, MaximizedRect(w, mm), SIZE_MAXIMIZED, true, false);
        }
    }
    ArrangeIconicWindows(0);
}

// ---- Showing and hiding -----------------------------------------------------------------------

void WndShowInternal(Wnd* w, bool show) {
    if (show == w->visible()) return;
    HWND hwnd = w->hwnd;
    if (show) {
        w->style |= WS_VISIBLE;
        UserLayoutChanged();
        if (!w->parent) DisplayShow(w);
        WndInvalidateFrame(w);
        WndInvalidate(w, nullptr, true);
        // The first show sends the WM_MOVE and WM_SIZE held back since creation, by setting the
        // rectangle the window already has.
        if (w->sendSizeMove) WndSetRect(w, w->rect, WndSizeType(w), true, false);
        return;
    }
    // Done while the window still counts as visible; it may run window procedures, hence the new
    // lookup.
    UserFocusLost(w);
    if (!(w = WndFromHandle(hwnd))) return;
    w->style &= ~WS_VISIBLE;
    UserLayoutChanged();
    w->update.Clear();
    if (w->parent) {
        if (Wnd* p = WndFromHandle(w->parent)) WndInvalidate(p, &w->rect, true);
    } else {
        if (w->shownOnDisplay) Display()->WindowHide(hwnd);
        w->shownOnDisplay = false;
        // Activation is cleared first and then handed to another window, so a hidden window does
        // not stay the active one.
        if (U().active == hwnd) {
            UserSetActive(0, WA_INACTIVE);
            UserActivateNext(hwnd);
        }
    }
}

static void Activate(Wnd* w) {
    HWND hwnd = w->hwnd;
    if (w->parent) return;
    if (U().active != hwnd) {
        UserSetActive(hwnd, WA_ACTIVE);
    } else if (!w->iconic && !U().focus) {
        // Already active but with nothing focused, the window takes the focus itself, unless it is
        // an icon.
        SetFocus(hwnd);
    }
    (void)hwnd;
}

// The pointer is passed by reference so that the caller goes on with the looked-up window; false
// means that WM_SHOWWINDOW's handler destroyed it. WS_VISIBLE is left for the caller to set.
static bool ShowFirst(Wnd*& w) {
    HWND hwnd = w->hwnd;
    if (!w->visible()) {
        WndSend(hwnd, WM_SHOWWINDOW, TRUE, 0);
        if (!(w = WndFromHandle(hwnd))) return false;
    }
    return true;
}

// A window already in the state asked for is only shown, and activated if asked.
static void ShowAsItIs(Wnd* w, bool activate) {
    HWND hwnd = w->hwnd;
    if (!ShowFirst(w)) return;
    WndShowInternal(w, true);
    if (activate && (w = WndFromHandle(hwnd))) Activate(w);
}

// ---- The state: one transition ----------------------------------------------------------------

// A top-level window's one state. Every change, the program's (ShowWindow, SC_MINIMIZE,
// SC_MAXIMIZE, SC_RESTORE, OpenIcon, CloseWindow, a caption's double click) and the desktop's
// (its iconify, activation, maximise and restore, which arrive as WM_SYSCOMMAND), goes through
// ChangeState: it keeps the normal rectangle, sends the program WM_QUERYOPEN, WM_SHOWWINDOW,
// WM_GETMINMAXINFO, WM_MOVE and WM_SIZE with its kind, and tells the display the new state once.
enum class WinState { Normal, Minimized, Maximized };

static WinState StateOf(const Wnd* w) {
    return w->iconic ? WinState::Minimized : w->zoomed ? WinState::Maximized : WinState::Normal;
}

// Where the window goes in state `to`; false when it went away meanwhile.
static bool TargetRect(Wnd*& w, WinState to, RECT* target) {
    HWND hwnd = w->hwnd;
    if (to == WinState::Minimized) {
        WndMeasureIconTitle(w);
        PlaceIcon(w);
        *target = IconRect(w);
        return true;
    }
    if (to == WinState::Normal && !WndUsesMinMax(w)) {
        *target = w->restored;
        return true;
    }
    MINMAXINFO mm = WndMinMax(w);
    if (!(w = WndFromHandle(hwnd))) return false;
    if (to == WinState::Maximized) {
        *target = MaximizedRect(w, mm);
    } else {
        RECT r = w->restored;
        SIZE size = ClampTrack(mm, RectW(r), RectH(r));
        *target = RECT{r.left, r.top, r.left + size.cx, r.top + size.cy};
    }
    return true;
}

static void ChangeState(Wnd* w, WinState to, bool activate, bool activateNext) {
    HWND hwnd = w->hwnd;
    const WinState from = StateOf(w);
    // A restore gives back the state before the minimise.
    if (from == WinState::Minimized && to == WinState::Normal && w->restoreToZoomed)
        to = WinState::Maximized;
    if (from == to) {
        ShowAsItIs(w, activate);
        return;
    }
    if (from == WinState::Minimized && !WndSend(hwnd, WM_QUERYOPEN, 0, 0)) return;
    if (!(w = WndFromHandle(hwnd)) || !ShowFirst(w)) return;
    if (from == WinState::Normal || w->sendSizeMove) w->restored = w->rect;
    if (from == WinState::Maximized) w->zoomRect = w->rect;
    if (to == WinState::Minimized) {
        w->restoreToZoomed = from == WinState::Maximized;
        UserFocusLost(w);
        if (!(w = WndFromHandle(hwnd))) return;
    }
    RECT target;
    if (!TargetRect(w, to, &target)) return;
    if (to != WinState::Minimized) w->restoreToZoomed = false;
    w->iconic = to == WinState::Minimized;
    w->zoomed = to == WinState::Maximized;
    w->style = (w->style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | WS_VISIBLE |
               (w->iconic ? WS_MINIMIZE : 0) | (w->zoomed ? WS_MAXIMIZE : 0);
    UserLayoutChanged();
    w->sendSizeMove = false;
    int sizeType = WndSizeType(w);
    ++w->displayHeld;
    WndSetRect(w, target, sizeType, true, true);
    if (!(w = WndFromHandle(hwnd))) return;
    --w->displayHeld;
    // The display hears of it once, unless the program hid the window meanwhile.
    if (!w->parent && w->visible()) {
        if (w->shownOnDisplay)
            Display()->WindowUpdate(DisplayInfo(w));
        else
            DisplayShow(w);
    }
    if (activate)
        Activate(w);
    else if (activateNext && U().active == hwnd)
        UserActivateNext(hwnd);
}

BOOL ShowWindow(HWND wnd, int command) {
    Wnd* w = WndFromHandle(wnd);
    if (!w) return FALSE;
    BOOL wasVisible = w->visible();
    bool child = w->parent != 0;
    ShowActivation activation(!child && (command == SW_SHOWNORMAL || command == SW_RESTORE ||
                                         command == SW_SHOWMINIMIZED ||
                                         command == SW_SHOWMAXIMIZED || command == SW_SHOW));
    switch (command) {
    case SW_HIDE:
        if (!wasVisible) return FALSE;
        WndSend(wnd, WM_SHOWWINDOW, FALSE, 0);
        if ((w = WndFromHandle(wnd))) WndShowInternal(w, false);
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE: ChangeState(w, WinState::Normal, !child, false); break;
    case SW_SHOWNOACTIVATE: ChangeState(w, WinState::Normal, false, false); break;
    case SW_SHOWMINIMIZED: ChangeState(w, WinState::Minimized, !child, false); break;
    case SW_MINIMIZE: ChangeState(w, WinState::Minimized, false, true); break;
    case SW_SHOWMINNOACTIVE: ChangeState(w, WinState::Minimized, false, false); break;
    case SW_SHOWMAXIMIZED: ChangeState(w, WinState::Maximized, !child, false); break;
    case SW_SHOW:
    case SW_SHOWNA: ShowAsItIs(w, command == SW_SHOW && !child); break;
    default: return wasVisible;
    }
    return wasVisible;
}

BOOL OpenIcon(HWND wnd) {
    Wnd* w = WndFromHandle(wnd);
    if (!w || !w->iconic) return FALSE;
    ShowActivation activation(true);
    ChangeState(w, WinState::Normal, true, false);
    return TRUE;
}

void CloseWindow(HWND wnd) {
    Wnd* w = WndFromHandle(wnd);
    if (!w || w->iconic || w->parent) return;
    ShowActivation activation(false);
    ChangeState(w, WinState::Minimized, false, false);
}

// ---- Moving and sizing ------------------------------------------------------------------------

void SetWindowPos(HWND wnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Wnd* w = WndFromHandle(wnd);
    if (!w) return;
    if (!(flags & SWP_NOZORDER)) {
        std::vector<HWND>& list = w->parent ? WndFromHandle(w->parent)->children : U().topLevels;
        list.erase(std::remove(list.begin(), list.end(), wnd), list.end());
        if (insertAfter == HWND_TOP)
            list.insert(list.begin(), wnd);
        else if (insertAfter == HWND_BOTTOM)
            list.push_back(wnd);
        else {
            // With A, B, C in the list, putting C after A first removes it and then inserts it
            // behind A, giving A, C, B. A handle not in the list puts the window on top.
            auto it = std::find(list.begin(), list.end(), insertAfter);
            list.insert(it == list.end() ? list.begin() : it + 1, wnd);
        }
        if (w->parent) WndInvalidate(w, nullptr, true);
    }
    if (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE)) {
        RECT r = w->iconic ? w->restored : w->rect;
        // Shifting by the difference puts the corner at x,y and keeps the size.
        if (!(flags & SWP_NOMOVE)) r = OffsetR(r, x - r.left, y - r.top);
        if (!(flags & SWP_NOSIZE)) {
            r.right = r.left + std::max(0, cx);
            r.bottom = r.top + std::max(0, cy);
        }
        if (w->iconic) {
            w->restored = r; // an iconic window keeps its place; the new one is for its restore
        } else {
            // A pure move does not ask WM_GETMINMAXINFO, since the size it would limit is
            // unchanged.
            if (!(flags & SWP_NOSIZE) && WndUsesMinMax(w)) {
                MINMAXINFO mm = WndMinMax(w);
                if (!(w = WndFromHandle(wnd))) return;
                SIZE s = ClampTrack(mm, RectW(r), RectH(r));
                r.right = r.left + s.cx;
                r.bottom = r.top + s.cy;
            }
            WndSetRect(w, r, WndSizeType(w), !(flags & SWP_NOREDRAW), false);
            if (!(w = WndFromHandle(wnd))) return;
            // Keeps the normal rectangle current, including any change made by the handlers of the
            // messages just sent.
            if (!w->zoomed && !w->iconic) w->restored = w->rect;
        }
    }
    if (flags & SWP_SHOWWINDOW) WndShowInternal(w, true);
    if ((w = WndFromHandle(wnd)) && (flags & SWP_HIDEWINDOW)) WndShowInternal(w, false);
    if ((w = WndFromHandle(wnd)) && !(flags & SWP_NOACTIVATE) && !w->parent && w->visible())
        Activate(w);
}

void MoveWindow(HWND wnd, int x, int y, int width, int height, BOOL repaint) {
    // The 0 given as insertAfter has no effect, because SWP_NOZORDER skips the reordering.
    SetWindowPos(wnd, 0, x, y, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

void BringWindowToTop(HWND wnd) {
    Wnd* w = WndFromHandle(wnd);
    if (!w) return;
    // A child is only reordered among its siblings. A visible top-level is raised by activating
    // it, a hidden one without becoming active.
    if (w->parent)
        SetWindowPos(wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    else if (w->visible())
        UserSetActive(wnd, WA_ACTIVE);
    else
        UserBringToTop(w);
}

void GetClientRect(HWND wnd, RECT* rect) {
    if (!rect) return;
    *rect = RECT{0, 0, 0, 0};
    // WndFromHandle gives null for the desktop, so its handle is recognised first and answered
    // with the screen size.
    if (wnd == UserDesktopWindow()) {
        SIZE s = Display()->ScreenSize();
        *rect = RECT{0, 0, s.cx, s.cy};
        return;
    }
    Wnd* w = WndFromHandle(wnd);
    if (w) *rect = RECT{0, 0, RectW(w->client), RectH(w->client)};
}

void GetWindowRect(HWND wnd, RECT* rect) {
    if (!rect) return;
    *rect = RECT{0, 0, 0, 0};
    if (wnd == UserDesktopWindow()) {
        GetClientRect(wnd, rect);
        return;
    }
    Wnd* w = WndFromHandle(wnd);
    if (!w) return;
    // The size comes from rect but the corner is computed, because a child's rect is relative to
    // its parent's client area.
    POINT o = WndScreenOrigin(w);
    *rect = RECT{o.x, o.y, o.x + RectW(w->rect), o.y + RectH(w->rect)};
}

void ClientToScreen(HWND wnd, POINT* point) {
    Wnd* w = WndFromHandle(wnd);
    // An unknown handle leaves the point as it was, here and in ScreenToClient, which subtracts
    // the same origin.
    if (!w || !point) return;
    POINT o = WndClientScreenOrigin(w);
    point->x += o.x;
    point->y += o.y;
}

void ScreenToClient(HWND wnd, POINT* point) {
    Wnd* w = WndFromHandle(wnd);
    if (!w || !point) return;
    POINT o = WndClientScreenOrigin(w);
    point->x -= o.x;
    point->y -= o.y;
}
