// A small surface with a window DC on it, and pictures of pixels as text for exact checks.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "gdi/gdi_internal.h"
#include "win16.h"

// Background of every test surface: a colour no stock object has.
const uint32_t kBack = 0x336699;
// Letters for the colours tests draw with.
inline const std::map<uint32_t, char> kLegend = {{0x000000, 'K'}, {0xFFFFFF, 'W'}, {0xC0C0C0, 'L'},
                                                 {0x808080, 'G'}, {0xFF0000, 'R'}, {0x00FF00, 'N'},
                                                 {0x0000FF, 'B'}, {0xFFFF00, 'Y'}, {0xCC9966, 'X'}};

// The bounds of the pixels of `s` that are not `background`; empty when there are none.
inline RECT InkBounds(const Surface& s, uint32_t background) {
    RECT r{s.width, s.height, 0, 0};
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (s.At(x, y) != background) {
                r.left = std::min(r.left, x);
                r.top = std::min(r.top, y);
                r.right = std::max(r.right, x + 1);
                r.bottom = std::max(r.bottom, y + 1);
            }
    return r.right == 0 ? RECT{0, 0, 0, 0} : r;
}

class GdiFixture : public ::testing::Test {
  protected:
    Surface surface{24, 16, kBack};
    HDC dc = 0;
    int objectsBefore = 0;
    int dcsBefore = 0;

    void SetUp() override {
        dcsBefore = GdiLiveDcCount();
        Attach(0, 0, RECT{0, 0, surface.width, surface.height});
    }
    void TearDown() override {
        if (dc) {
            EXPECT_TRUE(GdiDeleteTargetDC(dc));
        }
        EXPECT_EQ(GdiLiveObjectCount(), objectsBefore) << "a GDI object leaked";
        EXPECT_EQ(GdiLiveDcCount(), dcsBefore) << "a DC leaked";
    }
    // (Re)makes the DC with a device origin and a clip in surface coordinates.
    void Attach(int ox, int oy, const RECT& clip) {
        if (dc) GdiDeleteTargetDC(dc);
        DcTarget t;
        t.surface = &surface;
        t.originX = ox;
        t.originY = oy;
        t.clip = Region(clip);
        dc = GdiCreateTargetDC(t);
        ASSERT_NE(dc, 0);
        objectsBefore = GdiLiveObjectCount();
    }

    int ChangedPixels() const {
        int n = 0;
        for (uint32_t p : surface.pixels)
            n += p != kBack;
        return n;
    }
    // Rows of the surface's rectangle as characters: '.' the background, and one letter per
    // colour from `legend`; '?' for any other colour.
    std::string Picture(int x0, int y0, int x1, int y1,
                        const std::map<uint32_t, char>& legend = kLegend) const {
        std::string out;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                uint32_t p = surface.At(x, y);
                auto it = legend.find(p);
                out += p == kBack ? '.' : it != legend.end() ? it->second : '?';
            }
            out += '\n';
        }
        return out;
    }
};

// "row\nrow\n" from a list of rows, so expected pictures read as pictures.
inline std::string Rows(std::initializer_list<const char*> rows) {
    std::string s;
    for (const char* r : rows) {
        s += r;
        s += '\n';
    }
    return s;
}
