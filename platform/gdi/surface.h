// A pixel buffer: what every window, memory bitmap and the screen are drawn into.
//
// Pixels are 0x00RRGGBB (the order X11 TrueColor visuals and PNG rows use), row-major, no padding.
// GDI draws into surfaces and knows nothing of the screen; display/ only copies them out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win16/base.h"

struct Surface {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    Surface() = default;
    Surface(int w, int h, uint32_t fill = 0) { Resize(w, h, fill); }
    void Resize(int w, int h, uint32_t fill = 0) {
        width = w > 0 ? w : 0;
        height = h > 0 ? h : 0;
        size_t count = static_cast<size_t>(width) * height;
        // A window that shrinks for good (minimised to its icon) gives its pixels back.
        if (count < pixels.capacity() / 2)
            std::vector<uint32_t>(count, fill).swap(pixels);
        else
            pixels.assign(count, fill);
    }
    uint32_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * width; }
    const uint32_t* Row(int y) const { return pixels.data() + static_cast<size_t>(y) * width; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    uint32_t At(int x, int y) const { return Contains(x, y) ? Row(y)[x] : 0; }
};

inline uint32_t PixelFromColorref(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF ColorrefFromPixel(uint32_t p) {
    return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

// Writes a PNG file of the surface (or of one rectangle of it), replacing a regular file whole
// (KernelReplaceFile). Returns false on any failure, with the reason in *why.
bool WriteSurfacePng(const Surface& s, const char* hostPath, std::string* why = nullptr);
