// The small cache behind the fonts asked for last and the short texts' layouts and runs: a value is
// found by the key it was kept for, the one used longest ago gives way, and a cleared cache finds
// nothing (not even the key a default entry holds).
#include <gtest/gtest.h>

#include "gdi/small_cache.h"

namespace {

TEST(SmallCache, TheValueUsedLongestAgoGivesWay) {
    SmallCache<int, int, 3> cache;
    EXPECT_EQ(cache.Find(0), nullptr) << "an entry never kept holds no key";
    for (int k = 1; k <= 3; ++k)
        cache.Replace(k) = 10 * k;
    ASSERT_NE(cache.Find(1), nullptr); // 1 used last: 2 is now the one used longest ago
    EXPECT_EQ(*cache.Find(1), 10);
    cache.Replace(4) = 40;
    EXPECT_EQ(cache.Find(2), nullptr);
    for (int k : {1, 3, 4}) {
        ASSERT_NE(cache.Find(k), nullptr) << k;
        EXPECT_EQ(*cache.Find(k), 10 * k);
    }
    // A replaced value keeps its storage for the caller to fill again.
    int& reused = cache.Replace(5);
    EXPECT_EQ(reused, 10) << "the value used longest ago (1's) is the one handed out";
}

TEST(SmallCache, AClearedCacheFindsNothingAndFillsAgain) {
    SmallCache<int, int> cache;
    cache.Replace(7) = 70;
    cache.Replace(0) = 1;
    cache.Clear();
    EXPECT_EQ(cache.Find(7), nullptr);
    EXPECT_EQ(cache.Find(0), nullptr);
    cache.Replace(7) = 71;
    ASSERT_NE(cache.Find(7), nullptr);
    EXPECT_EQ(*cache.Find(7), 71);
}

} // namespace
