/*
 * Checks that generated ids decode to their server time and keep increasing even when the clock
 * does not.
 */
#include "common/PushId.h"

#include <gtest/gtest.h>

namespace quorrel::common {
namespace {

TEST(PushId, DecodesTheRecordedTime)
{
    EXPECT_EQ(PushIdGenerator::decodeTime("-P9UXZ--abcdefghijkl"), 1797972967424);
    // The eight time characters alone are not enough; the full 20 are required. '!' is outside the
    // id alphabet.
    EXPECT_EQ(PushIdGenerator::decodeTime("-P9UXZ--"), -1);
    EXPECT_EQ(PushIdGenerator::decodeTime("-P9UX!--abcdefghijkl"), -1);
}

TEST(PushId, IdsAlwaysIncreaseAndCarryTheServerTime)
{
    std::int64_t now = 1797972967424;
    PushIdGenerator generator([&] { return now; });
    generator.setServerTimeOffset(1000);
    std::string previous;
    // Same ms many times, then the clock stepping back: ids still increase.
    for (int i = 0; i < 200; ++i) {
        if (i == 100)
            now -= 5000;
        const std::string id = generator.next();
        ASSERT_EQ(id.size(), 20u);
        EXPECT_GT(id, previous) << i;
        // After the clock steps back 5000 ms, ids keep the last time used, 1797972967424 + 1000,
        // since an earlier one would sort lower.
        EXPECT_EQ(PushIdGenerator::decodeTime(id), 1797972968424) << i;
        previous = id;
    }
    now += 10'000;
    // The clock is now 5000 ms past its start, beyond the last time used, so ids follow it again.
    EXPECT_EQ(PushIdGenerator::decodeTime(generator.next()), now + 1000);
}

} // namespace
} // namespace quorrel::common
