// I/O points of the simulated devices and the output word of the RUNE module.
#include <gtest/gtest.h>

#include <cstdint>

#include "vela/sim_fixture.h"

namespace vela::simtest {
namespace {

using vela::testing::SimTest;

class DriveIo : public SimTest {
protected:
    // A failed read is recorded as a test failure but does not stop the test; the caller then gets
    // the initial 0.
    double word() {
        double value = 0;
        EXPECT_EQ(BusGetVar("lumaBus_DO", &value, 0, handle_), 0);
        return value;
    }
};

TEST_F(DriveIo, ServoDrivesHaveTwelveInputsAndFiveOutputs) {
    for (const char* model : {"K5", "K6", "K5R", "M3"}) {
        SCOPED_TRACE(model);
        start(model, "[slave.states]\nI7 = 1\n");
        EXPECT_EQ(busState("I1"), 0);
        EXPECT_EQ(busState("I7"), 1);
        EXPECT_EQ(busState("I12"), 0);
        EXPECT_EQ(busState("O5"), 0);
        // One past the last point of each kind must be unknown, which busState reports as the
        // negated error code, distinct from a point that is off.
        EXPECT_EQ(busState("I13"), -BUS_STATE_UNKNOWN);
        EXPECT_EQ(busState("O6"), -BUS_STATE_UNKNOWN);
        EXPECT_EQ(busState("EI1"), -BUS_STATE_UNKNOWN);
    }
}

TEST_F(DriveIo, ModuleHas32InputsAndOutputs) {
    start("RUNE", "[slave.states]\nEI32 = 1\n");
    EXPECT_EQ(busState("EI1"), 0);
    EXPECT_EQ(busState("EI32"), 1);
    EXPECT_EQ(busState("EO32"), 0);
    EXPECT_EQ(busState("EO33"), -BUS_STATE_UNKNOWN);
    EXPECT_EQ(busState("I1"), -BUS_STATE_UNKNOWN);
    // The input is changed through the simulator's control interface, then read back over the bus.
    ASSERT_EQ(velasim_set_state(0, "EI5", 1), 0);
    EXPECT_EQ(busState("EI5"), 1);
}

TEST_F(DriveIo, OutputStatesShowTheWord) {
    start("RUNE", "[slave.vars]\nlumaBus_DO = 3\n");
    // 3 is binary 11: EO1 is bit 0 and EO2 is bit 1, so EO3 stays off.
    EXPECT_EQ(busState("EO1"), 1);
    EXPECT_EQ(busState("EO2"), 1);
    EXPECT_EQ(busState("EO3"), 0);
    ASSERT_EQ(BusSetVar("lumaBus_DO", 5.9, 0, handle_), 0);  // the integer part counts
    // 5 is binary 101, so EO2 goes off and EO3 comes on.
    EXPECT_EQ(busState("EO1"), 1);
    EXPECT_EQ(busState("EO2"), 0);
    EXPECT_EQ(busState("EO3"), 1);
    ASSERT_EQ(BusSetVar("lumaBus_DO", -2147483648.0, 0, handle_), 0);  // bit 31
    EXPECT_EQ(busState("EO32"), 1);
    EXPECT_EQ(busState("EO1"), 0);
}

TEST_F(DriveIo, WritingAnOutputStateSwitchesItsBit) {
    start("RUNE", "[slave.vars]\nlumaBus_DO = 1\n");
    ASSERT_EQ(BusSetState(0, "EO4", 1, handle_), 0);
    // EO4 is bit 3: 1 + 8 = 9, with EO1 kept.
    EXPECT_EQ(word(), 9);
    ASSERT_EQ(BusSetState(0, "EO32", 1, handle_), 0);
    // The word reads as a signed 32-bit value, so with bit 31 set it is -2147483639.
    EXPECT_EQ(word(), static_cast<double>(static_cast<int32_t>(0x80000009u)));
    ASSERT_EQ(BusSetState(0, "EO1", 0, handle_), 0);
    ASSERT_EQ(BusSetState(0, "EO32", 0, handle_), 0);
    EXPECT_EQ(word(), 8);
    EXPECT_EQ(busState("EO4"), 1);
}

}  // namespace
}  // namespace vela::simtest
