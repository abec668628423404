// Update regions, WM_PAINT, BeginPaint/EndPaint, GetDC/ReleaseDC and the damage that goes to the
// display.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "display/display.h"
#include "gdi/gdi_internal.h"
#include "user/user_local.h"

static void IdleAgainIfDone(Wnd* w, bool drawable);

// ---- Invalidation -----------------------------------------------------------------------------

void WndInvalidate(Wnd* w, const RECT* rect, bool erase) {
    if (!w || !w->visible()) return;
    RECT all{0, 0, RectW(w->client), RectH(w->client)};
    RECT r = rect ? RectIntersection(*rect, all) : all;
    if (!RectIsEmpty(r)) {
        WndAddUpdate(w, r);
        if (erase) w->eraseNeeded = true;
    }
    // Children of an iconic window do not show (its client is the icon), and the restore
    // invalidates the whole window again.
    if ((w->style & WS_CLIPCHILDREN) || w->iconic) return;
    if (RectIsEmpty(r)) return;
    for (HWND c : w->children) {
        Wnd* cw = WndFromHandle(c);
        if (!cw || !cw->visible()) continue;
        RECT inter = RectIntersection(r, cw->rect);
        if (RectIsEmpty(inter)) continue;
        if (!EqualRectR(cw->client, RECT{0, 0, RectW(cw->rect), RectH(cw->rect)}))
            WndInvalidateFrame(cw);
        RECT rc =
            OffsetR(inter, -(cw->rect.left + cw->client.left), -(cw->rect.top + cw->client.top));
        WndInvalidate(cw, &rc, erase);
    }
}

void WndAddUpdate(Wnd* w, const RECT& clientRect) {
    w->update.Add(clientRect);
    UserPaintMayBePending(w);
}

void InvalidateRect(HWND wnd, const RECT* rect, BOOL erase) {
    if (!wnd) {
        for (HWND h : U().topLevels)
            if (Wnd* w = WndFromHandle(h)) {
                WndInvalidateFrame(w);
                WndInvalidate(w, nullptr, erase);
            }
        return;
    }
    WndInvalidate(WndFromHandle(wnd), rect, erase);
}

void ValidateRect(HWND wnd, const RECT* rect) {
    Wnd* w = WndFromHandle(wnd);
    if (!w) return;
    if (!rect) {
        w->update.Clear();
        w->eraseNeeded = false;
        return;
    }
    w->update.Subtract(*rect);
    if (w->update.Empty()) w->eraseNeeded = false;
}

// ---- Device contexts --------------------------------------------------------------------------

uint32_t g_userLayoutGeneration = 1;
bool g_userCheckKeptClips = false;

// What w's client area (client) or whole window shows on its top-level's surface: its rectangle
// within the surface and the client areas of its ancestors, without its visible children.
static void ComputeVisible(Wnd* w, bool client, Region& clip) {
    clip.Clear();
    Wnd* top = WndTopLevel(w);
    if (!top || !top->surface || !WndIsDrawable(w) || !top->visible()) return;
    POINT o = client ? WndClientToSurface(w) : WndWindowToSurface(w);
    RECT own = client ? RECT{o.x, o.y, o.x + RectW(w->client), o.y + RectH(w->client)}
                      : RECT{o.x, o.y, o.x + RectW(w->rect), o.y + RectH(w->rect)};
    own = RectIntersection(own, RECT{0, 0, top->surface->width, top->surface->height});
    for (Wnd* p = WndFromHandle(w->parent); p; p = WndFromHandle(p->parent)) {
        POINT po = WndClientToSurface(p);
        own = RectIntersection(own,
                               RECT{po.x, po.y, po.x + RectW(p->client), po.y + RectH(p->client)});
    }
    if (RectIsEmpty(own)) return;
    clip.Add(own);
    if (!w->iconic) {
        for (HWND c : w->children) {
            Wnd* cw = WndFromHandle(c);
            if (!cw || !cw->visible()) continue;
            POINT co = WndWindowToSurface(cw);
            clip.Subtract(RECT{co.x, co.y, co.x + RectW(cw->rect), co.y + RectH(cw->rect)});
        }
    }
}

static bool SameRegion(const Region& a, const Region& b) {
    if (a.Rects().size() != b.Rects().size()) return false;
    for (size_t i = 0; i < a.Rects().size(); ++i)
        if (!EqualRectR(a.Rects()[i], b.Rects()[i])) return false;
    return true;
}

// w's kept client clip, made again when the layout changed since. Under the test harness every
// use is compared with a fresh one, so that a change that forgets UserLayoutChanged is caught.
static void KeepClientClip(Wnd* w) {
    if (w->visibleGeneration == g_userLayoutGeneration) {
        if (!g_userCheckKeptClips) return;
        Region fresh;
        ComputeVisible(w, true, fresh);
        Wnd* top = WndTopLevel(w);
        POINT o = top && top->surface ? WndClientToSurface(w) : POINT{};
        if (SameRegion(fresh, w->visibleClient) && top == w->visibleTop &&
            o.x == w->visibleOrigin.x && o.y == w->visibleOrigin.y)
            return;
        std::fprintf(stderr, "platform: the kept clip of window %u is stale\n", (unsigned)w->hwnd);
        std::abort();
    }
    ComputeVisible(w, true, w->visibleClient);
    w->visibleTop = WndTopLevel(w);
    w->visibleOrigin = w->visibleTop && w->visibleTop->surface ? WndClientToSurface(w) : POINT{};
    w->visibleGeneration = g_userLayoutGeneration;
}

static HDC MakeDC(Wnd* w, bool client, const Region* within) {
    Wnd* top;
    POINT o{};
    const Region* clip;
    static Region windowClip; // for the rare whole-window DC, reused
    if (w && client) {
        KeepClientClip(w);
        top = w->visibleTop;
        o = w->visibleOrigin;
        clip = &w->visibleClient;
    } else {
        top = WndTopLevel(w);
        if (top && top->surface) o = WndWindowToSurface(w);
        ComputeVisible(w, false, windowClip);
        clip = &windowClip;
    }
    HDC dc;
    if (top && top->surface) {
        dc = GdiCreateTargetDC(top->surface.get(), o.x, o.y, *clip, within);
    } else {
        static Surface scratch(1, 1);
        dc = GdiCreateTargetDC(&scratch, 0, 0, Region());
    }
    if (dc) U().dcs.push_back(DcRecord{dc, top ? top->hwnd : HWND(0)});
    return dc;
}

HDC UserMakeDC(Wnd* w, bool client) {
    return MakeDC(w, client, nullptr);
}

HDC UserMakeFrameDC(Wnd* w) {
    Wnd* top = WndTopLevel(w);
    if (!top || !top->surface || !WndIsDrawable(w)) return 0;
    Surface* surface = top->surface.get();
    POINT o = WndWindowToSurface(w);
    // All of the window's rectangle, or of the icon cell (the surface) while iconic; children do
    // not cut it (they lie inside the client area), the client areas of its ancestors do.
    RECT own = w->iconic ? RECT{0, 0, surface->width, surface->height}
                         : RECT{o.x, o.y, o.x + RectW(w->rect), o.y + RectH(w->rect)};
    own = RectIntersection(own, RECT{0, 0, surface->width, surface->height});
    for (Wnd* a = WndFromHandle(w->parent); a; a = WndFromHandle(a->parent)) {
        POINT ao = WndClientToSurface(a);
        own = RectIntersection(own,
                               RECT{ao.x, ao.y, ao.x + RectW(a->client), ao.y + RectH(a->client)});
    }
    static Region clip;
    clip.Clear();
    clip.Add(own);
    HDC dc = GdiCreateTargetDC(surface, o.x, o.y, clip);
    if (dc) U().dcs.push_back(DcRecord{dc, top->hwnd});
    return dc;
}

// Gives back a DC made here: what it drew becomes its top-level's damage. False for a DC that is
// not (or no longer) one of USER's.
static bool ReleaseTargetDC(HDC dc) {
    auto& dcs = U().dcs;
    auto it = std::find_if(dcs.begin(), dcs.end(), [&](const DcRecord& r) { return r.dc == dc; });
    if (it == dcs.end()) return false;
    HWND top = it->top;
    dcs.erase(it);
    RECT d = GdiReleaseTargetDC(dc);
    if (!RectIsEmpty(d))
        if (Wnd* t = WndFromHandle(top)) UserAddDamage(t, d);
    return true;
}

void UserReleaseTargetDC(Wnd*, HDC dc) {
    ReleaseTargetDC(dc);
}

void UserForgetWindowDCs(HWND top) {
    // A DC that outlives its window draws nowhere: point it at nothing by deleting it.
    auto& dcs = U().dcs;
    for (auto it = dcs.begin(); it != dcs.end();) {
        if (it->top == top) {
            GdiDeleteTargetDC(it->dc);
            it = dcs.erase(it);
        } else {
            ++it;
        }
    }
}

void UserAddDamage(Wnd* top, const RECT& surfaceRect) {
    if (!top || !top->surface) return;
    RECT r = RectIntersection(surfaceRect, RECT{0, 0, top->surface->width, top->surface->height});
    if (!RectIsEmpty(r)) top->damage.Add(r);
}

void UserFlushDamage() {
    for (HWND h : U().topLevels) {
        Wnd* w = WndFromHandle(h);
        if (!w || w->damage.Empty() || UserWindowUnseen(w)) continue; // kept until it is seen
        if (w->shownOnDisplay && w->surface) Display()->Present(h, *w->surface, w->damage);
        w->damage.Clear();
    }
}

HDC GetDC(HWND wnd) {
    if (!wnd || wnd == UserDesktopWindow()) return MakeDC(nullptr, true, nullptr);
    Wnd* w = WndFromHandle(wnd);
    if (!w) return 0;
    return MakeDC(w, true, nullptr);
}

int ReleaseDC(HWND, HDC dc) {
    return ReleaseTargetDC(dc) ? 1 : 0;
}

// ---- WM_PAINT ---------------------------------------------------------------------------------

HDC BeginPaint(HWND wnd, PAINTSTRUCT* ps) {
    Wnd* w = WndFromHandle(wnd);
    if (!w || !ps) return 0;
    *ps = PAINTSTRUCT{};
    w->painted = true;
    if (w->ncDirty) {
        w->ncDirty = false;
        WndSend(wnd, WM_NCPAINT, 0, 0);
        if (!(w = WndFromHandle(wnd))) return 0;
    }
    // Assigned, so that its storage is reused; it is not used once a message is sent below (a
    // BeginPaint inside WM_ERASEBKGND may assign it again).
    static Region paint;
    paint = w->update;
    // The update region lies inside the client area (WndInvalidate clips to it) unless the client
    // shrank since: only then is it cut.
    RECT all{0, 0, RectW(w->client), RectH(w->client)};
    RECT bounds = paint.Bounds();
    if (!RectInside(bounds, all)) {
        paint.Intersect(all);
        bounds = paint.Bounds();
    }
    bool erase = w->eraseNeeded;
    w->update.Clear();
    w->eraseNeeded = false;
    bool drawable = WndIsDrawable(w);
    IdleAgainIfDone(w, drawable);
    if (!drawable) paint.Clear(), bounds = RECT{0, 0, 0, 0};
    HDC dc = MakeDC(w, true, &paint);
    ps->hdc = dc;
    ps->rcPaint = bounds;
    ps->fErase = FALSE;
    if (erase && dc && !paint.Empty()) {
        UINT msg = w->iconic ? WM_ICONERASEBKGND : WM_ERASEBKGND;
        if (!WndSend(wnd, msg, (WPARAM)dc, 0)) ps->fErase = TRUE;
    }
    return dc;
}

void EndPaint(HWND wnd, const PAINTSTRUCT* ps) {
    if (!ps || !ps->hdc) return;
    ReleaseDC(wnd, ps->hdc);
}

void UpdateWindow(HWND wnd) {
    Wnd* w = WndFromHandle(wnd);
    if (!w || !WndIsDrawable(w)) return;
    if (w->ncDirty) {
        w->ncDirty = false;
        WndSend(wnd, WM_NCPAINT, 0, 0);
        if (!(w = WndFromHandle(wnd))) return;
    }
    if (!w->update.Empty()) {
        if (w->iconic && w->cls && w->cls->icon) {
            MSG m;
            UserFindPaint(&m, wnd); // paints the class icon itself
        } else {
            w->painted = false;
            WndSend(wnd, WM_PAINT, 0, 0);
            if (!(w = WndFromHandle(wnd))) return;
            if (!w->painted) w->update.Clear(), w->eraseNeeded = false;
        }
    }
    // Nothing inside an iconic window can be drawn (the icon minute would copy the list only to
    // find each child undrawable).
    if (!(w = WndFromHandle(wnd)) || w->iconic) return;
    std::vector<HWND> kids = w->children;
    for (HWND c : kids)
        UpdateWindow(c);
}

void UserPaintMayBePending(const Wnd* w) {
    UserState& u = U();
    ++u.paintMarks;
    HWND h = w ? w->hwnd : HWND(0);
    if (u.paintIdle)
        u.paintMarkedAlone = h;
    else if (u.paintMarkedAlone != h)
        u.paintMarkedAlone = 0;
    u.paintIdle = false;
}

// When w alone was marked since the loop last found nothing to paint, and w has nothing left to
// paint, a walk would find nothing either (the clock's icon, painted each minute at once, would
// otherwise cost the next fetch a walk). Not for a window with children that the walk would look
// into (all but a drawable iconic one): one of them may have been left something while w was
// iconic.
static void IdleAgainIfDone(Wnd* w, bool drawable) {
    UserState& u = U();
    if (u.paintIdle || u.paintMarkedAlone != w->hwnd) return;
    if (w->ncDirty || !w->update.Empty()) return;
    if (!w->children.empty() && !(w->iconic && drawable)) return;
    u.paintIdle = true;
}

// Whether w or a window inside it has something to paint (it is not drawable now; it may become
// so without being marked again).
static bool PendingInside(const Wnd* w) {
    if (w->ncDirty || !w->update.Empty()) return true;
    for (HWND c : w->children)
        if (const Wnd* cw = WndFromHandle(c); cw && PendingInside(cw)) return true;
    return false;
}

// Finds a window that needs painting, parents before children, top-levels in z-order. Frames are
// painted on the way (WM_NCPAINT) and a class icon is drawn here; a window with an update region
// gets a WM_PAINT message. *hidden is set when a window that cannot be drawn now has something
// to paint (not for the windows inside an iconic one).
static bool FindIn(Wnd* w, MSG* msg, HWND filter, bool* hidden) {
    HWND hwnd = w->hwnd;
    if (!WndIsDrawable(w)) {
        if (!*hidden && PendingInside(w)) *hidden = true;
        return false;
    }
    bool wanted = !filter || filter == hwnd || UserIsDescendant(filter, hwnd);
    if (wanted && w->ncDirty) {
        w->ncDirty = false;
        WndSend(hwnd, WM_NCPAINT, 0, 0);
        if (!(w = WndFromHandle(hwnd))) return false;
    }
    if (wanted && !w->update.Empty()) {
        if (w->iconic && w->cls && w->cls->icon) {
            HDC dc = MakeDC(w, true, nullptr);
            HBRUSH b = CreateSolidBrush(GetSysColor(COLOR_BACKGROUND));
            RECT r{0, 0, RectW(w->client), RectH(w->client)};
            FillRect(dc, &r, b);
            DeleteObject(b);
            DrawIcon(dc, 0, 0, w->cls->icon);
            UserReleaseTargetDC(w, dc);
            w->update.Clear();
            w->eraseNeeded = false;
        } else {
            *msg = MSG{};
            msg->hwnd = hwnd;
            msg->message = WM_PAINT;
            msg->time = GetTickCount();
            msg->pt = U().cursorPos;
            return true;
        }
    }
    // What is inside an iconic window waits for the restore, which invalidates the whole window
    // again (and so marks): it need not keep the loop looking.
    if (w->iconic) return false;
    // The lists are walked by index and looked up afresh, not copied: this runs on every fetch of
    // the loop, and a WM_NCPAINT sent on the way may change the tree (a window then skipped is
    // found at the next fetch).
    for (size_t i = 0;; ++i) {
        Wnd* pw = WndFromHandle(hwnd);
        if (!pw || i >= pw->children.size()) break;
        if (Wnd* cw = WndFromHandle(pw->children[i]); cw && FindIn(cw, msg, filter, hidden))
            return true;
    }
    return false;
}

bool UserFindPaint(MSG* msg, HWND filter) {
    UserState& u = U();
    if (u.paintIdle) return false;
    // A WM_NCPAINT sent on the way may give a window already passed something to paint: then
    // the walk is made again (a few times at most, for frames that keep invalidating), so that
    // the loop does not go to sleep with a paint waiting.
    for (int pass = 0; pass < 4; ++pass) {
        const uint32_t marks = u.paintMarks;
        bool hidden = false;
        const std::vector<HWND>& tops = u.topLevels;
        for (size_t i = 0; i < tops.size(); ++i)
            if (Wnd* w = WndFromHandle(tops[i]); w && FindIn(w, msg, filter, &hidden)) return true;
        if (u.paintMarks == marks) {
            // Nothing anywhere: the next fetches need not look until something is marked.
            if (!filter && !hidden) u.paintIdle = true;
            return false;
        }
    }
    return false;
}
