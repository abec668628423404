// The X11 display's icons: the program's icon for taskbars (_NET_WM_ICON), the live picture of
// a window minimised through the window manager, and without a manager the icon windows shaped
// to their picture and title.
#include "display/x11/xlib.h"

#include "display/x11/x11_internal.h"

#include <algorithm>

namespace x11 {

void X11Display::SetIconProperty(XWin& w) {
    if (w.throughWm && !w.liveIcon.empty()) {
        XChangeProperty(dpy_, w.window, aNetWmIcon_, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(w.liveIcon.data()),
                        static_cast<int>(w.liveIcon.size()));
        return;
    }
    auto it = icons_.find(w.hwnd);
    if (it == icons_.end()) it = icons_.find(0);
    if (it == icons_.end()) return;
    const auto& d = it->second.data;
    XChangeProperty(dpy_, w.window, aNetWmIcon_, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(d.data()), static_cast<int>(d.size()));
}

void X11Display::SetWindowIcon(HWND hwnd, const Surface& icon, const Surface* mask) {
    if (icon.width <= 0 || icon.height <= 0) return;
    Icon ic;
    ic.data.reserve(2 + static_cast<size_t>(icon.width) * icon.height);
    ic.data.push_back(static_cast<unsigned long>(icon.width));
    ic.data.push_back(static_cast<unsigned long>(icon.height));
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < icon.width; ++x) {
            bool clear = mask && mask->At(x, y) != 0;
            ic.data.push_back(clear ? 0UL : (0xFF000000UL | (icon.At(x, y) & 0xFFFFFFUL)));
        }
    icons_[hwnd] = std::move(ic);
    if (dead_) return;
    for (auto& [h, w] : wins_)
        if (w->window && (hwnd == 0 || h == hwnd)) SetIconProperty(*w);
    Flush();
}

// The picture the program paints into its icon (the date and time, each minute) becomes the
// taskbar's icon while the window is minimised through the manager.
void X11Display::UpdateLiveIcon(XWin& w, const Surface& s) {
    RECT r = RectIntersection(w.info.iconPicture, RECT{0, 0, s.width, s.height});
    if (RectIsEmpty(r)) return;
    std::vector<unsigned long> data;
    data.reserve(2 + static_cast<size_t>(r.right - r.left) * (r.bottom - r.top));
    data.push_back(static_cast<unsigned long>(r.right - r.left));
    data.push_back(static_cast<unsigned long>(r.bottom - r.top));
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            data.push_back(0xFF000000UL | (s.At(x, y) & 0xFFFFFFUL));
    if (data == w.liveIcon) return;
    w.liveIcon = std::move(data);
    SetIconProperty(w);
    Flush();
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
