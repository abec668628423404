// What USER and display/ need from GDI beyond the public API: device contexts on surfaces.
#pragma once

#include "win16/gdi.h"
#include "gdi/region.h"
#include "gdi/surface.h"

// A device context drawing onto part of a surface: a window's client area (GetDC, BeginPaint)
// or its whole rectangle (the non-client painter). Device (0,0) is (originX, originY) of the
// surface; `clip` is in surface coordinates and nothing is drawn outside it.
struct DcTarget {
    Surface* surface = nullptr;
    int originX = 0;
    int originY = 0;
    Region clip;
};

HDC GdiCreateTargetDC(const DcTarget& target); // 0 when the DC table is full
// The same, with the clip cut further to `within` (device coordinates) when given. Copies the
// regions: the caller may keep its own (USER keeps each window's visible region).
HDC GdiCreateTargetDC(Surface* surface, int originX, int originY, const Region& clip,
                      const Region* within = nullptr);
BOOL GdiDeleteTargetDC(HDC dc);
// Deletes a window context and returns what GdiTakeDamage would have (empty for a stale handle).
RECT GdiReleaseTargetDC(HDC dc);
// The bounding rectangle (surface coordinates) of every pixel the DC changed since it was made or
// since the last call; empty when nothing was drawn. USER hands it to the display as damage.
RECT GdiTakeDamage(HDC dc);

// Bitmaps and icons as surfaces, for DrawIcon, the display's window icons and tests.
const Surface* GdiBitmapSurface(HBITMAP bitmap);
// An icon: colour image and mask (true = transparent) of the same size.
struct IconImage {
    Surface color;
    std::vector<bool> transparent;
};
const IconImage* GdiIconImage(HICON icon);

// Object accounting, for leak tests: live GDI objects that are not stock objects, and live DCs.
int GdiLiveObjectCount();
int GdiLiveDcCount();
