// PNG snapshots of surfaces, written with libpng.
#include <png.h>

#include <cstdio>
#include <vector>

#include "gdi/surface.h"

// Writes a surface as an 8-bit RGB PNG, one row at a time through a single reused buffer. An error
// inside libpng jumps back to the setjmp with ok still false, so success and failure share the
// cleanup below. True means that encoding and closing both succeeded; otherwise the partial output
// is removed.
bool WriteSurfacePng(const Surface& s, const char* hostPath) {
    if (!hostPath || s.width <= 0 || s.height <= 0) return false;
    FILE* f = std::fopen(hostPath, "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Built before setjmp, so a longjmp does not skip its destructor.
    std::vector<png_byte> row(static_cast<size_t>(s.width) * 3);
    volatile bool ok = false; // survives a longjmp from libpng
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_set_IHDR(png, info, s.width, s.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < s.height; ++y) {
            const uint32_t* src = s.Row(y);
            for (int x = 0; x < s.width; ++x) {
                // Shifts give R, G, B order on any host: 0x123456 becomes bytes 12, 34, 56 in hex,
                // and the top byte is dropped.
                row[3 * x] = static_cast<png_byte>(src[x] >> 16);
                row[3 * x + 1] = static_cast<png_byte>(src[x] >> 8);
                row[3 * x + 2] = static_cast<png_byte>(src[x]);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // A failed close (a full disk) is a failed write too.
    if (std::fclose(f) != 0) ok = false;
    if (!ok) std::remove(hostPath);
    return ok;
}
