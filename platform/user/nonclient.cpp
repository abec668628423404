// The non-client area: metrics and colours, the frame's layout and painting, hit testing,
// DefWindowProc, WM_SYSCOMMAND, and moving and sizing with the mouse or the keyboard.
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
#include <utility>

#include "display/display.h"
#include "gdi/gdi_internal.h"
#include "user/dialog_internal.h"
#include "user/menu_hooks.h"
#include "user/user_local.h"

namespace {
constexpr int kFrame = 4;
constexpr int kCaption = 20;
constexpr int kMenu = 19;
constexpr int kBox = 18;          // caption buttons and system box
constexpr int kCorner = kCaption; // sizing corners reach this far along each edge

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
    case SM_CXMINTRACK: return 3 * (kBox + 1) + 2 * kFrame + 24;
    case SM_CYMIN:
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
    return 0;
}

int GetSystemMetrics(int index) {
    return UserMetric(index);
}

DWORD GetSysColor(int index) {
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
    if (w->iconic) {
        l.client = RECT{0, 0, W, H};
        return l;
    }
    if (w->style & WS_THICKFRAME)
        l.border = kFrame, l.thick = true;
    else if ((w->exStyle & WS_EX_DLGMODALFRAME) ||
             ((w->style & WS_DLGFRAME) && !(w->style & WS_BORDER)))
        l.border = kFrame;
    else if (w->style & WS_BORDER)
        l.border = 1;
    int b = l.border;
    int y = b;
    if ((w->style & WS_CAPTION) == WS_CAPTION) {
        l.caption = RECT{b, b, W - b, b + kBox};
        int right = W - b;
        if (w->style & WS_SYSMENU) l.sysBox = RECT{b, b, b + kBox, b + kBox};
        if (w->style & WS_MAXIMIZEBOX) {
            l.maxBox = RECT{right - kBox, b, right, b + kBox};
            right -= kBox + 1;
        }
        if (w->style & WS_MINIMIZEBOX) l.minBox = RECT{right - kBox, b, right, b + kBox};
        y = b + kCaption - 1;
    }
    if (!w->parent && w->menu) {
        int h = MenuHookBarHeight(w->hwnd, w->menu, std::max(0, W - 2 * b));
        if (h > 0) {
            l.menuBar = RECT{b, y, W - b, y + h};
            y += h + 1;
        }
    }
    l.client = RECT{b, y, std::max(b, W - b), std::max(y, H - b)};
    return l;
}

void WndRecalcFrame(Wnd* w) {
    if (!w) return;
    RECT old = w->client;
    w->client = WndNcLayout(w).client;
    w->ncDirty = true;
    if (RectW(old) != RectW(w->client) || RectH(old) != RectH(w->client)) {
        WndInvalidate(w, nullptr, true);
        WndSend(w->hwnd, WM_SIZE, WndSizeType(w), MAKELONG(RectW(w->client), RectH(w->client)));
    } else if (old.top != w->client.top || old.left != w->client.left) {
        WndInvalidate(w, nullptr, true);
    }
}

void WndInvalidateFrame(Wnd* w) {
    if (w) w->ncDirty = true;
}

// ---- Painting the frame -----------------------------------------------------------------------

namespace {

struct Painter {
    Surface* s;
    POINT off; // window (0,0) in the surface
    RECT clip; // surface coordinates
    RECT damage{0, 0, 0, 0};
    void Fill(RECT r, uint32_t px) {
        r = RectIntersection(OffsetR(r, off.x, off.y), clip);
        if (RectIsEmpty(r)) return;
        for (int y = r.top; y < r.bottom; ++y)
            std::fill(s->Row(y) + r.left, s->Row(y) + r.right, px);
        damage = RectIsEmpty(damage)
                     ? r
                     : RECT{std::min(damage.left, r.left), std::min(damage.top, r.top),
                            std::max(damage.right, r.right), std::max(damage.bottom, r.bottom)};
    }
    void HLine(int x0, int x1, int y, uint32_t px) { Fill(RECT{x0, y, x1, y + 1}, px); }
    void VLine(int x, int y0, int y1, uint32_t px) { Fill(RECT{x, y0, x + 1, y1}, px); }
    void Outline(RECT r, uint32_t px) {
        HLine(r.left, r.right, r.top, px);
        HLine(r.left, r.right, r.bottom - 1, px);
        VLine(r.left, r.top, r.bottom, px);
        VLine(r.right - 1, r.top, r.bottom, px);
    }
};

// Triangles of the caption buttons: pointing down (minimise) or up (maximise).
void Triangle(Painter& p, int cx, int top, bool up, int rows, uint32_t px) {
    for (int i = 0; i < rows; ++i) {
        int half = up ? i : rows - 1 - i;
        p.HLine(cx - half, cx + half + 1, top + i, px);
    }
}

void CaptionButton(Painter& p, RECT r, int kind, bool pressed) {
    uint32_t face = SysPixel(COLOR_BTNFACE), shadow = SysPixel(COLOR_BTNSHADOW),
             light = SysPixel(COLOR_BTNHIGHLIGHT), black = PixelFromColorref(RGB(0, 0, 0));
    p.Fill(r, face);
    if (pressed) {
        p.HLine(r.left, r.right, r.top, shadow);
        p.VLine(r.left, r.top, r.bottom, shadow);
    } else {
        p.HLine(r.left, r.right - 1, r.top, light);
        p.VLine(r.left, r.top, r.bottom - 1, light);
        p.HLine(r.left, r.right, r.bottom - 1, shadow);
        p.VLine(r.right - 1, r.top, r.bottom, shadow);
        p.HLine(r.left + 1, r.right - 1, r.bottom - 2, shadow);
        p.VLine(r.right - 2, r.top + 1, r.bottom - 1, shadow);
    }
    int d = pressed ? 1 : 0;
    int cx = r.left + (RectW(r) - 1) / 2 + d;
    if (kind == HTMINBUTTON)
        Triangle(p, cx, r.top + 7 + d, false, 4, black);
    else if (kind == HTMAXBUTTON)
        Triangle(p, cx, r.top + 6 + d, true, 4, black);
    else {
        Triangle(p, cx, r.top + 3 + d, true, 4, black);
        Triangle(p, cx, r.top + 9 + d, false, 4, black);
    }
}

HDC FrameTextDC(Wnd* w, const RECT& windowRect) {
    Wnd* top = WndTopLevel(w);
    DcTarget t;
    t.surface = top->surface.get();
    POINT o = WndWindowToSurface(w);
    t.originX = o.x;
    t.originY = o.y;
    t.clip = Region(RectIntersection(OffsetR(windowRect, o.x, o.y),
                                     RECT{0, 0, top->surface->width, top->surface->height}));
    return GdiCreateTargetDC(std::move(t));
}

void CentredText(Wnd* w, const RECT& area, const std::string& text, COLORREF color, COLORREF box,
                 bool withBox) {
    Wnd* top = WndTopLevel(w);
    HDC dc = FrameTextDC(w, area);
    if (!dc) return;
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DWORD ext = GetTextExtent(dc, text.c_str(), (int)text.size());
    int tw = LOWORD(ext), th = HIWORD(ext);
    int x = area.left + (RectW(area) - tw) / 2;
    if (x < area.left && !withBox) x = area.left + 2; // a long title shows its beginning
    int y = area.top + (RectH(area) - th) / 2;
    if (withBox) {
        HBRUSH b = CreateSolidBrush(box);
        RECT r{std::max(area.left, x - 2), area.top, std::min(area.right, x + tw + 2), area.bottom};
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, color);
    TextOut(dc, x, y, text.c_str(), (int)text.size());
    RECT d = GdiTakeDamage(dc);
    GdiDeleteTargetDC(dc);
    UserAddDamage(top, d);
}

} // namespace

void WndPaintFrameNow(Wnd* w) {
    if (!w) return;
    w->ncDirty = false;
    Wnd* top = WndTopLevel(w);
    if (!top || !top->surface || !WndIsDrawable(w)) return;
    Painter p{top->surface.get(), WndWindowToSurface(w),
              RECT{0, 0, top->surface->width, top->surface->height}};
    for (Wnd* a = WndFromHandle(w->parent); a; a = WndFromHandle(a->parent)) {
        POINT o = WndClientToSurface(a);
        p.clip = RectIntersection(p.clip,
                                  RECT{o.x, o.y, o.x + RectW(a->client), o.y + RectH(a->client)});
    }
    uint32_t black = PixelFromColorref(RGB(0, 0, 0));
    int W = RectW(w->rect), H = RectH(w->rect);

    if (w->iconic) {
        // The icon cell: desktop around the icon, the title under it.
        POINT off = p.off;
        p.off = POINT{off.x - kIconOffsetX, off.y};
        uint32_t desk = SysPixel(COLOR_BACKGROUND);
        p.Fill(RECT{0, 0, kIconCellW, 32}, desk);
        p.Fill(RECT{0, 32, kIconCellW, kIconCellH}, desk);
        p.off = off;
        // The client (icon) is painted by WM_PAINT or the class icon; the cell's fill above
        // covered it, so it must be painted again.
        w->update.Add(RECT{0, 0, W, H});
        w->eraseNeeded = true;
        UserAddDamage(top, p.damage);
        bool active = w->ncActive;
        RECT title{-kIconOffsetX, 34, kIconCellW - kIconOffsetX, kIconCellH};
        CentredText(w, title, w->text, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_CAPTIONTEXT),
                    GetSysColor(COLOR_ACTIVECAPTION), active);
        return;
    }

    NcLayout l = WndNcLayout(w);
    int b = l.border;
    bool active = w->ncActive;
    if (b == kFrame) {
        uint32_t fill = l.thick ? SysPixel(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER)
                                : SysPixel(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVEBORDER);
        p.Fill(RECT{0, 0, W, b}, fill);
        p.Fill(RECT{0, H - b, W, H}, fill);
        p.Fill(RECT{0, b, b, H - b}, fill);
        p.Fill(RECT{W - b, b, W, H - b}, fill);
        p.Outline(RECT{0, 0, W, H}, black);
        p.Outline(RECT{b - 1, b - 1, W - b + 1, H - b + 1}, black);
        if (l.thick) {
            // Notches where the sizing corners end.
            p.VLine(kCorner, 0, b, black);
            p.VLine(W - 1 - kCorner, 0, b, black);
            p.VLine(kCorner, H - b, H, black);
            p.VLine(W - 1 - kCorner, H - b, H, black);
            p.HLine(0, b, kCorner, black);
            p.HLine(W - b, W, kCorner, black);
            p.HLine(0, b, H - 1 - kCorner, black);
            p.HLine(W - b, W, H - 1 - kCorner, black);
        }
    } else if (b == 1) {
        p.Outline(RECT{0, 0, W, H}, black);
    }
    if (!RectIsEmpty(l.caption)) {
        p.Fill(l.caption, SysPixel(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        p.HLine(b, W - b, l.caption.bottom, black);
        RECT text = l.caption;
        if (!RectIsEmpty(l.sysBox)) {
            RECT s = l.sysBox;
            p.Fill(s, SysPixel(COLOR_BTNFACE));
            p.Fill(RECT{s.left + 4, s.top + 8, s.left + 15, s.top + 12}, SysPixel(COLOR_BTNSHADOW));
            p.Fill(RECT{s.left + 3, s.top + 7, s.left + 14, s.top + 11}, black);
            p.Fill(RECT{s.left + 4, s.top + 8, s.left + 13, s.top + 10},
                   SysPixel(COLOR_BTNHIGHLIGHT));
            p.VLine(s.right, s.top, s.bottom, black);
            text.left = s.right + 1;
        }
        bool pressedMax = g_pressed.hwnd == w->hwnd && g_pressed.hit == HTMAXBUTTON;
        bool pressedMin = g_pressed.hwnd == w->hwnd && g_pressed.hit == HTMINBUTTON;
        if (!RectIsEmpty(l.maxBox)) {
            CaptionButton(p, l.maxBox, w->zoomed ? 0 : HTMAXBUTTON, pressedMax);
            p.VLine(l.maxBox.left - 1, l.maxBox.top, l.maxBox.bottom, black);
            text.right = l.maxBox.left - 1;
        }
        if (!RectIsEmpty(l.minBox)) {
            CaptionButton(p, l.minBox, HTMINBUTTON, pressedMin);
            p.VLine(l.minBox.left - 1, l.minBox.top, l.minBox.bottom, black);
            text.right = l.minBox.left - 1;
        }
        UserAddDamage(top, p.damage);
        p.damage = RECT{0, 0, 0, 0};
        if (!w->text.empty() && RectW(text) > 0)
            CentredText(w, text, w->text,
                        GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT), 0,
                        false);
    }
    if (!RectIsEmpty(l.menuBar)) {
        p.HLine(b, W - b, l.menuBar.bottom, black);
        HDC dc = FrameTextDC(w, l.menuBar);
        if (dc) {
            MenuHookPaintBar(w->hwnd, w->menu, dc, l.menuBar);
            RECT d = GdiTakeDamage(dc);
            GdiDeleteTargetDC(dc);
            UserAddDamage(top, d);
        }
    }
    UserAddDamage(top, p.damage);
}

// ---- Hit testing ------------------------------------------------------------------------------

int WndHitTest(Wnd* w, POINT screen) {
    POINT o = WndScreenOrigin(w);
    int x = screen.x - o.x, y = screen.y - o.y;
    int W = RectW(w->rect), H = RectH(w->rect);
    if (!PtIn(RECT{0, 0, W, H}, x, y)) return HTNOWHERE;
    if (w->iconic) return HTCAPTION;
    NcLayout l = WndNcLayout(w);
    if (PtIn(l.client, x, y)) return HTCLIENT;
    int b = l.border;
    bool inFrame = x < b || x >= W - b || y < b || y >= H - b;
    if (inFrame) {
        if (!l.thick || w->zoomed) return HTBORDER;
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

static void TrackMove(HWND hwnd, POINT start, bool byKeyboard, bool* dragged) {
    Wnd* w = WndFromHandle(hwnd);
    if (!w || w->zoomed) return;
    RECT orig = w->rect;
    POINT origIcon = w->iconPos;
    POINT cur = start;
    *dragged = false;
    auto apply = [&](int dx, int dy) {
        Wnd* w = WndFromHandle(hwnd);
        if (!w) return;
        if (w->iconic) {
            w->iconPos = POINT{origIcon.x + dx, origIcon.y + dy};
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
        if (e.kind == InputEvent::Key) {
            if (!e.down) return true;
            if (e.vk == VK_ESCAPE) {
                apply(0, 0);
                *dragged = true;
                return false;
            }
            if (e.vk == VK_RETURN) return false;
            if (!StepByArrow(e.vk, &cur)) return true;
            *dragged = true;
            apply(cur.x - start.x, cur.y - start.y);
            return true;
        }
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
    auto apply = [&](int dx, int dy) {
        RECT r = orig;
        int minW = mm.ptMinTrackSize.x, maxW = std::max(mm.ptMinTrackSize.x, mm.ptMaxTrackSize.x);
        int minH = mm.ptMinTrackSize.y, maxH = std::max(mm.ptMinTrackSize.y, mm.ptMaxTrackSize.y);
        if (left) r.left = std::clamp(orig.left + dx, orig.right - maxW, orig.right - minW);
        if (right) r.right = std::clamp(orig.right + dx, orig.left + minW, orig.left + maxW);
        if (top) r.top = std::clamp(orig.top + dy, orig.bottom - maxH, orig.bottom - minH);
        if (bottom) r.bottom = std::clamp(orig.bottom + dy, orig.top + minH, orig.top + maxH);
        Wnd* w = WndFromHandle(hwnd);
        if (!w) return;
        WndSetRect(w, r, SIZE_RESTORED, true, false);
        if ((w = WndFromHandle(hwnd))) w->restored = w->rect;
    };
    UserRunTracker([&](const InputEvent& e) {
        if (!WndFromHandle(hwnd)) return false;
        if (e.kind == InputEvent::Key) {
            if (!e.down) return true;
            if (e.vk == VK_ESCAPE) {
                apply(0, 0);
                return false;
            }
            if (e.vk == VK_RETURN) return false;
            if (!StepByArrow(e.vk, &cur)) return true;
            apply(cur.x - start.x, cur.y - start.y);
            return true;
        }
        if (e.kind == InputEvent::Button) return false;
        if (!byKeyboard) apply(e.pt.x - start.x, e.pt.y - start.y);
        return true;
    });
}

static void TrackCaptionButton(HWND hwnd, int hit) {
    auto inside = [&](POINT pt) {
        Wnd* w = WndFromHandle(hwnd);
        return w && WndHitTest(w, pt) == hit;
    };
    g_pressed = Pressed{hwnd, hit};
    WndPaintFrameNow(WndFromHandle(hwnd));
    bool in = true;
    UserRunTracker([&](const InputEvent& e) {
        Wnd* w = WndFromHandle(hwnd);
        if (!w) return false;
        if (e.kind == InputEvent::Key) {
            if (e.down && e.vk == VK_ESCAPE) in = false;
            return !(e.down && e.vk == VK_ESCAPE);
        }
        bool now = inside(e.pt);
        if (now != in) {
            in = now;
            g_pressed = in ? Pressed{hwnd, hit} : Pressed{};
            WndPaintFrameNow(w);
        }
        return !(e.kind == InputEvent::Button && !e.down);
    });
    g_pressed = Pressed{};
    Wnd* w = WndFromHandle(hwnd);
    if (!w) return;
    WndPaintFrameNow(w);
    if (!in) return;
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
        if (mouse && !w->iconic && Display()->BeginDesktopMove(hwnd, pt.x, pt.y)) break;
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

static LRESULT NcButtonDown(Wnd* w, int hit, LPARAM lParam) {
    HWND hwnd = w->hwnd;
    Wnd* top = WndTopLevel(w);
    switch (hit) {
    case HTCAPTION:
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

LRESULT UserDefWindowProc(Wnd* w, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = w->hwnd;
    switch (message) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
        return TRUE;
    }
    case WM_NCCALCSIZE: return 0;
    case WM_NCHITTEST: return WndHitTest(w, MAKEPOINT(lParam));
    case WM_NCPAINT: WndPaintFrameNow(w); return 0;
    case WM_NCACTIVATE:
        w->ncActive = wParam != 0;
        WndPaintFrameNow(w);
        return TRUE;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(lParam) && !w->iconic) SetFocus(hwnd);
        return 0;
    case WM_MOUSEACTIVATE: return 1;
    case WM_SETCURSOR: {
        int hit = (int16_t)LOWORD(lParam);
        if (w->parent && WndSend(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
        if (!(w = WndFromHandle(hwnd))) return TRUE;
        if (hit == HTERROR) {
            UINT m = HIWORD(lParam);
            if (m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN) MessageBeep(0);
            return FALSE;
        }
        if (hit == HTCLIENT) {
            if (w->cls && w->cls->cursor) {
                SetCursor(w->cls->cursor);
                return TRUE;
            }
            return FALSE;
        }
        SetCursor(CursorFromId(CursorForHit(hit)));
        return FALSE;
    }
    case WM_ERASEBKGND:
    case WM_ICONERASEBKGND: {
        HBRUSH brush = w->cls ? w->cls->background : HBRUSH(0);
        if (!brush || !wParam) return 0;
        RECT r{0, 0, RectW(w->client), RectH(w->client)};
        FillRect((HDC)(uint16_t)wParam, &r, brush);
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN: return TRUE;
    case WM_GETTEXT: {
        auto* buf = reinterpret_cast<char*>(lParam);
        int size = wParam;
        if (!buf || size <= 0) return 0;
        int n = std::min<int>(w->text.size(), size - 1);
        memcpy(buf, w->text.data(), n);
        buf[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH: return (LRESULT)w->text.size();
    case WM_SETTEXT: {
        const char* t = reinterpret_cast<const char*>(lParam);
        w->text = t ? t : "";
        if (!w->parent) WndDisplayUpdate(w);
        if ((w->style & WS_CAPTION) == WS_CAPTION || w->iconic) {
            if (w->iconic) {
                w->ncDirty = true; // the title under the icon
            } else {
                WndPaintFrameNow(w);
            }
        }
        return TRUE;
    }
    case WM_SYSCOMMAND: return SysCommand(w, wParam, lParam);
    case WM_NCLBUTTONDOWN: return NcButtonDown(w, (int16_t)wParam, lParam);
    case WM_NCLBUTTONDBLCLK: {
        int hit = (int16_t)wParam;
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
    case WM_SYSKEYDOWN:
        if ((lParam & (1L << 29)) && wParam == VK_F4) {
            Wnd* top = WndTopLevel(w);
            WndSend(top->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_SYSKEYUP:
        if ((wParam == VK_MENU && (lParam & (1L << 24))) || wParam == VK_F10) {
            Wnd* top = WndTopLevel(w);
            WndSend(top->hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
        }
        return 0;
    case WM_SYSCHAR: {
        Wnd* top = WndTopLevel(w);
        if (!(lParam & (1L << 29))) return 0;
        WndSend(top->hwnd, WM_SYSCOMMAND, SC_KEYMENU, (LPARAM)(uint8_t)wParam);
        return 0;
    }
    case WM_CTLCOLOR:
        return (LRESULT)(uint16_t)DefaultControlColors((HDC)(uint16_t)wParam, HIWORD(lParam));
    }
    return 0;
}

LRESULT DefWindowProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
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
    s->pos = std::clamp(s->pos, std::min(minPos, maxPos), std::max(minPos, maxPos));
    Wnd* w = WndFromHandle(wnd);
    if (minPos == maxPos) w->style &= ~(bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL);
}

int SetScrollPos(HWND wnd, int bar, int pos, BOOL) {
    ScrollInfo* s = Bar(wnd, bar);
    if (!s) return 0;
    int old = s->pos;
    s->pos = std::clamp(pos, std::min(s->minPos, s->maxPos), std::max(s->minPos, s->maxPos));
    return old;
}

int GetScrollPos(HWND wnd, int bar) {
    ScrollInfo* s = Bar(wnd, bar);
    return s ? s->pos : 0;
}

void ShowScrollBar(HWND wnd, int bar, BOOL show) {
    Wnd* w = WndFromHandle(wnd);
    if (!w) return;
    DWORD bits = bar == SB_VERT   ? WS_VSCROLL
                 : bar == SB_HORZ ? WS_HSCROLL
                                  : WS_VSCROLL | WS_HSCROLL;
    if (show)
        w->style |= bits;
    else
        w->style &= ~bits;
}
