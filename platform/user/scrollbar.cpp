// The scroll bar that list boxes and the help viewer draw inside their client area.
#include "user/scrollbar.h"

#include <algorithm>

#include "user/ctl_common.h"

namespace {

// The glyph is four rows of 1, 3, 5 and 7 pixels, because LineTo leaves out its end point. For up
// the rows run from cy - 2 down to cy + 1, for down from cy + 1 back up, so the tip points the
// right way.
void DrawArrow(HDC dc, const RECT& r, bool up, bool pressed) {
    DrawButtonFace(dc, r, pressed, false);
    int cx = (r.left + r.right) / 2 + (pressed ? 1 : 0);
    int cy = (r.top + r.bottom) / 2 + (pressed ? 1 : 0);
    HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
    for (int i = 0; i < 4; ++i) {
        int y = up ? cy - 2 + i : cy + 1 - i;
        MoveTo(dc, cx - i, y);
        LineTo(dc, cx + i + 1, y);
    }
    SelectObject(dc, old);
}

int ThumbLength(const VScrollBar& sb) {
    return sb.thumb.bottom - sb.thumb.top;
}

} // namespace

VScrollBar LayoutVScrollBar(const RECT& bar, int pos, int maxPos, int page) {
    VScrollBar sb{};
    sb.bar = bar;
    int w = std::max(0, bar.right - bar.left), h = std::max(0, bar.bottom - bar.top);
    // Half the height at most, so that on a short bar the two buttons meet without overlapping.
    int arrow = std::min(w, h / 2);
    sb.up = RECT{bar.left, bar.top, bar.right, bar.top + arrow};
    sb.down = RECT{bar.left, bar.bottom - arrow, bar.right, bar.bottom};
    sb.track = RECT{bar.left, sb.up.bottom, bar.right, sb.down.top};
    int trackH = sb.track.bottom - sb.track.top;
    // The thumb stays the empty rectangle from the zeroed struct. Past this point trackH > arrow,
    // which also keeps the clamp's bounds below in order.
    if (maxPos <= 0 || trackH <= arrow) return sb;
    int length = arrow;
    if (page > 0)
        length = std::clamp((int)((long)trackH * page / (page + maxPos)), arrow / 2, trackH);
    pos = std::clamp(pos, 0, maxPos);
    // The thumb travels over what its length leaves free. A 16 by 100 bar with maxPos 30, page 10
    // and pos 15 has a track of 68, a length of 68 * 10 / 40 = 17 and a top of 16 + 51 * 15 / 30 =
    // 41.
    int top = sb.track.top + (int)((long)(trackH - length) * pos / maxPos);
    sb.thumb = RECT{bar.left, top, bar.right, top + length};
    return sb;
}

void PaintVScrollBar(HDC dc, const VScrollBar& sb, int pressed) {
    if (sb.bar.right <= sb.bar.left || sb.bar.bottom <= sb.bar.top) return;
    HBRUSH trackBrush = CreateSolidBrush(GetSysColor(COLOR_SCROLLBAR));
    FillRect(dc, &sb.track, trackBrush);
    DeleteObject(trackBrush);
    HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
    MoveTo(dc, sb.bar.left, sb.bar.top);
    LineTo(dc, sb.bar.left, sb.bar.bottom);
    SelectObject(dc, old);
    DrawArrow(dc, sb.up, true, pressed < 0);
    DrawArrow(dc, sb.down, false, pressed > 0);
    if (ThumbLength(sb) > 0) DrawButtonFace(dc, sb.thumb, false, false);
}

int VScrollBarPosAt(const VScrollBar& sb, int maxPos, int thumbTop) {
    int travel = sb.track.bottom - sb.track.top - ThumbLength(sb);
    if (maxPos <= 0 || travel <= 0) return 0;
    long offset = std::clamp(thumbTop - (int)sb.track.top, 0, travel);
    // Half of travel is added to round to the nearest position, since the layout rounded the top
    // down: offset 25 of 51 with maxPos 30 gives 775 / 51 = 15, where plain division would give
    // 14.
    return (int)((offset * maxPos + travel / 2) / travel);
}
