// A narrow rectangle read a row at a time in one step: its columns as lanes of the few pixels
// (at most 32) a row is read in, and the bounds of the lanes found to differ over its rows. The
// rasteriser's narrow fills and the display's narrow comparison both look at a changed digit's
// columns this way.
#pragma once

#include <algorithm>
#include <cstdint>

#include "win16/base.h"

// Where each row of r is read: `step` pixels from `from` (r's left or, where the row ends sooner,
// further left: rows of `rowWidth` pixels, at least `step`); bit i of `lanes` is column from + i,
// set for r's columns. r is at most `step` pixels wide.
struct LaneWindow {
    int from;
    uint32_t lanes;
};
inline LaneWindow LaneWindowOf(const RECT& r, int step, int rowWidth) {
    const int width = r.right - r.left;
    const int from = std::min<int>(r.left, rowWidth - step);
    return {from, (width >= 32 ? ~0u : (1u << width) - 1) << (r.left - from)};
}

// The bounds of the lanes that differ, given row by row (bit i for column from + i).
class LaneBounds {
  public:
    explicit LaneBounds(int from) : from_(from) {}
    void AddRow(int y, uint32_t differ) {
        if (!differ) return;
        if (top_ < 0) top_ = y;
        bottom_ = y + 1;
        columns_ |= differ;
    }
    // Empty when no row differed.
    RECT Bounds() const {
        if (top_ < 0) return RECT{0, 0, 0, 0};
        return RECT{from_ + __builtin_ctz(columns_), top_, from_ + 32 - __builtin_clz(columns_),
                    bottom_};
    }

  private:
    int from_;
    int top_ = -1, bottom_ = -1;
    uint32_t columns_ = 0; // every changed row's lanes: the ends found once, at the end
};
