// The capped record list: what is dropped, what stays findable.
#include <gtest/gtest.h>

#include <vector>

#include "MotionRecordList.h"

namespace {

PMR_MOTION_RECORD At(int x) {
    PMR_MOTION_RECORD r{};
    r.x = x;
    return r;
}

std::vector<int> Xs(const CMotionRecordList& list) {
    std::vector<int> xs;
    list.ForEach([&](const PMR_MOTION_RECORD& r) { xs.push_back(r.x); });
    return xs;
}

TEST(MotionRecordList, WhenFullTheOldestButTheFirstMakesRoom) {
    CMotionRecordList list(4);
    std::vector<uint64_t> ordinals;
    for (int x = 1; x <= 7; ++x) {
        list.Append(At(x));
        ordinals.push_back(list.LastOrdinal());
    }
    EXPECT_EQ(Xs(list), (std::vector<int>{1, 5, 6, 7}));
    EXPECT_EQ(list.First()->x, 1);
    EXPECT_EQ(list.Last()->x, 7);
    // Dropped records are no longer found; held ones are, at their own address.
    EXPECT_EQ(list.Find(ordinals[1]), nullptr);
    EXPECT_EQ(list.Find(ordinals[3]), nullptr);
    ASSERT_NE(list.Find(ordinals[0]), nullptr);
    EXPECT_EQ(list.Find(ordinals[0])->x, 1);
    const PMR_MOTION_RECORD* sixth = nullptr;
    list.ForEach([&](const PMR_MOTION_RECORD& r) { if (r.x == 6) sixth = &r; });
    EXPECT_EQ(list.Find(ordinals[5]), sixth);
}

TEST(MotionRecordList, ClearedRecordsAreNeverFoundAgain) {
    CMotionRecordList list;
    EXPECT_EQ(list.Last(), nullptr);
    EXPECT_EQ(list.LastOrdinal(), 0u);
    list.Append(At(1));
    const uint64_t first = list.LastOrdinal();
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.Find(first), nullptr);
    // The next touch's records get new ordinals, so an old one cannot alias them.
    list.Append(At(2));
    EXPECT_EQ(list.Find(first), nullptr);
    EXPECT_NE(list.LastOrdinal(), first);
}

TEST(MotionRecordList, AHeldRecordKeepsItsAddressWhileOthersComeAndGo) {
    CMotionRecordList list(3);
    list.Append(At(1));
    list.Append(At(2));
    PMR_MOTION_RECORD& third = list.Append(At(3));
    const uint64_t thirdOrdinal = list.LastOrdinal();
    list.Append(At(4));  // drops the second
    EXPECT_EQ(list.Find(thirdOrdinal), &third);
    for (int x = 5; x < 1000; ++x) list.Append(At(x));
    EXPECT_EQ(list.Size(), 3u);
    EXPECT_EQ(Xs(list), (std::vector<int>{1, 998, 999}));
}

}  // namespace
