/*
 * Feeds ExtendTickCount stored states and 32-bit counts from a table, so wraps are tested without
 * a real clock.
 */
#include <gtest/gtest.h>

#include "TickCount64.h"

using xpcompat::ExtendTickCount;

TEST(TickCount64OnXp, CountsOnAcrossEachWrapOfTheThirtyTwoBitCount) {
    struct Case {
        // A count below the state's low half adds one to the high half: 0xFFFFFFF0 followed by 5
        // gives 0x100000005.
        uint64_t state;
        uint32_t now;
        uint64_t expected;
    } const cases[] = {
        {0, 1000, 1000},                                         // first call
        {1000, 1000, 1000},                                      // same millisecond
        {0xFFFFFFF0ull, 5, 0x100000005ull},                      // the count wrapped
        {0x1FFFFFFF0ull, 0xFFFFFFF5u, 0x1FFFFFFF5ull},           // after one wrap, before the next
        {0x1FFFFFFF0ull, 2, 0x200000002ull},                     // the second wrap
    };
    for (const Case& c : cases) {
        const auto step = ExtendTickCount(c.state, c.now);
        EXPECT_EQ(step.count, c.expected) << std::hex << c.state << " " << c.now;
        EXPECT_EQ(step.state, c.expected);
    }
}
