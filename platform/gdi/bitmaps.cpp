// Bitmaps: device-dependent bitmaps, device-independent bitmaps (1, 4, 8, 16, 24 and 32 bits),
// BMP resources. Every bitmap is held as a surface of 0x00RRGGBB pixels whatever its format; the
// format is kept for GetObject and for the mono conversions of BitBlt.
#include <cstring>

#include "gdi/bitmaps_private.h"
#include "gdi/gdi_private.h"
#include "kernel/resource.h"
#include "win16/user.h"

namespace {

// The side limit alone would allow 16384 x 16384, so SizeOk also applies the pixel limit: 16384 x
// 1024 is exactly at it and passes, 16384 x 1025 fails.
const int kMaxSide = 16384;
const long kMaxPixels = 16L << 20; // 64 MB of pixels at most per bitmap

// A DIB's height is negative for rows stored top-down; its rows are counted as a long, since the
// most negative int has no positive counterpart.
long DibRows(int h) {
    return h < 0 ? -static_cast<long>(h) : h;
}

bool SizeOk(int w, long h) {
    // The sides are tested first, so the product is taken of two numbers of at most 16384 and
    // stays within 2^28.
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide &&
           static_cast<long>(w) * h <= kMaxPixels;
}
const uint32_t kVga16[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                             0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                             0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

uint32_t Le32(const uint8_t* p) {
    // The top byte is made unsigned before its shift; as an int, a value of 128 or more would run
    // into the sign bit.
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Takes over the caller's pixels by move and hands the finished object to the GDI table, whose
// handle is returned.
HBITMAP AddBitmap(Surface&& s, int planes, int bitsPixel) {
    auto o = std::make_unique<GdiObject>();
    o->kind = ObjKind::Bitmap;
    o->surface = std::move(s);
    o->planes = planes;
    o->bitsPixel = bitsPixel;
    return GdiAddObject(std::move(o));
}

// One pixel of a packed row: index or colour, by depth.
uint32_t PackedPixel(const uint8_t* row, int x, int bpp, const std::vector<uint32_t>& palette) {
    // A palette may be shorter than the depth allows, so an index beyond its end gives black
    // instead of reading past it.
    auto lookup = [&](unsigned i) { return i < palette.size() ? palette[i] : 0u; };
    switch (bpp) {
    // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1.
    case 1: return lookup((row[x >> 3] >> (7 - (x & 7))) & 1);
    case 4: return lookup((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F);
    case 8: return lookup(row[x]);
    case 16: {
        uint16_t v = Le16(row + 2 * x); // 5-5-5
        uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        // Each 5-bit channel is stretched to 0..255, rounding down: 31 becomes 255 and 16 becomes
        // 131.
        return (r * 255 / 31) << 16 | (g * 255 / 31) << 8 | (b * 255 / 31);
    }
    case 24: return row[3 * x + 2] << 16 | row[3 * x + 1] << 8 | row[3 * x];
    case 32: return row[4 * x + 2] << 16 | row[4 * x + 1] << 8 | row[4 * x];
    default: return 0;
    }
}

bool DepthSupported(int bpp) {
    return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

} // namespace

bool DecodeDibPixels(const DibFormat& f, const uint8_t* bits, size_t bitsLen, Surface* out) {
    // All checks come before the Resize, so a refused bitmap leaves *out as it was.
    if (!bits || !SizeOk(f.width, DibRows(f.height)) || !DepthSupported(f.bpp) ||
        f.compression != BI_RGB)
        return false;
    const int h = static_cast<int>(DibRows(f.height));
    size_t stride = DibStride(f.width, f.bpp);
    if (bitsLen < stride * h) return false;
    out->Resize(f.width, h);
    for (int y = 0; y < h; ++y) {
        // Rows are stored bottom-up unless the height is negative.
        const uint8_t* row = bits + stride * (f.height < 0 ? y : h - 1 - y);
        uint32_t* dst = out->Row(y);
        for (int x = 0; x < f.width; ++x)
            dst[x] = PackedPixel(row, x, f.bpp, f.palette);
    }
    return true;
}

size_t DibStride(int width, int bpp) {
    // Rows are padded to 32 bits: 5 pixels of 24 bits are 120 bits, which take 16 bytes.
    return ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
}

bool ParseDibHeader(const uint8_t* p, size_t len, DibFormat* f, size_t* headerAndPalette) {
    if (len < 4) return false;
    uint32_t size = Le32(p);
    size_t colors;
    size_t entry;
    if (size == 12) { // the old core header: 16-bit sizes, 3-byte palette entries
        if (len < 12) return false;
        f->width = static_cast<int16_t>(Le16(p + 4));
        f->height = static_cast<int16_t>(Le16(p + 6));
        f->bpp = Le16(p + 10);
        f->compression = BI_RGB;
        colors = f->bpp <= 8 ? (1u << f->bpp) : 0;
        entry = 3;
    } else {
        // A header longer than 40 bytes is accepted as long as it fits; its extra fields are
        // ignored and the palette is looked for after them.
        if (size < 40 || len < size) return false;
        f->width = static_cast<int32_t>(Le32(p + 4));
        f->height = static_cast<int32_t>(Le32(p + 8));
        f->bpp = Le16(p + 14);
        f->compression = Le32(p + 16);
        uint32_t used = Le32(p + 32);
        // Up to 8 bits, a count of zero or one too large means the full table: at 4 bits, 0 and
        // 300 both give 16, while 10 gives 10. Deeper formats have a table only if the header
        // counts one, and it must still be skipped to reach the pixels.
        colors = f->bpp <= 8 ? (used && used < (1u << f->bpp) ? used : (1u << f->bpp)) : used;
        entry = 4;
    }
    if (colors > 256) return false;
    size_t need = size + colors * entry;
    if (len < need) return false;
    f->palette.resize(colors);
    for (size_t i = 0; i < colors; ++i) {
        const uint8_t* q = p + size + i * entry;
        // Entries are stored blue, green, red; the fourth byte of the longer kind is ignored, so
        // one loop serves both sizes.
        f->palette[i] = q[2] << 16 | q[1] << 8 | q[0];
    }
    *headerAndPalette = need;
    return true;
}

bool DecodeBmpFile(const uint8_t* data, size_t len, Surface* out, int* bpp) {
    if (!data || len < 14 + 12 || data[0] != 'B' || data[1] != 'M') return false;
    DibFormat f;
    size_t head;
    if (!ParseDibHeader(data + 14, len - 14, &f, &head)) return false;
    size_t off = Le32(data + 10);
    // The pixel offset counts from the start of the file. One that points into the headers or past
    // the end is replaced by the first byte after the palette: with a 40-byte header and 16
    // colours, 14 + 40 + 64 = 118. ParseDibHeader has shown that this lies within len, so the
    // subtraction below can't wrap.
    if (off < 14 + head || off > len) off = 14 + head;
    if (bpp) *bpp = f.bpp;
    return DecodeDibPixels(f, data + off, len - off, out);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    int bpp = static_cast<int>(planes) * static_cast<int>(bitsPerPixel);
    if (!SizeOk(width, height)) return 0;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return 0;
    Surface s(width, height, 0);
    if (bits) {
        // Device-dependent rows: top-down, padded to 16 bits; 1 is white in a mono bitmap.
        static const std::vector<uint32_t> mono{0x000000, 0xFFFFFF};
        static const std::vector<uint32_t> vga(kVga16, kVga16 + 16);
        std::vector<uint32_t> grey;
        // The first 16 indices take the fixed colours, the rest a grey of their own value: 200
        // becomes 0xC8C8C8. At 24 and 32 bits the table stays empty, as PackedPixel doesn't
        // consult it.
        if (bpp == 8) {
            grey.resize(256);
            for (int i = 0; i < 256; ++i)
                grey[i] = i < 16 ? kVga16[i] : i * 0x010101u;
        }
        const std::vector<uint32_t>& pal = bpp == 1 ? mono : bpp == 4 ? vga : grey;
        // Padding here is to 16 bits, so DibStride can't be used: 10 mono pixels take 2 bytes,
        // against 4 in a DIB. No length is passed in, so the caller must supply stride * height
        // bytes.
        size_t stride = ((static_cast<size_t>(width) * bpp + 15) / 16) * 2;
        const uint8_t* b = static_cast<const uint8_t*>(bits);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                s.Row(y)[x] = PackedPixel(b + stride * y, x, bpp, pal);
    }
    return AddBitmap(std::move(s), 1, bpp == 1 ? 1 : bpp);
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    Dc* d = DcGet(dc);
    if (!d || !SizeOk(width, height)) return 0;
    // As on the platform, a memory DC's device is its bitmap: a fresh memory DC (holding the
    // 1 x 1 mono default) makes mono bitmaps. Window DCs make colour ones.
    int bpp = DcIsMono(*d) ? 1 : 24;
    return AddBitmap(Surface(width, height, 0), 1, bpp);
}

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
    if (!header) return 0;
    int w = static_cast<int>(header->biWidth), h = static_cast<int>(header->biHeight);
    // The size comes from this header; without CBM_INIT, bits and info the bitmap simply stays
    // black.
    if (!SizeOk(w, DibRows(h))) return 0;
    Surface s(w, static_cast<int>(DibRows(h)), 0);
    if ((init & CBM_INIT) && bits && info) {
        const BITMAPINFOHEADER& ih = info->bmiHeader;
        DibFormat f;
        f.width = static_cast<int>(ih.biWidth);
        f.height = static_cast<int>(ih.biHeight);
        f.bpp = ih.biBitCount;
        f.compression = ih.biCompression;
        // Row counts are compared without their sign, so the two headers may differ in direction;
        // the sign in info decides how the rows are read.
        if (f.width != w || DibRows(f.height) != s.height) return 0;
        if (f.bpp <= 8) {
            size_t n = ih.biClrUsed && ih.biClrUsed < (1u << f.bpp) ? ih.biClrUsed : 1u << f.bpp;
            f.palette.resize(n);
            for (size_t i = 0; i < n; ++i) {
                const RGBQUAD& q = info->bmiColors[i];
                f.palette[i] = q.rgbRed << 16 | q.rgbGreen << 8 | q.rgbBlue;
            }
        }
        // The length is worked out from the format, not known from the caller, who must supply
        // that many bytes.
        size_t need = DibStride(f.width, f.bpp) * s.height;
        if (!DecodeDibPixels(f, static_cast<const uint8_t*>(bits), need, &s)) return 0;
    }
    return AddBitmap(std::move(s), 1, 24);
}

HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name) {
    if (!instance || !name) return 0;
    const ResEntry* e = ResFind(instance, RES_BITMAP, name);
    if (!e || !e->data) return 0;
    Surface s;
    int bpp = 0;
    // The resource must start with the 14-byte file header, since DecodeBmpFile looks for its "BM"
    // mark.
    if (!DecodeBmpFile(static_cast<const uint8_t*>(e->data), e->size, &s, &bpp)) return 0;
    return AddBitmap(std::move(s), 1, 24);
}

const Surface* GdiBitmapSurface(HBITMAP bitmap) {
    GdiObject* o = GdiGet(bitmap, ObjKind::Bitmap);
    // The pointer leads into the bitmap object itself, so it must not be kept beyond that object's
    // life.
    return o ? &o->surface : nullptr;
}
