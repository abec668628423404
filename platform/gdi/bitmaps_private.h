// Decoding of device-independent bitmaps, shared by bitmaps and icons.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gdi/surface.h"

struct DibFormat {
    int width = 0;
    int height = 0; // negative: rows stored top-down
    int bpp = 0;
    uint32_t compression = 0;
    std::vector<uint32_t> palette; // 0x00RRGGBB
};

size_t DibStride(int width, int bpp);
// A header (core or info, at `p`, `len` bytes available) and its colour table. Sets the byte
// count of both. False when anything would be read past `len`.
bool ParseDibHeader(const uint8_t* p, size_t len, DibFormat* f, size_t* headerAndPalette);
// The pixel rows into *out; false for an unsupported format or too few bytes.
bool DecodeDibPixels(const DibFormat& f, const uint8_t* bits, size_t bitsLen, Surface* out);
// A whole BMP file (file header first).
bool DecodeBmpFile(const uint8_t* data, size_t len, Surface* out, int* bpp);
