// The X11 display's pixels. Where the window's surface is in the server's format and unscaled, the
// image is the surface itself: its dirty rectangles (GDI's damage), cut to the pixels that differ
// from those last sent of them (kept for the few small rectangles presented lately), are sent from
// it and exposures repainted from it, with no second copy of the window. Otherwise
// a persistent image per window (shared memory where the server allows it), the changed
// rectangles copied into it and sent, exposures repainted from it. Scaled, a small change (a
// clock's digit) is enlarged straight into the rows it is sent from, without the image, and an
// exposure is enlarged into the image from the surface again before it is sent.
#include "display/x11/xlib.h"

#include "display/x11/x11_internal.h"
#include "display/x11/x11_pixel_diff.h"

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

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
    w.sent.clear(); // a new image (a new size) is sent whole
    w.sent.shrink_to_fit();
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

void EnlargeRow(const uint32_t* src, int n, int k, uint32_t* dst, size_t stride) {
    using V4 = uint32_t __attribute__((vector_size(16)));
    if (k == 2) { // both rows in one pass
        uint32_t* d0 = dst;
        uint32_t* d1 = dst + stride;
        int x = 0;
        for (; x + 4 <= n; x += 4) {
            V4 a;
            std::memcpy(&a, src + x, sizeof a);
#if defined(__clang__) // (the same shuffle by clang's name, for the fuzz and tidy builds)
            V4 lo = __builtin_shufflevector(a, a, 0, 0, 1, 1);
            V4 hi = __builtin_shufflevector(a, a, 2, 2, 3, 3);
#else
            V4 lo = __builtin_shuffle(a, V4{0, 0, 1, 1});
            V4 hi = __builtin_shuffle(a, V4{2, 2, 3, 3});
#endif
            std::memcpy(d0 + 2 * x, &lo, sizeof lo);
            std::memcpy(d0 + 2 * x + 4, &hi, sizeof hi);
            std::memcpy(d1 + 2 * x, &lo, sizeof lo);
            std::memcpy(d1 + 2 * x + 4, &hi, sizeof hi);
        }
        for (; x < n; ++x)
            d0[2 * x] = d0[2 * x + 1] = d1[2 * x] = d1[2 * x + 1] = src[x];
        return;
    }
    if (k == 4) { // one pixel is one vector
        for (int x = 0; x < n; ++x) {
            V4 a = {src[x], src[x], src[x], src[x]};
            std::memcpy(dst + 4 * x, &a, sizeof a);
        }
    } else {
        uint32_t* d = dst;
        for (int x = 0; x < n; ++x)
            for (int dx = 0; dx < k; ++dx)
                *d++ = src[x];
    }
    for (int dy = 1; dy < k; ++dy)
        std::memcpy(dst + dy * stride, dst, sizeof(uint32_t) * n * k);
}

void X11Display::CopyRect(XWin& w, const Surface& s, const RECT& r) {
    XImage* img = w.image;
    const int k = scale_;
    if (directPixels_) {
        const size_t stride = static_cast<size_t>(img->bytes_per_line) / 4;
        const int n = r.right - r.left;
        for (int y = r.top; y < r.bottom; ++y) {
            const uint32_t* src = s.Row(y) + r.left;
            uint32_t* dst = reinterpret_cast<uint32_t*>(img->data) +
                            static_cast<size_t>(y) * k * stride + static_cast<size_t>(r.left) * k;
            if (k == 1)
                std::memcpy(dst, src, sizeof(uint32_t) * n);
            else
                EnlargeRow(src, n, k, dst, stride);
        }
        return;
    }
    for (int y = r.top; y < r.bottom; ++y) {
        const uint32_t* src = s.Row(y);
        for (int dy = 0; dy < k; ++dy) {
            int iy = y * k + dy;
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

// Rows of pixels in the server's format, one after the other, in one request through XCB, with
// none of Xlib's image handling. In line where it is used (this file only): a call of its own
// costs a clock's tick 90 instructions.
[[gnu::always_inline]] inline void X11Display::PutRows(XWin& w, GC gc, int x, int y, unsigned width,
                                                       unsigned height, size_t bytes,
                                                       const char* data) {
    BeforeXcbRequest();
    xcb_put_image(XGetXCBConnection(dpy_), XCB_IMAGE_FORMAT_Z_PIXMAP,
                  static_cast<xcb_drawable_t>(w.window),
                  static_cast<xcb_gcontext_t>(XGContextFromGC(gc)), static_cast<uint16_t>(width),
                  static_cast<uint16_t>(height), static_cast<int16_t>(x), static_cast<int16_t>(y),
                  0, static_cast<uint8_t>(depth_), static_cast<uint32_t>(bytes),
                  reinterpret_cast<const uint8_t*>(data));
}

// A small rectangle at a scale above 1, enlarged from the surface straight into the rows it is
// sent from: the scaled image is not written (exposures enlarge from the surface again).
bool X11Display::PutEnlarged(XWin& w, const Surface& s, const RECT& r) {
    const int k = scale_;
    const int n = r.right - r.left;
    const unsigned width = static_cast<unsigned>(n * k),
                   height = static_cast<unsigned>((r.bottom - r.top) * k);
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    if (!directPixels_ || k == 1 || bytes >= kShmMinBytes) return false;
    if (putRows_.size() < bytes) putRows_.resize(bytes);
    uint32_t* out = reinterpret_cast<uint32_t*>(putRows_.data());
    for (int y = r.top; y < r.bottom; ++y, out += static_cast<size_t>(width) * k)
        EnlargeRow(s.Row(y) + r.left, n, k, out, width);
    PutRows(w, DefaultGC(dpy_, screen_), r.left * k, r.top * k, width, height, bytes,
            putRows_.data());
    return true;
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
        // A small rectangle (a clock's digit): its rows gathered here, one request through XCB.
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
        PutRows(w, gc, x, y, width, height, bytes, data);
    } else {
        XPutImage(dpy_, w.window, gc, w.image, x, y, x, y, width, height);
    }
}

// The part of `r` where the surface differs from the kept image, which holds what the server was
// sent (or is repainted from on exposure); the rows that differ are copied into the image on the
// way, so that afterwards it holds the surface's pixels on all of `r`. Only where the image holds
// the surface's pixels as they are (empty otherwise: the caller copies and sends all of `r`).
RECT X11Display::TakeChanges(XWin& w, const Surface& s, const RECT& r) {
    const size_t keptStride = static_cast<size_t>(w.image->bytes_per_line) / 4;
    return pixel_diff::TakeChanges(s.Row(r.top), static_cast<size_t>(s.width),
                                   reinterpret_cast<uint32_t*>(w.image->data) + r.top * keptStride,
                                   keptStride, r);
}

// Rectangles presented lately whose pixels as sent are kept (without a copy of the window, they
// are what lets a repainted text send only what changed), and the largest kept: a clock's text
// at any window size, well under a window's copy.
constexpr size_t kSentRects = 4;
constexpr size_t kSentMaxPixels = 64 * 1024;

// The pixels of `r` as the server now has them, where it meets a kept rectangle (but `skip`).
void X11Display::NoteSent(XWin& w, const Surface& s, const RECT& r, const XWin::SentPixels* skip) {
    for (XWin::SentPixels& e : w.sent) {
        const RECT o = RectIntersection(e.r, r);
        if (&e == skip || RectIsEmpty(o)) continue;
        const size_t width = static_cast<size_t>(e.r.right - e.r.left);
        for (int y = o.top; y < o.bottom; ++y)
            std::memcpy(e.pixels.data() + (y - e.r.top) * width + (o.left - e.r.left),
                        s.Row(y) + o.left, sizeof(uint32_t) * (o.right - o.left));
    }
}

// Where no image holds the pixels sent as they are: the part of `r` that differs from what was
// last sent of it, when `r` was presented lately (all of it otherwise, then kept if small). What
// is kept follows whatever is sent over it.
RECT X11Display::TakeSentChanges(XWin& w, const Surface& s, const RECT& r) {
    const int width = r.right - r.left;
    XWin::SentPixels* kept = nullptr;
    for (XWin::SentPixels& e : w.sent)
        if (RectInside(e.r, r) && RectInside(r, e.r)) kept = &e; // the same rectangle
    RECT changed = r;
    if (kept) {
        // Compared in r's own columns: the kept rows are r's width.
        const RECT local{0, r.top, width, r.bottom};
        const RECT c =
            pixel_diff::TakeChanges(s.Row(r.top) + r.left, static_cast<size_t>(s.width),
                                    kept->pixels.data(), static_cast<size_t>(width), local);
        changed = RectIsEmpty(c) ? RECT{0, 0, 0, 0}
                                 : RECT{c.left + r.left, c.top, c.right + r.left, c.bottom};
    } else if (static_cast<size_t>(width) * (r.bottom - r.top) <= kSentMaxPixels) {
        if (w.sent.size() < kSentRects) {
            kept = &w.sent.emplace_back();
        } else {
            kept = &w.sent[0];
            for (XWin::SentPixels& e : w.sent)
                if (e.used < kept->used) kept = &e;
        }
        kept->r = r;
        kept->pixels.resize(static_cast<size_t>(width) * (r.bottom - r.top));
        for (int y = r.top; y < r.bottom; ++y)
            std::memcpy(kept->pixels.data() + static_cast<size_t>(y - r.top) * width,
                        s.Row(y) + r.left, sizeof(uint32_t) * width);
    }
    if (kept) kept->used = ++w.presents;
    if (!RectIsEmpty(changed)) NoteSent(w, s, changed, kept);
    return changed;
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
    bool sent[kMaxRects] = {}; // already sent, enlarged on the way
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
    if (!fresh && (w.borrowed || scale_ > 1)) {
        // Damage is where the program drew, not where pixels changed (a text drawn whole each
        // second): cut to what differs from what was sent, before it is sent or enlarged.
        size_t kept = 0;
        for (size_t i = 0; i < count; ++i)
            if (RECT c = TakeSentChanges(w, pixels, rects[i]); !RectIsEmpty(c)) rects[kept++] = c;
        count = kept;
    }
    if (w.borrowed) {
        // The surface is the image.
    } else if (!fresh && directPixels_ && scale_ == 1) {
        // A kept copy of the pixels as they are: only what differs from the pixels already sent
        // (an icon painted again each minute sends the characters that changed, and an
        // unchanged one sends nothing).
        size_t kept = 0;
        for (size_t i = 0; i < count; ++i)
            if (RECT c = TakeChanges(w, pixels, rects[i]); !RectIsEmpty(c)) rects[kept++] = c;
        count = kept;
    } else {
        // Scaled: a small rectangle is enlarged straight into what is sent, the others into the
        // image and sent from it.
        for (size_t i = 0; i < count; ++i)
            if (!(sent[i] = w.window && w.viewable && PutEnlarged(w, pixels, rects[i])))
                CopyRect(w, pixels, rects[i]);
    }
    if (w.window && w.xKind == DWK_ICON && (w.shapedAs.empty() || TitleTouched(w, rects, count)))
        ShapeIcon(w, pixels);
    // Sent by the wait that follows every presentation, with whatever else was asked meanwhile.
    if (w.window && w.viewable)
        for (size_t i = 0; i < count; ++i)
            if (!sent[i]) PutRect(w, rects[i]);
}

void X11Display::OnExpose(XEvent& ev) {
    XWin* w = FindX(ev.xany.window);
    if (!w) return;
    RECT r{FloorDiv(ev.xexpose.x, scale_), FloorDiv(ev.xexpose.y, scale_),
           (ev.xexpose.x + ev.xexpose.width + scale_ - 1) / scale_,
           (ev.xexpose.y + ev.xexpose.height + scale_ - 1) / scale_};
    w->exposed.push_back(r);
    if (ev.xexpose.count != 0 || w->holdExposures) return; // held: see x11_seen.cpp
    PaintExposed(*w);
}

// Repaints what the server lost, from the pixels last presented.
void X11Display::PaintExposed(XWin& w) {
    // A borrowed image, or a scaled one (whose small changes were sent without it), whose
    // surface changed size since it was last presented waits for that present, which sends every
    // pixel.
    const bool fromSource = w.borrowed || scale_ > 1;
    bool stale =
        fromSource && (!w.source || w.source->width != w.srcW || w.source->height != w.srcH);
    if (w.image && !stale && !w.exposed.empty()) {
        RECT all{0, 0, w.srcW, w.srcH};
        if (w.useShm) WaitShmIdle(w);
        for (const RECT& e : w.exposed) {
            RECT c = RectIntersection(e, all);
            if (RectIsEmpty(c)) continue;
            if (scale_ > 1) CopyRect(w, *w.source, c);
            PutRect(w, c);
            if (fromSource) NoteSent(w, *w.source, c, nullptr);
        }
    }
    w.exposed.clear();
}

} // namespace x11
