// The EDIT class, single line: caret, selection, typing, backspace and delete, a length limit.
//
// The text is the window's own text (so GetWindowText and WM_GETTEXT need nothing special) and
// is walked by characters: a double-byte character is never split by the caret or a deletion.
// The caret does not blink, so an idle edit field costs no wake-ups.
#include <algorithm>

#include "user/ctl_common.h"

namespace {

// Used until EM_LIMITTEXT sets another limit, and again when that message passes 0. The value fits
// the signed 16-bit offsets EM_SETSEL takes.
const int kDefaultLimit = 30000;
const int kPad = 2;

// caret and anchor are byte offsets into the window text, and equal values mean no selection.
// Extending a selection moves caret and leaves anchor, so either may be the smaller one; SelStart
// and SelEnd put them in order.
struct EditState {
    int caret = 0;  // byte offset
    int anchor = 0; // other end of the selection
    // Byte offset of the first character drawn, which is how the field scrolls sideways.
    int firstVisible = 0;
    int limit = kDefaultLimit;
    bool focused = false;
    bool dragging = false;
    char pendingLead = 0; // the lead byte of a double-byte character typed in two WM_CHARs
};
ControlStates<EditState> g_edits;

int SelStart(const EditState& st) {
    return std::min(st.caret, st.anchor);
}
int SelEnd(const EditState& st) {
    return std::max(st.caret, st.anchor);
}

// The character boundary before or after a byte offset.
int PrevBoundary(const std::string& t, int pos) {
    if (pos <= 0) return 0;
    // AnsiPrev needs the start of the string, because a byte alone does not show whether it is the
    // second half of a character.
    return (int)(AnsiPrev(t.c_str(), t.c_str() + pos) - t.c_str());
}
int NextBoundary(const std::string& t, int pos) {
    if (pos >= (int)t.size()) return (int)t.size();
    return (int)(AnsiNext(t.c_str() + pos) - t.c_str());
}

// An empty or reversed range counts as zero width, so callers need not check the order of their
// offsets.
int Width(HDC dc, const std::string& t, int from, int to) {
    return to > from ? LOWORD(GetTextExtent(dc, t.c_str() + from, to - from)) : 0;
}

// Keeps the caret inside the visible part of the field.
void ScrollToCaret(HWND hwnd, EditState& st, const std::string& t) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    // At least 1, so a field narrower than its padding still has a width to compare with.
    int avail = std::max(1, rc.right - 2 * kPad);
    HDC dc = ControlTextDC(hwnd);
    // A caret left of the view becomes its first character. To the right, whole characters are
    // dropped from the left until the caret fits: with 96 pixels free and 14 characters of 8
    // pixels before the caret, two are dropped.
    if (st.caret < st.firstVisible) st.firstVisible = st.caret;
    while (st.firstVisible < st.caret && Width(dc, t, st.firstVisible, st.caret) > avail)
        st.firstVisible = NextBoundary(t, st.firstVisible);
    ReleaseDC(hwnd, dc);
}

// The last step after a change of text or caret. notify is true only for text changes, and the
// parent is told at the very end, when text, caret and scroll position already agree.
void Changed(HWND hwnd, EditState& st, const std::string& t, bool notify) {
    ScrollToCaret(hwnd, st, t);
    InvalidateRect(hwnd, nullptr, TRUE);
    if (notify) NotifyParent(hwnd, EN_CHANGE);
}

// Goes straight to DefWindowProc. Sent as a message, WM_SETTEXT would come back to EditWndProc,
// which resets the caret and the scroll position.
void SetText(HWND hwnd, const std::string& t) {
    DefWindowProc(hwnd, WM_SETTEXT, 0, (LPARAM)t.c_str());
}

// Replaces the selection with `in` (cut to the limit on a character boundary).
void ReplaceSelection(HWND hwnd, EditState& st, const std::string& in) {
    std::string t = WindowTextOf(hwnd);
    int s = SelStart(st), e = SelEnd(st);
    std::string insert = in;
    // The selected bytes are about to go, so their space counts as free: limit 10, text 8 and
    // selection 3 leave room for 5. The result is negative when the limit was lowered below the
    // present length.
    int room = st.limit - ((int)t.size() - (e - s));
    if ((int)insert.size() > room) {
        int cut = 0;
        while (cut < (int)insert.size()) {
            int next = NextBoundary(insert, cut);
            // A double-byte character that would cross the limit is left out whole.
            if (next > room) break;
            cut = next;
        }
        insert.resize(std::max(0, cut));
        // Nothing fits and nothing is selected, so the text stays as it is and the parent gets
        // EN_MAXTEXT instead of EN_CHANGE. A plain deletion passes an empty string and is not
        // stopped here.
        if (insert.empty() && !in.empty() && s == e) {
            MessageBeep(0);
            NotifyParent(hwnd, EN_MAXTEXT);
            return;
        }
    }
    t.replace(s, e - s, insert);
    // Replacing offsets 2 to 4 of "abcdef" with "X" gives "abXef" and a caret at 3.
    st.caret = st.anchor = s + (int)insert.size();
    // The text is stored before Changed, since the parent may read it while handling EN_CHANGE.
    SetText(hwnd, t);
    Changed(hwnd, st, t, true);
}

int OffsetAt(HWND hwnd, EditState& st, int x) {
    std::string t = WindowTextOf(hwnd);
    HDC dc = ControlTextDC(hwnd);
    int pos = st.firstVisible, px = kPad;
    while (pos < (int)t.size()) {
        int next = NextBoundary(t, pos);
        int w = Width(dc, t, pos, next);
        // The middle of a character decides the side. With 8-pixel characters and a padding of 2,
        // x = 5 falls before the first one and x = 6 after it.
        if (x < px + w / 2) break;
        px += w;
        pos = next;
    }
    ReleaseDC(hwnd, dc);
    return pos;
}

void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    EditState& st = g_edits.Get(hwnd);
    HFONT font = ControlFont(hwnd);
    if (font) SelectObject(dc, font);
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH bg = ControlColors(hwnd, dc, CTLCOLOR_EDIT);
    FillRect(dc, &rc, bg);
    std::string t = WindowTextOf(hwnd);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    int y = std::max(0, (rc.bottom - tm.tmHeight) / 2);
    int x = kPad;
    int s = SelStart(st), e = SelEnd(st);
    bool showSel = st.focused && s != e;
    // Read after ControlColors, which lets the parent choose the colour, and before the loop below
    // starts changing it.
    COLORREF text = IsWindowEnabled(hwnd) ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    // Three runs: before, inside and after the selection
    int bounds[4] = {st.firstVisible, std::max(s, st.firstVisible), std::max(e, st.firstVisible),
                     (int)t.size()};
    // For "abcdef" scrolled to 1 with 2 to 4 selected, the bounds 1, 2, 4, 6 give the runs "b",
    // "cd" and "ef". A selection scrolled off to the left collapses to empty runs, which are
    // skipped.
    for (int i = 0; i < 3; ++i) {
        int from = bounds[i], to = std::max(bounds[i], bounds[i + 1]);
        if (to <= from) continue;
        bool sel = showSel && i == 1;
        SetBkMode(dc, sel ? OPAQUE : TRANSPARENT);
        SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, sel ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
        TextOut(dc, x, y, t.c_str() + from, to - from);
        x += Width(dc, t, from, to);
    }
    // The caret is part of the painting, so each move must invalidate the field. It is not drawn
    // while a selection is shown.
    if (st.focused && !showSel && st.caret >= st.firstVisible) {
        int cx = kPad + Width(dc, t, st.firstVisible, st.caret);
        SelectObject(dc, GetStockObject(BLACK_PEN));
        MoveTo(dc, cx, y);
        LineTo(dc, cx, y + tm.tmHeight);
    }
    EndPaint(hwnd, &ps);
}

void MoveCaret(HWND hwnd, EditState& st, int pos, bool extend) {
    std::string t = WindowTextOf(hwnd);
    st.caret = std::clamp(pos, 0, (int)t.size());
    // Without extend the anchor follows the caret, which drops the selection.
    if (!extend) st.anchor = st.caret;
    Changed(hwnd, st, t, false);
}

void OnKeyDown(HWND hwnd, EditState& st, int vk) {
    bool shift = GetKeyState(VK_SHIFT) < 0;
    std::string t = WindowTextOf(hwnd);
    switch (vk) {
    case VK_LEFT: MoveCaret(hwnd, st, PrevBoundary(t, st.caret), shift); break;
    case VK_RIGHT: MoveCaret(hwnd, st, NextBoundary(t, st.caret), shift); break;
    case VK_HOME: MoveCaret(hwnd, st, 0, shift); break;
    case VK_END: MoveCaret(hwnd, st, (int)t.size(), shift); break;
    case VK_DELETE:
        if (GetWindowLong(hwnd, GWL_STYLE) & ES_READONLY) break;
        // With nothing selected, the next character is selected first, so deleting is the same
        // replacement by an empty string in both cases.
        if (st.caret == st.anchor) st.anchor = NextBoundary(t, st.caret);
        ReplaceSelection(hwnd, st, "");
        break;
    }
}

void OnChar(HWND hwnd, EditState& st, BYTE c) {
    if (GetWindowLong(hwnd, GWL_STYLE) & ES_READONLY) return;
    // Tested before everything else, because a second byte can have the value of a plain letter
    // such as 'a' and must not go through the case conversion below.
    if (st.pendingLead) {
        char both[3] = {st.pendingLead, (char)c, 0};
        st.pendingLead = 0;
        ReplaceSelection(hwnd, st, both);
        return;
    }
    if (c == VK_BACK) {
        if (st.caret == st.anchor) {
            std::string t = WindowTextOf(hwnd);
            // Backspace selects the character before the caret, both bytes of it if it is a
            // double-byte one, and then deletes like the Delete key.
            st.anchor = PrevBoundary(t, st.caret);
        }
        ReplaceSelection(hwnd, st, "");
        return;
    }
    if (c < 0x20 || c == 0x7F) return; // Enter, Tab, Esc belong to the dialog
    if (IsDBCSLeadByte(c)) {
        st.pendingLead = (char)c;
        return;
    }
    LONG style = GetWindowLong(hwnd, GWL_STYLE);
    char ch = (char)c;
    if ((style & ES_UPPERCASE) && ch >= 'a' && ch <= 'z') ch = (char)(ch - 32);
    if ((style & ES_LOWERCASE) && ch >= 'A' && ch <= 'Z') ch = (char)(ch + 32);
    char one[2] = {ch, 0};
    ReplaceSelection(hwnd, st, one);
}

} // namespace

LRESULT EditWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT common;
    if (ControlCommonMessage(hwnd, msg, wParam, lParam, &common)) return common;
    switch (msg) {
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_ERASEBKGND: return 1;
    // Asks the dialog manager to leave characters and arrow keys to the field instead of using
    // them for navigation.
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETFOCUS: {
        EditState& st = g_edits.Get(hwnd);
        st.focused = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        NotifyParent(hwnd, EN_SETFOCUS);
        return 0;
    }
    case WM_KILLFOCUS: {
        EditState& st = g_edits.Get(hwnd);
        st.focused = false;
        // Half a character is dropped with the focus, or it would join the first byte typed after
        // coming back.
        st.pendingLead = 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        NotifyParent(hwnd, EN_KILLFOCUS);
        return 0;
    }
    case WM_KEYDOWN: OnKeyDown(hwnd, g_edits.Get(hwnd), wParam); return 0;
    case WM_CHAR: OnChar(hwnd, g_edits.Get(hwnd), (BYTE)wParam); return 0;
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd);
        EditState& st = g_edits.Get(hwnd);
        // A click with Shift keeps the anchor and extends the selection to the pointer, as
        // dragging does.
        MoveCaret(hwnd, st, OffsetAt(hwnd, st, LoWordSigned(lParam)), (wParam & MK_SHIFT) != 0);
        st.dragging = true;
        SetCapture(hwnd);
        return 0;
    }
    case WM_MOUSEMOVE: {
        EditState& st = g_edits.Get(hwnd);
        if (st.dragging) MoveCaret(hwnd, st, OffsetAt(hwnd, st, LoWordSigned(lParam)), true);
        return 0;
    }
    case WM_LBUTTONUP: {
        EditState& st = g_edits.Get(hwnd);
        if (st.dragging) {
            st.dragging = false;
            ReleaseCapture();
        }
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        EditState& st = g_edits.Get(hwnd);
        // A double click selects the whole text: the anchor goes to the start and the caret to the
        // end.
        st.anchor = 0;
        MoveCaret(hwnd, st, GetWindowTextLength(hwnd), true);
        return 0;
    }
    case WM_SETTEXT: {
        EditState& st = g_edits.Get(hwnd);
        std::string t = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if ((int)t.size() > st.limit) {
            int cut = 0;
            // Cuts on a character boundary: with a limit of 5, text made of double-byte characters
            // keeps 4 bytes.
            while (cut < (int)t.size() && NextBoundary(t, cut) <= st.limit)
                cut = NextBoundary(t, cut);
            t.resize(cut);
        }
        SetText(hwnd, t);
        st.caret = st.anchor = 0;
        st.firstVisible = 0;
        Changed(hwnd, st, t, true);
        return TRUE;
    }
    case EM_GETSEL: {
        EditState& st = g_edits.Get(hwnd);
        return MAKELONG(SelStart(st), SelEnd(st));
    }
    case EM_SETSEL: {
        // lParam: start in the low word, end in the high word; an end of -1 means the end
        EditState& st = g_edits.Get(hwnd);
        std::string t = WindowTextOf(hwnd);
        int len = (int)t.size();
        int s = (int16_t)LOWORD(lParam), e = (int16_t)HIWORD(lParam);
        // A start of -1 also means the end, so -1 in both words puts the caret after the text with
        // nothing selected.
        if (s < 0) s = len;
        if (e < 0 || e > len) e = len;
        s = std::min(s, len);
        st.anchor = s;
        st.caret = e;
        Changed(hwnd, st, t, false);
        return 0;
    }
    // Applies to later input; text already longer than the new limit is not cut.
    case EM_LIMITTEXT: g_edits.Get(hwnd).limit = wParam ? (int)wParam : kDefaultLimit; return 0;
    case WM_NCDESTROY: g_edits.Drop(hwnd); break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
