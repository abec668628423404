// Icons: ICO resources (colour image plus AND mask), the system's stock icons drawn in code,
// and the icon table. Icons from LoadIcon are shared, as on the platform: loading the same
// resource again gives the same handle, and DestroyIcon leaves shared icons alone.
#include <cmath>
#include <cstring>
#include <map>

#include "gdi/bitmaps_private.h"
#include "gdi/gdi_private.h"
#include "kernel/resource.h"
#include "win16/user.h"

namespace {

struct IconTable {
    HandleTable<GdiIcon> table{1};
    std::map<const void*, uint16_t> byResource;
    uint16_t stock[5] = {};
};

IconTable& Icons() {
    static IconTable icons;
    return icons;
}

uint32_t Le32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// One image of an ICO file: its DIB header holds twice the height (colour rows, then mask rows).
bool DecodeIconImage(const uint8_t* p, size_t len, IconImage* out) {
    DibFormat f;
    size_t head;
    if (!ParseDibHeader(p, len, &f, &head)) return false;
    int h = f.height / 2;
    if (h <= 0) return false;
    f.height = h;
    size_t colorBytes = DibStride(f.width, f.bpp) * h;
    if (!DecodeDibPixels(f, p + head, len - head, &out->color)) return false;
    out->transparent.assign(static_cast<size_t>(f.width) * h, false);
    size_t maskStride = DibStride(f.width, 1);
    if (len - head - colorBytes < maskStride * h) return true; // no mask: all opaque
    const uint8_t* mask = p + head + colorBytes;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = mask + maskStride * (h - 1 - y);
        for (int x = 0; x < f.width; ++x)
            out->transparent[static_cast<size_t>(y) * f.width + x] =
                (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
    return true;
}

// The image to use: 32 x 32 in 16 colours if there is one, else 32 x 32 at any depth, else the
// largest.
bool DecodeIcoFile(const uint8_t* data, size_t len, IconImage* out) {
    if (!data || len < 6 || Le16(data) != 0 || Le16(data + 2) != 1) return false;
    int count = Le16(data + 4);
    if (len < 6 + 16 * static_cast<size_t>(count)) return false;
    int best = -1, bestScore = -1;
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = data + 6 + 16 * i;
        int w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
        size_t size = Le32(e + 8), off = Le32(e + 12);
        if (off >= len || size > len - off || size < 40) continue;
        int bpp = Le16(data + off + 14);
        int score = w * h;
        if (w == 32 && h == 32) score = 1 << 20 | (bpp == 4 ? 1 << 19 : 0) | bpp;
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    if (best < 0) return false;
    const uint8_t* e = data + 6 + 16 * best;
    return DecodeIconImage(data + Le32(e + 12), Le32(e + 8), out);
}

// ---- Stock icons ------------------------------------------------------------------------------

const uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0xFF0000, kDarkRed = 0x800000,
               kYellow = 0xFFFF00, kBlue = 0x0000FF, kNavy = 0x000080, kGray = 0x808080;

struct Canvas {
    IconImage img;
    Canvas() {
        img.color.Resize(32, 32, 0);
        img.transparent.assign(32 * 32, true);
    }
    void Put(int x, int y, uint32_t c) {
        if (x < 0 || y < 0 || x >= 32 || y >= 32) return;
        img.color.Row(y)[x] = c;
        img.transparent[y * 32 + x] = false;
    }
    // A disc centred in the icon: fill inside radius r, a ring of `ring` colour at its edge.
    void Disc(double r, uint32_t fill, uint32_t ring) {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                double d = std::hypot(x - 15.5, y - 15.5);
                if (d <= r) Put(x, y, d > r - 1.5 ? ring : fill);
            }
    }
    // A small pixel map: 'X' is `c`, anything else is left alone.
    void Glyph(const char* const* rows, int n, int x0, int y0, uint32_t c) {
        for (int y = 0; y < n; ++y)
            for (int x = 0; rows[y][x]; ++x)
                if (rows[y][x] == 'X') Put(x0 + x, y0 + y, c);
    }
};

const char* const kQuestion[] = {
    "..XXXXXX..", ".XXXXXXXX.", "XXX....XXX", "XXX....XXX", ".......XXX",
    "......XXX.", ".....XXX..", "....XXX...", "....XXX...", "....XXX...",
    "..........", "....XXX...", "....XXX...",
};
const char* const kBang[] = {
    "XXX", "XXX", "XXX", "XXX", "XXX", "XXX", "XXX", "XXX", "...", "XXX", "XXX",
};
const char* const kInfo[] = {
    ".XXX.", ".XXX.", ".....", "XXXX.", ".XXX.", ".XXX.",
    ".XXX.", ".XXX.", ".XXX.", ".XXX.", ".XXX.", "XXXXX",
};

IconImage StockHand() {
    Canvas c;
    c.Disc(15, kRed, kDarkRed);
    // A white cross of two thick diagonals.
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 24; ++x) {
            double dx = x - 15.5, dy = y - 15.5;
            if (std::fabs(dx - dy) <= 1.5 || std::fabs(dx + dy) <= 1.5) c.Put(x, y, kWhite);
        }
    return c.img;
}

IconImage StockQuestion() {
    Canvas c;
    c.Disc(15, kWhite, kBlack);
    c.Glyph(kQuestion, 13, 11, 9, kBlue);
    return c.img;
}

IconImage StockExclamation() {
    Canvas c;
    // A yellow triangle with a black edge, apex at the top.
    for (int y = 2; y < 30; ++y)
        for (int x = 0; x < 32; ++x) {
            double half = (y - 1) * 15.0 / 28.0, d = std::fabs(x - 15.5);
            if (d <= half) c.Put(x, y, (d > half - 1.5 || y >= 28) ? kBlack : kYellow);
        }
    c.Glyph(kBang, 11, 14, 12, kBlack);
    return c.img;
}

IconImage StockAsterisk() {
    Canvas c;
    c.Disc(15, kWhite, kNavy);
    c.Glyph(kInfo, 12, 14, 9, kBlue);
    return c.img;
}

IconImage StockApplication() {
    Canvas c;
    // A small window: black frame, blue caption, white client area.
    for (int y = 3; y < 29; ++y)
        for (int x = 2; x < 30; ++x) {
            bool edge = x == 2 || x == 29 || y == 3 || y == 28;
            c.Put(x, y, edge ? kBlack : y < 8 ? kBlue : kWhite);
        }
    for (int x = 3; x < 29; ++x)
        c.Put(x, 8, kGray);
    return c.img;
}

uint16_t AddIcon(IconImage&& img) {
    auto icon = std::make_unique<GdiIcon>();
    icon->image = std::move(img);
    return Icons().table.Add(std::move(icon));
}

HICON StockIcon(LPCSTR name) {
    if (!IS_INTRESOURCE(name)) return 0;
    int id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
    int slot = id - 32512;
    if (slot < 0 || slot > 4) return 0;
    IconTable& t = Icons();
    if (!t.stock[slot]) {
        static IconImage (*const make[5])() = {StockApplication, StockHand, StockQuestion,
                                               StockExclamation, StockAsterisk};
        t.stock[slot] = AddIcon(make[slot]());
    }
    return t.stock[slot];
}

} // namespace

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
    if (!name) return 0;
    if (!instance) return StockIcon(name);
    const ResEntry* e = ResFind(instance, RES_ICON, name);
    if (!e || !e->data) return 0;
    IconTable& t = Icons();
    auto it = t.byResource.find(e->data);
    if (it != t.byResource.end()) return it->second;
    IconImage img;
    if (!DecodeIcoFile(static_cast<const uint8_t*>(e->data), e->size, &img)) return 0;
    uint16_t h = AddIcon(std::move(img));
    if (h) t.byResource[e->data] = h;
    return h;
}

BOOL DestroyIcon(HICON icon) {
    // Every icon here is shared (stock or from a resource), so there is nothing to free.
    return Icons().table.Get(icon) ? TRUE : FALSE;
}

const IconImage* GdiIconImage(HICON icon) {
    GdiIcon* i = Icons().table.Get(icon);
    return i ? &i->image : nullptr;
}
