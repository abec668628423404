// A region: a set of disjoint rectangles. Clipping, update regions and damage all use it.
// Regions here stay small (a window, its update area, a few children cut out), so plain lists of
// rectangles are fast enough and easy to check.
#pragma once

#include <vector>

#include "win16/base.h"

class Region {
  public:
    Region() = default;
    explicit Region(const RECT& r) { Add(r); }

    bool Empty() const { return rects_.empty(); }
    const std::vector<RECT>& Rects() const { return rects_; }
    RECT Bounds() const;
    bool Contains(int x, int y) const;
    void Clear() { rects_.clear(); }

    void Add(const RECT& r); // union
    void Add(const Region& r);
    void Subtract(const RECT& r);
    void Subtract(const Region& r);
    void Intersect(const RECT& r);
    void Intersect(const Region& r);
    void Offset(int dx, int dy);

  private:
    std::vector<RECT> rects_;
};

inline bool RectIsEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}
inline RECT RectIntersection(const RECT& a, const RECT& b) {
    RECT r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
           a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
    if (RectIsEmpty(r)) r = RECT{0, 0, 0, 0};
    return r;
}
