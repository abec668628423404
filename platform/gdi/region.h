// A region: a set of disjoint rectangles. Clipping, update regions and damage all use it.
// Regions here stay small (a window, its update area, a few children cut out), so plain lists of
// rectangles are fast enough and easy to check. A DC's clip is built on every GetDC and every
// IntersectClipRect, so the first few rectangles live in the region itself and only a larger
// region takes heap storage.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "win16/base.h"

inline bool RectIsEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}
inline RECT RectIntersection(const RECT& a, const RECT& b) {
    RECT r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
           a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
    if (RectIsEmpty(r)) r = RECT{0, 0, 0, 0};
    return r;
}
// Whether the two share a pixel.
inline bool RectsOverlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
inline bool RectInside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}
// Grows *d (possibly empty) to hold r: damage and ink boxes gathered piece by piece.
inline void RectGrow(RECT* d, const RECT& r) {
    if (RectIsEmpty(r)) return;
    if (RectIsEmpty(*d)) {
        *d = r;
        return;
    }
    if (r.left < d->left) d->left = r.left;
    if (r.top < d->top) d->top = r.top;
    if (r.right > d->right) d->right = r.right;
    if (r.bottom > d->bottom) d->bottom = r.bottom;
}

class Region {
  public:
    Region() = default;
    explicit Region(const RECT& r) {
        if (!RectIsEmpty(r)) inline_[count_++] = r;
    }
    Region(const Region&) = default;
    Region(Region&&) = default;
    Region& operator=(Region&&) = default;
    // A DC's clip is assigned on every GetDC: a region of a few rectangles is copied in place,
    // and the heap storage this one had stays for later.
    Region& operator=(const Region& other) {
        if (this == &other) return *this;
        if (other.heap_.empty()) {
            heap_.clear();
            for (uint32_t i = 0; i < kInline; ++i)
                inline_[i] = other.inline_[i];
        } else {
            heap_ = other.heap_;
        }
        count_ = other.count_;
        return *this;
    }

    bool Empty() const { return Size() == 0; }
    std::span<const RECT> Rects() const { return {Data(), Size()}; }
    RECT Bounds() const;
    bool Contains(int x, int y) const;
    void Clear() {
        heap_.clear();
        count_ = 0;
    }
    // Just `r` (nothing when it is empty), as Clear and Add would leave it.
    void Reset(const RECT& r) {
        Clear();
        if (!RectIsEmpty(r)) inline_[count_++] = r;
    }

    void Add(const RECT& r) { // union
        if (count_ == 0 && heap_.empty()) {
            // The first rectangle of an update area or of damage.
            if (!RectIsEmpty(r)) inline_[count_++] = r;
            return;
        }
        AddToRects(r);
    }
    void Add(const Region& r);
    void Subtract(const RECT& r);
    void Subtract(const Region& r);
    void Intersect(const RECT& clip) {
        if (count_ == 1 && heap_.empty()) {
            // A DC's clip, most of the time, cut on every GetDC and BeginPaint.
            inline_[0] = RectIntersection(inline_[0], clip);
            if (RectIsEmpty(inline_[0])) count_ = 0;
            return;
        }
        IntersectEach(clip);
    }
    void Intersect(const Region& r);
    void Offset(int dx, int dy);

  private:
    static constexpr uint32_t kInline = 4;
    // `count_` rectangles: in `heap_` when it is not empty, else at the start of `inline_`.
    RECT inline_[kInline] = {};
    uint32_t count_ = 0;
    std::vector<RECT> heap_;

    size_t Size() const { return count_; }
    const RECT* Data() const { return heap_.empty() ? inline_ : heap_.data(); }
    RECT* Data() { return heap_.empty() ? inline_ : heap_.data(); }
    void Push(const RECT& r);
    void Truncate(size_t n);
    void AddToRects(const RECT& r);
    void IntersectEach(const RECT& clip);
    void PushDifference(const RECT& r, const RECT& cut);
};
