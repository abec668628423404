// Device contexts: window contexts on a USER target, memory contexts on bitmaps, their state,
// saving and restoring, and clipping.
#include <utility>

#include "gdi/gdi_private.h"

namespace {

HandleTable<Dc>& Dcs() {
    return gdiDcs ? *gdiDcs : GdiMakeDcs();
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
    d->st.pen = GetStockObject(BLACK_PEN);
    d->st.brush = GetStockObject(WHITE_BRUSH);
    d->st.font = GetStockObject(SYSTEM_FONT);
    if (d->memory) {
        d->st.bitmap = GdiDefaultBitmap();
        GdiObject* b = GdiGet(d->st.bitmap);
        d->target.surface = &b->surface;
        d->target.clip = Region(RECT{0, 0, 1, 1});
    }
    RefState(d->st);
    uint16_t h = Dcs().Add(std::move(d));
    return h;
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

const Region& DcClip(Dc& d) {
    if (d.clipDirty) {
        d.clip = BaseClipDevice(d);
        if (d.st.hasUserClip) d.clip.Intersect(d.st.userClip);
        d.clip.Offset(d.target.originX, d.target.originY);
        d.clipDirty = false;
    }
    return d.clip;
}

void DcInvalidateClip(Dc& d) {
    d.clipDirty = true;
}

HDC GdiCreateTargetDC(DcTarget target) {
    auto d = std::make_unique<Dc>();
    d->target = std::move(target);
    return NewDc(std::move(d));
}

BOOL GdiDeleteTargetDC(HDC dc) {
    Dc* d = DcGet(dc);
    if (!d || d->memory) return FALSE;
    FreeDc(dc);
    return TRUE;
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
        d->st.userClip = Region(r);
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
