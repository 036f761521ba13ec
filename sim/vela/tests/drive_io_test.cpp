// I/O points of the simulated devices and the output word of the RUNE module.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "sim_fixture.h"

namespace vela::simtest {
namespace {

using vela::testing::slaveToml;

class DriveIo : public SimTest {
protected:
    int32_t state(const char* name) {
        int32_t value = -1;
        const int32_t result = BusGetState(0, name, &value, handle_);
        return result == 0 ? value : -result;
    }

    double word() {
        double value = 0;
        EXPECT_EQ(BusGetVar("lumaBus_DO", &value, 0, handle_), 0);
        return value;
    }
};

TEST_F(DriveIo, ServoDrivesHaveTwelveInputsAndFiveOutputs) {
    for (const char* model : {"K5", "K6", "K5R", "M3"}) {
        SCOPED_TRACE(model);
        ASSERT_NE(open(slaveToml("X", model, "[slave.states]\nI7 = 1\n")), 0u);
        EXPECT_EQ(state("I1"), 0);
        EXPECT_EQ(state("I7"), 1);
        EXPECT_EQ(state("I12"), 0);
        EXPECT_EQ(state("O5"), 0);
        EXPECT_EQ(state("I13"), -BUS_STATE_UNKNOWN);
        EXPECT_EQ(state("O6"), -BUS_STATE_UNKNOWN);
        EXPECT_EQ(state("EI1"), -BUS_STATE_UNKNOWN);
    }
}

TEST_F(DriveIo, ModuleHas32InputsAndOutputs) {
    ASSERT_NE(open(slaveToml("X", "RUNE", "[slave.states]\nEI32 = 1\n")), 0u);
    EXPECT_EQ(state("EI1"), 0);
    EXPECT_EQ(state("EI32"), 1);
    EXPECT_EQ(state("EO32"), 0);
    EXPECT_EQ(state("EO33"), -BUS_STATE_UNKNOWN);
    EXPECT_EQ(state("I1"), -BUS_STATE_UNKNOWN);
    ASSERT_EQ(velasim_set_state(0, "EI5", 1), 0);
    EXPECT_EQ(state("EI5"), 1);
}

TEST_F(DriveIo, OutputStatesShowTheWord) {
    ASSERT_NE(open(slaveToml("X", "RUNE", "[slave.vars]\nlumaBus_DO = 3\n")), 0u);
    EXPECT_EQ(state("EO1"), 1);
    EXPECT_EQ(state("EO2"), 1);
    EXPECT_EQ(state("EO3"), 0);
    ASSERT_EQ(BusSetVar("lumaBus_DO", 5.9, 0, handle_), 0);  // the integer part counts
    EXPECT_EQ(state("EO1"), 1);
    EXPECT_EQ(state("EO2"), 0);
    EXPECT_EQ(state("EO3"), 1);
    ASSERT_EQ(BusSetVar("lumaBus_DO", -2147483648.0, 0, handle_), 0);  // bit 31
    EXPECT_EQ(state("EO32"), 1);
    EXPECT_EQ(state("EO1"), 0);
}

TEST_F(DriveIo, WritingAnOutputStateSwitchesItsBit) {
    ASSERT_NE(open(slaveToml("X", "RUNE", "[slave.vars]\nlumaBus_DO = 1\n")), 0u);
    ASSERT_EQ(BusSetState(0, "EO4", 1, handle_), 0);
    EXPECT_EQ(word(), 9);
    ASSERT_EQ(BusSetState(0, "EO32", 1, handle_), 0);
    EXPECT_EQ(word(), static_cast<double>(static_cast<int32_t>(0x80000009u)));
    ASSERT_EQ(BusSetState(0, "EO1", 0, handle_), 0);
    ASSERT_EQ(BusSetState(0, "EO32", 0, handle_), 0);
    EXPECT_EQ(word(), 8);
    EXPECT_EQ(state("EO4"), 1);
}

}  // namespace
}  // namespace vela::simtest
