// Handle tables: a freed handle stays stale until more than 64 are free, and slots then come back
// oldest first; a full table reuses what is free, in the same order, and refuses when nothing is.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kernel/handles.h"

TEST(HandleTable, FreedSlotsComeBackOldestFirstAndLate) {
    HandleTable<int> table(10);
    std::vector<uint16_t> handles;
    handles.reserve(100);
    for (int i = 0; i < 100; ++i)
        handles.push_back(table.Add(std::make_unique<int>(i)));
    EXPECT_EQ(handles[0], 10);
    EXPECT_EQ(handles[99], 109);
    EXPECT_EQ(table.Get(0), nullptr);
    EXPECT_EQ(table.Get(9), nullptr) << "below the first handle";
    EXPECT_EQ(table.Get(110), nullptr);
    ASSERT_NE(table.Get(50), nullptr);
    EXPECT_EQ(*table.Get(50), 40);

    std::vector<uint16_t> freed; // in a scrambled order
    freed.reserve(66);
    for (int i = 0; i < 66; ++i)
        freed.push_back(handles[(i * 37) % 100]);
    for (uint16_t h : freed) {
        ASSERT_NE(table.Remove(h), nullptr);
        EXPECT_EQ(table.Get(h), nullptr) << "stale at once";
    }
    EXPECT_EQ(table.Remove(freed[0]), nullptr) << "a handle goes once";
    EXPECT_EQ(table.Remove(5), nullptr);
    EXPECT_EQ(table.Live(), 34);

    // 66 free: the two oldest come back, then with 64 free a new slot is taken.
    EXPECT_EQ(table.Add(std::make_unique<int>(-1)), freed[0]);
    EXPECT_EQ(table.Add(std::make_unique<int>(-2)), freed[1]);
    EXPECT_EQ(table.Add(std::make_unique<int>(-3)), 110);
    EXPECT_EQ(*table.Get(freed[1]), -2);
    // Freed again, a handle queues behind the others.
    ASSERT_NE(table.Remove(freed[0]), nullptr);
    ASSERT_NE(table.Remove(110), nullptr);
    EXPECT_EQ(table.Add(std::make_unique<int>(-4)), freed[2]);
    EXPECT_EQ(table.Live(), 36);

    int seen = 0;
    table.ForEach([&](uint16_t h, const int& v) {
        EXPECT_EQ(*table.Get(h), v);
        ++seen;
    });
    EXPECT_EQ(seen, table.Live());
}

TEST(HandleTable, AFullTableReusesWhatIsFreeOldestFirst) {
    HandleTable<int> table(1, 5); // handles 1 to 4
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(table.Add(std::make_unique<int>(i)), i);
    EXPECT_EQ(table.Add(std::make_unique<int>(5)), 0) << "full";
    ASSERT_NE(table.Remove(3), nullptr);
    ASSERT_NE(table.Remove(1), nullptr);
    EXPECT_EQ(table.Add(std::make_unique<int>(6)), 3);
    ASSERT_NE(table.Remove(2), nullptr);
    EXPECT_EQ(table.Add(std::make_unique<int>(7)), 1);
    EXPECT_EQ(table.Add(std::make_unique<int>(8)), 2);
    EXPECT_EQ(table.Add(std::make_unique<int>(9)), 0);
    EXPECT_EQ(*table.Get(3), 6);
    EXPECT_EQ(table.Live(), 4);
}
