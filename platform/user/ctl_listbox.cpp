// The LISTBOX class, single selection: items, sorting, the vertical scroll bar, keyboard and
// mouse selection, LBN_SELCHANGE and LBN_DBLCLK for LBS_NOTIFY.
//
// The scroll bar of a WS_VSCROLL list is drawn by the list itself at its right edge, in the
// platform's look (arrow buttons, a gray track, a thumb); it is shown only when the items do not
// fit, as the platform shows it.
#include <algorithm>
#include <vector>

#include "user/ctl_common.h"
#include "user/scrollbar.h"

namespace {

// selected and top are indexes into items, so code that inserts or removes items must adjust them.
// selected is -1 when nothing is chosen, and top is the first item drawn.
struct ListState {
    std::vector<std::string> items;
    int selected = -1;
    int top = 0;
    bool focused = false;
    // Cleared by WM_SETREDRAW so that a program can add many items without a repaint for each.
    bool redraw = true;
    bool tracking = false; // mouse held in the item area
    int scrollPress = 0;   // -1 up arrow, +1 down arrow, 0 none
};
ControlStates<ListState> g_lists;

LONG Style(HWND hwnd) {
    return GetWindowLong(hwnd, GWL_STYLE);
}

int ItemHeight(HWND hwnd) {
    HDC dc = ControlTextDC(hwnd);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    ReleaseDC(hwnd, dc);
    // Never below 1, because the height is used as a divisor.
    return std::max(1, tm.tmHeight);
}

// Counts whole rows only: a client height of 100 with rows of 16 gives 6, although Paint also
// draws the part of a seventh. At least 1, so paging and scrolling work in a very low list.
int VisibleCount(HWND hwnd) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    return std::max(1, rc.bottom / ItemHeight(hwnd));
}

// Worked out anew on each call from style, item count and size, so the bar comes and goes with the
// items and no flag needs upkeep.
bool HasScrollBar(HWND hwnd, const ListState& st) {
    return (Style(hwnd) & WS_VSCROLL) && (int)st.items.size() > VisibleCount(hwnd);
}

RECT ScrollBarRect(HWND hwnd) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    int w = GetSystemMetrics(SM_CXVSCROLL);
    return RECT{std::max(0, rc.right - w), 0, rc.right, rc.bottom};
}

RECT ItemArea(HWND hwnd, const ListState& st) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    if (HasScrollBar(hwnd, st)) rc.right = ScrollBarRect(hwnd).left;
    return rc;
}

// The largest top that still fills the view: 20 items with 6 visible give 14, and a list that fits
// gives 0.
int MaxTop(HWND hwnd, const ListState& st) {
    return std::max(0, (int)st.items.size() - VisibleCount(hwnd));
}

void Redraw(HWND hwnd, ListState& st) {
    if (st.redraw) InvalidateRect(hwnd, nullptr, TRUE);
}

// Callers may pass positions out of range, such as top - 1 at the start; they are clamped here,
// and an unchanged position causes no repaint.
void SetTop(HWND hwnd, ListState& st, int top) {
    top = std::clamp(top, 0, MaxTop(hwnd, st));
    if (top != st.top) {
        st.top = top;
        Redraw(hwnd, st);
    }
}

// Scrolls no further than needed. With top 0 and 6 rows visible, index 8 moves top to 8 - 6 + 1 =
// 3, which makes it the last full row.
void EnsureVisible(HWND hwnd, ListState& st, int index) {
    if (index < 0) return;
    int vis = VisibleCount(hwnd);
    if (index < st.top)
        SetTop(hwnd, st, index);
    else if (index >= st.top + vis)
        SetTop(hwnd, st, index - vis + 1);
}

// User selection: moves the selection and tells the parent when it changed.
void Select(HWND hwnd, ListState& st, int index, bool notify) {
    if (st.items.empty()) return;
    // Clamping lets the key and drag code step past either end and simply stay on the first or
    // last item.
    index = std::clamp(index, 0, (int)st.items.size() - 1);
    // Done before the test for an unchanged selection, so choosing the selected item again brings
    // it back into view.
    EnsureVisible(hwnd, st, index);
    if (index == st.selected) return;
    st.selected = index;
    Redraw(hwnd, st);
    // The parent is told last, when a query for the selection already gives the new index.
    if (notify && (Style(hwnd) & LBS_NOTIFY)) NotifyParent(hwnd, LBN_SELCHANGE);
}

int Compare(const std::string& a, const std::string& b) {
    return lstrcmpi(a.c_str(), b.c_str());
}

int AddString(HWND hwnd, ListState& st, const char* s) {
    std::string item = s ? s : "";
    int pos = (int)st.items.size();
    if (Style(hwnd) & LBS_SORT) {
        // upper_bound puts a new item after those that compare equal, so duplicates keep the order
        // of their arrival. The search relies on the items already being in this order.
        pos = (int)(std::upper_bound(st.items.begin(), st.items.end(), item,
                                     [](const std::string& a, const std::string& b) {
                                         return Compare(a, b) < 0;
                                     }) -
                    st.items.begin());
    }
    st.items.insert(st.items.begin() + pos, item);
    // Keeps the selection on the same item: inserting at 1 moves a selection at 2 to 3. With no
    // selection, -1 is below any position and stays.
    if (st.selected >= pos) ++st.selected;
    Redraw(hwnd, st);
    return pos;
}

// Case-insensitive prefix search starting after `start` and wrapping round; -1 starts at 0.
int FindString(const ListState& st, int start, const char* prefix) {
    int n = (int)st.items.size();
    if (n == 0 || !prefix) return LB_ERR;
    int len = lstrlen(prefix);
    // Starting after the last item gives first = n, which the remainder below turns into 0. The
    // start item itself is tried last.
    int first = (start < 0 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        int i = (first + k) % n;
        const std::string& item = st.items[i];
        // An item shorter than the prefix cannot match; of the others only the leading len bytes
        // are compared.
        if ((int)item.size() < len) continue;
        std::string head = item.substr(0, len);
        if (lstrcmpi(head.c_str(), prefix) == 0) return i;
    }
    return LB_ERR;
}

void PaintScrollBar(HWND hwnd, HDC dc, const ListState& st) {
    PaintVScrollBar(dc, LayoutVScrollBar(ScrollBarRect(hwnd), st.top, MaxTop(hwnd, st), 0),
                    st.scrollPress);
}

void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    ListState& st = g_lists.Get(hwnd);
    HFONT font = ControlFont(hwnd);
    if (font) SelectObject(dc, font); // the paint DC goes at EndPaint with what it holds
    HBRUSH bg = ControlColors(hwnd, dc, CTLCOLOR_LISTBOX);
    // Taken after ControlColors, so that a colour chosen by the parent is the one used for the
    // rows.
    COLORREF text = GetTextColor(dc);
    RECT area = ItemArea(hwnd, st);
    FillRect(dc, &area, bg);
    int ih = ItemHeight(hwnd);
    SetBkMode(dc, TRANSPARENT);
    // Runs until the bottom edge, so a partly visible last row is drawn as well.
    for (int i = st.top, y = 0; i < (int)st.items.size() && y < area.bottom; ++i, y += ih) {
        RECT ir{area.left, y, area.right, y + ih};
        if (i == st.selected) {
            HBRUSH hi = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
            FillRect(dc, &ir, hi);
            DeleteObject(hi);
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            // Set again for each row, because the selected row leaves the highlight text colour in
            // the DC.
            SetTextColor(dc, IsWindowEnabled(hwnd) ? text : GetSysColor(COLOR_GRAYTEXT));
        }
        TextOut(dc, ir.left + 2, y, st.items[i].c_str(), (int)st.items[i].size());
        if (i == st.selected && st.focused) DrawFocusRectangle(dc, ir);
    }
    // Drawn after the items, so that a long text running past the item area is covered by the bar.
    if (HasScrollBar(hwnd, st)) PaintScrollBar(hwnd, dc, st);
    EndPaint(hwnd, &ps);
}

int ItemAt(HWND hwnd, const ListState& st, int y) {
    // With top 3 and rows of 16, y = 40 gives 3 + 2 = 5. Space below the last item gives -1.
    int i = st.top + y / ItemHeight(hwnd);
    return (y >= 0 && i < (int)st.items.size()) ? i : -1;
}

// Returns true when the click belonged to the scroll bar, which tells the caller not to select an
// item as well.
bool OnScrollBarClick(HWND hwnd, ListState& st, int x, int y) {
    if (!HasScrollBar(hwnd, st)) return false;
    RECT sb = ScrollBarRect(hwnd);
    if (x < sb.left) return false;
    // The arrow buttons are square unless the bar is too low for two of them; then each takes
    // half, such as 10 pixels of a height of 20.
    int arrow = std::min(sb.right - sb.left, (sb.bottom - sb.top) / 2);
    if (y < sb.top + arrow) {
        st.scrollPress = -1;
        SetTop(hwnd, st, st.top - 1);
    } else if (y >= sb.bottom - arrow) {
        st.scrollPress = 1;
        SetTop(hwnd, st, st.top + 1);
    } else {
        // The track pages towards the click
        int range = MaxTop(hwnd, st);
        int trackH = sb.bottom - sb.top - 2 * arrow;
        // The thumb is as tall as an arrow, so it travels trackH - arrow pixels. In a bar 16 wide
        // and 132 high that is 84; at top 7 of 14 the thumb starts at 16 + 42 = 58, so a click at
        // 50 pages up and one at 90 pages down.
        int thumb = sb.top + arrow + (range ? (int)((long)(trackH - arrow) * st.top / range) : 0);
        int page = VisibleCount(hwnd);
        SetTop(hwnd, st, y < thumb ? st.top - page : st.top + page);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    SetCapture(hwnd);
    return true;
}

void OnKeyDown(HWND hwnd, ListState& st, int vk) {
    int n = (int)st.items.size();
    if (n == 0) return;
    int page = VisibleCount(hwnd);
    // Without a selection, paging counts from the first item, and the up and down arrows choose
    // that item itself.
    int cur = st.selected < 0 ? 0 : st.selected;
    switch (vk) {
    case VK_UP: Select(hwnd, st, st.selected < 0 ? 0 : cur - 1, true); break;
    case VK_DOWN: Select(hwnd, st, st.selected < 0 ? 0 : cur + 1, true); break;
    // A page is one row short, so a row stays in common: from item 10 with 6 rows visible, the
    // keys go to 5 or 15.
    case VK_PRIOR: Select(hwnd, st, cur - page + 1, true); break;
    case VK_NEXT: Select(hwnd, st, cur + page - 1, true); break;
    case VK_HOME: Select(hwnd, st, 0, true); break;
    case VK_END: Select(hwnd, st, n - 1, true); break;
    }
}

void OnChar(HWND hwnd, ListState& st, BYTE c) {
    if (c <= ' ' || IsDBCSLeadByte(c)) return;
    char prefix[2] = {(char)c, 0};
    // The search starts after the selected item, so typing the same letter again steps through the
    // items that begin with it and wraps round.
    int i = FindString(st, st.selected, prefix);
    if (i >= 0) Select(hwnd, st, i, true);
}

LRESULT OnMessage(HWND hwnd, ListState& st, UINT msg, WPARAM wParam, LPARAM lParam) {
    int n = (int)st.items.size();
    switch (msg) {
    case LB_ADDSTRING: return AddString(hwnd, st, reinterpret_cast<const char*>(lParam));
    case LB_INSERTSTRING: {
        // Positions arrive in 16 bits, and the signed cast turns 0xFFFF into -1, which here means
        // the end of the list. LBS_SORT is not applied to an insertion.
        int pos = (int16_t)wParam;
        if (pos < 0 || pos > n) pos = n;
        st.items.insert(st.items.begin() + pos,
                        lParam ? std::string(reinterpret_cast<const char*>(lParam)) : "");
        if (st.selected >= pos) ++st.selected;
        Redraw(hwnd, st);
        return pos;
    }
    case LB_DELETESTRING: {
        int i = (int16_t)wParam;
        if (i < 0 || i >= n) return LB_ERR;
        st.items.erase(st.items.begin() + i);
        // Deleting the selected item leaves nothing selected; deleting one before it moves the
        // index down so that it keeps naming the same item.
        if (st.selected == i)
            st.selected = -1;
        else if (st.selected > i)
            --st.selected;
        // Fewer items lower MaxTop, and without this clamp the view could start beyond the last
        // full page.
        st.top = std::clamp(st.top, 0, MaxTop(hwnd, st));
        Redraw(hwnd, st);
        return n - 1;
    }
    case LB_RESETCONTENT:
        st.items.clear();
        st.selected = -1;
        st.top = 0;
        Redraw(hwnd, st);
        return 0;
    case LB_GETCOUNT: return n;
    case LB_GETCURSEL: return st.selected;
    case LB_SETCURSEL: {
        int i = (int16_t)wParam;
        // An index of -1 is the way to clear the selection, and it returns LB_ERR too. A selection
        // made by message sends no LBN_SELCHANGE; that is kept for the user's own choices.
        if (i < 0 || i >= n) {
            st.selected = -1;
            Redraw(hwnd, st);
            return LB_ERR;
        }
        st.selected = i;
        EnsureVisible(hwnd, st, i);
        Redraw(hwnd, st);
        return i;
    }
    case LB_GETSEL: return (int16_t)wParam == st.selected ? 1 : 0;
    case LB_GETTEXT: {
        int i = (int16_t)wParam;
        if (i < 0 || i >= n || !lParam) return LB_ERR;
        // The caller's buffer must hold the item (LB_GETTEXTLEN + 1), as on the platform.
        char* out = reinterpret_cast<char*>(lParam);
        std::copy(st.items[i].begin(), st.items[i].end(), out);
        out[st.items[i].size()] = 0;
        return (LRESULT)st.items[i].size();
    }
    case LB_GETTEXTLEN: {
        int i = (int16_t)wParam;
        return (i < 0 || i >= n) ? LB_ERR : (LRESULT)st.items[i].size();
    }
    case LB_FINDSTRING:
        return FindString(st, (int16_t)wParam, reinterpret_cast<const char*>(lParam));
    case LB_SELECTSTRING: {
        int i = FindString(st, (int16_t)wParam, reinterpret_cast<const char*>(lParam));
        if (i >= 0) {
            st.selected = i;
            EnsureVisible(hwnd, st, i);
            Redraw(hwnd, st);
        }
        return i;
    }
    case LB_GETTOPINDEX: return st.top;
    case LB_SETTOPINDEX: SetTop(hwnd, st, (int16_t)wParam); return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace

LRESULT ListBoxWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT common;
    if (ControlCommonMessage(hwnd, msg, wParam, lParam, &common)) return common;
    // The reference stays good while other lists are added to the map, and ends with the Drop at
    // WM_NCDESTROY.
    ListState& st = g_lists.Get(hwnd);
    switch (msg) {
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETREDRAW:
        st.redraw = wParam != 0;
        // Switching redraw on again paints once for all that changed in the meantime.
        if (st.redraw) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        st.focused = msg == WM_SETFOCUS;
        InvalidateRect(hwnd, nullptr, FALSE);
        if (Style(hwnd) & LBS_NOTIFY)
            NotifyParent(hwnd, msg == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
        return 0;
    case WM_KEYDOWN: OnKeyDown(hwnd, st, wParam); return 0;
    case WM_CHAR: OnChar(hwnd, st, (BYTE)wParam); return 0;
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd);
        int x = LoWordSigned(lParam), y = HiWordSigned(lParam);
        // The bar is tried first, because ItemAt looks only at y and would take a click there for
        // an item.
        if (OnScrollBarClick(hwnd, st, x, y)) return 0;
        int i = ItemAt(hwnd, st, y);
        if (i >= 0) Select(hwnd, st, i, true);
        st.tracking = true;
        SetCapture(hwnd);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (st.tracking && (wParam & MK_LBUTTON)) {
            int y = HiWordSigned(lParam);
            RECT area = ItemArea(hwnd, st);
            // Dragging above or below the list selects the item just outside the view, and Select
            // scrolls to it, so the list moves with each mouse message.
            if (y < 0)
                Select(hwnd, st, st.top - 1, true);
            else if (y >= area.bottom)
                Select(hwnd, st, st.top + VisibleCount(hwnd), true);
            else {
                int i = ItemAt(hwnd, st, y);
                if (i >= 0) Select(hwnd, st, i, true);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (st.tracking || st.scrollPress) {
            st.tracking = false;
            if (st.scrollPress) {
                st.scrollPress = 0;
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            ReleaseCapture();
        }
        return 0;
    case WM_LBUTTONDBLCLK: {
        int x = LoWordSigned(lParam), y = HiWordSigned(lParam);
        // Quick clicks on an arrow arrive as double clicks and must scroll as well.
        if (OnScrollBarClick(hwnd, st, x, y)) return 0;
        int i = ItemAt(hwnd, st, y);
        if (i >= 0) {
            // The selection is settled first, so LBN_DBLCLK finds the parent able to ask which
            // item was meant.
            Select(hwnd, st, i, true);
            if (Style(hwnd) & LBS_NOTIFY) NotifyParent(hwnd, LBN_DBLCLK);
        }
        return 0;
    }
    // Returns at once, since st refers to the entry just dropped and must not reach OnMessage.
    case WM_NCDESTROY: g_lists.Drop(hwnd); return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    return OnMessage(hwnd, st, msg, wParam, lParam);
}
