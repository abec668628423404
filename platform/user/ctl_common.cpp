/*
 * Gives the controls their common behaviour: fonts, colours, notices to the parent, and the
 * drawing of focus outlines and button faces. A control's window procedure passes each message to
 * ControlCommonMessage first and handles it itself only when that returns false. Fonts set there
 * are kept in one map by window handle, which ControlFont and ControlTextDC read when a control
 * paints or measures. Colours and notices go to the parent by SendMessage, so its handler has
 * finished before the control continues.
 */
#include "user/ctl_common.h"

#include <vector>

#include "user/dialog_internal.h"

namespace {
// Holds handles only: forgetting an entry does not delete the font, which stays with whoever
// created it.
std::unordered_map<uint16_t, HFONT> g_fonts;
}

void NotifyParent(HWND control, WORD code) {
    HWND parent = GetParent(control);
    if (parent)
        SendMessage(parent, WM_COMMAND, (WPARAM)GetDlgCtrlID(control), MAKELONG(control, code));
}

HBRUSH ControlColors(HWND control, HDC dc, int type) {
    HWND parent = GetParent(control);
    if (parent) {
        LRESULT r = SendMessage(parent, WM_CTLCOLOR, (WPARAM)dc, MAKELONG(control, type));
        // A zero answer means the parent has no brush to offer, and the default colours are used,
        // as they are for a control without a parent.
        if (r) return HBRUSH((uint16_t)r);
    }
    return DefaultControlColors(dc, type);
}

HFONT ControlFont(HWND control) {
    auto it = g_fonts.find(control);
    return it == g_fonts.end() ? HFONT(0) : it->second;
}

HDC ControlTextDC(HWND control) {
    HDC dc = GetDC(control);
    if (HFONT font = ControlFont(control)) SelectObject(dc, font);
    return dc;
}
bool ControlCommonMessage(HWND control, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    *result = 0;
    switch (msg) {
    case WM_ENABLE: InvalidateRect(control, nullptr, TRUE); return true;
    case WM_SETFONT:
        // A handle of 0 is stored like any other, and ControlFont then reports the same as for no
        // entry: the system font.
        g_fonts[control] = HFONT(wParam);
        if (LOWORD(lParam)) InvalidateRect(control, nullptr, TRUE);
        return true;
    case WM_GETFONT: *result = ControlFont(control); return true;
    case WM_NCDESTROY: g_fonts.erase(control); return false; // the control drops its own state too
    }
    return false;
}

char MnemonicOf(const std::string& text) {
    // Walks by whole characters, so the second byte of a double-byte character is not examined by
    // itself. An ampersand at the very end has no letter after it and is left out by the bound.
    for (size_t i = 0; i + 1 < text.size(); i += DbcsLength(text.c_str() + i)) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            // Together with the loop's own step this passes both ampersands: in "A&&B&c" the walk
            // goes on at B and returns 'C'.
            ++i; // "&&" is a plain ampersand
            continue;
        }
        char c = text[i + 1];
        return (c >= 'a' && c <= 'z') ? (char)(c - 32) : c;
    }
    return 0;
}

void DrawFocusRectangle(HDC dc, const RECT& r) {
    // Every other pixel, as the platform's dotted focus outline.
    COLORREF c = RGB(0, 0, 0);
    // Right and bottom are exclusive, so the far edges are drawn one pixel inside them.
    for (int x = r.left; x < r.right; x += 2) {
        SetPixel(dc, x, r.top, c);
        SetPixel(dc, x, r.bottom - 1, c);
    }
    for (int y = r.top; y < r.bottom; y += 2) {
        SetPixel(dc, r.left, y, c);
        SetPixel(dc, r.right - 1, y, c);
    }
}

void DrawButtonFace(HDC dc, const RECT& r, bool pressed, bool isDefault) {
    // Smaller rectangles have no room for the outline and the edges within it.
    if (r.right - r.left < 4 || r.bottom - r.top < 4) return;
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    FillRect(dc, &inner, face);
    DeleteObject(face);
    HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    {
        DcStateSaver saved(dc); // the pens are deleted only once they are out of the DC
        SelectObject(dc, GetStockObject(BLACK_PEN));
        // Outer outline with rounded corners
        MoveTo(dc, r.left + 1, r.top);
        // Each outline line stops short of the corners: for a width of 10 it covers x = 1 to 8,
        // and the bare corner pixels make the rounding.
        LineTo(dc, r.right - 1, r.top);
        MoveTo(dc, r.left + 1, r.bottom - 1);
        LineTo(dc, r.right - 1, r.bottom - 1);
        MoveTo(dc, r.left, r.top + 1);
        LineTo(dc, r.left, r.bottom - 1);
        MoveTo(dc, r.right - 1, r.top + 1);
        LineTo(dc, r.right - 1, r.bottom - 1);
        int t = 1;
        if (isDefault) {
            // Default button: a second black line inside the outline
            RECT d{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
            MoveTo(dc, d.left, d.top);
            LineTo(dc, d.right, d.top);
            MoveTo(dc, d.left, d.bottom - 1);
            LineTo(dc, d.right, d.bottom - 1);
            MoveTo(dc, d.left, d.top);
            LineTo(dc, d.left, d.bottom);
            MoveTo(dc, d.right - 1, d.top);
            LineTo(dc, d.right - 1, d.bottom);
            t = 2;
        }
        // t is the thickness of the black outline, 1 or 2 for a default button, so the 3D edges
        // start just inside it.
        RECT b{r.left + t, r.top + t, r.right - t, r.bottom - t};
        if (pressed) {
            // Pressed: a shadow line along the top and left only
            SelectObject(dc, shadow);
            MoveTo(dc, b.left, b.bottom - 1);
            LineTo(dc, b.left, b.top);
            LineTo(dc, b.right, b.top);
        } else {
            // Top highlight (two lines)
            SelectObject(dc, light);
            for (int i = 0; i < 2; ++i) {
                MoveTo(dc, b.left + i, b.bottom - 2 - i);
                LineTo(dc, b.left + i, b.top + i);
                LineTo(dc, b.right - 1 - i, b.top + i);
            }
            // Bottom shadow (two lines)
            SelectObject(dc, shadow);
            for (int i = 0; i < 2; ++i) {
                MoveTo(dc, b.left + i, b.bottom - 1 - i);
                LineTo(dc, b.right - 1 - i, b.bottom - 1 - i);
                LineTo(dc, b.right - 1 - i, b.top + i - 1);
            }
        }
    }
    DeleteObject(shadow);
    DeleteObject(light);
}

std::string WindowTextOf(HWND hwnd) {
    int n = GetWindowTextLength(hwnd);
    // One byte more for the terminating zero. The buffer starts zeroed, so it reads as an empty
    // string if nothing is copied.
    std::vector<char> buf(n + 1);
    GetWindowText(hwnd, buf.data(), n + 1);
    return std::string(buf.data());
}
