// Device contexts: window contexts on a USER target, memory contexts on bitmaps, their state,
// saving and restoring, and clipping.
#include <utility>

#include "gdi/gdi_private.h"

namespace {

HandleTable<Dc>& Dcs() {
    return gdiDcs ? *gdiDcs : GdiMakeDcs();
}

// Window contexts are got and released on every tick: their records are kept for the next one,
// with the storage of their regions, so that getting one allocates nothing.
__attribute__((init_priority(201))) std::vector<std::unique_ptr<Dc>> g_targetPool;
constexpr size_t kTargetPoolSize = 8;

// The stock objects every DC starts with, found once (they are never deleted). Stock objects'
// selections are not counted, so a window DC got and given back every second with them counts
// nothing.
struct DefaultObjects {
    uint16_t pen, brush, font;
};

const DefaultObjects& Defaults() {
    static const DefaultObjects defaults{GetStockObject(BLACK_PEN), GetStockObject(WHITE_BRUSH),
                                         GetStockObject(SYSTEM_FONT)};
    return defaults;
}

void RefState(const DcState& s) {
    GdiAddRef(s.pen);
    GdiAddRef(s.brush);
    GdiAddRef(s.font);
    GdiAddRef(s.bitmap);
}

void UnrefState(const DcState& s) {
    GdiRelease(s.pen);
    GdiRelease(s.brush);
    GdiRelease(s.font);
    GdiRelease(s.bitmap);
}

HDC NewDc(std::unique_ptr<Dc> d) {
    const DefaultObjects& defaults = Defaults();
    d->st.pen = defaults.pen;
    d->st.brush = defaults.brush;
    d->st.font = defaults.font;
    if (d->memory) {
        d->st.bitmap = GdiDefaultBitmap();
        GdiObject* b = GdiGet(d->st.bitmap);
        d->target.surface = &b->surface;
        d->target.clip = Region(RECT{0, 0, 1, 1});
    }
    RefState(d->st);
    return Dcs().Add(std::move(d));
}

// The target's surface for a memory DC follows its bitmap (SelectObject, RestoreDC).
void RetargetMemory(Dc& d) {
    if (!d.memory) return;
    GdiObject* b = GdiGet(d.st.bitmap, ObjKind::Bitmap);
    if (!b) return;
    d.target.surface = &b->surface;
    d.target.clip = Region(RECT{0, 0, b->surface.width, b->surface.height});
    DcInvalidateClip(d);
}

void FreeDc(HDC dc) {
    std::unique_ptr<Dc> d = Dcs().Remove(dc);
    if (!d) return;
    UnrefState(d->st);
    for (const DcState& s : d->saved)
        UnrefState(s);
    if (!d->memory && g_targetPool.size() < kTargetPoolSize) {
        d->saved.clear();
        g_targetPool.push_back(std::move(d));
    }
}

// A window context with the defaults of a new one, from the pool when it holds one. The regions
// keep their storage: they are cleared or assigned, never replaced.
std::unique_ptr<Dc> TakeTargetDc() {
    if (g_targetPool.empty()) return std::make_unique<Dc>();
    std::unique_ptr<Dc> d = std::move(g_targetPool.back());
    g_targetPool.pop_back();
    // Copied, not moved, from a new state: the clip region keeps its storage.
    static const DcState fresh;
    d->st = fresh;
    d->damage = RECT{0, 0, 0, 0};
    d->clipDirty = true;
    d->thinPen = 0;
    return d;
}

int RegionType(const Region& r) {
    if (r.Empty()) return NULLREGION;
    return r.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The base clip in device coordinates, before IntersectClipRect/ExcludeClipRect.
Region BaseClipDevice(const Dc& d) {
    Region r = d.target.clip;
    if (d.target.surface)
        r.Intersect(RECT{0, 0, d.target.surface->width, d.target.surface->height});
    else
        r.Clear();
    r.Offset(-d.target.originX, -d.target.originY);
    return r;
}

} // namespace

HandleTable<Dc>* gdiDcs = nullptr;

HandleTable<Dc>& GdiMakeDcs() {
    static HandleTable<Dc> dcs{1, 0x4000};
    gdiDcs = &dcs;
    return dcs;
}

const Region& DcRebuildClip(Dc& d) {
    d.clipDirty = false;
    const auto base = d.target.clip.Rects();
    if (d.target.surface && base.size() == 1 &&
        (!d.st.hasUserClip || d.st.userClip.Rects().size() == 1)) {
        // The usual case, one rectangle of each: their intersection, as the general steps below
        // would leave it.
        RECT r = RectIntersection(base[0],
                                  RECT{0, 0, d.target.surface->width, d.target.surface->height});
        if (d.st.hasUserClip) {
            RECT u = d.st.userClip.Rects()[0];
            r = RectIntersection(r, RECT{u.left + d.target.originX, u.top + d.target.originY,
                                         u.right + d.target.originX, u.bottom + d.target.originY});
        }
        d.clip.Reset(r);
        d.clipBounds = r;
        return d.clip;
    }
    // BaseClipDevice's steps, in the DC's own region (assigned, so its storage is reused).
    d.clip = d.target.clip;
    if (d.target.surface)
        d.clip.Intersect(RECT{0, 0, d.target.surface->width, d.target.surface->height});
    else
        d.clip.Clear();
    if (d.st.hasUserClip && d.st.userClip.Rects().size() == 1) {
        // The usual clip of one rectangle (IntersectClipRect): moved to surface coordinates
        // itself, which gives the same rectangles as moving the region to it and back.
        RECT u = d.st.userClip.Rects()[0];
        d.clip.Intersect(RECT{u.left + d.target.originX, u.top + d.target.originY,
                              u.right + d.target.originX, u.bottom + d.target.originY});
    } else if (d.st.hasUserClip) {
        d.clip.Offset(-d.target.originX, -d.target.originY);
        d.clip.Intersect(d.st.userClip);
        d.clip.Offset(d.target.originX, d.target.originY);
    }
    d.clipBounds = d.clip.Bounds();
    return d.clip;
}

void DcInvalidateClip(Dc& d) {
    d.clipDirty = true;
}

HDC GdiCreateTargetDC(const DcTarget& target) {
    return GdiCreateTargetDC(target.surface, target.originX, target.originY, target.clip);
}

HDC GdiCreateTargetDC(Surface* surface, int originX, int originY, const Region& clip,
                      const Region* within) {
    std::unique_ptr<Dc> d = TakeTargetDc();
    d->target.surface = surface;
    d->target.originX = originX;
    d->target.originY = originY;
    d->target.clip = clip;
    if (within && within->Rects().size() == 1) {
        // within is in device coordinates: its one rectangle (a paint's update area, usually)
        // moved to surface coordinates.
        const RECT w = within->Rects()[0];
        d->target.clip.Intersect(
            RECT{w.left + originX, w.top + originY, w.right + originX, w.bottom + originY});
    } else if (within) {
        // The clip brought to device coordinates and back, which gives the same rectangles as
        // moving within to surface coordinates.
        d->target.clip.Offset(-originX, -originY);
        d->target.clip.Intersect(*within);
        d->target.clip.Offset(originX, originY);
    }
    HDC h = NewDc(std::move(d));
    return h;
}

BOOL GdiDeleteTargetDC(HDC dc) {
    Dc* d = DcGet(dc);
    if (!d || d->memory) return FALSE;
    FreeDc(dc);
    return TRUE;
}

RECT GdiReleaseTargetDC(HDC dc) {
    Dc* d = DcGet(dc);
    if (!d || d->memory) return RECT{0, 0, 0, 0};
    RECT r = d->damage;
    FreeDc(dc);
    return r;
}

RECT GdiTakeDamage(HDC dc) {
    Dc* d = DcGet(dc);
    if (!d) return RECT{0, 0, 0, 0};
    RECT r = d->damage;
    d->damage = RECT{0, 0, 0, 0};
    return r;
}

int GdiLiveDcCount() {
    return Dcs().Live();
}

HDC CreateCompatibleDC(HDC dc) {
    auto d = std::make_unique<Dc>();
    d->memory = true;
    return NewDc(std::move(d));
}

BOOL DeleteDC(HDC dc) {
    Dc* d = DcGet(dc);
    // Window contexts belong to USER, which gives them back with GdiDeleteTargetDC.
    if (!d || !d->memory) return FALSE;
    FreeDc(dc);
    return TRUE;
}

int SaveDC(HDC dc) {
    Dc* d = DcGet(dc);
    if (!d) return 0;
    d->saved.push_back(d->st);
    RefState(d->st);
    return static_cast<int>(d->saved.size());
}

BOOL RestoreDC(HDC dc, int saved) {
    Dc* d = DcGet(dc);
    if (!d) return FALSE;
    int depth = static_cast<int>(d->saved.size());
    int level = saved < 0 ? depth + 1 + saved : saved;
    if (level < 1 || level > depth) return FALSE;
    // States saved after `level` are dropped; the state at `level` becomes current.
    while (static_cast<int>(d->saved.size()) > level) {
        UnrefState(d->saved.back());
        d->saved.pop_back();
    }
    UnrefState(d->st);
    d->st = std::move(d->saved.back());
    d->saved.pop_back();
    d->thinPen = 0;
    RetargetMemory(*d);
    DcInvalidateClip(*d);
    return TRUE;
}

#define DC_SETTER(name, field, type, bad)                                                          \
    type name(HDC dc, type value) {                                                                \
        Dc* d = DcGet(dc);                                                                         \
        if (!d) return bad;                                                                        \
        type old = d->st.field;                                                                    \
        d->st.field = value;                                                                       \
        return old;                                                                                \
    }

DC_SETTER(SetBkColor, bkColor, COLORREF, 0x80000000u)
DC_SETTER(SetTextColor, textColor, COLORREF, 0x80000000u)

int SetBkMode(HDC dc, int mode) {
    Dc* d = DcGet(dc);
    if (!d || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int old = d->st.bkMode;
    d->st.bkMode = mode;
    return old;
}

int GetBkMode(HDC dc) {
    Dc* d = DcGet(dc);
    return d ? d->st.bkMode : 0;
}
COLORREF GetBkColor(HDC dc) {
    Dc* d = DcGet(dc);
    return d ? d->st.bkColor : 0;
}
COLORREF GetTextColor(HDC dc) {
    Dc* d = DcGet(dc);
    return d ? d->st.textColor : 0;
}

DWORD SetBrushOrg(HDC dc, int x, int y) {
    Dc* d = DcGet(dc);
    if (!d) return 0;
    DWORD old = MAKELONG(d->st.brushOrg.x, d->st.brushOrg.y);
    d->st.brushOrg = POINT{x, y};
    return old;
}

DWORD GetBrushOrg(HDC dc) {
    Dc* d = DcGet(dc);
    return d ? MAKELONG(d->st.brushOrg.x, d->st.brushOrg.y) : 0;
}

int SetROP2(HDC dc, int mode) {
    Dc* d = DcGet(dc);
    if (!d || mode < R2_BLACK || mode > R2_WHITE) return 0;
    int old = d->st.rop2;
    d->st.rop2 = mode;
    return old;
}

int SetPolyFillMode(HDC dc, int mode) {
    Dc* d = DcGet(dc);
    if (!d || (mode != ALTERNATE && mode != WINDING)) return 0;
    int old = d->st.polyFillMode;
    d->st.polyFillMode = mode;
    return old;
}

DWORD MoveTo(HDC dc, int x, int y) {
    Dc* d = DcGet(dc);
    if (!d) return 0;
    DWORD old = MAKELONG(d->st.pos.x, d->st.pos.y);
    d->st.pos = POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    return old;
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    Dc* d = DcGet(dc);
    if (!d) return ERROR;
    RECT r{left, top, right, bottom};
    if (!d->st.hasUserClip) {
        d->st.userClip.Reset(r); // keeps its storage
        d->st.hasUserClip = true;
    } else {
        d->st.userClip.Intersect(r);
    }
    DcInvalidateClip(*d);
    return RegionType(DcClip(*d));
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
    Dc* d = DcGet(dc);
    if (!d) return ERROR;
    if (!d->st.hasUserClip) {
        d->st.userClip = BaseClipDevice(*d);
        d->st.hasUserClip = true;
    }
    d->st.userClip.Subtract(RECT{left, top, right, bottom});
    DcInvalidateClip(*d);
    return RegionType(DcClip(*d));
}

int GetClipBox(HDC dc, RECT* rect) {
    Dc* d = DcGet(dc);
    if (!d || !rect) return ERROR;
    const Region& clip = DcClip(*d);
    *rect = clip.Bounds();
    if (!clip.Empty()) {
        rect->left -= d->target.originX;
        rect->right -= d->target.originX;
        rect->top -= d->target.originY;
        rect->bottom -= d->target.originY;
    }
    return RegionType(clip);
}
