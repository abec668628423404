// PNG snapshots of surfaces, written with libpng into a new file that replaces the old whole.
#include <png.h>

#include <cstdio>
#include <unistd.h>
#include <vector>

#include "gdi/surface.h"
#include "kernel/kernel_internal.h"

namespace {

bool WritePng(const Surface& s, FILE* f) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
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
    return ok;
}

} // namespace

bool WriteSurfacePng(const Surface& s, const char* hostPath, std::string* why) {
    if (!hostPath || s.width <= 0 || s.height <= 0) {
        if (why) *why = "there is no picture";
        return false;
    }
    return KernelReplaceFile(
        hostPath,
        [&](int fd) {
            // The stream has a descriptor of its own: the file's is flushed and closed after it.
            int own = dup(fd);
            FILE* f = own >= 0 ? fdopen(own, "wb") : nullptr;
            if (!f) {
                if (own >= 0) close(own);
                return false;
            }
            bool ok = WritePng(s, f);
            // A failed close (a full disk) is a failed write too.
            return std::fclose(f) == 0 && ok;
        },
        why);
}
