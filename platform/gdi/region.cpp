#include "region.h"

#include <algorithm>

void Region::Push(const RECT& r) {
    if (heap_.empty()) {
        if (count_ < kInline) {
            inline_[count_++] = r;
            return;
        }
        heap_.reserve(2 * kInline);
        heap_.assign(inline_, inline_ + count_);
    }
    heap_.push_back(r);
    ++count_;
}

// Keeps the first `n` rectangles. A region that shrinks stays where it is, except that an empty
// one is always in place.
void Region::Truncate(size_t n) {
    if (n == 0)
        Clear();
    else if (!heap_.empty())
        heap_.resize(n);
    count_ = static_cast<uint32_t>(n);
}

RECT Region::Bounds() const {
    if (Empty()) return RECT{0, 0, 0, 0};
    RECT b = Data()[0];
    for (const RECT& r : Rects()) {
        if (r.left < b.left) b.left = r.left;
        if (r.top < b.top) b.top = r.top;
        if (r.right > b.right) b.right = r.right;
        if (r.bottom > b.bottom) b.bottom = r.bottom;
    }
    return b;
}

bool Region::Contains(int x, int y) const {
    for (const RECT& r : Rects())
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

// Appends the parts of `r` not covered by `cut` (at most four bands).
void Region::PushDifference(const RECT& r, const RECT& cut) {
    RECT c = RectIntersection(r, cut);
    if (RectIsEmpty(c)) {
        Push(r);
        return;
    }
    if (c.top > r.top) Push(RECT{r.left, r.top, r.right, c.top});
    if (c.bottom < r.bottom) Push(RECT{r.left, c.bottom, r.right, r.bottom});
    if (c.left > r.left) Push(RECT{r.left, c.top, c.left, c.bottom});
    if (c.right < r.right) Push(RECT{c.right, c.top, r.right, c.bottom});
}

static bool Covers(const RECT& outer, const RECT& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

// Clip, update and damage regions change on every drawing; the common cases (a first
// rectangle, one already covered or apart from the rest, a cut that misses) only append.
void Region::AddToRects(const RECT& r) {
    if (RectIsEmpty(r)) return;
    bool apart = true;
    for (const RECT& have : Rects()) {
        if (Covers(have, r)) return;
        if (RectsOverlap(have, r)) apart = false;
    }
    if (apart) {
        Push(r);
        return;
    }
    // Keep the rectangles disjoint: add only what the region does not hold yet. The pieces of
    // `r` are disjoint and each lies apart from the rectangles already cut from it.
    Region pieces;
    pieces.Push(r);
    for (const RECT& have : Rects()) {
        Region next;
        for (const RECT& p : pieces.Rects())
            next.PushDifference(p, have);
        pieces = std::move(next);
        if (pieces.Empty()) return;
    }
    for (const RECT& p : pieces.Rects())
        Push(p);
}

void Region::Add(const Region& r) {
    for (const RECT& x : r.Rects())
        Add(x);
}

void Region::Subtract(const RECT& cut) {
    if (RectIsEmpty(cut) || Empty()) return;
    auto rects = Rects();
    if (std::none_of(rects.begin(), rects.end(),
                     [&](const RECT& r) { return RectsOverlap(r, cut); }))
        return;
    Region out;
    for (const RECT& r : rects)
        out.PushDifference(r, cut);
    *this = std::move(out);
}

void Region::Subtract(const Region& r) {
    for (const RECT& x : r.Rects())
        Subtract(x);
}

void Region::IntersectEach(const RECT& clip) {
    RECT* rects = Data();
    size_t kept = 0, n = Size();
    for (size_t i = 0; i < n; ++i) {
        RECT c = RectIntersection(rects[i], clip);
        if (!RectIsEmpty(c)) rects[kept++] = c;
    }
    Truncate(kept);
}

void Region::Intersect(const Region& other) {
    if (other.Size() == 1) {
        Intersect(other.Data()[0]);
        return;
    }
    Region out;
    for (const RECT& r : Rects())
        for (const RECT& o : other.Rects()) {
            RECT c = RectIntersection(r, o);
            if (!RectIsEmpty(c)) out.Push(c);
        }
    *this = std::move(out);
}

void Region::Offset(int dx, int dy) {
    RECT* rects = Data();
    for (size_t i = 0, n = Size(); i < n; ++i) {
        rects[i].left += dx;
        rects[i].right += dx;
        rects[i].top += dy;
        rects[i].bottom += dy;
    }
}
