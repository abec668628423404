// Regions against a model: a set of pixels on a small grid, changed by the same random unions,
// cuts and intersections. The region must cover exactly the model's pixels with rectangles
// that never overlap.
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "gdi/region.h"

namespace {
constexpr int kSize = 24;
using Pixels = std::array<std::array<bool, kSize>, kSize>;

RECT RandomRect(std::mt19937& rng) {
    std::uniform_int_distribution<int> at(-2, kSize + 2);
    int a = at(rng), b = at(rng), c = at(rng), d = at(rng);
    return RECT{std::min(a, b), std::min(c, d), std::max(a, b), std::max(c, d)};
}

bool Inside(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void ExpectMatches(const Region& region, const Pixels& model) {
    for (size_t i = 0; i < region.Rects().size(); ++i)
        for (size_t j = i + 1; j < region.Rects().size(); ++j) {
            RECT a = region.Rects()[i], b = region.Rects()[j];
            ASSERT_TRUE(RectIsEmpty(RectIntersection(a, b))) << "rectangles overlap";
        }
    for (int y = -2; y < kSize + 2; ++y)
        for (int x = -2; x < kSize + 2; ++x) {
            bool want = x >= 0 && y >= 0 && x < kSize && y < kSize && model[y][x];
            ASSERT_EQ(region.Contains(x, y), want) << "at " << x << "," << y;
        }
}
} // namespace

TEST(Region, UnionsCutsAndIntersectionsCoverWhatTheyShould) {
    std::mt19937 rng(20261220);
    for (int round = 0; round < 300; ++round) {
        Region region;
        Pixels model{};
        // Assigned each region in turn, of few rectangles or many: it holds just the last one.
        Region assigned(RECT{1, 1, 3, 3});
        for (int step = 0; step < 12; ++step) {
            // A copy keeps its rectangles whatever happens to the region after (regions of a
            // few rectangles hold them in place, larger ones on the heap).
            Region copy = region;
            Pixels before = model;
            RECT r = RandomRect(rng);
            r = RectIntersection(r, RECT{0, 0, kSize, kSize}); // the model's grid
            int op = std::uniform_int_distribution<int>(0, 4)(rng);
            Region other;
            RECT s = RectIntersection(RandomRect(rng), RECT{0, 0, kSize, kSize});
            other.Add(r);
            if (op == 4) other.Add(s);
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) {
                    bool in = Inside(r, x, y) || (op == 4 && Inside(s, x, y));
                    switch (op) {
                    case 0: model[y][x] = model[y][x] || in; break;  // Add(RECT)
                    case 1: model[y][x] = model[y][x] && !in; break; // Subtract(RECT)
                    case 2:                                          // Intersect(RECT)
                    case 3:                                          // Intersect(one rectangle)
                    case 4: model[y][x] = model[y][x] && in; break;  // Intersect(two)
                    }
                }
            switch (op) {
            case 0: region.Add(r); break;
            case 1: region.Subtract(r); break;
            case 2: region.Intersect(r); break;
            default: region.Intersect(other); break;
            }
            ExpectMatches(region, model);
            ExpectMatches(copy, before);
            Region moved = std::move(copy);
            ExpectMatches(moved, before);
            assigned = region;
            ExpectMatches(assigned, model);
            Region one = region;
            one.Reset(r);
            Pixels justR{};
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    justR[y][x] = true;
            ExpectMatches(one, justR);
            if (HasFatalFailure()) return;
            // Adding what is already there changes nothing.
            if (!region.Empty()) {
                RECT first = region.Rects()[0];
                size_t count = region.Rects().size();
                region.Add(first);
                ASSERT_EQ(region.Rects().size(), count);
            }
        }
    }
}
