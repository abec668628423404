// A vertical scroll bar that a window draws in its own client area, in the platform's look (arrow
// buttons, a gray track, a thumb): its parts for a position, its painting, and the position a
// dragged thumb stands for.
#pragma once

#include "win16.h"

struct VScrollBar {
    RECT bar, up, down, track;
    RECT thumb; // empty when there is nothing to scroll
};

// The parts of a bar filling `bar`, at `pos` of 0..maxPos. With `page` (the positions in view)
// the thumb's length shows the part in view; with 0 the thumb is square.
VScrollBar LayoutVScrollBar(const RECT& bar, int pos, int maxPos, int page);
// pressed: -1 the up arrow is held down, 1 the down arrow, 0 neither.
void PaintVScrollBar(HDC dc, const VScrollBar& sb, int pressed);
// The position of 0..maxPos whose thumb starts at `thumbTop` (a thumb being dragged).
int VScrollBarPosAt(const VScrollBar& sb, int maxPos, int thumbTop);
