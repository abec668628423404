// Menus: menu objects and their API, the menu bar, drop-downs, the system menu, and the modal
// tracking loop for the mouse and the keyboard.
//
// Map: menu objects (table, LoadMenu, Append, Enable/Check) -> bar layout and painting (the
// hooks the frame calls) -> drop-down windows -> the tracker (one modal loop per menu session).
#include <algorithm>
#include <string>
#include <vector>

#include "kernel/handles.h"
#include "kernel/resource.h"
#include "user/ctl_common.h"
#include "user/menu_hooks.h"
#include "user/wnd.h"

namespace {

// ---- Menu objects ------------------------------------------------------------------------------
struct MenuItem {
    UINT flags = 0; // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_HELP
    UINT id = 0;
    // Owned by this item: DestroyMenu on the parent menu destroys it as well.
    HMENU popup = 0;
    // Kept whole, with the & of the mnemonic and the tab before the accelerator; LeftPart and
    // RightPart split it when it is measured or drawn.
    std::string text;
};
struct Menu {
    std::vector<MenuItem> items;
    bool system = false;
};
// Built at the first call, so no menu call depends on the order in which static objects are
// initialised.
HandleTable<Menu>& Menus() {
    static HandleTable<Menu> table;
    return table;
}
Menu* MenuOf(HMENU h) {
    return Menus().Get(h);
}

HMENU NewMenu() {
    return HMENU(Menus().Add(std::make_unique<Menu>()));
}

// The item with this command anywhere under `menu` (or at this position), with its owner.
MenuItem* FindItem(HMENU menu, UINT item, UINT flags, Menu** owner = nullptr) {
    Menu* m = MenuOf(menu);
    if (!m) return nullptr;
    // A position refers to this menu's own items only, while a command is looked for through the
    // submenus too. A negative position passed as UINT becomes huge and fails the range check.
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size()) return nullptr;
        if (owner) *owner = m;
        return &m->items[item];
    }
    for (MenuItem& it : m->items) {
        // Popups and separators never match a command, so a popup item can be reached by position
        // only.
        if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == item) {
            if (owner) *owner = m;
            // The pointer goes into the vector, so it holds only until an item is appended or the
            // menu is destroyed.
            return &it;
        }
        // Depth first in item order: where two items share an id, the first one met wins.
        if (it.flags & MF_POPUP)
            if (MenuItem* found = FindItem(it.popup, item, flags, owner)) return found;
    }
    return nullptr;
}

bool ItemUsable(const MenuItem& it) {
    return !(it.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR));
}

// Text before and after the tab: the item's name and its accelerator.
std::string LeftPart(const std::string& t) {
    // Without a tab, find gives npos and substr returns the whole text. "Close\tAlt+F4" gives
    // "Close" here and "Alt+F4" in RightPart.
    return t.substr(0, t.find('\t'));
}
std::string RightPart(const std::string& t) {
    size_t tab = t.find('\t');
    return tab == std::string::npos ? std::string() : t.substr(tab + 1);
}

// ---- Metrics and drawing helpers ----------------------------------------------------------------
HDC ScreenDC() {
    // The caller must release this DC. It measures with SYSTEM_FONT, the font the bar and the
    // drop-downs are painted in; a different font in either place would make text and rectangles
    // disagree.
    HDC dc = GetDC(0);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    return dc;
}
int TextWidth(HDC dc, const std::string& text) {
    RECT r{0, 0, 0, 0};
    // DT_CALCRECT only grows the rectangle and draws nothing. Measuring through DrawText also
    // leaves the & mark out of the width, as the painting does.
    DrawText(dc, text.c_str(), (int)text.size(), &r, DT_CALCRECT | DT_SINGLELINE);
    return r.right - r.left;
}
int FontHeight() {
    HDC dc = ScreenDC();
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    ReleaseDC(0, dc);
    return tm.tmHeight;
}

void Fill(HDC dc, const RECT& r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

// ---- The menu bar
// --------------------------------------------------------------------------------
const int kBarPad = 8; // blank on each side of a bar item's text

// Bar item rectangles in window coordinates, for a bar whose top-left is (x0, y0).
std::vector<RECT> BarLayout(HMENU menu, int x0, int y0, int width) {
    std::vector<RECT> out;
    Menu* m = MenuOf(menu);
    if (!m) return out;
    HDC dc = ScreenDC();
    int row = GetSystemMetrics(SM_CYMENU);
    int x = x0, y = y0;
    for (const MenuItem& it : m->items) {
        int w = TextWidth(dc, LeftPart(it.text)) + 2 * kBarPad;
        // The x > x0 test lets an item wider than the bar keep a row of its own instead of leaving
        // an empty row before it. With width 200 and items 80, 70 and 60 wide, the third would end
        // at 210, so it starts the second row.
        if (x > x0 && x + w > x0 + width) {
            x = x0;
            y += row;
        }
        // One rectangle for each item, in item order, so callers may use the same index for both
        // lists.
        out.push_back(RECT{x, y, x + w, y + row});
        x += w;
    }
    ReleaseDC(0, dc);
    return out;
}

struct Tracker; // the menu session, when one runs
// Points at a local of Track, so it is set only while that loop runs. It also keeps a second
// session from starting inside the first.
Tracker* g_tracker = nullptr;
int TrackerBarHighlight(HWND wnd);

void PaintBarItem(HDC dc, const MenuItem& it, const RECT& r, bool highlighted) {
    COLORREF bg = highlighted ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_MENU);
    // Gray wins over the highlight: a grayed item under the highlight changes its background but
    // keeps gray text.
    COLORREF fg = !ItemUsable(it) ? GetSysColor(COLOR_GRAYTEXT)
                  : highlighted   ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                  : GetSysColor(COLOR_MENUTEXT);
    Fill(dc, r, bg);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, fg);
    RECT tr = r;
    DrawText(dc, LeftPart(it.text).c_str(), -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// ---- Drop-downs ---------------------------------------------------------------------------------
const char kPopupClass[] = "PlatformMenuPopup";
const int kCheckArea = 18; // left margin holding the check mark
// Also the room for the arrow of a cascading item, which PaintPopup starts 8 pixels from the right
// edge.
const int kRightPad = 12;
const int kAccelGap = 24;
const int kSeparatorHeight = 8;

int ItemHeight() {
    // Two spare pixels above and below the text, which is centred vertically.
    return FontHeight() + 4;
}

struct PopupLayout {
    std::vector<RECT> items; // client coordinates
    SIZE size{0, 0};         // client size
    int accelX = 0;          // left edge of the right-aligned accelerator column
};

PopupLayout LayoutPopup(HMENU menu) {
    PopupLayout out;
    Menu* m = MenuOf(menu);
    if (!m) return out;
    HDC dc = ScreenDC();
    int left = 0, right = 0;
    for (const MenuItem& it : m->items) {
        left = std::max(left, TextWidth(dc, LeftPart(it.text)));
        right = std::max(right, TextWidth(dc, RightPart(it.text)));
    }
    ReleaseDC(0, dc);
    // The gap and the accelerator column are added only if some item has an accelerator. With
    // names up to 100 wide and accelerators up to 50: 18 + 100 + 24 + 50 + 12 = 204.
    int width = kCheckArea + left + (right ? kAccelGap + right : 0) + kRightPad;
    // Starting at 1 leaves a pixel for the outline at the top; the size below adds the pixels for
    // the other sides. Three items 20 high end at y = 61, for a height of 62.
    int ih = ItemHeight(), y = 1;
    for (const MenuItem& it : m->items) {
        int h = (it.flags & MF_SEPARATOR) ? kSeparatorHeight : ih;
        out.items.push_back(RECT{1, y, 1 + width, y + h});
        y += h;
    }
    out.size = SIZE{width + 2, y + 1};
    out.accelX = 1 + width - kRightPad - right;
    return out;
}

void DrawCheck(HDC dc, int x, int y, COLORREF c) {
    HPEN pen = CreatePen(PS_SOLID, 1, c);
    HGDIOBJ old = SelectObject(dc, pen);
    // A check mark two pixels thick
    for (int d = 0; d < 2; ++d) {
        // Each pass draws one stroke down to the right and a longer one up; the second pass is the
        // same shape one pixel lower.
        MoveTo(dc, x, y + 3 + d);
        LineTo(dc, x + 3, y + 6 + d);
        LineTo(dc, x + 9, y + d);
    }
    // The pen has to leave the DC before it is deleted, since a GDI object must not be deleted
    // while selected.
    SelectObject(dc, old);
    DeleteObject(pen);
}

void PaintPopup(HWND hwnd, HMENU menu, int selected) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    // Computed afresh from the menu at each paint, by the same function that sized the window in
    // OpenPopup and that HitTest uses, so all three agree on where an item is.
    PopupLayout lay = LayoutPopup(menu);
    RECT rc;
    GetClientRect(hwnd, &rc);
    // The whole client area must be filled here, because PopupProc answers WM_ERASEBKGND without
    // erasing.
    Fill(dc, rc, GetSysColor(COLOR_MENU));
    // Outline
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    // With the null brush Rectangle draws the outline only and leaves the background just filled.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 0, 0, rc.right, rc.bottom);
    SelectObject(dc, oldBrush);
    Menu* m = MenuOf(menu);
    for (size_t i = 0; m && i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        RECT r = lay.items[i];
        if (it.flags & MF_SEPARATOR) {
            // Drawn with the black pen still selected from the outline; a separator from 41 to 49
            // gets its line at 45.
            int y = (r.top + r.bottom) / 2;
            MoveTo(dc, r.left, y);
            LineTo(dc, r.right, y);
            continue;
        }
        bool hi = (int)i == selected;
        COLORREF fg = !ItemUsable(it) ? GetSysColor(COLOR_GRAYTEXT)
                      : hi            ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                      : GetSysColor(COLOR_MENUTEXT);
        if (hi) Fill(dc, r, GetSysColor(COLOR_HIGHLIGHT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, fg);
        // The mark covers eight rows, so starting four above the middle centres it in the item.
        if (it.flags & MF_CHECKED)
            DrawCheck(dc, r.left + 4, r.top + (r.bottom - r.top) / 2 - 4, fg);
        RECT tr{r.left + kCheckArea, r.top, r.right, r.bottom};
        DrawText(dc, LeftPart(it.text).c_str(), -1, &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        std::string accel = RightPart(it.text);
        if (!accel.empty()) {
            RECT ar{lay.accelX, r.top, r.right - kRightPad, r.bottom};
            DrawText(dc, accel.c_str(), -1, &ar, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        }
        if (it.flags & MF_POPUP) {
            // A small arrow for a cascading item
            int ax = r.right - 8, ay = (r.top + r.bottom) / 2;
            HPEN pen = CreatePen(PS_SOLID, 1, fg);
            HGDIOBJ o = SelectObject(dc, pen);
            // LineTo leaves out its end point, so the four columns are 7, 5, 3 and 1 pixels high
            // and form a triangle pointing right.
            for (int k = 0; k < 4; ++k) {
                MoveTo(dc, ax + k, ay - 3 + k);
                LineTo(dc, ax + k, ay + 4 - k);
            }
            SelectObject(dc, o);
            DeleteObject(pen);
        }
    }
    SelectObject(dc, oldPen);
    EndPaint(hwnd, &ps);
}

// ---- The tracker
// -----------------------------------------------------------------------------------
struct Tracker {
    HWND wnd = 0;        // the window whose menu runs
    HMENU bar = 0;       // the menu bar, 0 when only the system menu runs
    int barIndex = -1;   // highlighted bar item, -1 none; kSystemIndex for the system menu
    HMENU popupMenu = 0; // the open drop-down's menu
    HWND popup = 0;      // its window
    int selected = -1;   // highlighted item in the drop-down
    bool done = false;
    // Whether the left button is held, which lets a drag along the bar open each item it reaches.
    // Track starts it as true for a mouse session, since the press that began it was already taken
    // from the queue.
    bool mouseDown = false;
    // 0 means nothing was chosen, and Track then posts no command.
    UINT chosen = 0; // command to send when done
    // Decides whether the command goes out as WM_SYSCOMMAND or WM_COMMAND.
    bool chosenSystem = false;
    DWORD openTime = 0; // time of the input that opened the menu
};
// Negative so that it never equals a bar position, and different from the -1 for no highlight and
// the -100 HitTest gives for nowhere.
const int kSystemIndex = -2;

HMENU SystemMenuOf(HWND wnd) {
    return GetSystemMenu(wnd, FALSE);
}

bool HasSystemMenu(HWND wnd) {
    return (GetWindowLong(wnd, GWL_STYLE) & WS_SYSMENU) != 0;
}

void RedrawBar(Tracker& t) {
    if (!t.bar) return;
    // A new barIndex shows only through this repaint: the bar painting asks TrackerBarHighlight
    // which item to light.
    if (Wnd* w = WndFromHandle(t.wnd)) WndPaintFrameNow(w);
}

void ClosePopup(Tracker& t) {
    if (t.popup) {
        HWND p = t.popup;
        // Cleared before DestroyWindow, so a message handled during the destruction no longer
        // finds this window as the open drop-down.
        t.popup = 0;
        DestroyWindow(p);
    }
    t.popupMenu = 0;
    t.selected = -1;
}

// Gives an empty rectangle when there is nothing to show at that index; PtInRect is false for it,
// so HitTest needs no case of its own.
RECT BarItemScreenRect(Tracker& t, int index) {
    Wnd* w = WndFromHandle(t.wnd);
    if (!w) return RECT{0, 0, 0, 0};
    // The layout is in window coordinates; adding the window's screen origin makes it comparable
    // with mouse points.
    NcLayout nc = WndNcLayout(w);
    POINT o = WndScreenOrigin(w);
    if (index == kSystemIndex) {
        if (w->iconic) {
            RECT cell; // the icon stands for the system box
            GetWindowRect(t.wnd, &cell);
            return cell;
        }
        return OffsetR(nc.sysBox, o.x, o.y);
    }
    if (w->iconic) return RECT{0, 0, 0, 0}; // an icon shows no menu bar
    std::vector<RECT> items = BarLayout(t.bar, nc.menuBar.left, nc.menuBar.top, RectW(nc.menuBar));
    if (index < 0 || index >= (int)items.size()) return RECT{0, 0, 0, 0};
    return OffsetR(items[index], o.x, o.y);
}

// Skips separators only. Grayed items can be highlighted, and Choose refuses them later. Gives -1
// for an empty menu or one made of separators.
int FirstUsable(HMENU menu, int from, int step) {
    Menu* m = MenuOf(menu);
    if (!m || m->items.empty()) return -1;
    int n = (int)m->items.size();
    for (int k = 0; k < n; ++k) {
        // The second modulo brings negative values back into range: with 5 items and from = -1,
        // (-1 % 5 + 5) % 5 is 4, the last item. Going through n steps visits each item once and
        // wraps at both ends.
        int i = ((from + step * k) % n + n) % n;
        if (!(m->items[i].flags & MF_SEPARATOR)) return i;
    }
    return -1;
}

void OpenPopup(Tracker& t, int barIndex, bool selectFirst) {
    // At most one drop-down is open at a time. This also resets the selection, so the early
    // returns below leave a consistent state with just the bar item highlighted.
    ClosePopup(t);
    t.barIndex = barIndex;
    HMENU menu = 0;
    if (barIndex == kSystemIndex) {
        menu = SystemMenuOf(t.wnd);
    } else if (Menu* m = MenuOf(t.bar)) {
        if (barIndex >= 0 && barIndex < (int)m->items.size() &&
            (m->items[barIndex].flags & MF_POPUP) && ItemUsable(m->items[barIndex]))
            menu = m->items[barIndex].popup;
    }
    RedrawBar(t);
    if (!menu || !MenuOf(menu)) return;
    // Sent before the layout is computed, so items the program changes in its handler are measured
    // as they will be shown. The high word of lParam is 1 for the system menu.
    SendMessage(t.wnd, WM_INITMENUPOPUP, (WPARAM)menu,
                MAKELONG(barIndex < 0 ? 0 : barIndex, barIndex == kSystemIndex ? 1 : 0));
    // The handler is program code, so the session is checked again before a window is created for
    // it.
    if (!g_tracker || t.done) return;
    PopupLayout lay = LayoutPopup(menu);
    RECT anchor = BarItemScreenRect(t, barIndex);
    Wnd* w = WndFromHandle(t.wnd);
    int x = anchor.left, y = anchor.bottom;
    if (barIndex == kSystemIndex && w && w->iconic) y = anchor.top - lay.size.cy; // above an icon
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // Keeps the drop-down on the screen: on a screen 640 wide, one 206 wide anchored at 500 moves
    // to 434. The inner max keeps the upper bound from falling below the lower, which std::clamp
    // requires.
    x = std::clamp(x, 0, std::max(0, sw - (int)lay.size.cx));
    // Too low for the screen: opens above the anchor instead, or at the top edge if there is no
    // room there either.
    if (y + lay.size.cy > sh) y = std::max(0, anchor.top - (int)lay.size.cy);
    // Set before the window is shown, because PopupProc paints from the tracker's popupMenu and
    // selected.
    t.popupMenu = menu;
    t.selected = selectFirst ? FirstUsable(menu, 0, 1) : -1;
    t.popup = CreateWindow(kPopupClass, "", WS_POPUP, x, y, lay.size.cx, lay.size.cy, t.wnd, 0, 0,
                           nullptr);
    if (t.popup) {
        // Shown without activation, so the window whose menu runs stays active.
        ShowWindow(t.popup, SW_SHOWNOACTIVATE);
        // Paints at once instead of waiting for the loop to fetch a WM_PAINT.
        UpdateWindow(t.popup);
    }
}

void SetSelected(Tracker& t, int index) {
    // Mouse moves inside one item arrive here repeatedly; this saves a repaint for each.
    if (t.selected == index) return;
    t.selected = index;
    if (t.popup) {
        InvalidateRect(t.popup, nullptr, FALSE);
        UpdateWindow(t.popup);
    }
}

// Only records the choice and ends the loop. Track posts the command once the drop-down is gone.
void Choose(Tracker& t, int index) {
    Menu* m = MenuOf(t.popupMenu);
    if (!m || index < 0 || index >= (int)m->items.size()) return;
    const MenuItem& it = m->items[index];
    if (!ItemUsable(it) || (it.flags & MF_POPUP)) return; // a gray item cannot be chosen
    t.chosen = it.id;
    t.chosenSystem = t.barIndex == kSystemIndex;
    t.done = true;
}

// Bar items as the keyboard walks them: the system menu first when the window has one.
std::vector<int> BarOrder(Tracker& t) {
    std::vector<int> order;
    if (HasSystemMenu(t.wnd)) order.push_back(kSystemIndex);
    if (Menu* m = MenuOf(t.bar))
        for (int i = 0; i < (int)m->items.size(); ++i)
            order.push_back(i);
    return order;
}

void StepBar(Tracker& t, int step) {
    std::vector<int> order = BarOrder(t);
    if (order.empty()) return;
    // When the current index is not in the list, find returns the end and the walk starts from the
    // first entry.
    int at = (int)(std::find(order.begin(), order.end(), t.barIndex) - order.begin());
    if (at >= (int)order.size()) at = 0;
    // Wraps both ways: with the system menu and two bar items, stepping right from the last gives
    // 3 % 3 = 0, the system menu, and stepping left from there gives (-1 + 3) % 3 = 2.
    int next = order[((at + step) % (int)order.size() + (int)order.size()) % (int)order.size()];
    // An open drop-down is replaced by the next item's; if none was open, only the highlight
    // moves. A neighbour without a drop-down leaves none open, so later steps just move too.
    bool wasOpen = t.popup != 0;
    if (wasOpen)
        OpenPopup(t, next, true);
    else {
        t.barIndex = next;
        RedrawBar(t);
    }
}

int BarItemByMnemonic(Tracker& t, char c) {
    Menu* m = MenuOf(t.bar);
    if (!m) return -1;
    for (int i = 0; i < (int)m->items.size(); ++i)
        if (MnemonicOf(m->items[i].text) == c) return i;
    return -1;
}

void OnKey(Tracker& t, UINT vk) {
    switch (vk) {
    case VK_ESCAPE:
        // In the system menu, or with nothing open, Esc ends the session at once.
        if (t.popup && t.barIndex != kSystemIndex && t.bar) {
            ClosePopup(t); // back to the bar; a second Esc leaves the menu
            RedrawBar(t);
        } else {
            t.done = true;
        }
        break;
    case VK_MENU:
    case VK_F10: t.done = true; break;
    case VK_LEFT: StepBar(t, -1); break;
    case VK_RIGHT: StepBar(t, 1); break;
    case VK_DOWN:
        // The first Down opens the highlighted item's menu; later ones move on from the selection.
        // With none selected, -1 + 1 starts at the first item.
        if (!t.popup)
            OpenPopup(t, t.barIndex, true);
        else
            SetSelected(t, FirstUsable(t.popupMenu, t.selected + 1, 1));
        break;
    case VK_UP:
        // With none selected, or the first item selected, the start is -1, which FirstUsable wraps
        // to the last item.
        if (t.popup)
            SetSelected(t, FirstUsable(t.popupMenu, t.selected < 0 ? -1 : t.selected - 1, -1));
        break;
    case VK_RETURN:
        if (t.popup)
            Choose(t, t.selected);
        else
            OpenPopup(t, t.barIndex, true);
        break;
    }
}

void OnChar(Tracker& t, BYTE ch) {
    if (ch < ' ') return; // Enter, Esc and Tab arrive as keys
    // Folds a-z to upper case for the comparison with MnemonicOf: 'f' (102) becomes 'F' (70).
    char c = (ch >= 'a' && ch <= 'z') ? (char)(ch - 32) : (char)ch;
    // While a drop-down is open, a letter is looked for in it alone and never reaches the bar.
    if (t.popup) {
        Menu* m = MenuOf(t.popupMenu);
        for (int i = 0; m && i < (int)m->items.size(); ++i)
            if (MnemonicOf(m->items[i].text) == c) {
                SetSelected(t, i);
                // For a gray item Choose does nothing, so the item stays highlighted and the menu
                // stays open.
                Choose(t, i);
                return;
            }
        MessageBeep(0);
        return;
    }
    if (ch == ' ' && HasSystemMenu(t.wnd)) {
        OpenPopup(t, kSystemIndex, true);
        return;
    }
    int i = BarItemByMnemonic(t, c);
    if (i >= 0)
        OpenPopup(t, i, true);
    else
        MessageBeep(0);
}

// Where a screen point falls: a drop-down item (*item), a bar item (*bar), or nowhere.
void HitTest(Tracker& t, POINT p, int* item, int* bar) {
    *item = -1;
    *bar = -100;
    // Tested first because the drop-down can lie over the bar; a point inside it never counts as a
    // bar item.
    if (t.popup) {
        RECT wr;
        GetWindowRect(t.popup, &wr);
        if (PtInRect(&wr, p)) {
            PopupLayout lay = LayoutPopup(t.popupMenu);
            // The drop-down has no border or caption, so its client area starts at the window's
            // corner.
            POINT c{p.x - wr.left, p.y - wr.top};
            for (int i = 0; i < (int)lay.items.size(); ++i)
                if (PtInRect(&lay.items[i], c)) *item = i;
            return;
        }
    }
    if (HasSystemMenu(t.wnd)) {
        RECT sr = BarItemScreenRect(t, kSystemIndex);
        if (PtInRect(&sr, p)) {
            *bar = kSystemIndex;
            return;
        }
    }
    if (Menu* m = MenuOf(t.bar))
        for (int i = 0; i < (int)m->items.size(); ++i) {
            RECT r = BarItemScreenRect(t, i);
            if (PtInRect(&r, p)) *bar = i;
        }
}

const DWORD kDoubleClickMs = 500;

void OnMouse(Tracker& t, UINT msg, POINT screen, DWORD time) {
    int item, bar;
    HitTest(t, screen, &item, &bar);
    // The bar is outside the client area but the window holds the capture, so both the client and
    // the non-client forms of each button message are accepted.
    bool press = msg == WM_LBUTTONDOWN || msg == WM_NCLBUTTONDOWN || msg == WM_LBUTTONDBLCLK ||
                 msg == WM_NCLBUTTONDBLCLK;
    // The second click of a double click on an icon, whose first click opened the system menu,
    // restores the window; a later click on the icon only closes the menu.
    if (press && bar == kSystemIndex && t.barIndex == kSystemIndex && IsIconic(t.wnd)) {
        // Unsigned subtraction stays right when the millisecond counter wraps: opened at
        // 0xFFFFFF00 and clicked at 0x00000064, the difference is 0x164, or 356 ms, still within
        // the limit.
        if (time - t.openTime <= kDoubleClickMs) {
            t.chosen = SC_RESTORE;
            t.chosenSystem = true;
        }
        t.done = true;
        return;
    }
    bool release = msg == WM_LBUTTONUP || msg == WM_NCLBUTTONUP;
    if (press) t.mouseDown = true;
    if (release) t.mouseDown = false;
    if (item >= 0) {
        // Moving or pressing only highlights; the release chooses. So both a drag from the bar to
        // an item and separate clicks work.
        if (msg == WM_MOUSEMOVE || msg == WM_NCMOUSEMOVE || press) SetSelected(t, item);
        if (release) Choose(t, item);
        return;
    }
    if (bar != -100) {
        // Passing over another bar item opens it only while the button is held or a drop-down is
        // already open; otherwise it takes a press.
        if ((press || t.mouseDown || t.popup) && bar != t.barIndex)
            OpenPopup(t, bar, false);
        else if (press && bar == t.barIndex && t.popup && !t.mouseDown)
            ClosePopup(t);
        return;
    }
    // Off every item, the drop-down loses its highlight, so Enter would choose nothing.
    if (msg == WM_MOUSEMOVE || msg == WM_NCMOUSEMOVE) SetSelected(t, -1);
    if (press) t.done = true; // a click outside ends the menu
}

LRESULT PopupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT:
        // A drop-down that is not the session's current one has nothing to paint, but must still
        // validate its area or WM_PAINT would keep coming.
        if (g_tracker && g_tracker->popup == hwnd)
            PaintPopup(hwnd, g_tracker->popupMenu, g_tracker->selected);
        else
            ValidateRect(hwnd, nullptr);
        return 0;
    // Claims the background is erased; PaintPopup fills it itself, which avoids a flash between
    // the two steps.
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEACTIVATE: return 3; // MA_NOACTIVATE
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void EnsurePopupClass() {
    static bool done = false;
    // The class is registered once per run, at the first menu session.
    if (done) return;
    done = true;
    WNDCLASS wc{};
    wc.style = CS_SAVEBITS | CS_GLOBALCLASS;
    wc.lpfnWndProc = PopupProc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = kPopupClass;
    UserRegisterPlatformClass(wc);
}

bool IsKeyMessage(UINT m) {
    return m >= WM_KEYFIRST && m <= WM_KEYLAST;
}
bool IsMouseMessage(UINT m) {
    return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) ||
           (m >= WM_NCMOUSEMOVE && m <= WM_NCRBUTTONUP);
}

POINT MessageScreenPoint(const MSG& msg) {
    // The words are signed: with the capture held, a point left of or above the client area is
    // negative, for example 0xFFFB for -5.
    POINT p{LoWordSigned(msg.lParam), HiWordSigned(msg.lParam)};
    // Client mouse messages carry client coordinates, while the non-client ones are already in
    // screen coordinates.
    if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) ClientToScreen(msg.hwnd, &p);
    return p;
}

// Runs one menu session to its end, then sends the chosen command.
void Track(HWND wnd, int barIndex, bool openPopup, bool byMouse) {
    // A menu request from code run during a session is ignored, as is one for a window that no
    // longer exists.
    if (g_tracker || !IsWindow(wnd)) return;
    EnsurePopupClass();
    Tracker t;
    t.wnd = wnd;
    t.bar = GetMenu(wnd);
    if (GetWindowLong(wnd, GWL_STYLE) & WS_CHILD) t.bar = 0;
    t.barIndex = barIndex;
    t.mouseDown = byMouse;
    // The base for the double click test on an icon in OnMouse.
    t.openTime = (DWORD)GetMessageTime();
    // Set before WM_INITMENU is sent, so a menu hook called from its handler cannot start another
    // session.
    g_tracker = &t;
    SendMessage(wnd, WM_INITMENU, (WPARAM)(t.bar ? t.bar : SystemMenuOf(wnd)), 0);
    // With the capture, clicks and moves outside the window also come to this loop, which is how a
    // click elsewhere ends the menu.
    HWND oldCapture = SetCapture(wnd);
    (void)oldCapture;
    // Opened by keyboard, the first item is selected ready for the arrow keys; opened by mouse,
    // none is.
    if (openPopup)
        OpenPopup(t, barIndex, !byMouse);
    else
        RedrawBar(t);
    MSG msg;
    // Messages dispatched below run program code that may destroy the window, so it is checked at
    // each turn.
    while (!t.done && IsWindow(wnd)) {
        if (UserUnwinding()) break;
        // GetMessage returns 0 for WM_QUIT. It is posted again with the same exit code so that the
        // program's own loop sees it too.
        if (!GetMessage(&msg, 0, 0, 0)) {
            PostQuitMessage(msg.wParam);
            break;
        }
        // Keys are consumed here and never dispatched to the window. TranslateMessage turns a
        // letter's key-down into the WM_CHAR that OnChar receives on a later turn.
        if (IsKeyMessage(msg.message)) {
            if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) OnKey(t, msg.wParam);
            if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) OnChar(t, (BYTE)msg.wParam);
            if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) TranslateMessage(&msg);
            continue;
        }
        if (IsMouseMessage(msg.message)) {
            OnMouse(t, msg.message, MessageScreenPoint(msg), msg.time);
            continue;
        }
        // Everything else, such as timers and paints, is dispatched as usual, so the program keeps
        // running behind the menu.
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    ReleaseCapture();
    ClosePopup(t);
    t.barIndex = -1;
    // Must be cleared before Track returns, since the tracker is a local, and before the repaint
    // below, which then finds no highlight and draws the bar plain.
    g_tracker = nullptr;
    if (IsWindow(wnd)) {
        if (Wnd* w = WndFromHandle(wnd)) WndPaintFrameNow(w);
        // 0xFFFF with no menu handle is the standard sign that the menu has closed.
        SendMessage(wnd, WM_MENUSELECT, 0, MAKELONG(0xFFFF, 0));
        // Posted rather than sent, so the command is handled after this session has fully ended
        // and may itself open a menu.
        if (t.chosen)
            PostMessage(wnd, t.chosenSystem ? WM_SYSCOMMAND : WM_COMMAND, (WPARAM)t.chosen, 0);
    }
}

int TrackerBarHighlight(HWND wnd) {
    return (g_tracker && g_tracker->wnd == wnd) ? g_tracker->barIndex : -1;
}

// The system menu as the platform gives it to every window with WS_SYSMENU.
void FillSystemMenu(HMENU menu) {
    // The SC_ ids serve twice: UpdateSystemMenu finds the items by them, and Track posts the
    // chosen one with WM_SYSCOMMAND.
    AppendMenu(menu, MF_STRING, SC_RESTORE, "元のサイズに戻す(&R)");
    AppendMenu(menu, MF_STRING, SC_MOVE, "移動(&M)");
    AppendMenu(menu, MF_STRING, SC_SIZE, "サイズ変更(&S)");
    AppendMenu(menu, MF_STRING, SC_MINIMIZE, "最小化(&N)");
    AppendMenu(menu, MF_STRING, SC_MAXIMIZE, "最大化(&X)");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, SC_CLOSE, "閉じる(&C)\tAlt+F4");
}

// Grays what does not apply to the window's state, as the platform does before showing it.
void UpdateSystemMenu(HWND wnd, HMENU menu) {
    LONG style = GetWindowLong(wnd, GWL_STYLE);
    bool iconic = IsIconic(wnd), zoomed = IsZoomed(wnd);
    bool sizable = (style & WS_THICKFRAME) != 0;
    // For a maximised window with a sizing frame and both boxes, this leaves Restore and Minimize
    // enabled and grays Move, Size and Maximize. Close is not touched.
    auto set = [&](UINT cmd, bool on) { EnableMenuItem(menu, cmd, on ? MF_ENABLED : MF_GRAYED); };
    set(SC_RESTORE, iconic || zoomed);
    set(SC_MOVE, !zoomed);
    set(SC_SIZE, sizable && !iconic && !zoomed);
    set(SC_MINIMIZE, (style & WS_MINIMIZEBOX) && !iconic);
    set(SC_MAXIMIZE, (style & WS_MAXIMIZEBOX) && !zoomed);
}

} // namespace

// ---- The hooks the frame calls
// ---------------------------------------------------------------------

HMENU MenuHookLoadClassMenu(HINSTANCE instance, const char* menuName) {
    return menuName && *menuName ? LoadMenu(instance, menuName) : HMENU(0);
}

void MenuHookWindowDestroyed(HWND wnd, HMENU menu) {
    if (menu) DestroyMenu(menu);
    if (Wnd* w = WndFromHandle(wnd))
        if (w->systemMenu) {
            // The system menu belongs to the window and goes with it; clearing the handle keeps a
            // stale one from being used afterwards.
            DestroyMenu(w->systemMenu);
            w->systemMenu = 0;
        }
}

int MenuHookBarHeight(HWND wnd, HMENU menu, int width) {
    if (!MenuOf(menu)) return 0;
    std::vector<RECT> items = BarLayout(menu, 0, 0, width);
    int row = GetSystemMetrics(SM_CYMENU);
    // The layout starts at 0, so the bottom of the last item is the height of all rows: two rows
    // of 19 give 38. A menu without items still takes one row.
    return items.empty() ? row : std::max(row, (int)items.back().bottom);
}

void MenuHookPaintBar(HWND wnd, HMENU menu, HDC dc, const RECT& bar) {
    // Fills the whole bar first, because the items leave the rest of each row uncovered.
    Fill(dc, bar, GetSysColor(COLOR_MENU));
    Menu* m = MenuOf(menu);
    if (!m) return;
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    // Must use the same width as the height calculation, or the items would wrap at other places
    // than the frame made room for.
    std::vector<RECT> items = BarLayout(menu, bar.left, bar.top, RectW(bar));
    int hi = TrackerBarHighlight(wnd);
    for (size_t i = 0; i < items.size(); ++i)
        PaintBarItem(dc, m->items[i], items[i], (int)i == hi);
    SelectObject(dc, oldFont);
}

void MenuHookBarMouse(HWND wnd, POINT screenPoint) {
    HMENU bar = GetMenu(wnd);
    if (!bar) return;
    Wnd* w = WndFromHandle(wnd);
    if (!w) return;
    NcLayout nc = WndNcLayout(w);
    POINT o = WndScreenOrigin(w);
    std::vector<RECT> items = BarLayout(bar, nc.menuBar.left, nc.menuBar.top, RectW(nc.menuBar));
    // A point on an empty part of the bar matches no item and starts no session.
    for (int i = 0; i < (int)items.size(); ++i)
        if (PtIn(OffsetR(items[i], o.x, o.y), screenPoint.x, screenPoint.y)) {
            Track(wnd, i, true, true);
            return;
        }
}

void MenuHookBarKey(HWND wnd, int key) {
    HMENU bar = GetMenu(wnd);
    if (key == 0) {
        // Alt or F10: the bar's first item (or the system menu) highlighted, nothing open
        if (bar && GetMenuItemCount(bar) > 0)
            Track(wnd, 0, false, false);
        else if (HasSystemMenu(wnd))
            Track(wnd, kSystemIndex, false, false);
        return;
    }
    if (key == ' ') {
        if (HasSystemMenu(wnd)) Track(wnd, kSystemIndex, true, false);
        return;
    }
    char c = (key >= 'a' && key <= 'z') ? (char)(key - 32) : (char)key;
    Menu* m = MenuOf(bar);
    for (int i = 0; m && i < (int)m->items.size(); ++i)
        if (MnemonicOf(m->items[i].text) == c) {
            Track(wnd, i, true, false);
            return;
        }
    MessageBeep(0);
}

void MenuHookSystemMenu(HWND wnd, bool byMouse) {
    if (HasSystemMenu(wnd)) Track(wnd, kSystemIndex, true, byMouse);
}

// ---- The public API
// ----------------------------------------------------------------------------------

BOOL DestroyMenu(HMENU menu) {
    // Removed from the table before its submenus are destroyed, so a submenu that leads back here
    // finds nothing and the recursion ends. An unknown handle gives FALSE.
    std::unique_ptr<Menu> m = Menus().Remove(menu);
    if (!m) return FALSE;
    for (MenuItem& it : m->items)
        if (it.flags & MF_POPUP) DestroyMenu(it.popup);
    return TRUE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT idOrPopup, LPCSTR text) {
    Menu* m = MenuOf(menu);
    if (!m) return FALSE;
    MenuItem it;
    it.flags = flags & (MF_POPUP | MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HELP |
                        MF_MENUBREAK | MF_MENUBARBREAK);
    // For a popup the argument is a menu handle, and the parent takes ownership of that menu;
    // otherwise it is the command id.
    if (flags & MF_POPUP)
        it.popup = HMENU(idOrPopup);
    else
        it.id = idOrPopup;
    if (!(flags & MF_SEPARATOR) && text) it.text = text;
    m->items.push_back(it);
    return TRUE;
}

HMENU LoadMenu(HINSTANCE instance, LPCSTR name) {
    const ResEntry* e = ResFind(instance, RES_MENU, name);
    if (!e || !e->data) return 0;
    const ResMenuItem* items = static_cast<const ResMenuItem*>(e->data);
    HMENU root = NewMenu();
    // A stack of menus by depth: an item at depth d goes into stack[d]
    std::vector<HMENU> stack{root};
    for (size_t i = 0; i < e->size; ++i) {
        const ResMenuItem& r = items[i];
        if (r.depth >= stack.size()) continue; // malformed: skip rather than guess
        // Drops the menus deeper than this item. After a popup at depth 0 the stack is {root,
        // File}; its entries at depth 1 go into File, and the next item at depth 0 cuts the stack
        // back to {root}.
        stack.resize(r.depth + 1);
        if (r.flags & MF_POPUP) {
            HMENU sub = NewMenu();
            AppendMenu(stack.back(), r.flags, sub, r.text);
            stack.push_back(sub);
        } else {
            AppendMenu(stack.back(), r.flags, r.id, r.text);
        }
    }
    return root;
}

HMENU GetMenu(HWND wnd) {
    Wnd* w = WndFromHandle(wnd);
    return (w && !w->isChild()) ? w->menu : HMENU(0);
}

BOOL SetMenu(HWND wnd, HMENU menu) {
    Wnd* w = WndFromHandle(wnd);
    if (!w || w->isChild()) return FALSE;
    // The previous menu is not destroyed, so the caller remains responsible for it.
    w->menu = menu;
    // The new menu may need a bar of another height, or none, which changes the client area.
    WndRecalcFrame(w);
    return TRUE;
}

HMENU GetSystemMenu(HWND wnd, BOOL revert) {
    Wnd* w = WndFromHandle(wnd);
    if (!w) return 0;
    // Reverting discards the window's copy and returns 0; the next call without revert builds a
    // fresh one.
    if (revert) {
        if (w->systemMenu) DestroyMenu(w->systemMenu);
        w->systemMenu = 0;
        return 0;
    }
    if (!w->systemMenu) {
        w->systemMenu = NewMenu();
        FillSystemMenu(w->systemMenu);
        if (Menu* m = MenuOf(w->systemMenu)) m->system = true;
    }
    // Done at each call, so the states fit the window as it is now. It overwrites gray states a
    // program set on these five commands.
    UpdateSystemMenu(wnd, w->systemMenu);
    return w->systemMenu;
}

HMENU GetSubMenu(HMENU menu, int position) {
    Menu* m = MenuOf(menu);
    if (!m || position < 0 || position >= (int)m->items.size()) return 0;
    return (m->items[position].flags & MF_POPUP) ? m->items[position].popup : HMENU(0);
}

int GetMenuItemCount(HMENU menu) {
    Menu* m = MenuOf(menu);
    // -1 tells a bad handle from an empty menu.
    return m ? (int)m->items.size() : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    Menu* m = MenuOf(menu);
    if (!m || position < 0 || position >= (int)m->items.size()) return (UINT)-1;
    return (m->items[position].flags & MF_POPUP) ? (UINT)-1 : m->items[position].id;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = FindItem(menu, item, flags);
    if (!it) return (UINT)-1;
    UINT state = it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP);
    // For a popup the number of its items goes above the low byte: five items add 0x0500 to the
    // flags.
    if (it->flags & MF_POPUP) state |= (UINT)(GetMenuItemCount(it->popup) << 8);
    return state;
}

int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
    MenuItem* it = FindItem(menu, item, flags);
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    if (!it) return 0;
    // Leaves room for the terminator: a buffer of 5 receives "File" from a longer text, and 4 is
    // returned.
    int n = std::min((int)it->text.size(), size - 1);
    std::copy(it->text.begin(), it->text.begin() + n, buffer);
    buffer[n] = 0;
    return n;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = FindItem(menu, item, flags);
    if (!it) return -1;
    UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
    // Both bits are replaced together, so MF_ENABLED, which is 0, clears them. Nothing is
    // repainted here; the previous bits are returned, or -1 when the item is not found.
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return (BOOL)old;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = FindItem(menu, item, flags);
    if (!it) return (DWORD)-1;
    DWORD old = it->flags & MF_CHECKED;
    it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

void DrawMenuBar(HWND wnd) {
    if (Wnd* w = WndFromHandle(wnd)) WndRecalcFrame(w);
}

// For the accelerators: whether a command of the window's menu is gray (true when absent).
bool MenuCommandUsable(HWND wnd, UINT command, bool* found) {
    HMENU bar = GetMenu(wnd);
    MenuItem* it = bar ? FindItem(bar, command, MF_BYCOMMAND) : nullptr;
    *found = it != nullptr;
    // True for a missing item as well, so the caller needs *found to tell an enabled command from
    // one the menu does not have.
    return !it || ItemUsable(*it);
}

int MenuLiveCount() {
    // Submenus count too, as each has its own entry in the table.
    return Menus().Live();
}
