// The STATIC class: text (left, centred, right), icons and plain rectangles.
#include "user/ctl_common.h"

namespace {

// Paints static controls and answers their messages. StaticWndProc first offers each message to
// ControlCommonMessage and handles just what that leaves. The state kept per window is an icon
// handle, looked up from the window text at WM_CREATE and again after WM_SETTEXT, then dropped at
// WM_NCDESTROY. Paint reads style, text and colours afresh each time, so a repaint is enough to
// show a change.
struct StaticState {
    HICON icon = 0;
};
ControlStates<StaticState> g_statics;

// The low five bits hold one number, not flags, so kinds are compared by equality. A style of
// 0x50000083 gives 3, SS_ICON; SS_NOPREFIX (0x80) falls outside the mask.
int Kind(HWND hwnd) {
    return (int)(GetWindowLong(hwnd, GWL_STYLE) & 0x1F);
}

void LoadIconFromText(HWND hwnd) {
    std::string name = WindowTextOf(hwnd);
    HINSTANCE inst = (HINSTANCE)GetWindowWord(hwnd, GWW_HINSTANCE);
    HICON icon = 0;
    if (!name.empty()) {
        // "#123" or a plain name, as resource names are written in templates
        icon = LoadIcon(inst, name.c_str());
        if (!icon) icon = LoadIcon(0, name.c_str());
    }
    // Stored even when 0, so a new text that names no icon clears the former one.
    g_statics.Get(hwnd).icon = icon;
}

void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    int kind = Kind(hwnd);
    LONG style = GetWindowLong(hwnd, GWL_STYLE);
    HFONT font = ControlFont(hwnd);
    if (font) SelectObject(dc, font); // the paint DC goes at EndPaint with what it holds
    HBRUSH bg = ControlColors(hwnd, dc, CTLCOLOR_STATIC);
    switch (kind) {
    case SS_ICON: {
        FillRect(dc, &rc, bg);
        HICON icon = g_statics.Get(hwnd).icon;
        if (icon) DrawIcon(dc, 0, 0, icon);
        break;
    }
    case SS_BLACKRECT: FillRect(dc, &rc, (HBRUSH)GetStockObject(BLACK_BRUSH)); break;
    case SS_GRAYRECT: FillRect(dc, &rc, (HBRUSH)GetStockObject(GRAY_BRUSH)); break;
    case SS_WHITERECT: FillRect(dc, &rc, (HBRUSH)GetStockObject(WHITE_BRUSH)); break;
    case SS_BLACKFRAME: FrameRect(dc, &rc, (HBRUSH)GetStockObject(BLACK_BRUSH)); break;
    case 8: // gray frame
        FrameRect(dc, &rc, (HBRUSH)GetStockObject(GRAY_BRUSH));
        break;
    case 9: // white frame
        FrameRect(dc, &rc, (HBRUSH)GetStockObject(WHITE_BRUSH));
        break;
    default: {
        FillRect(dc, &rc, bg);
        std::string text = WindowTextOf(hwnd);
        UINT format = DT_EXPANDTABS;
        if (kind == SS_CENTER)
            format |= DT_CENTER | DT_WORDBREAK;
        else if (kind == SS_RIGHT)
            format |= DT_RIGHT | DT_WORDBREAK;
        else if (kind == SS_SIMPLE || kind == SS_LEFTNOWORDWRAP)
            format |= DT_LEFT | DT_SINGLELINE;
        else
            format |= DT_LEFT | DT_WORDBREAK;
        if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
        SetBkMode(dc, TRANSPARENT);
        // Comes after ControlColors, so the gray replaces whatever text colour the DC had.
        if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        DrawText(dc, text.c_str(), -1, &rc, format);
    }
    }
    EndPaint(hwnd, &ps);
}

} // namespace

LRESULT StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT common;
    if (ControlCommonMessage(hwnd, msg, wParam, lParam, &common)) return common;
    switch (msg) {
    case WM_CREATE:
        if (Kind(hwnd) == SS_ICON) {
            LoadIconFromText(hwnd);
            // An icon static takes the icon's size, as the platform does
            RECT wr;
            // GetWindowRect answers in screen coordinates but MoveWindow places a child in its
            // parent's client area; without the conversion the icon would shift by the parent's
            // origin.
            GetWindowRect(hwnd, &wr);
            POINT p{wr.left, wr.top};
            HWND parent = GetParent(hwnd);
            if (parent) ScreenToClient(parent, &p);
            MoveWindow(hwnd, p.x, p.y, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON),
                       FALSE);
        }
        return 0;
    case WM_PAINT: Paint(hwnd); return 0;
    // Nothing is erased here because Paint fills the area itself. The frame kinds draw just the
    // border and leave what is inside.
    case WM_ERASEBKGND: return 1;
    case WM_NCHITTEST: return HTTRANSPARENT; // statics let clicks through to the dialog
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_SETTEXT: {
        // The text must be stored first, since LoadIconFromText reads it back from the window.
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        if (Kind(hwnd) == SS_ICON) LoadIconFromText(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_NCDESTROY: g_statics.Drop(hwnd); break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
