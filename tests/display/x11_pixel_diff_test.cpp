// The comparison of a repainted window with the pixels last sent, each build of it (AVX2 where this
// processor has it, and SSE2) against a plain pixel-by-pixel comparison: the bounds found and the
// copy left behind, on rows that do and do not divide into vectors, the icon's width among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "display/x11/x11_pixel_diff.h"

namespace {

// One implementation under test; the name only labels failure messages.
struct Build {
    const char* name;
    x11::pixel_diff::DiffFn fn;
};

TEST(X11PixelDiffTest, EachBuildFindsThePlainComparisonsBoundsAndTakesThePixels) {
    std::vector<Build> builds;
#if defined(__x86_64__)
    builds.push_back({"SSE2", x11::pixel_diff::DiffSse2});
    // Calling the AVX2 build on a processor without it would stop the test with an illegal
    // instruction.
    if (__builtin_cpu_supports("avx2")) builds.push_back({"AVX2", x11::pixel_diff::DiffAvx2});
#else
    builds.push_back({"chosen", x11::pixel_diff::TakeChanges});
#endif
    // The fixed seed repeats the same sequence every run, so a round number in a failure can be
    // reproduced.
    std::mt19937 random(19);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 20000; ++round) {
        const int w = 1 + below(90), h = 1 + below(6);
        std::vector<uint32_t> src(static_cast<size_t>(w) * h);
        for (uint32_t& p : src)
            p = static_cast<uint32_t>(below(3));
        const std::vector<uint32_t> sent = src;
        // Zero to four hits anywhere in the window, inside the rectangle or not. The XOR value is
        // never 0, so a single hit always alters its pixel, though a second on the same pixel can
        // undo it.
        for (int c = below(5); c > 0; --c)
            src[static_cast<size_t>(below(w * h))] ^= 1 + static_cast<uint32_t>(below(5));
        RECT r{below(w), below(h), 0, 0};
        // Never empty and never past the edge: with w = 10 and left = 7, right falls in 8 to 10.
        r.right = r.left + 1 + below(w - r.left);
        r.bottom = r.top + 1 + below(h - r.top);
        if (round % 5 == 0 && w >= 32) r.left = below(w - 31), r.right = r.left + 32; // an icon
        // Left and right start at opposite ends so min and max can close in; a negative top means
        // no difference yet.
        RECT want{r.right, -1, r.left, -1};
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (src[static_cast<size_t>(y) * w + x] != sent[static_cast<size_t>(y) * w + x]) {
                    want = RECT{std::min<int>(want.left, x), want.top < 0 ? y : want.top,
                                std::max<int>(want.right, x + 1), y + 1};
                }
        if (want.top < 0) want = RECT{0, 0, 0, 0};
        for (const Build& b : builds) {
            // Each build overwrites its copy, so a shared one would show the next build no
            // differences.
            std::vector<uint32_t> kept = sent;
            // Both pointers start at column 0 of row r.top, while r and the returned bounds stay
            // in window coordinates.
            const size_t top = static_cast<size_t>(r.top) * w;
            RECT got = b.fn(src.data() + top, static_cast<size_t>(w), kept.data() + top,
                            static_cast<size_t>(w), r);
            ASSERT_TRUE(got.left == want.left && got.top == want.top && got.right == want.right &&
                        got.bottom == want.bottom)
                << b.name << ", round " << round << ": " << w << " x " << h << ", rect " << r.left
                << "," << r.top << " - " << r.right << "," << r.bottom;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const size_t i = static_cast<size_t>(y) * w + x;
                    bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                    // Changes outside the rectangle must not be copied, which exposes a vector
                    // write that overruns its edges.
                    ASSERT_EQ(kept[i], inside ? src[i] : sent[i])
                        << b.name << ", round " << round << ", pixel " << x << "," << y;
                }
        }
    }
}

} // namespace
