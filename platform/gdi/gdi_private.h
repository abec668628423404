// GDI's own state, shared by its files: the object table, device contexts and the span painter.
//
// Map: objects.cpp (pens, brushes, fonts, stock objects, selection, GetObject), dc.cpp
// (contexts, state, clipping, damage), raster.cpp (raster operations, spans, lines, rectangles,
// polygons, pixels), blit.cpp (PatBlt, BitBlt, StretchBlt, DrawIcon), bitmaps.cpp (bitmaps, DIBs,
// BMP resources), icons.cpp (ICO resources, stock icons), text.cpp (TextOut, DrawText over the
// font engine), rects.cpp, png.cpp. Everything is drawn in surface coordinates; a DC only
// translates and clips.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gdi/gdi_internal.h"
#include "kernel/handles.h"

struct RealizedFont;

enum class ObjKind { Pen, Brush, Font, Bitmap };
enum class BrushKind { Solid, Null, Pattern };

// One GDI object. References from DC states (current and saved) are counted, so that an object
// deleted while selected lives on until its last selection ends: drawing never meets a freed one.
// Stock objects are never deleted, and their selections are not counted.
struct GdiObject {
    ObjKind kind = ObjKind::Pen;
    bool stock = false;
    bool deletePending = false;
    int refs = 0;

    // Pen
    int penStyle = PS_SOLID;
    int penWidth = 1;
    COLORREF penColor = 0;
    // Brush
    BrushKind brushKind = BrushKind::Solid;
    COLORREF brushColor = 0;
    // 8 x 8 pixels, row-major: pattern brushes only, so that the pens and fonts made and deleted
    // on every paint stay small.
    std::unique_ptr<uint32_t[]> pattern;
    bool patternMono = false; // from a mono bitmap: drawn in the DC's text and background colours
    // Font, and the realised font it was found to be (valid while realizedEpoch is
    // FontRealizeEpoch()), so that drawing with it looks nothing up
    LOGFONT logFont = {};
    RealizedFont* realized = nullptr;
    unsigned realizedEpoch = 0;
    // Bitmap
    Surface surface;
    int planes = 1;
    int bitsPixel = 24;
};

struct GdiIcon {
    IconImage image;
};

// The object table, made on first use. Lookups are inline: every drawing call makes a few, and
// every DC made and given back counts references to its four objects.
extern HandleTable<GdiObject>* gdiObjects; // null until made
HandleTable<GdiObject>& GdiMakeObjects();
void GdiFreeObject(uint16_t handle);

inline GdiObject* GdiGet(uint16_t handle) {
    return (gdiObjects ? *gdiObjects : GdiMakeObjects()).Get(handle);
}
inline GdiObject* GdiGet(uint16_t handle, ObjKind kind) {
    GdiObject* o = GdiGet(handle);
    return o && o->kind == kind ? o : nullptr;
}
// The stock objects are the table's first objects, made with it: every handle below this one is a
// stock object or none. 0 until the table is made.
extern uint16_t gdiStockEnd;
// Counted selections: a DC gets and gives back its stock defaults on every paint, which then
// looks nothing up.
inline void GdiAddRef(uint16_t handle) {
    if (handle < gdiStockEnd) return;
    if (GdiObject* o = GdiGet(handle)) ++o->refs;
}
// An object whose deletion was pending goes with its last reference.
inline void GdiRelease(uint16_t handle) {
    if (handle < gdiStockEnd) return;
    GdiObject* o = GdiGet(handle);
    if (!o) return;
    if (o->refs > 0) --o->refs;
    if (o->refs == 0 && o->deletePending) GdiFreeObject(handle);
}
uint16_t GdiAddObject(std::unique_ptr<GdiObject> object);
// The default bitmap of a memory DC: a 1 x 1 monochrome stock bitmap.
uint16_t GdiDefaultBitmap();

// ---- Device contexts -----------------------------------------------------------------------
struct DcState {
    uint16_t pen = 0, brush = 0, font = 0, bitmap = 0;
    int bkMode = OPAQUE;
    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF textColor = 0;
    POINT brushOrg{0, 0};
    int rop2 = R2_COPYPEN;
    POINT pos{0, 0};
    int polyFillMode = ALTERNATE;
    bool hasUserClip = false;
    Region userClip; // device coordinates
};

struct Dc {
    bool memory = false;
    DcTarget target; // for a memory DC: the selected bitmap's surface, origin 0
    DcState st;
    std::vector<DcState> saved;
    RECT damage{0, 0, 0, 0};
    // The effective clip in surface coordinates, rebuilt when state or target changes, and its
    // bounds, which most lines of a narrow paint miss.
    Region clip;
    RECT clipBounds{0, 0, 0, 0};
    bool clipDirty = true;
    // A pattern recoloured for this DC (mono patterns, mono surfaces), valid for one primitive.
    uint32_t patternScratch[64] = {};
    // The selected pen when it is found to be solid and one pixel wide (as it is selected, or
    // at its first line), and its colour on this DC's surface, so that straight lines look
    // nothing up; 0 when not known. Found again whenever a pen or a bitmap is selected or the
    // state restored (a pen's handle may then name another pen, its colour another pixel).
    uint16_t thinPen = 0;
    uint32_t thinPixel = 0;
};

// The DC table, made on first use. DcGet is inline, as every call on a DC starts with it.
extern HandleTable<Dc>* gdiDcs; // null until made
HandleTable<Dc>& GdiMakeDcs();
inline Dc* DcGet(HDC dc) {
    // Before the table is made no DC was, and no handle names one.
    return gdiDcs ? gdiDcs->Get(dc) : nullptr;
}
// Rebuilt only after the state or target changed: every primitive asks for it.
const Region& DcRebuildClip(Dc& dc);
inline const Region& DcClip(Dc& dc) {
    return dc.clipDirty ? DcRebuildClip(dc) : dc.clip;
}
void DcInvalidateClip(Dc& dc);
// Inline, as every fill and line ends with it and looks up its colours with them.
inline void DcAddDamage(Dc& d, const RECT& r) { // surface coordinates
    RectGrow(&d.damage, r);
}
inline bool DcIsMono(const Dc& d) {
    if (!d.memory) return false;
    GdiObject* b = GdiGet(d.st.bitmap, ObjKind::Bitmap);
    return b && b->bitsPixel == 1;
}
// The colour a pen, brush or text colour takes on this DC's surface (black or white on mono).
inline uint32_t DcPixel(const Dc& d, COLORREF c);

// ---- Painter: spans in surface coordinates ---------------------------------------------------
// What a fill paints: one colour, or an 8 x 8 pattern aligned to (orgX, orgY) in surface coords.
struct FillSource {
    bool pattern = false;
    uint32_t color = 0;
    const uint32_t* cells = nullptr;
    int orgX = 0, orgY = 0;
    uint32_t At(int x, int y) const {
        return pattern ? cells[((y - orgY) & 7) * 8 + ((x - orgX) & 7)] : color;
    }
};

// A ROP3 code (low byte of a raster operation) applied to pattern P, source S and destination D.
uint32_t Rop3Apply(uint8_t rop, uint32_t p, uint32_t s, uint32_t d);
uint8_t Rop3FromRop2(int rop2);

// Fills [x0, x1) x [y0, y1) of the DC's surface (surface coordinates) with `src` through `rop`,
// clipped to the DC's clip; records damage.
void PaintRect(Dc& dc, int x0, int y0, int x1, int y1, const FillSource& src, uint8_t rop);
// Fills and lines have fast paths that write the same pixels and damage as the general path,
// pixel by pixel; tests turn them off to draw a case both ways. On unless turned off.
void GdiSetFastPaths(bool on);
// A brush as a fill source on this DC; false for the null brush.
bool BrushSource(Dc& dc, uint16_t brush, FillSource* out);

// Dark pixels of a mono conversion: what maps to black when a colour is drawn on a mono bitmap.
inline uint32_t MonoPixel(uint32_t p) {
    int lum = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
    return lum >= 384 ? 0xFFFFFFu : 0u;
}

inline uint32_t DcPixel(const Dc& d, COLORREF c) {
    uint32_t p = PixelFromColorref(c & 0xFFFFFF);
    return DcIsMono(d) ? MonoPixel(p) : p;
}
// Notes `pen`, the DC's pen `handle`, as Dc::thinPen when it is thin and solid.
inline void DcNoteThinPen(Dc& d, uint16_t handle, const GdiObject& pen) {
    if (pen.penStyle != PS_SOLID || pen.penWidth != 1) return;
    d.thinPen = handle;
    d.thinPixel = DcPixel(d, pen.penColor);
}
