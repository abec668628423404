// The X11 display's icons: the program's icon for taskbars (_NET_WM_ICON), the live picture of
// a window minimised through the window manager, and without a manager the icon windows shaped
// to their picture and title.
#include "display/x11/xlib.h"

#include "display/x11/x11_internal.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace x11 {

// _NET_WM_ICON goes through XCB: its items are 32-bit on the wire, and Xlib would take them as
// longs and copy each out of one (5,000 instructions for the live picture each minute). XCB hands
// Xlib's buffered requests on first, so the order of requests holds; the next wait flushes.
void X11Display::PutIcon(Window window, const std::vector<uint32_t>& data) {
    BeforeXcbRequest();
    xcb_change_property(XGetXCBConnection(dpy_), XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(window), static_cast<xcb_atom_t>(aNetWmIcon_),
                        XCB_ATOM_CARDINAL, 32, static_cast<uint32_t>(data.size()), data.data());
}

void X11Display::SetIconProperty(XWin& w) {
    if (w.throughWm && !w.liveIcon.empty()) return PutIcon(w.window, w.liveIcon);
    auto it = icons_.find(w.hwnd);
    if (it == icons_.end()) it = icons_.find(0);
    if (it != icons_.end()) PutIcon(w.window, it->second.data);
}

namespace {

// _NET_WM_ICON holds the picture at these multiples of its size (32, 64 and 128 pixels for an
// icon of 32), each pixel enlarged as a square as the installed icons are, so that a taskbar or
// dock of high density picks a size instead of blurring the smallest.
constexpr int kIconFactors[] = {1, 2, 4};

// Where the pixels of the image at kIconFactors[i] start in the property.
size_t IconImageAt(int w, int h, size_t i) {
    size_t at = 2;
    for (size_t j = 0; j < i; ++j)
        at += static_cast<size_t>(w) * kIconFactors[j] * h * kIconFactors[j] + 2;
    return at;
}

// Sizes the property for a picture of w x h and writes each image's width and height.
void IconLayout(std::vector<uint32_t>& d, int w, int h) {
    d.assign(IconImageAt(w, h, std::size(kIconFactors)) - 2, 0);
    for (size_t i = 0; i < std::size(kIconFactors); ++i) {
        size_t at = IconImageAt(w, h, i);
        d[at - 2] = static_cast<uint32_t>(w * kIconFactors[i]);
        d[at - 1] = static_cast<uint32_t>(h * kIconFactors[i]);
    }
}

// Copies columns [x0, x0 + n) of row y of the first image into the larger ones.
void EnlargeIconRow(std::vector<uint32_t>& d, int w, int h, int y, int x0, int n) {
    const uint32_t* src = d.data() + 2 + static_cast<size_t>(y) * w + x0;
    for (size_t i = 1; i < std::size(kIconFactors); ++i) {
        const int k = kIconFactors[i];
        const size_t stride = static_cast<size_t>(w) * k;
        EnlargeRow(src, n, k,
                   d.data() + IconImageAt(w, h, i) + static_cast<size_t>(y) * k * stride +
                       static_cast<size_t>(x0) * k,
                   stride);
    }
}

// Writes a row of the painted picture as ARGB, four at a time (vectors of the compiler's): opaque,
// but for the desktop's colour, which the platform paints where the icon lets the desktop show
// through (a class icon's transparent pixels) and is clear in a taskbar.
void IconArgbRow(const uint32_t* src, uint32_t* out, int n, uint32_t desktop) {
    using V4 = uint32_t __attribute__((vector_size(16)));
    const V4 opaque = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
    const V4 desk = {desktop, desktop, desktop, desktop};
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        V4 a;
        std::memcpy(&a, src + i, sizeof a);
        V4 clear = (V4)(a == desk); // all ones where the desktop shows
        a = (a | opaque) & ~clear;
        std::memcpy(out + i, &a, sizeof a);
    }
    for (; i < n; ++i)
        out[i] = src[i] == desktop ? 0u : src[i] | 0xFF000000u;
}

} // namespace

void X11Display::SetWindowIcon(HWND hwnd, const Surface& icon, const Surface* mask) {
    if (icon.width <= 0 || icon.height <= 0) return;
    Icon ic;
    IconLayout(ic.data, icon.width, icon.height);
    for (int y = 0; y < icon.height; ++y) {
        uint32_t* out = ic.data.data() + 2 + static_cast<size_t>(y) * icon.width;
        for (int x = 0; x < icon.width; ++x) {
            bool clear = mask && mask->At(x, y) != 0;
            out[x] = clear ? 0u : (0xFF000000u | icon.At(x, y));
        }
        EnlargeIconRow(ic.data, icon.width, icon.height, y, 0, icon.width);
    }
    icons_[hwnd] = std::move(ic);
    if (dead_) return;
    for (auto& [h, w] : wins_)
        if (w->window && (hwnd == 0 || h == hwnd)) SetIconProperty(*w);
    Flush();
}

// The picture the program paints into its icon (the date and time, each minute) becomes the
// taskbar's icon while the window is minimised through the manager. The picture's pixels as last
// sent are kept: a dirty row is compared with them, and only a row that changed is converted into
// the property's images, which is set again only when one did.
void X11Display::UpdateLiveIcon(XWin& w, const Surface& s, const Region& dirty) {
    RECT pic = RectIntersection(w.info.iconPicture, RECT{0, 0, s.width, s.height});
    if (RectIsEmpty(pic)) return;
    const int pw = pic.right - pic.left, ph = pic.bottom - pic.top;
    const size_t n = static_cast<size_t>(pw) * ph;
    std::vector<uint32_t>& d = w.liveIcon;
    const bool fresh = w.livePicture.size() != n || d.size() < 2 ||
                       d[0] != static_cast<uint32_t>(pw) || d[1] != static_cast<uint32_t>(ph);
    if (fresh) {
        IconLayout(d, pw, ph);
        w.livePicture.assign(n, 0);
    }
    // (Not through Sink(): asking USER for a colour is no input for the wait to hear of.)
    const uint32_t desktop =
        PixelFromColorref((sink_ ? sink_ : DisplayUserInput())->DesktopColor());
    bool changed = false;
    auto take = [&](const RECT& r) {
        const int cols = r.right - r.left;
        const size_t bytes = static_cast<size_t>(cols) * 4;
        for (int y = r.top; y < r.bottom; ++y) {
            const size_t at = static_cast<size_t>(y - pic.top) * pw + (r.left - pic.left);
            const uint32_t* src = s.Row(y) + r.left;
            if (!fresh && std::memcmp(src, w.livePicture.data() + at, bytes) == 0) continue;
            std::memcpy(w.livePicture.data() + at, src, bytes);
            IconArgbRow(src, d.data() + 2 + at, cols, desktop);
            EnlargeIconRow(d, pw, ph, y - pic.top, r.left - pic.left, cols);
            changed = true;
        }
    };
    if (fresh) {
        take(pic);
    } else {
        for (const RECT& r : dirty.Rects())
            if (RECT c = RectIntersection(r, pic); !RectIsEmpty(c)) take(c);
    }
    if (changed) SetIconProperty(w);
}

// Without a manager the icon window is cut to its picture and its title: the cell's desktop
// colour around them is left out, so the screen behind shows there.
void X11Display::ShapeIcon(XWin& w, const Surface& s) {
    if (!haveShape_ || s.width <= 0 || s.height <= 0) return;
    RECT pic = RectIntersection(w.info.iconPicture, RECT{0, 0, s.width, s.height});
    RECT keep[2];
    size_t count = 0;
    if (!RectIsEmpty(pic)) keep[count++] = pic;
    // The title: what differs from the desktop colour below the picture, a pixel around it.
    int below = RectIsEmpty(pic) ? 0 : pic.bottom;
    if (below < s.height) {
        const uint32_t desk = s.Row(below)[0];
        RECT t{s.width, s.height, 0, 0};
        for (int y = below; y < s.height; ++y) {
            const uint32_t* row = s.Row(y);
            int x0 = 0, x1 = s.width;
            while (x0 < x1 && row[x0] == desk)
                ++x0;
            if (x0 == x1) continue;
            while (row[x1 - 1] == desk)
                --x1;
            t.left = std::min<int>(t.left, x0);
            t.right = std::max<int>(t.right, x1);
            t.top = std::min<int>(t.top, y);
            t.bottom = y + 1;
        }
        if (t.left < t.right)
            keep[count++] = RectIntersection(RECT{t.left - 1, t.top - 1, t.right + 1, t.bottom + 1},
                                             RECT{0, 0, s.width, s.height});
    }
    if (count == w.shapedAs.size() && std::equal(keep, keep + count, w.shapedAs.begin(), SameRect))
        return;
    w.shapedAs.assign(keep, keep + count);
    XRectangle xr[2];
    for (size_t i = 0; i < count; ++i)
        xr[i] = XRectangle{static_cast<short>(keep[i].left * scale_),
                           static_cast<short>(keep[i].top * scale_),
                           static_cast<unsigned short>((keep[i].right - keep[i].left) * scale_),
                           static_cast<unsigned short>((keep[i].bottom - keep[i].top) * scale_)};
    XShapeCombineRectangles(dpy_, w.window, ShapeBounding, 0, 0, xr, static_cast<int>(count),
                            ShapeSet, Unsorted);
}

} // namespace x11
