// Rectangle helpers. A rectangle excludes its right and bottom edges; an empty one has no area.
#include "gdi/region.h"
#include "win16/user.h"

// Does edge arithmetic on caller-owned rectangles, sharing its emptiness and intersection tests
// with the region code. Given a null pointer, the void functions do nothing and the BOOL ones
// return FALSE, except IsRectEmpty, which returns TRUE.
void SetRect(RECT* r, int left, int top, int right, int bottom) {
    if (r) *r = RECT{left, top, right, bottom};
}

void SetRectEmpty(RECT* r) {
    if (r) *r = RECT{0, 0, 0, 0};
}

void CopyRect(RECT* dst, const RECT* src) {
    if (dst && src) *dst = *src;
}

// Negative deltas shrink, and edges may cross: left 0 and right 4 with dx -3 become 3 and 1.
void InflateRect(RECT* r, int dx, int dy) {
    if (!r) return;
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
}

void OffsetRect(RECT* r, int dx, int dy) {
    if (!r) return;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
}

BOOL IsRectEmpty(const RECT* r) {
    return !r || RectIsEmpty(*r);
}

BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) return FALSE;
    *dst = RectIntersection(*a, *b);
    // By now dst is overwritten, even when the result is FALSE.
    return !RectIsEmpty(*dst);
}

BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) return FALSE;
    bool ea = RectIsEmpty(*a), eb = RectIsEmpty(*b);
    if (ea && eb) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    // An empty input must not stretch the union: {0,0,0,0} with {10,10,20,20} gives the latter,
    // not {0,0,20,20}.
    if (ea) {
        *dst = *b;
    } else if (eb) {
        *dst = *a;
    } else {
        *dst = RECT{a->left < b->left ? a->left : b->left, a->top < b->top ? a->top : b->top,
                    a->right > b->right ? a->right : b->right,
                    a->bottom > b->bottom ? a->bottom : b->bottom};
    }
    return TRUE;
}

BOOL PtInRect(const RECT* r, POINT p) {
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}

BOOL EqualRect(const RECT* a, const RECT* b) {
    // Compares raw edges, so two empty rectangles with different coordinates are unequal.
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
           a->bottom == b->bottom;
}
