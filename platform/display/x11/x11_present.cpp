// The X11 display's pixels. Where the window's surface is in the server's format and unscaled, the
// image is the surface itself: its dirty rectangles (GDI's damage, only the pixels that changed)
// are sent from it and exposures repainted from it, with no second copy of the window. Otherwise
// a persistent image per window (shared memory where the server allows it), the changed
// rectangles copied into it and sent, exposures repainted from it.
#include "display/x11/xlib.h"

#include "display/x11/x11_internal.h"

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace x11 {

// Below this many bytes a rectangle goes through the socket, and a window keeps a copy of its
// pixels: a shared-memory put must be followed by the server's completion event before the image
// is written again, and that event wakes the program once more on every clock tick, which costs
// more than copying a text cell.
constexpr size_t kShmMinBytes = 64 * 1024;

void X11Display::FreeImage(XWin& w) {
    if (!w.image) return;
    if (w.borrowed) {
        w.image->data = nullptr; // the surface's, not ours
        XDestroyImage(w.image);
    } else if (w.useShm) {
        if (!dead_) XShmDetach(dpy_, &w.shm);
        shmdt(w.shm.shmaddr);
        w.image->data = nullptr;
        XDestroyImage(w.image);
    } else {
        XDestroyImage(w.image); // frees the pixel buffer too
    }
    w.image = nullptr;
    w.useShm = false;
    w.shmPending = 0;
    w.shm = XShmSegmentInfo{};
    w.srcW = w.srcH = 0;
    w.borrowed = false;
    w.source = nullptr;
}

// An image header over the surface's own pixels, when the server takes them as they are.
bool X11Display::BorrowImage(XWin& w, const Surface& s) {
    if (scale_ != 1) return false;
    XImage* img =
        XCreateImage(dpy_, visual_, depth_, ZPixmap, 0, nullptr, static_cast<unsigned>(s.width),
                     static_cast<unsigned>(s.height), 32, s.width * 4);
    if (!img) return false;
    bool direct = img->bits_per_pixel == 32 && img->bytes_per_line == s.width * 4 &&
                  img->red_mask == 0xFF0000 && img->green_mask == 0xFF00 &&
                  img->blue_mask == 0xFF &&
                  img->byte_order == (ImageByteOrder(dpy_) == LSBFirst ? LSBFirst : MSBFirst) &&
                  ((img->byte_order == LSBFirst) == (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__));
    if (!direct) {
        XDestroyImage(img); // no data yet: frees the header only
        return false;
    }
    w.image = img;
    w.borrowed = true;
    w.srcW = s.width;
    w.srcH = s.height;
    return true;
}

bool X11Display::EnsureImage(XWin& w, const Surface& s) {
    const int srcW = s.width, srcH = s.height;
    if (w.image && w.srcW == srcW && w.srcH == srcH) return false;
    FreeImage(w);
    if (srcW <= 0 || srcH <= 0) return false;
    // A small window (an icon) keeps its copy: comparing against it sends only the pixels that
    // differ when the whole icon is painted again, and costs little memory.
    if (static_cast<size_t>(srcW) * srcH * 4 >= kShmMinBytes && BorrowImage(w, s)) return true;
    unsigned iw = static_cast<unsigned>(srcW * scale_), ih = static_cast<unsigned>(srcH * scale_);
    if (shmAvailable_) {
        XImage* img = XShmCreateImage(dpy_, visual_, depth_, ZPixmap, nullptr, &w.shm, iw, ih);
        if (img) {
            w.shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(img->bytes_per_line) * ih,
                                 IPC_CREAT | 0600);
            if (w.shm.shmid >= 0) {
                w.shm.shmaddr = img->data = static_cast<char*>(shmat(w.shm.shmid, nullptr, 0));
                w.shm.readOnly = False;
                if (w.shm.shmaddr != reinterpret_cast<char*>(-1)) {
                    // A server elsewhere on the network cannot attach: find out once, here.
                    ErrorTrap::catching = true;
                    ErrorTrap::caught = 0;
                    XShmAttach(dpy_, &w.shm);
                    XSync(dpy_, False);
                    ErrorTrap::catching = false;
                    shmctl(w.shm.shmid, IPC_RMID, nullptr); // gone with the last user
                    if (ErrorTrap::caught == 0 && !dead_) {
                        w.image = img;
                        w.useShm = true;
                    } else {
                        shmdt(w.shm.shmaddr);
                        shmAvailable_ = false;
                    }
                } else {
                    shmctl(w.shm.shmid, IPC_RMID, nullptr);
                    shmAvailable_ = false;
                }
            } else {
                shmAvailable_ = false;
            }
            if (!w.image) {
                img->data = nullptr;
                XDestroyImage(img);
                w.shm = XShmSegmentInfo{};
            }
        }
    }
    if (!w.image) {
        XImage* img = XCreateImage(dpy_, visual_, depth_, ZPixmap, 0, nullptr, iw, ih, 32, 0);
        if (!img) return false;
        img->data = static_cast<char*>(std::calloc(static_cast<size_t>(img->bytes_per_line), ih));
        if (!img->data) {
            XDestroyImage(img);
            return false;
        }
        w.image = img;
    }
    XImage* img = w.image;
    directPixels_ = img->bits_per_pixel == 32 && img->red_mask == 0xFF0000 &&
                    img->green_mask == 0xFF00 && img->blue_mask == 0xFF &&
                    img->byte_order == (ImageByteOrder(dpy_) == LSBFirst ? LSBFirst : MSBFirst) &&
                    ((img->byte_order == LSBFirst) == (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__));
    w.srcW = srcW;
    w.srcH = srcH;
    return true;
}

void X11Display::WaitShmIdle(XWin& w) {
    // The server reads a shared image after our request: wait for its word before writing again.
    struct Match {
        int type;
        Window window;
    } m{shmEventBase_ + ShmCompletion, w.window};
    auto pred = [](XlibDisplay*, XEvent* ev, XPointer arg) -> Bool {
        auto* mm = reinterpret_cast<Match*>(arg);
        return ev->type == mm->type &&
               reinterpret_cast<XShmCompletionEvent*>(ev)->drawable == mm->window;
    };
    int waits = 0;
    while (w.shmPending > 0 && !dead_) {
        XEvent ev;
        if (XCheckIfEvent(dpy_, &ev, pred, reinterpret_cast<XPointer>(&m))) {
            --w.shmPending;
            continue;
        }
        Flush();
        pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
        if (poll(&p, 1, 100) == 0 && ++waits > 20) {
            w.shmPending = 0; // the server is stuck; better a torn frame than a hang
            break;
        }
    }
}

void X11Display::CopyRect(XWin& w, const Surface& s, const RECT& r) {
    XImage* img = w.image;
    const int k = scale_;
    for (int y = r.top; y < r.bottom; ++y) {
        const uint32_t* src = s.Row(y);
        for (int dy = 0; dy < k; ++dy) {
            int iy = y * k + dy;
            if (directPixels_) {
                auto* dst = reinterpret_cast<uint32_t*>(img->data + static_cast<size_t>(iy) *
                                                                        img->bytes_per_line);
                if (k == 1) {
                    std::memcpy(dst + r.left, src + r.left, sizeof(uint32_t) * (r.right - r.left));
                } else {
                    uint32_t* d = dst + r.left * k;
                    for (int x = r.left; x < r.right; ++x)
                        for (int dx = 0; dx < k; ++dx)
                            *d++ = src[x];
                }
            } else {
                for (int x = r.left; x < r.right; ++x) {
                    uint32_t p = src[x];
                    auto chan = [](uint32_t v, unsigned long mask) {
                        if (!mask) return 0UL;
                        int shift = __builtin_ctzl(mask);
                        unsigned long bits = mask >> shift;
                        return ((static_cast<unsigned long>(v) * bits + 127) / 255) << shift;
                    };
                    unsigned long px = chan((p >> 16) & 0xFF, img->red_mask) |
                                       chan((p >> 8) & 0xFF, img->green_mask) |
                                       chan(p & 0xFF, img->blue_mask);
                    for (int dx = 0; dx < k; ++dx)
                        XPutPixel(img, x * k + dx, iy, px);
                }
            }
        }
    }
}

void X11Display::PutRect(XWin& w, const RECT& r) {
    int x = r.left * scale_, y = r.top * scale_;
    unsigned width = static_cast<unsigned>((r.right - r.left) * scale_);
    unsigned height = static_cast<unsigned>((r.bottom - r.top) * scale_);
    GC gc = DefaultGC(dpy_, screen_);
    if (w.borrowed)
        w.image->data = const_cast<char*>(reinterpret_cast<const char*>(
            w.source->pixels.data())); // where the surface's pixels are now
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    if (w.useShm && bytes >= kShmMinBytes) {
        XShmPutImage(dpy_, w.window, gc, w.image, x, y, x, y, width, height, True);
        ++w.shmPending;
    } else if (bytes < kShmMinBytes && w.image->bits_per_pixel == 32) {
        // A small rectangle (a clock's digit) goes through XCB: its rows gathered here, one
        // request, and no flush of Xlib's (which reads the socket too) in the wait after it.
        const XImage* img = w.image;
        const size_t row = static_cast<size_t>(width) * 4;
        const char* first = img->data + static_cast<size_t>(y) * img->bytes_per_line + x * 4;
        const char* data = first;
        if (row != static_cast<size_t>(img->bytes_per_line) && height > 1) {
            if (putRows_.size() < bytes) putRows_.resize(bytes);
            for (unsigned i = 0; i < height; ++i)
                std::memcpy(putRows_.data() + i * row, first + i * img->bytes_per_line, row);
            data = putRows_.data();
        }
        xcb_put_image(
            XGetXCBConnection(dpy_), XCB_IMAGE_FORMAT_Z_PIXMAP,
            static_cast<xcb_drawable_t>(w.window), static_cast<xcb_gcontext_t>(XGContextFromGC(gc)),
            static_cast<uint16_t>(width), static_cast<uint16_t>(height), static_cast<int16_t>(x),
            static_cast<int16_t>(y), 0, static_cast<uint8_t>(depth_), static_cast<uint32_t>(bytes),
            reinterpret_cast<const uint8_t*>(data));
        xcbUnflushed_ = true;
    } else {
        XPutImage(dpy_, w.window, gc, w.image, x, y, x, y, width, height);
    }
}

namespace {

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
    __attribute__((target("avx2"))) static unsigned SameMask(const uint32_t* a, const uint32_t* b) {
        __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
        __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
        return static_cast<unsigned>(
            _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(va, vb))));
    }
    __attribute__((target("avx2"))) static __m256i Load(const uint32_t* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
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
        uint32_t tail = 0;
        for (; i < n; ++i)
            tail |= a[i] ^ b[i];
        return tail == 0 && _mm256_testz_si256(acc, acc);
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
        for (; i < n; ++i)
            to[i] = from[i];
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

// What TakeChanges finds (see there), over rows of `src` and `kept` with their strides. A row is
// compared whole first (most rows of a repainted icon are the same); once a changed row set the
// bounds, a later one is searched only where it could widen them. A changed row is copied whole
// within r: its pixels outside the bounds are the same already. kWidth, when given, is r's width.
template <class L, int kWidth = 0>
inline RECT DiffAndTake(const uint32_t* src, size_t srcStride, uint32_t* kept, size_t keptStride,
                        const RECT& r) {
    const int x0 = r.left, x1 = kWidth ? r.left + kWidth : r.right;
    int left = x1, top = -1, right = x0, bottom = -1;
    for (int y = r.top; y < r.bottom; ++y, src += srcStride, kept += keptStride) {
        if (L::SameSpan(src + x0, kept + x0, x1 - x0)) continue;
        if (top < 0) top = y;
        bottom = y + 1;
        if (left > x0) left = FirstDiff<L>(src, kept, x0, left, x1);
        if (right < x1) right = EndOfDiff<L>(src, kept, right, x1, x0);
        L::Copy(kept + x0, src + x0, x1 - x0);
    }
    return top < 0 ? RECT{0, 0, 0, 0} : RECT{left, top, right, bottom};
}

// Each build with its lanes' helpers inlined into it (flatten), so that the AVX2 instructions
// stay inside the function built for them. The icon repainted each minute (32 pixels wide) has a
// build of its own, its rows' length known: the compares of a row then need no loop.
constexpr int kIconWidth = 32;
using DiffFn = RECT (*)(const uint32_t*, size_t, uint32_t*, size_t, const RECT&);
#if defined(__x86_64__)
__attribute__((target("avx2"), flatten)) RECT
DiffAvx2(const uint32_t* src, size_t srcStride, uint32_t* kept, size_t keptStride, const RECT& r) {
    if (r.right - r.left == kIconWidth)
        return DiffAndTake<Avx2Lanes, kIconWidth>(src, srcStride, kept, keptStride, r);
    return DiffAndTake<Avx2Lanes>(src, srcStride, kept, keptStride, r);
}
__attribute__((flatten)) RECT DiffSse2(const uint32_t* src, size_t srcStride, uint32_t* kept,
                                       size_t keptStride, const RECT& r) {
    if (r.right - r.left == kIconWidth)
        return DiffAndTake<Sse2Lanes, kIconWidth>(src, srcStride, kept, keptStride, r);
    return DiffAndTake<Sse2Lanes>(src, srcStride, kept, keptStride, r);
}
DiffFn ChooseDiff() {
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
DiffFn ChooseDiff() {
    return DiffAndTake<OneLane>;
}
#endif
const DiffFn g_diff = ChooseDiff();

} // namespace

// The part of `r` where the surface differs from the kept image, which holds what the server was
// sent (or is repainted from on exposure); the rows that differ are copied into the image on the
// way, so that afterwards it holds the surface's pixels on all of `r`. Only where the image holds
// the surface's pixels as they are (empty otherwise: the caller copies and sends all of `r`).
RECT X11Display::TakeChanges(XWin& w, const Surface& s, const RECT& r) {
    const size_t keptStride = static_cast<size_t>(w.image->bytes_per_line) / 4;
    return g_diff(s.Row(r.top), static_cast<size_t>(s.width),
                  reinterpret_cast<uint32_t*>(w.image->data) + r.top * keptStride, keptStride, r);
}

// An icon's shape follows its title: only a change below the picture can change it.
static bool TitleTouched(const XWin& w, const RECT* rects, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (rects[i].bottom > w.info.iconPicture.bottom ||
            rects[i].left < w.info.iconPicture.left || rects[i].right > w.info.iconPicture.right)
            return true;
    return false;
}

void X11Display::Present(HWND hwnd, const Surface& pixels, const Region& dirty) {
    if (dead_) return;
    XWin& w = Get(hwnd);
    if (pixels.width <= 0 || pixels.height <= 0) return;
    if (w.throughWm) { // minimised through the manager: the picture goes to the taskbar
        UpdateLiveIcon(w, pixels, dirty);
        return;
    }
    RECT all{0, 0, pixels.width, pixels.height};
    // At most 32 rectangles, or their bounds: kept on the stack, since this runs every second.
    constexpr size_t kMaxRects = 32;
    RECT rects[kMaxRects];
    size_t count = 0;
    const bool fresh = EnsureImage(w, pixels);
    if (fresh) {
        rects[count++] = all; // a new image starts with every pixel
    } else {
        for (const RECT& r : dirty.Rects()) {
            RECT c = RectIntersection(r, all);
            if (RectIsEmpty(c)) continue;
            if (count == kMaxRects) {
                rects[0] = RectIntersection(dirty.Bounds(), all);
                count = 1;
                break;
            }
            rects[count++] = c;
        }
    }
    if (!w.image) return;
    w.source = &pixels; // lives as long as the window, which outlives this image
    if (count == 0) return;
    if (w.useShm) WaitShmIdle(w);
    if (w.borrowed) {
        // The surface is the image: GDI's damage holds only pixels that changed.
    } else if (!fresh && directPixels_ && scale_ == 1) {
        // A kept copy of the pixels as they are: only what differs from the pixels already sent
        // (an icon painted again each minute sends the characters that changed, and an
        // unchanged one sends nothing).
        size_t kept = 0;
        for (size_t i = 0; i < count; ++i)
            if (RECT c = TakeChanges(w, pixels, rects[i]); !RectIsEmpty(c)) rects[kept++] = c;
        count = kept;
    } else {
        for (size_t i = 0; i < count; ++i)
            CopyRect(w, pixels, rects[i]);
    }
    if (w.window && w.xKind == DWK_ICON && (w.shapedAs.empty() || TitleTouched(w, rects, count)))
        ShapeIcon(w, pixels);
    // Sent by the wait that follows every presentation, with whatever else was asked meanwhile.
    if (w.window && w.viewable)
        for (size_t i = 0; i < count; ++i)
            PutRect(w, rects[i]);
}

void X11Display::OnExpose(XEvent& ev) {
    XWin* w = FindX(ev.xany.window);
    if (!w) return;
    RECT r{FloorDiv(ev.xexpose.x, scale_), FloorDiv(ev.xexpose.y, scale_),
           (ev.xexpose.x + ev.xexpose.width + scale_ - 1) / scale_,
           (ev.xexpose.y + ev.xexpose.height + scale_ - 1) / scale_};
    w->exposed.push_back(r);
    if (ev.xexpose.count != 0) return;
    // A borrowed image whose surface changed size since it was last presented waits for that
    // present, which sends every pixel.
    bool stale =
        w->borrowed && (!w->source || w->source->width != w->srcW || w->source->height != w->srcH);
    if (w->image && !stale) {
        RECT all{0, 0, w->srcW, w->srcH};
        if (w->useShm) WaitShmIdle(*w);
        for (const RECT& e : w->exposed) {
            RECT c = RectIntersection(e, all);
            if (!RectIsEmpty(c)) PutRect(*w, c);
        }
    }
    w->exposed.clear();
}

} // namespace x11
