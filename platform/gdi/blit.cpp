// Block transfers: PatBlt, BitBlt, StretchBlt and DrawIcon.
//
// A transfer is clipped at both ends: a destination pixel is written only when it lies in the
// destination's clip and its source pixel lies in the source's clip (for a memory DC, its bitmap).
#include <algorithm>

#include "gdi/gdi_private.h"
#include "win16/user.h"

namespace {

uint8_t Rop3Of(DWORD rop) {
    return static_cast<uint8_t>((rop >> 16) & 0xFF);
}

bool UsesSource(uint8_t rop) {
    return ((rop >> 2) ^ rop) & 0x33;
}
bool UsesPattern(uint8_t rop) {
    return ((rop >> 4) ^ rop) & 0x0F;
}

// How source pixels become destination pixels between a mono and a colour bitmap, as the
// platform converts: colour to mono makes the source's background colour white and all else
// black; mono to colour makes black the text colour and white the background colour.
struct Convert {
    enum Kind { None, ToMono, FromMono } kind = None;
    uint32_t srcBk = 0, fg = 0, bg = 0;
    uint32_t operator()(uint32_t s) const {
        switch (kind) {
        case ToMono: return s == srcBk ? 0xFFFFFFu : 0u;
        case FromMono: return s ? bg : fg;
        default: return s;
        }
    }
};

Convert ConversionFor(Dc& dst, Dc& src) {
    Convert c;
    bool dm = DcIsMono(dst), sm = DcIsMono(src);
    if (dm && !sm) {
        c.kind = Convert::ToMono;
        c.srcBk = PixelFromColorref(src.st.bkColor & 0xFFFFFF);
    } else if (sm && !dm) {
        c.kind = Convert::FromMono;
        c.fg = PixelFromColorref(dst.st.textColor & 0xFFFFFF);
        c.bg = PixelFromColorref(dst.st.bkColor & 0xFFFFFF);
    }
    return c;
}

// A negative extent counts back from the start pixel, which stays covered: x = 3, w = -4 is
// columns 3 down to 0.
RECT Normalized(int x, int y, int w, int h) {
    RECT r{x, y, x + w, y + h};
    if (w < 0) r = RECT{x + w + 1, r.top, x + 1, r.bottom};
    if (h < 0) r = RECT{r.left, y + h + 1, r.right, y + 1};
    return r;
}

} // namespace

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    Dc* dc = DcGet(hdc);
    if (!dc) return FALSE;
    uint8_t r = Rop3Of(rop);
    FillSource fill;
    if (UsesPattern(r) && !BrushSource(*dc, dc->st.brush, &fill)) fill = FillSource{};
    RECT d = Normalized(x + dc->target.originX, y + dc->target.originY, width, height);
    PaintRect(*dc, d.left, d.top, d.right, d.bottom, fill, r);
    return TRUE;
}

BOOL StretchBlt(HDC hdst, int x, int y, int width, int height, HDC hsrc, int srcX, int srcY,
                int srcWidth, int srcHeight, DWORD rop) {
    Dc* dst = DcGet(hdst);
    if (!dst || !dst->target.surface) return FALSE;
    uint8_t r = Rop3Of(rop);
    if (!UsesSource(r)) return PatBlt(hdst, x, y, width, height, rop);
    Dc* src = DcGet(hsrc);
    if (!src || !src->target.surface || width == 0 || height == 0 || srcWidth == 0 ||
        srcHeight == 0)
        return FALSE;
    // A negative extent on one side only mirrors the picture.
    bool flipX = (width < 0) != (srcWidth < 0), flipY = (height < 0) != (srcHeight < 0);
    RECT dr = Normalized(x, y, width, height);
    RECT sr = Normalized(srcX, srcY, srcWidth, srcHeight);
    int dw = dr.right - dr.left, dh = dr.bottom - dr.top;
    int sw = sr.right - sr.left, sh = sr.bottom - sr.top;
    int dox = dst->target.originX, doy = dst->target.originY;
    int sox = src->target.originX, soy = src->target.originY;

    // Source coordinates (surface) of each visible destination column and row, computed once.
    RECT want{dr.left + dox, dr.top + doy, dr.right + dox, dr.bottom + doy};
    RECT vis = RectIntersection(want, DcClip(*dst).Bounds());
    if (RectIsEmpty(vis)) return TRUE;
    std::vector<int> colMap(vis.right - vis.left), rowMap(vis.bottom - vis.top);
    for (int px = vis.left; px < vis.right; ++px) {
        int k = static_cast<int>(static_cast<long long>(px - want.left) * sw / dw);
        colMap[px - vis.left] = sr.left + sox + (flipX ? sw - 1 - k : k);
    }
    for (int py = vis.top; py < vis.bottom; ++py) {
        int k = static_cast<int>(static_cast<long long>(py - want.top) * sh / dh);
        rowMap[py - vis.top] = sr.top + soy + (flipY ? sh - 1 - k : k);
    }

    FillSource pat;
    if (UsesPattern(r) && !BrushSource(*dst, dst->st.brush, &pat)) pat = FillSource{};
    Convert conv = ConversionFor(*dst, *src);
    const Region& srcClip = DcClip(*src);
    RECT srcBounds = srcClip.Bounds();
    bool srcSimple = srcClip.Rects().size() == 1;
    Surface& ds = *dst->target.surface;
    const Surface& ss = *src->target.surface;
    // The same surface at both ends: read from a copy of the source rectangle, so that
    // overlapping moves (scrolling) stay right. (fx, fy) is where the copy starts.
    Surface copy;
    const Surface* from = &ss;
    int fx = 0, fy = 0;
    if (&ss == &ds) {
        RECT need = RectIntersection(
            RECT{sr.left + sox, sr.top + soy, sr.right + sox, sr.bottom + soy}, srcBounds);
        if (RectIsEmpty(need)) return TRUE;
        copy.Resize(need.right - need.left, need.bottom - need.top);
        for (int row = need.top; row < need.bottom; ++row)
            std::copy(ss.Row(row) + need.left, ss.Row(row) + need.right, copy.Row(row - need.top));
        fx = need.left;
        fy = need.top;
        from = &copy;
    }
    bool plainCopy = r == 0xCC && conv.kind == Convert::None && !flipX && dw == sw;

    for (const RECT& c : DcClip(*dst).Rects()) {
        RECT box = RectIntersection(want, c);
        if (RectIsEmpty(box)) continue;
        RECT changed{0, 0, 0, 0};
        for (int py = box.top; py < box.bottom; ++py) {
            int sy = rowMap[py - vis.top];
            if (sy < srcBounds.top || sy >= srcBounds.bottom) continue;
            uint32_t* drow = ds.Row(py);
            const uint32_t* srow = from->Row(sy - fy);
            int x0 = box.left, x1 = box.right;
            if (plainCopy && srcSimple) {
                // Straight copy: clip the row to the source once, then copy it whole.
                int off = colMap[0] - vis.left;
                x0 = std::max(x0, static_cast<int>(srcBounds.left) - off);
                x1 = std::min(x1, static_cast<int>(srcBounds.right) - off);
                if (x1 <= x0) continue;
                std::copy(srow + x0 + off - fx, srow + x1 + off - fx, drow + x0);
            } else {
                for (int px = x0; px < x1; ++px) {
                    int sx = colMap[px - vis.left];
                    if (srcSimple ? (sx < srcBounds.left || sx >= srcBounds.right)
                                  : !srcClip.Contains(sx, sy))
                        continue;
                    drow[px] = Rop3Apply(r, pat.At(px, py), conv(srow[sx - fx]), drow[px]);
                }
            }
            RECT row{x0, py, x1, py + 1};
            if (RectIsEmpty(changed)) {
                changed = row;
            } else {
                changed.left = std::min(changed.left, row.left);
                changed.right = std::max(changed.right, row.right);
                changed.bottom = row.bottom;
            }
        }
        if (DcIsMono(*dst) && !RectIsEmpty(changed) && r != 0xCC) {
            // Raster operations on a mono bitmap keep it black and white.
            for (int py = changed.top; py < changed.bottom; ++py)
                for (int px = changed.left; px < changed.right; ++px)
                    ds.Row(py)[px] = MonoPixel(ds.Row(py)[px]);
        }
        DcAddDamage(*dst, changed);
    }
    return TRUE;
}

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
    if (width <= 0 || height <= 0) return width == 0 || height == 0 ? TRUE : FALSE;
    return StretchBlt(dst, x, y, width, height, src, srcX, srcY, width, height, rop);
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
    Dc* dc = DcGet(hdc);
    const IconImage* img = GdiIconImage(icon);
    if (!dc || !img || !dc->target.surface) return FALSE;
    const Surface& c = img->color;
    int ox = x + dc->target.originX, oy = y + dc->target.originY;
    RECT want{ox, oy, ox + c.width, oy + c.height};
    Surface& ds = *dc->target.surface;
    for (const RECT& clip : DcClip(*dc).Rects()) {
        RECT box = RectIntersection(want, clip);
        if (RectIsEmpty(box)) continue;
        for (int py = box.top; py < box.bottom; ++py) {
            uint32_t* drow = ds.Row(py);
            const uint32_t* srow = c.Row(py - oy);
            size_t maskRow = static_cast<size_t>(py - oy) * c.width;
            for (int px = box.left; px < box.right; ++px) {
                int ix = px - ox;
                // The mask keeps the screen; a coloured pixel under the mask inverts it.
                if (img->transparent[maskRow + ix])
                    drow[px] ^= srow[ix];
                else
                    drow[px] = srow[ix];
            }
        }
        DcAddDamage(*dc, box);
    }
    return TRUE;
}
