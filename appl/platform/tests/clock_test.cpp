// The virtual clock the tests run on: sleeps return at once and move time forward,
// and the tick count, the performance counter and nowMs tell the same time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "vela/platform.h"

namespace {

namespace platform = vela::platform;

class VirtualClock : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(platform::isVirtualClock()) << "run with VELA_VIRTUAL_CLOCK=1, as ctest does"; }
};

// Elapsed milliseconds by the performance counter.
double counterMs(int64_t from, int64_t to) {
    return static_cast<double>(to - from) * 1000.0 / static_cast<double>(platform::performanceFrequency());
}

TEST_F(VirtualClock, SleepMovesEveryClockByItsLength) {
    const uint32_t tick = platform::tickCountMs();
    const int64_t counter = platform::performanceCounter();
    const double now = platform::nowMs();
    platform::sleepMs(5500);
    EXPECT_EQ(platform::tickCountMs() - tick, 5500u);
    EXPECT_DOUBLE_EQ(counterMs(counter, platform::performanceCounter()), 5500.0);
    EXPECT_DOUBLE_EQ(platform::nowMs() - now, 5500.0);
}

TEST_F(VirtualClock, TimeStandsStillWithoutSleeps) {
    const int64_t counter = platform::performanceCounter();
    platform::sleepMs(0);
    platform::advanceVirtualClock(0.0);
    platform::advanceVirtualClock(-20.0);
    EXPECT_EQ(platform::performanceCounter(), counter);
}

TEST_F(VirtualClock, AdvanceMovesByFractionsOfAMillisecond) {
    const int64_t counter = platform::performanceCounter();
    const double now = platform::nowMs();
    for (int call = 0; call < 10; ++call)
        platform::advanceVirtualClock(0.1);
    EXPECT_NEAR(platform::nowMs() - now, 1.0, 1e-9);
    EXPECT_NEAR(counterMs(counter, platform::performanceCounter()), 1.0, 1e-9);
    EXPECT_GT(platform::performanceFrequency(), 0);
}

TEST_F(VirtualClock, TickCountIsTheWholeMilliseconds) {
    for (int step = 0; step < 8; ++step) {
        EXPECT_EQ(platform::tickCountMs(), static_cast<uint32_t>(static_cast<uint64_t>(std::floor(platform::nowMs()))))
            << "step " << step;
        platform::advanceVirtualClock(0.4);
    }
}

// Like the Windows tick count, it wraps after 2^32 ms (49.7 days).
TEST_F(VirtualClock, TickCountWrapsAround) {
    const uint32_t tick = platform::tickCountMs();
    const int64_t counter = platform::performanceCounter();
    platform::advanceVirtualClock(4294967296.0);
    EXPECT_EQ(platform::tickCountMs(), tick);
    EXPECT_GT(platform::performanceCounter(), counter);
}

}  // namespace
