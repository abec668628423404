// The non-client area: metrics and colours, the frame's layout and painting, hit testing,
// DefWindowProc, WM_SYSCOMMAND, and moving and sizing with the mouse or the keyboard.
//
// Sections, in order: Metrics and colours; Layout; Painting the frame; Hit testing; Moving,
// sizing, caption buttons (a caption's press handed to the desktop, HandMoveToDesktop);
// DefWindowProc (SysCommand, the caption's double click); Scroll ranges.
//
// The frame of an overlapped window, top to bottom (F = SM_CYFRAME = 4, C = SM_CYCAPTION = 20,
// M = SM_CYMENU = 19):
//   rows 0..F-1      frame: a black line, two rows of border colour, a black inner line
//   rows F..F+17     caption (18 rows): system box, title, minimise and maximise buttons
//   row  F+18        black line under the caption (so caption and line take C - 1 rows)
//   next M rows      menu bar, then a black line under it
//   then the client area, and the frame again at the bottom.
// So the non-client height is 2F + C - 1 without a menu and 2F + C + M with one.
#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

#include "display/display.h"
#include "user/dialog_internal.h"
#include "user/menu_hooks.h"
#include "user/user_local.h"

namespace {
// Layout, painting, hit testing and the reported metrics share these sizes; changing one moves all
// of them together.
constexpr int kFrame = 4;
constexpr int kCaption = 20;
constexpr int kMenu = 19;
constexpr int kBox = 18;          // caption buttons and system box
constexpr int kCorner = kCaption; // sizing corners reach this far along each edge

// The caption button now drawn as pushed in. TrackCaptionButton sets it and PaintCaptionButtons
// reads it; a zero hwnd means that none is.
struct Pressed {
    HWND hwnd = 0;
    int hit = 0;
} g_pressed;
} // namespace

// ---- Metrics and colours ----------------------------------------------------------------------

int UserMetric(int index) {
    SIZE s = Display()->ScreenSize();
    switch (index) {
    case SM_CXSCREEN: return s.cx;
    case SM_CYSCREEN: return s.cy;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 17;
    case SM_CYCAPTION: return kCaption;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return kFrame;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return kMenu;
    case SM_CXFULLSCREEN: return s.cx;
    case SM_CYFULLSCREEN: return s.cy - kCaption;
    case SM_CXMIN:
    // Room for three boxes, each with its separating line, plus both frames and 24 pixels more: 3
    // * 19 + 8 + 24 = 89.
    case SM_CXMINTRACK: return 3 * (kBox + 1) + 2 * kFrame + 24;
    case SM_CYMIN:
    // Two frames and the caption with its line, leaving a client area of no height: 8 + 20 - 1 =
    // 27.
    case SM_CYMINTRACK: return 2 * kFrame + kCaption - 1;
    case SM_CXSIZE:
    case SM_CYSIZE: return kBox;
    case SM_CXFRAME:
    case SM_CYFRAME: return kFrame;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXICONSPACING: return kIconCellW;
    case SM_CYICONSPACING: return kIconCellH;
    case SM_DBCSENABLED: return 1;
    }
    // An index not listed above reports 0.
    return 0;
}

int GetSystemMetrics(int index) {
    return UserMetric(index);
}

DWORD GetSysColor(int index) {
    // The position in the table is the COLOR_ index, so entries must keep their order; inserting
    // one would shift every colour after it.
    static const COLORREF colors[] = {
        RGB(192, 192, 192), // scroll bar
        RGB(0, 128, 128),   // desktop
        RGB(0, 0, 128),     // active caption
        RGB(255, 255, 255), // inactive caption
        RGB(255, 255, 255), // menu
        RGB(255, 255, 255), // window
        RGB(0, 0, 0),       // window frame
        RGB(0, 0, 0),       // menu text
        RGB(0, 0, 0),       // window text
        RGB(255, 255, 255), // caption text
        RGB(192, 192, 192), // active border
        RGB(192, 192, 192), // inactive border
        RGB(255, 255, 255), // application workspace
        RGB(0, 0, 128),     // highlight
        RGB(255, 255, 255), // highlight text
        RGB(192, 192, 192), // button face
        RGB(128, 128, 128), // button shadow
        RGB(128, 128, 128), // gray text
        RGB(0, 0, 0),       // button text
        RGB(0, 0, 0),       // inactive caption text
        RGB(255, 255, 255), // button highlight
    };
    // An index outside the table gives 0, which is also black, so a caller can't tell the two
    // apart.
    if (index < 0 || index >= (int)(sizeof colors / sizeof colors[0])) return 0;
    return colors[index];
}

uint32_t SysPixel(int colorIndex) {
    return PixelFromColorref(GetSysColor(colorIndex));
}

// ---- Layout -----------------------------------------------------------------------------------

NcLayout WndNcLayout(const Wnd* w) {
    NcLayout l;
    int W = RectW(w->rect), H = RectH(w->rect);
    // An icon has no frame, caption or menu: its whole rectangle is client area.
    if (w->iconic) {
        l.client = RECT{0, 0, W, H};
        return l;
    }
    // The first match wins. WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so WS_DLGFRAME
    // counts as a dialog frame just when WS_BORDER is absent; a plain captioned window gets the
    // one-pixel border.
    if (w->style & WS_THICKFRAME)
        l.border = kFrame, l.thick = true;
    else if ((w->exStyle & WS_EX_DLGMODALFRAME) ||
             ((w->style & WS_DLGFRAME) && !(w->style & WS_BORDER)))
        l.border = kFrame;
    else if (w->style & WS_BORDER)
        l.border = 1;
    int b = l.border;
    int y = b;
    // The whole mask is compared because WS_CAPTION is two bits, and either one alone asks for a
    // border without a caption.
    if ((w->style & WS_CAPTION) == WS_CAPTION) {
        l.caption = RECT{b, b, W - b, b + kBox};
        int right = W - b;
        if (w->style & WS_SYSMENU) l.sysBox = RECT{b, b, b + kBox, b + kBox};
        // Buttons are placed from the right edge inwards, with a one-pixel gap for the separator.
        // With W = 200 and b = 4 the maximise box covers 178 to 196, right drops to 177, and the
        // minimise box covers 159 to 177. Without a maximise box the minimise box takes the edge
        // position.
        if (w->style & WS_MAXIMIZEBOX) {
            l.maxBox = RECT{right - kBox, b, right, b + kBox};
            right -= kBox + 1;
        }
        if (w->style & WS_MINIMIZEBOX) l.minBox = RECT{right - kBox, b, right, b + kBox};
        // With b = 4 the caption fills rows 4 to 21, the black line is row 22, and the next part
        // starts at 23.
        y = b + kCaption - 1;
    }
    // A child window gets no menu bar, whatever its menu field holds.
    if (!w->parent && w->menu) {
        // The height is asked for the width inside the frame. A result of 0 leaves out the line
        // under the bar as well.
        int h = MenuHookBarHeight(w->hwnd, w->menu, std::max(0, W - 2 * b));
        if (h > 0) {
            l.menuBar = RECT{b, y, W - b, y + h};
            y += h + 1;
        }
    }
    // The max calls keep the client area from turning inside out in a window smaller than its
    // frame. With H = 20, b = 4 and y = 23 the bottom becomes 23 instead of 16, so the height is
    // 0.
    l.client = RECT{b, y, std::max(b, W - b), std::max(y, H - b)};
    return l;
}

// To be called after a change of style or menu that alters the frame while the outer rectangle
// stays put. It stores the new client rectangle first, so code that runs from the messages below
// already sees it.
void WndRecalcFrame(Wnd* w) {
    if (!w) return;
    RECT old = w->client;
    w->client = WndNcLayout(w).client;
    UserLayoutChanged();
    WndInvalidateFrame(w);
    // A change of size erases and repaints the client area and tells the window. A client area
    // that merely shifted, with its size unchanged, is repainted without WM_SIZE.
    if (RectW(old) != RectW(w->client) || RectH(old) != RectH(w->client)) {
        WndInvalidate(w, nullptr, true);
        // The window's own code runs here and may destroy the window, so w is not touched
        // afterwards. A caller that goes on using its pointer should look the window up again.
        WndSend(w->hwnd, WM_SIZE, WndSizeType(w), MAKELONG(RectW(w->client), RectH(w->client)));
    } else if (old.top != w->client.top || old.left != w->client.left) {
        WndInvalidate(w, nullptr, true);
    }
}

void WndInvalidateFrame(Wnd* w) {
    if (!w) return;
    w->ncDirty = true;
    UserPaintMayBePending(w);
}

// ---- Painting the frame -----------------------------------------------------------------------
//
// Every part is drawn through one GDI device context on the window's coordinates (UserMakeFrameDC);
// what it changes reaches the display as the damage of that DC.

namespace {

const COLORREF kBlack = RGB(0, 0, 0);

// As with FillRect, the right and bottom edges are not painted. HLine and VLine inherit this, so
// their end coordinate is one past the last pixel.
void Fill(HDC dc, RECT r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}
void HLine(HDC dc, int x0, int x1, int y, COLORREF c) {
    Fill(dc, RECT{x0, y, x1, y + 1}, c);
}
void VLine(HDC dc, int x, int y0, int y1, COLORREF c) {
    Fill(dc, RECT{x, y0, x + 1, y1}, c);
}
void Outline(HDC dc, RECT r, COLORREF c) {
    HLine(dc, r.left, r.right, r.top, c);
    HLine(dc, r.left, r.right, r.bottom - 1, c);
    VLine(dc, r.left, r.top, r.bottom, c);
    VLine(dc, r.right - 1, r.top, r.bottom, c);
}

// Triangles of the caption buttons: pointing down (minimise) or up (maximise).
void Triangle(HDC dc, int cx, int top, bool up, int rows) {
    // Each row is 2 * half + 1 pixels wide, so the triangle is symmetrical about cx. With four
    // rows, pointing up gives widths 1, 3, 5, 7 and pointing down gives 7, 5, 3, 1.
    for (int i = 0; i < rows; ++i) {
        int half = up ? i : rows - 1 - i;
        HLine(dc, cx - half, cx + half + 1, top + i, kBlack);
    }
}

// kind is HTMINBUTTON or HTMAXBUTTON; any other value draws both triangles, which is how a
// maximised window shows its restore button.
void CaptionButton(HDC dc, RECT r, int kind, bool pressed) {
    COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    Fill(dc, r, GetSysColor(COLOR_BTNFACE));
    if (pressed) {
        HLine(dc, r.left, r.right, r.top, shadow);
        VLine(dc, r.left, r.top, r.bottom, shadow);
    } else {
        // The light lines stop one pixel short, which leaves the top right and bottom left corner
        // pixels to the shadow drawn next.
        HLine(dc, r.left, r.right - 1, r.top, light);
        VLine(dc, r.left, r.top, r.bottom - 1, light);
        HLine(dc, r.left, r.right, r.bottom - 1, shadow);
        VLine(dc, r.right - 1, r.top, r.bottom, shadow);
        HLine(dc, r.left + 1, r.right - 1, r.bottom - 2, shadow);
        VLine(dc, r.right - 2, r.top + 1, r.bottom - 1, shadow);
    }
    // A pressed button shifts its triangle one pixel right and down, so that it seems to sink
    // along with the changed edges.
    int d = pressed ? 1 : 0;
    int cx = r.left + (RectW(r) - 1) / 2 + d;
    if (kind == HTMINBUTTON)
        Triangle(dc, cx, r.top + 7 + d, false, 4);
    else if (kind == HTMAXBUTTON)
        Triangle(dc, cx, r.top + 6 + d, true, 4);
    else {
        Triangle(dc, cx, r.top + 3 + d, true, 4);
        Triangle(dc, cx, r.top + 9 + d, false, 4);
    }
}

// `text` centred in `area` in the system font, clipped to it; a long one shows its beginning.
void CentredText(HDC dc, const RECT& area, const std::string& text, COLORREF color) {
    // The frame goes on being painted through the same DC after this, so the clip and colours set
    // here must not outlast the function. The menu bar lies outside the caption and would
    // otherwise be clipped away.
    DcStateSaver saved(dc);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DWORD ext = GetTextExtent(dc, text.c_str(), (int)text.size());
    int tw = LOWORD(ext), th = HIWORD(ext);
    int x = area.left + (RectW(area) - tw) / 2;
    // Text wider than the area would start left of it and lose its beginning, so it is pinned 2
    // pixels inside the left edge and cut at the right.
    if (x < area.left) x = area.left + 2;
    int y = area.top + (RectH(area) - th) / 2;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, color);
    TextOut(dc, x, y, text.c_str(), (int)text.size());
}

// The icon cell: desktop around the icon, the title under it, wrapped, on a box of the active
// caption's colour while active. The icon itself is painted by WM_PAINT or the class icon
// afterwards.
void PaintIconCell(Wnd* w, HDC dc) {
    IconCell c = WndIconCell(w);
    // Shifts the cell so that the icon's top left corner is the origin, which is where this DC has
    // its own.
    RECT cell = OffsetR(c.cell, -c.icon.left, -c.icon.top);
    Fill(dc, cell, GetSysColor(COLOR_BACKGROUND));
    RECT area = c.title;
    DcStateSaver saved(dc);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    // The stored size of the wrapped title is used instead of measuring again, so it has to match
    // w->text. DefSetText calls WndRetitleIcon after changing the text of an icon.
    int tw = w->iconTitle.cx, th = w->iconTitle.cy;
    int x = area.left + (RectW(area) - tw) / 2;
    int y = area.top + (RectH(area) - th) / 2;
    // The box reaches 2 pixels past the text on both sides, but not beyond the title area.
    if (w->ncActive)
        Fill(dc,
             RECT{std::max(area.left, x - 2), area.top, std::min(area.right, x + tw + 2),
                  area.bottom},
             GetSysColor(COLOR_ACTIVECAPTION));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
    RECT text{area.left, y, area.right, y + th};
    DrawText(dc, w->text.c_str(), (int)w->text.size(), &text,
             DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
}

// The frame lines: a thick or dialog frame of SM_CXFRAME, or a one-pixel border.
void PaintBorder(Wnd* w, HDC dc, const NcLayout& l) {
    int b = l.border;
    int W = RectW(w->rect), H = RectH(w->rect);
    bool active = w->ncActive;
    if (b == 1) {
        Outline(dc, RECT{0, 0, W, H}, kBlack);
        return;
    }
    // Past this point the border is the four-pixel frame; a window without a border has nothing to
    // draw.
    if (b != kFrame) return;
    // A sizing frame uses the border colours, while a dialog frame takes the caption colour when
    // active.
    COLORREF fill = l.thick ? GetSysColor(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER)
                            : GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVEBORDER);
    Fill(dc, RECT{0, 0, W, b}, fill);
    Fill(dc, RECT{0, H - b, W, H}, fill);
    Fill(dc, RECT{0, b, b, H - b}, fill);
    Fill(dc, RECT{W - b, b, W, H - b}, fill);
    // The two outlines go over the filled strips: pixel 0 and pixel b - 1 = 3 turn black, and
    // pixels 1 and 2 keep the fill colour.
    Outline(dc, RECT{0, 0, W, H}, kBlack);
    Outline(dc, RECT{b - 1, b - 1, W - b + 1, H - b + 1}, kBlack);
    if (!l.thick) return;
    // Notches where the sizing corners end.
    VLine(dc, kCorner, 0, b, kBlack);
    VLine(dc, W - 1 - kCorner, 0, b, kBlack);
    VLine(dc, kCorner, H - b, H, kBlack);
    VLine(dc, W - 1 - kCorner, H - b, H, kBlack);
    HLine(dc, 0, b, kCorner, kBlack);
    HLine(dc, W - b, W, kCorner, kBlack);
    HLine(dc, 0, b, H - 1 - kCorner, kBlack);
    HLine(dc, W - b, W, H - 1 - kCorner, kBlack);
}

// The system box and the minimise and maximise buttons; returns the part of the caption left
// for the title.
RECT PaintCaptionButtons(Wnd* w, HDC dc, const NcLayout& l) {
    RECT text = l.caption;
    if (!RectIsEmpty(l.sysBox)) {
        RECT s = l.sysBox;
        Fill(dc, s, GetSysColor(COLOR_BTNFACE));
        Fill(dc, RECT{s.left + 4, s.top + 8, s.left + 15, s.top + 12},
             GetSysColor(COLOR_BTNSHADOW));
        Fill(dc, RECT{s.left + 3, s.top + 7, s.left + 14, s.top + 11}, kBlack);
        Fill(dc, RECT{s.left + 4, s.top + 8, s.left + 13, s.top + 10},
             GetSysColor(COLOR_BTNHIGHLIGHT));
        // The separator takes the pixel column right after the box, so the title area starts one
        // further on.
        VLine(dc, s.right, s.top, s.bottom, kBlack);
        text.left = s.right + 1;
    }
    bool pressed = g_pressed.hwnd == w->hwnd;
    if (!RectIsEmpty(l.maxBox)) {
        // A maximised window passes kind 0 to get the restore picture, while the button goes on
        // being tracked as HTMAXBUTTON.
        CaptionButton(dc, l.maxBox, w->zoomed ? 0 : HTMAXBUTTON,
                      pressed && g_pressed.hit == HTMAXBUTTON);
        VLine(dc, l.maxBox.left - 1, l.maxBox.top, l.maxBox.bottom, kBlack);
        text.right = l.maxBox.left - 1;
    }
    // Handled after the maximise box because it lies further left: the last assignment to
    // text.right must come from the leftmost button.
    if (!RectIsEmpty(l.minBox)) {
        CaptionButton(dc, l.minBox, HTMINBUTTON, pressed && g_pressed.hit == HTMINBUTTON);
        VLine(dc, l.minBox.left - 1, l.minBox.top, l.minBox.bottom, kBlack);
        text.right = l.minBox.left - 1;
    }
    return text;
}

// The caption: its colour, the line under it, the buttons and the title.
void PaintCaption(Wnd* w, HDC dc, const NcLayout& l) {
    bool active = w->ncActive;
    // The fill has to come first, since the buttons and the title, which has a transparent
    // background, are drawn over it.
    Fill(dc, l.caption, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    HLine(dc, l.border, RectW(w->rect) - l.border, l.caption.bottom, kBlack);
    RECT text = PaintCaptionButtons(w, dc, l);
    if (!w->text.empty() && RectW(text) > 0)
        CentredText(dc, text, w->text,
                    GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
}

// The menu bar (drawn by the menu code) and the line under it.
void PaintMenuBar(Wnd* w, HDC dc, const NcLayout& l) {
    HLine(dc, l.border, RectW(w->rect) - l.border, l.menuBar.bottom, kBlack);
    DcStateSaver saved(dc);
    // The menu code draws through the frame's DC, and the clip keeps it off the border and the
    // line below the bar.
    IntersectClipRect(dc, l.menuBar.left, l.menuBar.top, l.menuBar.right, l.menuBar.bottom);
    MenuHookPaintBar(w->hwnd, w->menu, dc, l.menuBar);
}

} // namespace

// Paints the whole frame at once, whether or not it was marked. An icon gets its cell and title
// instead of a frame.
void WndPaintFrameNow(Wnd* w) {
    if (!w) return;
    // Cleared before drawing, so that a mark set while the menu code paints is kept for the next
    // round.
    w->ncDirty = false;
    HDC dc = UserMakeFrameDC(w);
    if (!dc) return;
    if (w->iconic) {
        PaintIconCell(w, dc);
        // The cell's fill covered the icon: it must be painted again.
        WndAddUpdate(w, RECT{0, 0, RectW(w->rect), RectH(w->rect)});
        // The update added above then erases the icon's background too, instead of drawing on the
        // cell's fill.
        w->eraseNeeded = true;
    } else {
        NcLayout l = WndNcLayout(w);
        PaintBorder(w, dc, l);
        if (!RectIsEmpty(l.caption)) PaintCaption(w, dc, l);
        if (!RectIsEmpty(l.menuBar)) PaintMenuBar(w, dc, l);
    }
    UserReleaseTargetDC(w, dc);
}

// ---- Hit testing ------------------------------------------------------------------------------

int WndHitTest(Wnd* w, POINT screen) {
    POINT o = WndScreenOrigin(w);
    int x = screen.x - o.x, y = screen.y - o.y;
    int W = RectW(w->rect), H = RectH(w->rect);
    if (!PtIn(RECT{0, 0, W, H}, x, y)) return HTNOWHERE;
    // Reporting an icon as caption sends presses on it down the same path as dragging a window by
    // its title.
    if (w->iconic) return HTCAPTION;
    NcLayout l = WndNcLayout(w);
    if (PtIn(l.client, x, y)) return HTCLIENT;
    int b = l.border;
    bool inFrame = x < b || x >= W - b || y < b || y >= H - b;
    if (inFrame) {
        // Without a sizing frame, or while maximised, the border can't be dragged, so no sizing
        // code is returned.
        if (!l.thick || w->zoomed) return HTBORDER;
        // Corners reach 20 pixels along each edge, though the frame is 4 thick, to make them
        // easier to grab. The point (15, 2) lies on the top edge but gives HTTOPLEFT, because 15
        // is below 20.
        bool left = x < kCorner, right = x >= W - kCorner, top = y < kCorner,
             bottom = y >= H - kCorner;
        if (top && left) return HTTOPLEFT;
        if (top && right) return HTTOPRIGHT;
        if (bottom && left) return HTBOTTOMLEFT;
        if (bottom && right) return HTBOTTOMRIGHT;
        if (x < b) return HTLEFT;
        if (x >= W - b) return HTRIGHT;
        if (y < b) return HTTOP;
        return HTBOTTOM;
    }
    if (PtIn(l.sysBox, x, y)) return HTSYSMENU;
    if (PtIn(l.minBox, x, y)) return HTMINBUTTON;
    if (PtIn(l.maxBox, x, y)) return HTMAXBUTTON;
    // The + 1 takes in the black line under the caption, which lies outside its rectangle; the
    // menu bar test below does the same for its own line.
    if (!RectIsEmpty(l.caption) && y < l.caption.bottom + 1) return HTCAPTION;
    if (!RectIsEmpty(l.menuBar) && y < l.menuBar.bottom + 1 && y >= l.menuBar.top) return HTMENU;
    return HTBORDER;
}

// ---- Moving, sizing, caption buttons ----------------------------------------------------------

// Moving or sizing with the keyboard: an arrow key moves the tracked point 8 pixels. False for
// any other key.
static bool StepByArrow(int vk, POINT* p) {
    const int step = 8;
    switch (vk) {
    case VK_LEFT: p->x -= step; return true;
    case VK_RIGHT: p->x += step; return true;
    case VK_UP: p->y -= step; return true;
    case VK_DOWN: p->y += step; return true;
    }
    return false;
}

// A key while a window moves or sizes: Escape puts it back and Return keeps it (both end the
// tracking), an arrow steps it. Returns whether the tracking goes on; sets *changed when apply
// changed the window.
static bool TrackKey(const InputEvent& e, POINT start, POINT* cur,
                     const std::function<void(int, int)>& apply, bool* changed) {
    // Key releases are ignored. The release of the key that started the command would otherwise be
    // taken for input.
    if (!e.down) return true;
    if (e.vk == VK_ESCAPE) {
        // apply counts its offset from the starting rectangle, so (0, 0) restores the original
        // place however many steps came before.
        apply(0, 0);
        *changed = true;
        return false;
    }
    if (e.vk == VK_RETURN) return false;
    // A key with no meaning here is skipped and tracking goes on.
    if (!StepByArrow(e.vk, cur)) return true;
    *changed = true;
    // The offset is the total since the start, not the last step: three presses of the right arrow
    // pass 8, 16 and 24.
    apply(cur->x - start.x, cur->y - start.y);
    return true;
}

static void TrackMove(HWND hwnd, POINT start, bool byKeyboard, bool* dragged) {
    Wnd* w = WndFromHandle(hwnd);
    if (!w || w->zoomed) return;
    RECT orig = w->rect;
    POINT origIcon = w->iconPos;
    POINT cur = start;
    *dragged = false;
    auto apply = [&](int dx, int dy) {
        w = WndFromHandle(hwnd);
        if (!w) return;
        if (w->iconic) {
            w->iconPos = POINT{origIcon.x + dx, origIcon.y + dy};
            UserLayoutChanged();
            w->iconPlaced = true;
            WndSetRect(w, OffsetR(orig, dx, dy), SIZE_MINIMIZED, false, false);
            // The cell moved with iconPos already: the display must follow it.
            if ((w = WndFromHandle(hwnd))) WndDisplayUpdate(w);
        } else {
            WndSetRect(w, OffsetR(orig, dx, dy), WndSizeType(w), false, false);
            if ((w = WndFromHandle(hwnd))) w->restored = w->rect;
        }
    };
    UserRunTracker([&](const InputEvent& e) {
        if (!WndFromHandle(hwnd)) return false;
        if (e.kind == InputEvent::Key) return TrackKey(e, start, &cur, apply, dragged);
        if (e.kind == InputEvent::Button && !e.down) return false;
        if (e.kind == InputEvent::Button && byKeyboard) return false;
        if (e.kind == InputEvent::Move && !byKeyboard) {
            int dx = e.pt.x - start.x, dy = e.pt.y - start.y;
            if (!*dragged && std::abs(dx) < 2 && std::abs(dy) < 2) return true;
            *dragged = true;
            apply(dx, dy);
        }
        return true;
    });
}

static void TrackSize(HWND hwnd, int hit, POINT start, bool byKeyboard) {
    Wnd* w = WndFromHandle(hwnd);
    if (!w || w->zoomed || w->iconic) return;
    MINMAXINFO mm = WndMinMax(w);
    if (!(w = WndFromHandle(hwnd))) return;
    RECT orig = w->rect;
    bool left = hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT;
    bool right = hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT;
    bool top = hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT;
    bool bottom = hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT;
    if (byKeyboard) right = bottom = true;
    POINT cur = start;
    bool sized = false;
    auto apply = [&](int dx, int dy) {
        RECT r = orig;
        int minW = mm.ptMinTrackSize.x, maxW = std::max(mm.ptMinTrackSize.x, mm.ptMaxTrackSize.x);
        int minH = mm.ptMinTrackSize.y, maxH = std::max(mm.ptMinTrackSize.y, mm.ptMaxTrackSize.y);
        if (left) r.left = std::clamp(orig.left + dx, orig.right - maxW, orig.right - minW);
        if (right) r.right = std::clamp(orig.right + dx, orig.left + minW, orig.left + maxW);
        if (top) r.top = std::clamp(orig.top + dy, orig.bottom - maxH, orig.bottom - minH);
        if (bottom) r.bottom = std::clamp(orig.bottom + dy, orig.top + minH, orig.top + maxH);
        w = WndFromHandle(hwnd);
        if (!w) return;
        WndSetRect(w, r, SIZE_RESTORED, true, false);
        if ((w = WndFromHandle(hwnd))) w->restored = w->rect;
    };
    UserRunTracker([&](const InputEvent& e) {
        if (!WndFromHandle(hwnd)) return false;
        if (e.kind == InputEvent::Key) return TrackKey(e, start, &cur, apply, &sized);
        if (e.kind == InputEvent::Button) return false;
        if (!byKeyboard) apply(e.pt.x - start.x, e.pt.y - start.y);
        return true;
    });
}

// A press on the caption of a window that the desktop moves: the move is handed over once the
// pointer has moved (as toolkits do), so that a click, and a double click that maximises, stay
// the window's own. False when the button went up first (or the move was not taken).
static bool HandMoveToDesktop(HWND hwnd, POINT start) {
    POINT at = start;
    bool moved = false;
    UserRunTracker([&](const InputEvent& e) {
        if (!WndFromHandle(hwnd)) return false;
        if (e.kind == InputEvent::Button) return false;
        if (e.kind == InputEvent::Key) return !(e.down && e.vk == VK_ESCAPE);
        at = e.pt;
        moved = std::abs(at.x - start.x) >= 2 || std::abs(at.y - start.y) >= 2;
        return !moved;
    });
    return moved && WndFromHandle(hwnd) && Display()->BeginDesktopMove(hwnd, at.x, at.y);
}

// Follows a press on the minimise or maximise button until a button is released or Escape is
// pressed. The button is drawn pushed in while the pointer is over it, and the command is sent if
// the release happens there.
static void TrackCaptionButton(HWND hwnd, int hit) {
    auto inside = [&](POINT pt) {
        Wnd* w = WndFromHandle(hwnd);
        return w && WndHitTest(w, pt) == hit;
    };
    // Set before the frame is painted, because the painting reads it to draw the button pushed in.
    g_pressed = Pressed{hwnd, hit};
    WndPaintFrameNow(WndFromHandle(hwnd));
    bool in = true;
    UserRunTracker([&](const InputEvent& e) {
        Wnd* w = WndFromHandle(hwnd);
        if (!w) return false;
        if (e.kind == InputEvent::Key) {
            if (e.down && e.vk == VK_ESCAPE) in = false;
            // Escape ends the tracking with in set to false, so no command follows.
            return !(e.down && e.vk == VK_ESCAPE);
        }
        bool now = inside(e.pt);
        // The frame is repainted just when the pointer enters or leaves the button, not on every
        // move.
        if (now != in) {
            in = now;
            g_pressed = in ? Pressed{hwnd, hit} : Pressed{};
            WndPaintFrameNow(w);
        }
        // Tested after the update above, so the point of release itself decides whether the press
        // counts.
        return !(e.kind == InputEvent::Button && !e.down);
    });
    // Cleared even when the window has gone, so no stale handle is left marked as pressed.
    g_pressed = Pressed{};
    Wnd* w = WndFromHandle(hwnd);
    if (!w) return;
    WndPaintFrameNow(w);
    if (!in) return;
    // zoomed is read now and not at the press, since the state may have changed during the
    // tracking.
    UINT cmd = hit == HTMINBUTTON ? SC_MINIMIZE : w->zoomed ? SC_RESTORE : SC_MAXIMIZE;
    POINT pt = UserCursorPos();
    WndSend(hwnd, WM_SYSCOMMAND, cmd, MAKELONG((int16_t)pt.x, (int16_t)pt.y));
}

// ---- DefWindowProc ----------------------------------------------------------------------------

static int CursorForHit(int hit) {
    switch (hit) {
    case HTLEFT:
    case HTRIGHT: return 32644;
    case HTTOP:
    case HTBOTTOM: return 32645;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return 32642;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return 32643;
    }
    return 32512;
}

static LRESULT SysCommand(Wnd* w, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = w->hwnd;
    POINT pt = MAKEPOINT(lParam);
    switch (wParam & 0xFFF0) {
    case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
    case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); break;
    case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
    case SC_CLOSE:
        if (!(w->cls && (w->cls->style & CS_NOCLOSE))) WndSend(hwnd, WM_CLOSE, 0, 0);
        break;
    case SC_MOVE: {
        bool dragged = false;
        bool mouse = (wParam & 0x000F) != 0;
        // A window manager that can move windows does it itself, with its own feedback.
        if (mouse && !w->iconic && Display()->DesktopMovesWindows()) {
            HandMoveToDesktop(hwnd, pt);
            break;
        }
        TrackMove(hwnd, mouse ? pt : UserCursorPos(), !mouse, &dragged);
        Wnd* now = WndFromHandle(hwnd);
        // A click on an icon opens its system menu, unless a second press already waits (a
        // double click, which restores).
        bool morePresses = false;
        for (const InputEvent& e : U().input)
            morePresses |= e.kind == InputEvent::Button && e.down;
        if (mouse && now && now->iconic && !dragged && !morePresses) MenuHookSystemMenu(hwnd, true);
        break;
    }
    case SC_SIZE: {
        int code = wParam & 0x000F;
        bool mouse = code != 0;
        TrackSize(hwnd, mouse ? code - 1 + HTLEFT : HTBOTTOMRIGHT, mouse ? pt : UserCursorPos(),
                  !mouse);
        break;
    }
    case SC_KEYMENU:
        if (lParam == ' ')
            MenuHookSystemMenu(hwnd, false);
        else
            MenuHookBarKey(hwnd, (int)lParam);
        break;
    case SC_MOUSEMENU: MenuHookBarMouse(hwnd, pt); break;
    }
    return 0;
}

// Turns a press on the frame into a system command where there is one, so a window can catch
// WM_SYSCOMMAND before anything happens. The system menu and the caption buttons are handled
// directly.
static LRESULT NcButtonDown(Wnd* w, int hit, LPARAM lParam) {
    HWND hwnd = w->hwnd;
    Wnd* top = WndTopLevel(w);
    switch (hit) {
    case HTCAPTION:
        // Child and maximised windows don't move by their caption.
        if (!w->parent && !w->zoomed) WndSend(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
        break;
    case HTSYSMENU: MenuHookSystemMenu(top->hwnd, true); break;
    case HTMINBUTTON:
    case HTMAXBUTTON: TrackCaptionButton(hwnd, hit); break;
    case HTMENU: WndSend(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU, lParam); break;
    case HTLEFT:
    case HTRIGHT:
    case HTTOP:
    case HTTOPLEFT:
    case HTTOPRIGHT:
    case HTBOTTOM:
    case HTBOTTOMLEFT:
    case HTBOTTOMRIGHT:
        if (!w->parent) WndSend(hwnd, WM_SYSCOMMAND, SC_SIZE | (hit - HTLEFT + 1), lParam);
        break;
    }
    return 0;
}

static LRESULT DefNcCreate(Wnd* w, LPARAM lParam) {
    auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
    // A name that is really a resource number in pointer form must not be read as a string.
    if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
    // WM_NCCREATE has to return TRUE, or the creation of the window is given up.
    return TRUE;
}

static LRESULT DefNcActivate(Wnd* w, WPARAM wParam) {
    w->ncActive = wParam != 0;
    WndPaintFrameNow(w);
    // TRUE lets the change of activation go ahead.
    return TRUE;
}

static LRESULT DefActivate(Wnd* w, WPARAM wParam, LPARAM lParam) {
    // A minimised window takes no focus, whether the message's high word or the window's own flag
    // says so.
    if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(lParam) && !w->iconic) SetFocus(w->hwnd);
    return 0;
}

static LRESULT DefSetCursor(Wnd* w, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = w->hwnd;
    // The cast keeps the sign, because HTERROR is negative and would not match as an unsigned
    // word.
    int hit = (int16_t)LOWORD(lParam);
    // Parents are asked first, so the outermost window can choose the cursor; a nonzero answer
    // ends the matter.
    if (w->parent && WndSend(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
    // The parent's code may have destroyed this window. TRUE then stops further handling.
    if (!(w = WndFromHandle(hwnd))) return TRUE;
    if (hit == HTERROR) {
        UINT m = HIWORD(lParam);
        // Beeps for button presses alone; plain pointer moves over the window stay silent.
        if (m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN) MessageBeep(0);
        return FALSE;
    }
    if (hit == HTCLIENT) {
        if (w->cls && w->cls->cursor) {
            SetCursor(w->cls->cursor);
            return TRUE;
        }
        // Without a class cursor the current one is left alone, for the window to set itself.
        return FALSE;
    }
    SetCursor(CursorFromId(CursorForHit(hit)));
    return FALSE;
}

static LRESULT DefEraseBackground(Wnd* w, WPARAM wParam) {
    HBRUSH brush = w->cls ? w->cls->background : HBRUSH(0);
    // Returning 0 tells the caller that the background has not been erased.
    if (!brush || !wParam) return 0;
    RECT r{0, 0, RectW(w->client), RectH(w->client)};
    FillRect((HDC)(uint16_t)wParam, &r, brush);
    return 1;
}

// Nothing is drawn, but the BeginPaint and EndPaint pair validates the update region; without it
// WM_PAINT would keep coming back.
static LRESULT DefPaint(Wnd* w) {
    PAINTSTRUCT ps;
    BeginPaint(w->hwnd, &ps);
    EndPaint(w->hwnd, &ps);
    return 0;
}

static LRESULT DefGetText(Wnd* w, WPARAM wParam, LPARAM lParam) {
    auto* buf = reinterpret_cast<char*>(lParam);
    int size = wParam;
    if (!buf || size <= 0) return 0;
    // One byte is kept for the terminator, which the result doesn't count. For "Window" and a size
    // of 5, "Wind" is copied and 4 returned.
    int n = std::min<int>(w->text.size(), size - 1);
    memcpy(buf, w->text.data(), n);
    buf[n] = 0;
    return n;
}

static LRESULT DefSetText(Wnd* w, LPARAM lParam) {
    const char* t = reinterpret_cast<const char*>(lParam);
    w->text = t ? t : "";
    // Top-level windows are passed on to the display as well, since their text has changed.
    if (!w->parent) WndDisplayUpdate(w);
    if (w->iconic)
        WndRetitleIcon(w); // the title under the icon, which may take more or fewer lines
    else if ((w->style & WS_CAPTION) == WS_CAPTION)
        WndPaintFrameNow(w);
    return TRUE;
}

static LRESULT DefNcDoubleClick(Wnd* w, int hit, LPARAM lParam) {
    HWND hwnd = w->hwnd;
    // Tested first because WndHitTest reports HTCAPTION for an icon: one with a maximise box would
    // otherwise be maximised instead of restored.
    if (w->iconic) {
        WndSend(hwnd, WM_SYSCOMMAND, SC_RESTORE, lParam);
    } else if (hit == HTCAPTION && (w->style & WS_MAXIMIZEBOX)) {
        WndSend(hwnd, WM_SYSCOMMAND, w->zoomed ? SC_RESTORE : SC_MAXIMIZE, lParam);
    } else if (hit == HTSYSMENU) {
        WndSend(WndTopLevel(w)->hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
    } else if (hit == HTMINBUTTON || hit == HTMAXBUTTON) {
        NcButtonDown(w, hit, lParam); // a quick second press is a press as well
    }
    return 0;
}

// Alt+F4 closes the top-level window.
static LRESULT DefSysKeyDown(Wnd* w, WPARAM wParam, LPARAM lParam) {
    // Bit 29 says that Alt is held. It is needed because F10 sends system key messages without
    // Alt.
    if ((lParam & (1L << 29)) && wParam == VK_F4)
        WndSend(WndTopLevel(w)->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    return 0;
}

// Alt pressed and released alone (the loop marks it in bit 24), or F10: the menu bar.
static LRESULT DefSysKeyUp(Wnd* w, WPARAM wParam, LPARAM lParam) {
    if ((wParam == VK_MENU && (lParam & (1L << 24))) || wParam == VK_F10)
        WndSend(WndTopLevel(w)->hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
    return 0;
}

// Alt with a character: a menu mnemonic.
static LRESULT DefSysChar(Wnd* w, WPARAM wParam, LPARAM lParam) {
    if (!(lParam & (1L << 29))) return 0;
    // The cast keeps the character positive, so bytes above 127 arrive unchanged. Alt+Space ends
    // up in the system menu branch of SysCommand.
    WndSend(WndTopLevel(w)->hwnd, WM_SYSCOMMAND, SC_KEYMENU, (LPARAM)(uint8_t)wParam);
    return 0;
}

// Each handler may send messages that destroy the window, so w can't be relied on once this
// returns. Messages not listed give 0.
LRESULT UserDefWindowProc(Wnd* w, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCREATE: return DefNcCreate(w, lParam);
    // Nothing to compute here: the client rectangle comes from WndNcLayout.
    case WM_NCCALCSIZE: return 0;
    case WM_NCHITTEST: return WndHitTest(w, MAKEPOINT(lParam));
    case WM_NCPAINT: WndPaintFrameNow(w); return 0;
    case WM_NCACTIVATE: return DefNcActivate(w, wParam);
    case WM_ACTIVATE: return DefActivate(w, wParam, lParam);
    case WM_MOUSEACTIVATE: return 1;
    case WM_SETCURSOR: return DefSetCursor(w, wParam, lParam);
    case WM_ERASEBKGND:
    case WM_ICONERASEBKGND: return DefEraseBackground(w, wParam);
    case WM_PAINT: return DefPaint(w);
    // A window that wants to ask before closing has to handle WM_CLOSE itself and not pass it on.
    case WM_CLOSE: DestroyWindow(w->hwnd); return 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN: return TRUE;
    case WM_GETTEXT: return DefGetText(w, wParam, lParam);
    case WM_GETTEXTLENGTH: return (LRESULT)w->text.size();
    case WM_SETTEXT: return DefSetText(w, lParam);
    case WM_SYSCOMMAND: return SysCommand(w, wParam, lParam);
    case WM_NCLBUTTONDOWN: return NcButtonDown(w, (int16_t)wParam, lParam);
    case WM_NCLBUTTONDBLCLK: return DefNcDoubleClick(w, (int16_t)wParam, lParam);
    case WM_SYSKEYDOWN: return DefSysKeyDown(w, wParam, lParam);
    case WM_SYSKEYUP: return DefSysKeyUp(w, wParam, lParam);
    case WM_SYSCHAR: return DefSysChar(w, wParam, lParam);
    case WM_CTLCOLOR:
        return (LRESULT)(uint16_t)DefaultControlColors((HDC)(uint16_t)wParam, HIWORD(lParam));
    }
    return 0;
}

LRESULT DefWindowProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A handle without a window gives 0 instead of reaching the handlers, which use w unchecked.
    Wnd* w = WndFromHandle(wnd);
    if (!w) return 0;
    return UserDefWindowProc(w, message, wParam, lParam);
}

// ---- Scroll ranges (kept for the window; list boxes draw their own bars) ----------------------

static ScrollInfo* Bar(HWND wnd, int bar) {
    Wnd* w = WndFromHandle(wnd);
    if (!w) return nullptr;
    return bar == SB_VERT ? &w->scrollV : &w->scrollH;
}

void SetScrollRange(HWND wnd, int bar, int minPos, int maxPos, BOOL) {
    if (bar == SB_BOTH) {
        SetScrollRange(wnd, SB_HORZ, minPos, maxPos, FALSE);
        SetScrollRange(wnd, SB_VERT, minPos, maxPos, FALSE);
        return;
    }
    ScrollInfo* s = Bar(wnd, bar);
    if (!s) return;
    s->minPos = minPos;
    s->maxPos = maxPos;
    // The limits may come in either order, so they are sorted before clamping. A position of 50
    // becomes 10 when the range shrinks to 0 to 10.
    s->pos = std::clamp(s->pos, std::min(minPos, maxPos), std::max(minPos, maxPos));
    Wnd* w = WndFromHandle(wnd);
    // A range with equal ends leaves nothing to scroll, so the style bit of that bar is removed. w
    // needs no check, since Bar has just found the same window.
    if (minPos == maxPos) w->style &= ~(bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL);
}
