// The BUTTON class: push buttons, default push buttons, check boxes, radio buttons, group boxes.
#include "user/ctl_common.h"
#include "user/dialog_internal.h"

namespace {

// The input state of one button. tracking and spaceDown record a press in progress by mouse or by
// space bar, while pushed is just what is drawn: during a mouse press it goes off and on as the
// pointer leaves and re-enters, and tracking stays set.
struct ButtonState {
    int check = 0;       // BM_GETCHECK
    bool pushed = false; // BM_GETSTATE's highlight: drawn pressed
    bool tracking = false;
    bool focused = false;
    bool spaceDown = false;
};
// Get adds a default entry on first use, so no creation message has to set a button up. References
// into the map survive later insertions, but not the Drop at WM_NCDESTROY.
ControlStates<ButtonState> g_buttons;

// The kind is a number in the low four style bits, not a set of flags, so it is compared whole.
// BM_SETSTYLE can change it during the window's life.
int Kind(HWND hwnd) {
    return (int)(GetWindowLong(hwnd, GWL_STYLE) & 0x0F);
}

bool IsPush(int kind) {
    return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON;
}
bool IsRadio(int kind) {
    return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

const int kBoxSize = 12;

void DrawCheckMark(HDC dc, const RECT& box, int check, bool radio) {
    HBRUSH white = (HBRUSH)GetStockObject(WHITE_BRUSH);
    HGDIOBJ oldBrush = SelectObject(dc, white);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    if (radio) {
        // A round button: an octagon outline, a filled dot when chosen
        int l = box.left, t = box.top, r = box.right, b = box.bottom;
        // Right and bottom are exclusive edges, hence the extra 1 on those sides: a box from 0 to
        // 12 gives points between 0 and 11, with flat sides from 3 to 8.
        POINT ring[8] = {{l + 3, t},     {r - 4, t},     {r - 1, t + 3}, {r - 1, b - 4},
                         {r - 4, b - 1}, {l + 3, b - 1}, {l, b - 4},     {l, t + 3}};
        Polygon(dc, ring, 8);
        if (check) {
            SelectObject(dc, GetStockObject(BLACK_BRUSH));
            // Four pixels are left free on each side, so a 12-pixel box gets a 4 by 4 dot in its
            // middle.
            Rectangle(dc, l + 4, t + 4, r - 4, b - 4);
        }
    } else {
        Rectangle(dc, box.left, box.top, box.right, box.bottom);
        if (check == 1) {
            // The platform's check box shows an X across the box
            MoveTo(dc, box.left + 1, box.top + 1);
            // LineTo leaves out its end point: in a box from 0 to 12 this stroke covers 1 to 10
            // and stays off the border.
            LineTo(dc, box.right - 1, box.bottom - 1);
            MoveTo(dc, box.right - 2, box.top + 1);
            LineTo(dc, box.left, box.bottom - 1);
        } else if (check == 2) {
            HBRUSH gray = (HBRUSH)GetStockObject(GRAY_BRUSH);
            RECT in{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2};
            FillRect(dc, &in, gray);
        }
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    ButtonState& st = g_buttons.Get(hwnd);
    RECT rc;
    GetClientRect(hwnd, &rc);
    int kind = Kind(hwnd);
    HFONT font = ControlFont(hwnd);
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : HGDIOBJ(0);
    std::string text = WindowTextOf(hwnd);
    bool enabled = IsWindowEnabled(hwnd);
    if (IsPush(kind)) {
        // The corners outside the rounded outline show the parent's colour
        HBRUSH bg = ControlColors(hwnd, dc, CTLCOLOR_BTN);
        FillRect(dc, &rc, bg);
        DrawButtonFace(dc, rc, st.pushed, kind == BS_DEFPUSHBUTTON);
        SetBkMode(dc, TRANSPARENT);
        // This must follow ControlColors, since the parent may have set its own text colour in the
        // DC while answering.
        SetTextColor(dc, enabled ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT));
        RECT tr = rc;
        if (st.pushed) OffsetRect(&tr, 1, 1);
        DrawText(dc, text.c_str(), -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (st.focused) {
            RECT calc = tr;
            // DT_CALCRECT measures without drawing. The size is then centred by hand to match
            // DT_CENTER and DT_VCENTER: text 40 wide on a face 100 wide starts at 30, and its
            // focus outline runs from 28 to 72.
            DrawText(dc, text.c_str(), -1, &calc, DT_CALCRECT | DT_SINGLELINE);
            int w = calc.right - calc.left, h = calc.bottom - calc.top;
            int x = (tr.left + tr.right - w) / 2, y = (tr.top + tr.bottom - h) / 2;
            RECT f{x - 2, y - 1, x + w + 2, y + h + 1};
            IntersectRect(&f, &f, &rc);
            DrawFocusRectangle(dc, f);
        }
    } else if (kind == BS_GROUPBOX) {
        HBRUSH bg = ControlColors(hwnd, dc, CTLCOLOR_BTN);
        TEXTMETRIC tm;
        GetTextMetrics(dc, &tm);
        // The frame's top edge runs through the middle of the caption: with a text height of 16 it
        // lies at y = 8, and the caption fills 0 to 16.
        int mid = tm.tmHeight / 2;
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        // The null brush leaves the inside of the frame unpainted, so controls placed within it
        // are not covered.
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, rc.left, rc.top + mid, rc.right, rc.bottom);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        if (!text.empty()) {
            RECT tr{rc.left + 8, rc.top, rc.right - 8, rc.top + tm.tmHeight};
            RECT calc = tr;
            DrawText(dc, text.c_str(), -1, &calc, DT_CALCRECT | DT_SINGLELINE);
            // Two more pixels on each side make a gap in the frame line around the caption. The
            // fill must come after the frame and before the text.
            calc.left -= 2;
            calc.right += 2;
            FillRect(dc, &calc, bg);
            SetBkMode(dc, TRANSPARENT);
            DrawText(dc, text.c_str(), -1, &tr, DT_LEFT | DT_SINGLELINE);
        }
    } else {
        // Check boxes and radio buttons: box at the left, text beside it
        HBRUSH bg = ControlColors(hwnd, dc, CTLCOLOR_BTN);
        FillRect(dc, &rc, bg);
        bool leftText = (GetWindowLong(hwnd, GWL_STYLE) & BS_LEFTTEXT) != 0;
        // Centres the box vertically: in a client area 20 high it goes from 4 to 16.
        int top = (rc.bottom - kBoxSize) / 2;
        RECT box = leftText ? RECT{rc.right - kBoxSize, top, rc.right, top + kBoxSize}
                            : RECT{0, top, kBoxSize, top + kBoxSize};
        DrawCheckMark(dc, box, st.check, IsRadio(kind));
        if (st.pushed) {
            // Pressed while tracking: a thicker box outline
            HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
            HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
            Rectangle(dc, box.left + 1, box.top + 1, box.right - 1, box.bottom - 1);
            SelectObject(dc, oldPen);
            SelectObject(dc, oldBrush);
        }
        RECT tr = leftText ? RECT{0, rc.top, rc.right - kBoxSize - 4, rc.bottom}
                           : RECT{kBoxSize + 4, rc.top, rc.right, rc.bottom};
        SetBkMode(dc, TRANSPARENT);
        // An enabled button keeps the text colour that ControlColors left in the DC.
        if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        DrawText(dc, text.c_str(), -1, &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        if (st.focused && !text.empty()) {
            RECT calc = tr;
            DrawText(dc, text.c_str(), -1, &calc, DT_CALCRECT | DT_SINGLELINE);
            // The width can be taken from calc as it stands because the text is left-aligned; the
            // height has to be centred again, as DT_CALCRECT measures from the top.
            int h = calc.bottom - calc.top;
            int y = (tr.top + tr.bottom - h) / 2;
            RECT f{calc.left - 1, y, calc.right + 1, y + h};
            IntersectRect(&f, &f, &rc);
            DrawFocusRectangle(dc, f);
        }
    }
    if (oldFont) SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

// Changes the highlight and paints it at once. Without UpdateWindow the paint would wait for the
// message queue, and a parent busy in its BN_CLICKED handler would leave the button looking
// pressed. An unchanged state costs no repaint, which also absorbs key repeats.
void SetPushed(HWND hwnd, bool pushed) {
    ButtonState& st = g_buttons.Get(hwnd);
    if (st.pushed == pushed) return;
    st.pushed = pushed;
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
}

// A completed click: automatic styles change their own check first, then the parent hears.
void Click(HWND hwnd) {
    ButtonState& st = g_buttons.Get(hwnd);
    int kind = Kind(hwnd);
    if (kind == BS_AUTOCHECKBOX) {
        st.check = !st.check;
        InvalidateRect(hwnd, nullptr, FALSE);
    } else if (kind == BS_AUTO3STATE) {
        // Steps through clear, checked and gray: 0, 1, 2, then (2 + 1) % 3 = 0 again.
        st.check = (st.check + 1) % 3;
        InvalidateRect(hwnd, nullptr, FALSE);
    } else if (kind == BS_AUTORADIOBUTTON) {
        // Choose this one and clear the others of its group
        HWND parent = GetParent(hwnd);
        // The group walk is circular, so it ends on coming back to this button, or on a null
        // result.
        for (HWND w = GetNextDlgGroupItem(parent, hwnd, FALSE); w && w != hwnd;
             w = GetNextDlgGroupItem(parent, w, FALSE))
            if ((GetWindowLong(w, GWL_STYLE) & 0x0F) == BS_AUTORADIOBUTTON)
                SendMessage(w, BM_SETCHECK, 0, 0);
        // A button that is already chosen stays chosen and needs no repaint, but the parent still
        // gets its click.
        if (!st.check) {
            st.check = 1;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
    }
    // Kept last: the parent can read the new check with BM_GETCHECK, and its handler may destroy
    // this window, after which st must not be touched. Kinds without automatic behaviour get just
    // this notice and leave the check to the parent.
    NotifyParent(hwnd, BN_CLICKED);
}

// The coordinates are read as signed because a captured mouse can be left of or above the window:
// a low word of 0xFFFB means -5, not 65531.
bool InsideClient(HWND hwnd, LPARAM lParam) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    POINT p{LoWordSigned(lParam), HiWordSigned(lParam)};
    return PtInRect(&rc, p);
}

// Tells the dialog manager what it is dealing with, so that it can find the default button and
// treat radio buttons as a group. A group box reports itself as static because it takes no input.
LRESULT OnGetDlgCode(int kind) {
    if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    if (kind == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    if (IsRadio(kind)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
    if (kind == BS_GROUPBOX) return DLGC_STATIC;
    return DLGC_BUTTON;
}

// Starts a mouse press, which OnButtonUp or OnKillFocus ends. The capture keeps moves and the
// release coming here when the pointer is outside. Double clicks arrive here too, so the second of
// two quick clicks also counts.
LRESULT OnButtonDown(HWND hwnd, int kind) {
    if (kind == BS_GROUPBOX) return 0;
    SetFocus(hwnd);
    SetCapture(hwnd);
    g_buttons.Get(hwnd).tracking = true;
    SetPushed(hwnd, true);
    return 0;
}

LRESULT OnMouseMove(HWND hwnd, LPARAM lParam) {
    // Dragging out lifts the button and dragging back presses it again; the release decides
    // whether it was a click.
    if (g_buttons.Get(hwnd).tracking) SetPushed(hwnd, InsideClient(hwnd, lParam));
    return 0;
}

LRESULT OnButtonUp(HWND hwnd, LPARAM lParam) {
    ButtonState& st = g_buttons.Get(hwnd);
    // A release without a press begun on this button is ignored.
    if (!st.tracking) return 0;
    st.tracking = false;
    ReleaseCapture();
    // The button is drawn released before Click runs the parent's handler, which may take long or
    // open another window.
    SetPushed(hwnd, false);
    if (InsideClient(hwnd, lParam)) Click(hwnd);
    return 0;
}

LRESULT OnKeyDown(HWND hwnd, int kind, WPARAM key) {
    if (key == VK_SPACE && kind != BS_GROUPBOX) {
        g_buttons.Get(hwnd).spaceDown = true;
        SetPushed(hwnd, true);
    }
    return 0;
}

LRESULT OnKeyUp(HWND hwnd, WPARAM key) {
    // The space bar clicks on release, and only if it went down here: a key held while the focus
    // moved in from another control does nothing.
    if (key == VK_SPACE && g_buttons.Get(hwnd).spaceDown) {
        g_buttons.Get(hwnd).spaceDown = false;
        SetPushed(hwnd, false);
        Click(hwnd);
    }
    return 0;
}

LRESULT OnSetFocus(HWND hwnd) {
    g_buttons.Get(hwnd).focused = true;
    InvalidateRect(hwnd, nullptr, FALSE);
    return 0;
}

// Losing the focus ends a press by mouse or by the space bar without a click.
LRESULT OnKillFocus(HWND hwnd) {
    ButtonState& st = g_buttons.Get(hwnd);
    st.focused = false;
    if (st.tracking) {
        st.tracking = false;
        ReleaseCapture();
    }
    st.spaceDown = false;
    // Written directly instead of through SetPushed, so one later repaint shows both the lost
    // focus and the released face.
    st.pushed = false;
    InvalidateRect(hwnd, nullptr, FALSE);
    return 0;
}

LRESULT OnSetText(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    LRESULT r = DefWindowProc(hwnd, WM_SETTEXT, wParam, lParam);
    InvalidateRect(hwnd, nullptr, TRUE);
    return r;
}

LRESULT OnSetCheck(HWND hwnd, int kind, WPARAM value) {
    if (IsPush(kind) || kind == BS_GROUPBOX) return 0;
    ButtonState& st = g_buttons.Get(hwnd);
    // Three-state kinds cap the value at 2 and the others reduce it to 0 or 1, so a value of 5
    // becomes 2 or 1. Neither the parent nor the rest of a radio group is told.
    int v =
        (kind == BS_3STATE || kind == BS_AUTO3STATE) ? (value > 2 ? 2 : value) : (value ? 1 : 0);
    if (st.check != v) {
        st.check = v;
        InvalidateRect(hwnd, nullptr, FALSE);
    }
    return 0;
}

LRESULT OnGetState(HWND hwnd) {
    ButtonState& st = g_buttons.Get(hwnd);
    // The check takes the low two bits, so the parts cannot overlap: checked, pressed and focused
    // gives 1 + 4 + 8 = 13.
    return st.check | (st.pushed ? 4 : 0) | (st.focused ? 8 : 0);
}

LRESULT OnSetStyle(HWND hwnd, WPARAM style, LPARAM lParam) {
    LONG old = GetWindowLong(hwnd, GWL_STYLE);
    // Only the kind is replaced. Bits above the low four, such as BS_LEFTTEXT and the window
    // styles, keep their values.
    SetWindowLong(hwnd, GWL_STYLE, (old & ~0x0FL) | (style & 0x0F));
    if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

} // namespace

LRESULT ButtonWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT common;
    if (ControlCommonMessage(hwnd, msg, wParam, lParam, &common)) return common;
    int kind = Kind(hwnd);
    switch (msg) {
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_ERASEBKGND: return 1; // painted whole in WM_PAINT
    case WM_GETDLGCODE: return OnGetDlgCode(kind);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return OnButtonDown(hwnd, kind);
    case WM_MOUSEMOVE: return OnMouseMove(hwnd, lParam);
    case WM_LBUTTONUP: return OnButtonUp(hwnd, lParam);
    case WM_KEYDOWN: return OnKeyDown(hwnd, kind, wParam);
    case WM_KEYUP: return OnKeyUp(hwnd, wParam);
    case WM_CHAR: return 0;
    case BM_CLICK_PRIVATE:
        // A click by message skips the pressed look, but a disabled button or a group box still
        // refuses it.
        if (kind != BS_GROUPBOX && IsWindowEnabled(hwnd)) Click(hwnd);
        return 0;
    case WM_SETFOCUS: return OnSetFocus(hwnd);
    case WM_KILLFOCUS: return OnKillFocus(hwnd);
    case WM_SETTEXT: return OnSetText(hwnd, wParam, lParam);
    case BM_GETCHECK: return g_buttons.Get(hwnd).check;
    case BM_SETCHECK: return OnSetCheck(hwnd, kind, wParam);
    case BM_GETSTATE: return OnGetState(hwnd);
    case BM_SETSTATE: SetPushed(hwnd, wParam != 0); return 0;
    case BM_SETSTYLE: return OnSetStyle(hwnd, wParam, lParam);
    // Leaves the switch rather than returning, so that DefWindowProc also sees the window's end.
    case WM_NCDESTROY: g_buttons.Drop(hwnd); break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
