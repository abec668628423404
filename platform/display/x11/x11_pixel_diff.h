// How a repainted window's pixels differ from those last sent (X11Display::TakeChanges): the
// bounds of the change, found a vector of pixels at a time. Kept apart so that the tests can run
// each build against a plain comparison.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "gdi/lane_bounds.h"
#include "win16/base.h"

namespace x11::pixel_diff {

// The comparison of a repainted icon with what was sent, a vector of pixels at a time (a call of
// memcmp for each row of 32 pixels costs more than the compare). Built for AVX2 (8 pixels a
// compare) where the processor has it, SSE2 (4) otherwise, and one pixel at a time elsewhere.
#if defined(__x86_64__)
struct Sse2Lanes {
    static constexpr int kLanes = 4;
    // Bit i is set where pixel i of a and b is the same.
    static unsigned SameMask(const uint32_t* a, const uint32_t* b) {
        __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
        __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
        return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(va, vb))));
    }
    static bool SameSpan(const uint32_t* a, const uint32_t* b, int n) {
        __m128i acc = _mm_setzero_si128();
        int i = 0;
        for (; i + kLanes <= n; i += kLanes)
            acc = _mm_or_si128(
                acc, _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i))));
        uint32_t tail = 0;
        for (; i < n; ++i)
            tail |= a[i] ^ b[i];
        return tail == 0 && _mm_movemask_epi8(_mm_cmpeq_epi32(acc, _mm_setzero_si128())) == 0xFFFF;
    }
    static void Copy(uint32_t* to, const uint32_t* from, int n) {
        std::memcpy(to, from, static_cast<size_t>(n) * 4);
    }
};

struct Avx2Lanes {
    static constexpr int kLanes = 8;
    using Vector = __m256i;
    __attribute__((target("avx2"))) static unsigned SameMask(const uint32_t* a, const uint32_t* b) {
        __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
        __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
        return static_cast<unsigned>(
            _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(va, vb))));
    }
    __attribute__((target("avx2"))) static __m256i Load(const uint32_t* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    // Lanes 0 to n - 1 set (n below 8).
    __attribute__((target("avx2"))) static __m256i FirstLanes(int n) {
        return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    }
    __attribute__((target("avx2"))) static __m256i Xor(const uint32_t* a, const uint32_t* b) {
        return _mm256_xor_si256(Load(a), Load(b));
    }
    // Four vectors a step: an icon's row is one step.
    __attribute__((target("avx2"))) static bool SameSpan(const uint32_t* a, const uint32_t* b,
                                                         int n) {
        __m256i acc = _mm256_setzero_si256();
        int i = 0;
        for (; i + 4 * kLanes <= n; i += 4 * kLanes)
            acc = _mm256_or_si256(
                acc, _mm256_or_si256(_mm256_or_si256(Xor(a + i, b + i), Xor(a + i + 8, b + i + 8)),
                                     _mm256_or_si256(Xor(a + i + 16, b + i + 16),
                                                     Xor(a + i + 24, b + i + 24))));
        for (; i + kLanes <= n; i += kLanes)
            acc = _mm256_or_si256(acc, Xor(a + i, b + i));
        // The last pixels: the last vector again, overlapping, or fewer than a vector, masked
        // (the lanes left out read nothing); no pixel-by-pixel tail.
        if (i < n && n >= kLanes) {
            acc = _mm256_or_si256(acc, Xor(a + n - kLanes, b + n - kLanes));
        } else if (i < n) {
            const __m256i m = FirstLanes(n);
            acc = _mm256_xor_si256(_mm256_maskload_epi32(reinterpret_cast<const int*>(a), m),
                                   _mm256_maskload_epi32(reinterpret_cast<const int*>(b), m));
        }
        return _mm256_testz_si256(acc, acc);
    }
    __attribute__((target("avx2"))) static uint32_t SameOf(__m256i x) {
        return static_cast<uint32_t>(
            _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(x, _mm256_setzero_si256()))));
    }
    // A row of the pixels of `lanes` (bit i for pixel i) among the first 8 * kVectors from `from`,
    // which may all be read: the mask of those that differ from `to`'s, and when any does, they are
    // copied there; each pixel loaded once. `masks` are the lanes as vectors (LaneMasks).
    template <int kVectors>
    __attribute__((target("avx2"))) static uint32_t TakeLanes(const uint32_t* from, uint32_t* to,
                                                              const __m256i* masks) {
        __m256i a[kVectors], x[kVectors];
        __m256i any = _mm256_setzero_si256();
        for (int k = 0; k < kVectors; ++k) {
            a[k] = Load(from + 8 * k);
            x[k] = _mm256_and_si256(_mm256_xor_si256(a[k], Load(to + 8 * k)), masks[k]);
            any = _mm256_or_si256(any, x[k]);
        }
        if (_mm256_testz_si256(any, any)) return 0;
        uint32_t same = 0;
        for (int k = 0; k < kVectors; ++k) {
            _mm256_maskstore_epi32(reinterpret_cast<int*>(to + 8 * k), masks[k], a[k]);
            same |= SameOf(x[k]) << (8 * k);
        }
        return ~same & static_cast<uint32_t>((uint64_t{1} << (8 * kVectors)) - 1);
    }
    __attribute__((target("avx2"))) static void LaneMasks(uint32_t lanes, __m256i* masks) {
        const __m256i bit = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
        for (int k = 0; k < 4; ++k) {
            const __m256i b = _mm256_set1_epi32(static_cast<int>(lanes >> (8 * k) & 0xFF));
            masks[k] = _mm256_cmpeq_epi32(_mm256_and_si256(b, bit), bit);
        }
    }
    __attribute__((target("avx2"))) static void Copy(uint32_t* to, const uint32_t* from, int n) {
        auto put = [](uint32_t * d, __m256i v) __attribute__((target("avx2"))) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), v);
        };
        int i = 0;
        for (; i + 4 * kLanes <= n; i += 4 * kLanes) {
            __m256i v0 = Load(from + i), v1 = Load(from + i + 8), v2 = Load(from + i + 16),
                    v3 = Load(from + i + 24);
            put(to + i, v0), put(to + i + 8, v1), put(to + i + 16, v2), put(to + i + 24, v3);
        }
        for (; i + kLanes <= n; i += kLanes)
            put(to + i, Load(from + i));
        if (i < n && n >= kLanes) { // as SameSpan's last pixels
            put(to + n - kLanes, Load(from + n - kLanes));
        } else if (i < n) {
            const __m256i m = FirstLanes(n);
            _mm256_maskstore_epi32(reinterpret_cast<int*>(to), m,
                                   _mm256_maskload_epi32(reinterpret_cast<const int*>(from), m));
        }
    }
};
#endif

// The first x in [from, to) where a and b differ; `to` if none. The last compare may read up to
// `limit`, past `to` (the lanes beyond it do not count).
template <class L>
inline int FirstDiff(const uint32_t* a, const uint32_t* b, int from, int to, int limit) {
    constexpr unsigned kAll = (1u << L::kLanes) - 1;
    int x = from;
    for (; x + L::kLanes <= to; x += L::kLanes)
        if (unsigned same = L::SameMask(a + x, b + x); same != kAll)
            return x + __builtin_ctz(~same);
    if (x == to) return to;
    if (x + L::kLanes <= limit) {
        unsigned d = ~L::SameMask(a + x, b + x) & ((1u << (to - x)) - 1);
        return d ? x + __builtin_ctz(d) : to;
    }
    for (; x < to; ++x)
        if (a[x] != b[x]) return x;
    return to;
}

// One past the last x in [from, to) where a and b differ; `from` if none. The last compare may
// read down to `limit`, before `from` (the lanes below it do not count).
template <class L>
inline int EndOfDiff(const uint32_t* a, const uint32_t* b, int from, int to, int limit) {
    constexpr unsigned kAll = (1u << L::kLanes) - 1;
    int x = to;
    for (; x - L::kLanes >= from; x -= L::kLanes)
        if (unsigned same = L::SameMask(a + x - L::kLanes, b + x - L::kLanes); same != kAll)
            return x - L::kLanes + 32 - __builtin_clz(~same & kAll);
    if (x == from) return from;
    if (x - L::kLanes >= limit) {
        unsigned d = ~L::SameMask(a + x - L::kLanes, b + x - L::kLanes) & kAll &
                     ~((1u << (L::kLanes - (x - from))) - 1);
        return d ? x - L::kLanes + 32 - __builtin_clz(d) : from;
    }
    for (; x > from; --x)
        if (a[x - 1] != b[x - 1]) return x;
    return from;
}

// What TakeChanges finds over rows of kWidth (8, 16 or 32) pixels from `from`, each in one step:
// compared, its changes' ends found and copied from the same loads; only the pixels of the lanes
// of `masks` (LaneMasks) count and are copied.
template <class L, int kWidth>
inline RECT TakeRows(const uint32_t* src, size_t srcStride, uint32_t* kept, size_t keptStride,
                     const RECT& r, int from, const typename L::Vector* masks) {
    LaneBounds bounds(from);
    for (int y = r.top; y < r.bottom; ++y, src += srcStride, kept += keptStride)
        bounds.AddRow(y, L::template TakeLanes<kWidth / L::kLanes>(src + from, kept + from, masks));
    return bounds.Bounds();
}

// What TakeChanges finds (see there), over rows of `src` and `kept` with their strides. A row is
// compared whole first (most rows of a repainted icon are the same); once a changed row set the
// bounds, a later one is searched only where it could widen them. A changed row is copied whole
// within r: its pixels outside the bounds are the same already. kWidth, when given, is r's width.
template <class L, int kWidth = 0>
inline RECT DiffAndTake(const uint32_t* src, size_t srcStride, uint32_t* kept, size_t keptStride,
                        const RECT& r) {
    const int x0 = r.left, x1 = kWidth ? r.left + kWidth : r.right;
    constexpr bool kOneMask = kWidth > 0 && kWidth <= 32 && kWidth % L::kLanes == 0;
    int left = x1, top = -1, right = x0, bottom = -1;
    for (int y = r.top; y < r.bottom; ++y, src += srcStride, kept += keptStride) {
        if constexpr (!kOneMask) {
            if (top >= 0) {
                // Bounds set by an earlier row (a text's changed digit): each side of them is
                // compared whole and searched only where it differs, and what is between them
                // compared and copied, so that the row is read about once.
                const bool outLeft = left > x0 && !L::SameSpan(src + x0, kept + x0, left - x0);
                const bool outRight =
                    right < x1 && !L::SameSpan(src + right, kept + right, x1 - right);
                if (!outLeft && !outRight && L::SameSpan(src + left, kept + left, right - left))
                    continue;
                bottom = y + 1;
                if (outLeft) left = FirstDiff<L>(src, kept, x0, left, x1);
                if (outRight) right = EndOfDiff<L>(src, kept, right, x1, x0);
                L::Copy(kept + left, src + left, right - left); // the same outside the bounds
                continue;
            }
        }
        if (L::SameSpan(src + x0, kept + x0, x1 - x0)) continue;
        if (top < 0) top = y;
        bottom = y + 1;
        if constexpr (kOneMask) {
            // A row known to fit one mask: its ends come from the mask of the whole row.
            uint32_t same = 0;
            for (int i = 0; i < kWidth; i += L::kLanes)
                same |= L::SameMask(src + x0 + i, kept + x0 + i) << i;
            const uint32_t diff = ~same & (kWidth == 32 ? ~0u : (1u << kWidth) - 1);
            left = std::min(left, x0 + __builtin_ctz(diff));
            right = std::max(right, x0 + 32 - __builtin_clz(diff));
        } else {
            if (left > x0) left = FirstDiff<L>(src, kept, x0, left, x1);
            if (right < x1) right = EndOfDiff<L>(src, kept, right, x1, x0);
        }
        L::Copy(kept + x0, src + x0, x1 - x0);
    }
    return top < 0 ? RECT{0, 0, 0, 0} : RECT{left, top, right, bottom};
}

// What TakeChanges finds over a rectangle at most 32 pixels wide, where its rows (`rows` pixels
// to read) hold the 8, 16 or 32 pixels it fits in from `from`: r's left or, near the rows' end,
// further left. A row in one step, the lanes outside r left out of the compare and the copy; the
// icon's changed digits mostly fit 8 pixels, a vector.
inline int NarrowStep(int width) {
    return width <= 8 ? 8 : width <= 16 ? 16 : 32;
}
template <class L>
inline RECT DiffAndTakeNarrow(const uint32_t* src, size_t srcStride, uint32_t* kept,
                              size_t keptStride, const RECT& r, int rows) {
    const int step = NarrowStep(r.right - r.left);
    const LaneWindow window = LaneWindowOf(r, step, rows);
    const int from = window.from;
    typename L::Vector masks[4];
    L::LaneMasks(window.lanes, masks);
    if (step == 8) return TakeRows<L, 8>(src, srcStride, kept, keptStride, r, from, masks);
    if (step == 16) return TakeRows<L, 16>(src, srcStride, kept, keptStride, r, from, masks);
    return TakeRows<L, 32>(src, srcStride, kept, keptStride, r, from, masks);
}

// Each build with its lanes' helpers inlined into it (flatten), so that the AVX2 instructions
// stay inside the function built for them. A change at most as wide as the icon (32 pixels) takes
// a row in one step: with AVX2 (masked loads) wherever its rows hold the 8, 16 or 32 pixels it
// fits in, with SSE2 where it is exactly the icon's width.
inline constexpr int kIconWidth = 32;
using DiffFn = RECT (*)(const uint32_t*, size_t, uint32_t*, size_t, const RECT&);
#if defined(__x86_64__)
__attribute__((target("avx2"), flatten)) inline RECT
DiffAvx2(const uint32_t* src, size_t srcStride, uint32_t* kept, size_t keptStride, const RECT& r) {
    // The icon, or the digits of the icon or the face, where both rows hold the vectors they
    // fit in.
    const int rows = static_cast<int>(std::min(srcStride, keptStride));
    const int width = r.right - r.left;
    if (width <= kIconWidth && rows >= NarrowStep(width))
        return DiffAndTakeNarrow<Avx2Lanes>(src, srcStride, kept, keptStride, r, rows);
    return DiffAndTake<Avx2Lanes>(src, srcStride, kept, keptStride, r);
}
__attribute__((flatten)) inline RECT DiffSse2(const uint32_t* src, size_t srcStride, uint32_t* kept,
                                              size_t keptStride, const RECT& r) {
    if (r.right - r.left == kIconWidth)
        return DiffAndTake<Sse2Lanes, kIconWidth>(src, srcStride, kept, keptStride, r);
    return DiffAndTake<Sse2Lanes>(src, srcStride, kept, keptStride, r);
}
inline DiffFn ChooseDiff() {
    __builtin_cpu_init(); // this runs among the constructors
    return __builtin_cpu_supports("avx2") ? DiffAvx2 : DiffSse2;
}
#else
struct OneLane {
    static constexpr int kLanes = 1;
    static unsigned SameMask(const uint32_t* a, const uint32_t* b) { return *a == *b; }
    static bool SameSpan(const uint32_t* a, const uint32_t* b, int n) {
        return std::memcmp(a, b, static_cast<size_t>(n) * 4) == 0;
    }
    static void Copy(uint32_t* to, const uint32_t* from, int n) {
        std::memcpy(to, from, static_cast<size_t>(n) * 4);
    }
};
inline DiffFn ChooseDiff() {
    return DiffAndTake<OneLane>;
}
#endif

// The bounds within r of the pixels where the rows of src (the surface, from r's top row) differ
// from those of kept (what was sent, from the same row), an empty rectangle if none; afterwards
// kept holds src's pixels on all of r (the rows that differ are copied on the way).
inline const DiffFn TakeChanges = ChooseDiff();

} // namespace x11::pixel_diff
