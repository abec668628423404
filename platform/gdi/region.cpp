#include "region.h"

#include <algorithm>

RECT Region::Bounds() const {
    if (rects_.empty()) return RECT{0, 0, 0, 0};
    RECT b = rects_[0];
    for (const RECT& r : rects_) {
        if (r.left < b.left) b.left = r.left;
        if (r.top < b.top) b.top = r.top;
        if (r.right > b.right) b.right = r.right;
        if (r.bottom > b.bottom) b.bottom = r.bottom;
    }
    return b;
}

bool Region::Contains(int x, int y) const {
    for (const RECT& r : rects_)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

// Appends the parts of `r` not covered by `cut` (at most four bands).
static void AppendDifference(std::vector<RECT>& out, const RECT& r, const RECT& cut) {
    RECT c = RectIntersection(r, cut);
    if (RectIsEmpty(c)) {
        out.push_back(r);
        return;
    }
    if (c.top > r.top) out.push_back(RECT{r.left, r.top, r.right, c.top});
    if (c.bottom < r.bottom) out.push_back(RECT{r.left, c.bottom, r.right, r.bottom});
    if (c.left > r.left) out.push_back(RECT{r.left, c.top, c.left, c.bottom});
    if (c.right < r.right) out.push_back(RECT{c.right, c.top, r.right, c.bottom});
}

static bool Covers(const RECT& outer, const RECT& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

static bool Overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Clip, update and damage regions change on every drawing; the common cases (a first
// rectangle, one already covered or apart from the rest, a cut that misses) allocate nothing.
void Region::Add(const RECT& r) {
    if (RectIsEmpty(r)) return;
    bool apart = true;
    for (const RECT& have : rects_) {
        if (Covers(have, r)) return;
        if (Overlap(have, r)) apart = false;
    }
    if (apart) {
        rects_.push_back(r);
        return;
    }
    // Keep the rectangles disjoint: add only what the region does not hold yet.
    std::vector<RECT> pieces{r};
    for (const RECT& have : rects_) {
        std::vector<RECT> next;
        for (const RECT& p : pieces)
            AppendDifference(next, p, have);
        pieces.swap(next);
        if (pieces.empty()) return;
    }
    rects_.insert(rects_.end(), pieces.begin(), pieces.end());
}

void Region::Add(const Region& r) {
    for (const RECT& x : r.rects_)
        Add(x);
}

void Region::Subtract(const RECT& cut) {
    if (RectIsEmpty(cut) || rects_.empty()) return;
    if (std::none_of(rects_.begin(), rects_.end(), [&](const RECT& r) { return Overlap(r, cut); }))
        return;
    std::vector<RECT> out;
    out.reserve(rects_.size() + 4);
    for (const RECT& r : rects_)
        AppendDifference(out, r, cut);
    rects_.swap(out);
}

void Region::Subtract(const Region& r) {
    for (const RECT& x : r.rects_)
        Subtract(x);
}

void Region::Intersect(const RECT& clip) {
    size_t kept = 0;
    for (const RECT& r : rects_) {
        RECT c = RectIntersection(r, clip);
        if (!RectIsEmpty(c)) rects_[kept++] = c;
    }
    rects_.resize(kept);
}

void Region::Intersect(const Region& other) {
    if (other.rects_.size() == 1) {
        Intersect(other.rects_[0]);
        return;
    }
    std::vector<RECT> out;
    for (const RECT& r : rects_)
        for (const RECT& o : other.rects_) {
            RECT c = RectIntersection(r, o);
            if (!RectIsEmpty(c)) out.push_back(c);
        }
    rects_.swap(out);
}

void Region::Offset(int dx, int dy) {
    for (RECT& r : rects_) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}
