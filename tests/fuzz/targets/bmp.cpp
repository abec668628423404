// The BMP decoder behind LoadBitmap and the DIB path of CreateDIBitmap, on random bytes: a
// decoded bitmap has the size its header gives, and nothing is read past the data.
#include <cstring>
#include <vector>

#include "fuzz_common.h"
#include "gdi/bitmaps_private.h"
#include "gdi/gdi_internal.h"
#include "kernel/resource.h"
#include "win16.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A private copy of exactly `size` bytes, so that ASan sees any read past its end.
    std::vector<uint8_t> bytes(data, data + size);
    const uint8_t* p = size ? bytes.data() : nullptr;

    Surface decoded;
    int bpp = 0;
    if (DecodeBmpFile(p, size, &decoded, &bpp)) FUZZ_CHECK(decoded.width > 0 && decoded.height > 0);

    static const ResEntry entryTemplate{RES_BITMAP, "FUZZ", 0, nullptr, 0};
    ResEntry entry = entryTemplate;
    entry.data = p;
    entry.size = size;
    ResourceModule module{&entry, 1, nullptr, 0};
    ResBindModule(7, &module);
    int before = GdiLiveObjectCount();
    HBITMAP bitmap = LoadBitmap(7, "fuzz");
    if (bitmap) {
        BITMAP info;
        FUZZ_CHECK(GetObject(bitmap, sizeof info, &info) > 0);
        FUZZ_CHECK(info.bmWidth == decoded.width && info.bmHeight == decoded.height);
        FUZZ_CHECK(DeleteObject(bitmap));
    }
    ResBindModule(7, nullptr);

    // CreateDIBitmap with a header taken from the first bytes, a full colour table and as many
    // bits as the header claims (the caller's promise), the rest of the input first.
    if (size >= 16) {
        auto word = [&](size_t at) { return uint16_t(p[at] | p[at + 1] << 8); };
        std::vector<uint8_t> infoBytes(sizeof(BITMAPINFO) + 255 * sizeof(RGBQUAD));
        auto* info = reinterpret_cast<BITMAPINFO*>(infoBytes.data());
        BITMAPINFOHEADER& h = info->bmiHeader;
        h.biSize = 40;
        h.biWidth = int16_t(word(0));
        h.biHeight = int16_t(word(2));
        h.biPlanes = 1;
        h.biBitCount = word(4) % 40;
        h.biCompression = p[6] % 4 == 0 ? BI_RGB : p[6];
        h.biClrUsed = word(7) % 300;
        std::memcpy(info->bmiColors, p, std::min<size_t>(size, 256 * sizeof(RGBQUAD)));
        long rows = h.biHeight < 0 ? -long(h.biHeight) : long(h.biHeight);
        size_t need = h.biWidth > 0 ? DibStride(int(h.biWidth), h.biBitCount) * size_t(rows) : 0;
        if (need <= (1u << 20)) {
            std::vector<uint8_t> bits(need);
            if (need) std::memcpy(bits.data(), p + 16, std::min(need, size - 16));
            HBITMAP dib =
                CreateDIBitmap(0, &h, CBM_INIT, need ? bits.data() : nullptr, info, DIB_RGB_COLORS);
            if (dib) FUZZ_CHECK(DeleteObject(dib));
        }
    }
    FUZZ_CHECK(GdiLiveObjectCount() == before);
    return 0;
}
