// GDI objects: the handle table, stock objects, pens, brushes, fonts and their selection.
#include <cstring>
#include <new>

#include "gdi/gdi_private.h"

namespace {

struct ObjectTable {
    HandleTable<GdiObject> table{0x100};
    uint16_t stock[17] = {};
    uint16_t defaultBitmap = 0;
    int stockCount = 0;
    // Pens, brushes and fonts deleted lately, made new again for the next one created: the
    // program creates and deletes a pen or a font on every paint, which then allocates nothing.
    std::vector<std::unique_ptr<GdiObject>> spare;
    ObjectTable();
};

// Pens and brushes are made in `o`, a fresh object.
std::unique_ptr<GdiObject> MakePen(std::unique_ptr<GdiObject> o, int style, int width,
                                   COLORREF color) {
    o->kind = ObjKind::Pen;
    o->penStyle = style;
    o->penWidth = width < 1 ? 1 : width;
    o->penColor = color & 0xFFFFFF;
    return o;
}

std::unique_ptr<GdiObject> MakeSolidBrush(std::unique_ptr<GdiObject> o, COLORREF color) {
    o->kind = ObjKind::Brush;
    o->brushKind = BrushKind::Solid;
    o->brushColor = color & 0xFFFFFF;
    return o;
}

std::unique_ptr<GdiObject> MakeFont(const char* face, int height, int width, int charset,
                                    int pitchFamily) {
    auto o = std::make_unique<GdiObject>();
    o->kind = ObjKind::Font;
    o->logFont.lfHeight = height;
    o->logFont.lfWidth = width;
    o->logFont.lfWeight = FW_NORMAL;
    o->logFont.lfCharSet = static_cast<BYTE>(charset);
    o->logFont.lfPitchAndFamily = static_cast<BYTE>(pitchFamily);
    std::strncpy(o->logFont.lfFaceName, face, LF_FACESIZE - 1);
    return o;
}

ObjectTable::ObjectTable() {
    // Not from the spares, which are the table's own.
    auto New = [] { return std::make_unique<GdiObject>(); };
    auto addStock = [this](int index, std::unique_ptr<GdiObject> o) {
        o->stock = true;
        stock[index] = table.Add(std::move(o));
        ++stockCount;
    };
    addStock(WHITE_BRUSH, MakeSolidBrush(New(), RGB(255, 255, 255)));
    addStock(LTGRAY_BRUSH, MakeSolidBrush(New(), RGB(192, 192, 192)));
    addStock(GRAY_BRUSH, MakeSolidBrush(New(), RGB(128, 128, 128)));
    addStock(DKGRAY_BRUSH, MakeSolidBrush(New(), RGB(64, 64, 64)));
    addStock(BLACK_BRUSH, MakeSolidBrush(New(), RGB(0, 0, 0)));
    auto nullBrush = MakeSolidBrush(New(), 0);
    nullBrush->brushKind = BrushKind::Null;
    addStock(NULL_BRUSH, std::move(nullBrush));
    addStock(WHITE_PEN, MakePen(New(), PS_SOLID, 1, RGB(255, 255, 255)));
    addStock(BLACK_PEN, MakePen(New(), PS_SOLID, 1, RGB(0, 0, 0)));
    addStock(NULL_PEN, MakePen(New(), PS_NULL, 1, 0));
    addStock(OEM_FIXED_FONT,
             MakeFont("Terminal", 16, 8, SHIFTJIS_CHARSET, FIXED_PITCH | FF_MODERN));
    addStock(ANSI_FIXED_FONT, MakeFont("Fixed", 12, 8, ANSI_CHARSET, FIXED_PITCH | FF_MODERN));
    addStock(ANSI_VAR_FONT, MakeFont("Sans", 12, 0, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS));
    addStock(SYSTEM_FONT, MakeFont("System", 16, 0, SHIFTJIS_CHARSET, VARIABLE_PITCH | FF_SWISS));
    addStock(DEVICE_DEFAULT_FONT,
             MakeFont("System", 16, 0, SHIFTJIS_CHARSET, VARIABLE_PITCH | FF_SWISS));
    addStock(SYSTEM_FIXED_FONT,
             MakeFont("System", 16, 8, SHIFTJIS_CHARSET, FIXED_PITCH | FF_MODERN));
    auto bmp = std::make_unique<GdiObject>();
    bmp->kind = ObjKind::Bitmap;
    bmp->surface.Resize(1, 1, 0);
    bmp->bitsPixel = 1;
    bmp->stock = true;
    defaultBitmap = table.Add(std::move(bmp));
    ++stockCount;
    gdiStockEnd = static_cast<uint16_t>(defaultBitmap + 1);
}

// The one object table of the process, made on first use by GdiMakeObjects.
ObjectTable* objects = nullptr;

ObjectTable& Objects() {
    if (!objects) GdiMakeObjects();
    return *objects;
}

// A fresh object for CreatePen and the like: a spare one when there is one.
std::unique_ptr<GdiObject> NewObject() {
    std::vector<std::unique_ptr<GdiObject>>& spare = Objects().spare;
    if (spare.empty()) return std::make_unique<GdiObject>();
    std::unique_ptr<GdiObject> o = std::move(spare.back());
    spare.pop_back();
    return o;
}

} // namespace

HandleTable<GdiObject>* gdiObjects = nullptr;
uint16_t gdiStockEnd = 0;

HandleTable<GdiObject>& GdiMakeObjects() {
    static ObjectTable made;
    objects = &made;
    gdiObjects = &made.table;
    return made.table;
}

void GdiFreeObject(uint16_t handle) {
    ObjectTable& objs = Objects();
    std::unique_ptr<GdiObject> o = objs.table.Remove(handle);
    if (!o || o->kind == ObjKind::Bitmap || objs.spare.size() >= 8) return;
    // Made new here, so that a spare holds nothing of what it was.
    o->~GdiObject();
    new (o.get()) GdiObject();
    objs.spare.push_back(std::move(o));
}

uint16_t GdiAddObject(std::unique_ptr<GdiObject> object) {
    return Objects().table.Add(std::move(object));
}

uint16_t GdiDefaultBitmap() {
    return Objects().defaultBitmap;
}

int GdiLiveObjectCount() {
    return Objects().table.Live() - Objects().stockCount;
}

HGDIOBJ GetStockObject(int object) {
    if (object < 0 || object >= 17) return 0;
    return Objects().stock[object];
}

HPEN CreatePen(int style, int width, COLORREF color) {
    if (style < PS_SOLID || style > PS_NULL) style = PS_SOLID;
    return GdiAddObject(MakePen(NewObject(), style, width, color));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    return GdiAddObject(MakeSolidBrush(NewObject(), color));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    GdiObject* b = GdiGet(bitmap, ObjKind::Bitmap);
    if (!b || b->surface.width == 0 || b->surface.height == 0) return 0;
    auto o = NewObject();
    o->kind = ObjKind::Brush;
    o->brushKind = BrushKind::Pattern;
    o->patternMono = b->bitsPixel == 1;
    o->pattern = std::make_unique<uint32_t[]>(64);
    // The pattern is the bitmap's top-left 8 x 8 corner (a smaller bitmap repeats).
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            o->pattern[y * 8 + x] = b->surface.Row(y % b->surface.height)[x % b->surface.width];
    return GdiAddObject(std::move(o));
}

BOOL DeleteObject(HGDIOBJ object) {
    GdiObject* o = GdiGet(object);
    if (!o || o->stock || o->deletePending) return FALSE;
    if (o->refs > 0) {
        // Still selected somewhere: it goes when the last selection ends.
        o->deletePending = true;
        return TRUE;
    }
    GdiFreeObject(object);
    return TRUE;
}

BOOL UnrealizeObject(HGDIOBJ object) {
    // Patterns are aligned to the DC's brush origin whenever they are drawn, so there is
    // nothing realised to forget; the call only checks the handle.
    return GdiGet(object) ? TRUE : FALSE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    Dc* d = DcGet(dc);
    GdiObject* o = GdiGet(object);
    if (!d || !o || o->deletePending) return 0;
    uint16_t* slot = nullptr;
    switch (o->kind) {
    case ObjKind::Pen: slot = &d->st.pen; break;
    case ObjKind::Brush: slot = &d->st.brush; break;
    case ObjKind::Font: slot = &d->st.font; break;
    case ObjKind::Bitmap:
        if (!d->memory) return 0;
        slot = &d->st.bitmap;
        break;
    }
    uint16_t old = *slot;
    if (old == object) return old;
    if (!o->stock) ++o->refs;
    *slot = object;
    if (o->kind == ObjKind::Pen || o->kind == ObjKind::Bitmap) d->thinPen = 0;
    if (o->kind == ObjKind::Pen) DcNoteThinPen(*d, object, *o);
    if (o->kind == ObjKind::Bitmap) {
        d->target.surface = &o->surface;
        d->target.clip = Region(RECT{0, 0, o->surface.width, o->surface.height});
        DcInvalidateClip(*d);
    }
    // An old object whose deletion was pending goes now; its handle is then stale, which
    // SelectObject and DeleteObject refuse harmlessly.
    GdiRelease(old);
    return old;
}

int GetObject(HGDIOBJ object, int size, void* buffer) {
    GdiObject* o = GdiGet(object);
    if (!o || size < 0) return 0;
    if (o->kind == ObjKind::Bitmap) {
        BITMAP bm{};
        bm.bmType = 0;
        bm.bmWidth = o->surface.width;
        bm.bmHeight = o->surface.height;
        bm.bmWidthBytes = ((o->surface.width * o->bitsPixel + 15) / 16) * 2;
        bm.bmPlanes = static_cast<BYTE>(o->planes);
        bm.bmBitsPixel = static_cast<BYTE>(o->bitsPixel);
        bm.bmBits = nullptr;
        if (!buffer) return sizeof bm;
        int n = size < static_cast<int>(sizeof bm) ? size : static_cast<int>(sizeof bm);
        std::memcpy(buffer, &bm, n);
        return n;
    }
    if (o->kind == ObjKind::Font) {
        if (!buffer) return sizeof(LOGFONT);
        int n = size < static_cast<int>(sizeof(LOGFONT)) ? size : static_cast<int>(sizeof(LOGFONT));
        std::memcpy(buffer, &o->logFont, n);
        return n;
    }
    return 0;
}

HFONT CreateFontIndirect(const LOGFONT* logFont) {
    if (!logFont) return 0;
    auto o = NewObject();
    o->kind = ObjKind::Font;
    o->logFont = *logFont;
    o->logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
    return GdiAddObject(std::move(o));
}
