// Connecting large networks on virtual time: 1, 32, 33, 255 and 1000 slaves.
// The count, the binding of an axis on the first and on the last slave, the
// name table holding every slave (more than 32 too), and the time a connect
// takes: 0.5 s, then 100 ms after each read of the count (one per slave and
// the 50 failing ones at the end), and 0.1 ms for every bus call.
#include <gtest/gtest.h>

#include <string>

#include "vela/axis.h"
#include "vela/sim.h"
#include "vela/sim_testing.h"

namespace {

using vela::testing::slaveToml;

constexpr double kStartupMs = 500.0;
constexpr double kCountPollMs = 100.0;
constexpr int kFailedReadsEndingCount = 50;
constexpr double kBusCallMs = 0.1;

// "S<i>", appended in place: GCC 12 at -O3 warns falsely (-Wrestrict) on "S" + std::to_string(i).
std::string slaveName(int i) {
    std::string name = "S";
    name += std::to_string(i);
    return name;
}

// Slaves "S0", "S1", ... of model K5, the last one an M3 drive named "LAST".
std::string network(int slaves, int duplicateOfFirstAt = -1) {
    std::string toml;
    for (int i = 0; i + 1 < slaves; ++i)
        toml += slaveToml(slaveName(i == duplicateOfFirstAt ? 0 : i), "K5");
    return toml + slaveToml("LAST", "M3");
}

class LargeNetwork : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override {
        VELA_Disconnect();
        VELA_DestroyAxis(first_);
        VELA_DestroyAxis(last_);
    }

    vela::testing::TempRoot root_;
    AxisHandle first_ = nullptr;
    AxisHandle last_ = nullptr;
};

TEST_P(LargeNetwork, ConnectCountsBindsAndTakesItsTime) {
    const int slaves = GetParam();
    root_.writeNetwork(network(slaves));
    last_ = VELA_CreateAxis("LAST", VELA_UNIT_DEGREE, VELA_MODEL_M3, 0);
    if (slaves > 1)
        first_ = VELA_CreateAxis("S0", VELA_UNIT_DEGREE, VELA_MODEL_K5, 0);

    vela::testing::CallRecorder bus;
    const double start = velasim_now_ms();
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    const double took = velasim_now_ms() - start;
    const size_t calls = bus.calls().size();

    int32_t count = 0;
    EXPECT_EQ(VELA_GetSlaveAmount(&count), VELA_OK);
    EXPECT_EQ(count, slaves);
    int32_t slave = -1;
    EXPECT_EQ(VELA_GetSlaveID(last_, &slave), VELA_OK);
    EXPECT_EQ(slave, slaves - 1);
    if (first_ != nullptr) {
        EXPECT_EQ(VELA_GetSlaveID(first_, &slave), VELA_OK);
        EXPECT_EQ(slave, 0);
    }
    // Every slave's name was read once, and the bound axes reach their slaves.
    EXPECT_EQ(bus.calls("BusGetVarArray", "X_name").size(), static_cast<size_t>(slaves));
    EXPECT_EQ(bus.calls("BusGetVar", "ver_mdp").size(), static_cast<size_t>(slaves + kFailedReadsEndingCount));
    double position = -1;
    EXPECT_EQ(VELA_GetFeedbackPos(last_, &position), VELA_OK);

    const double expected =
        kStartupMs + kCountPollMs * (slaves + kFailedReadsEndingCount) + kBusCallMs * static_cast<double>(calls);
    EXPECT_NEAR(took, expected, 1e-6) << calls << " bus calls";
    RecordProperty("connect_virtual_ms", std::to_string(took));
    RecordProperty("bus_calls", std::to_string(calls));
}

INSTANTIATE_TEST_SUITE_P(Slaves, LargeNetwork, ::testing::Values(1, 32, 33, 255, 1000));

// Names are compared over the whole network: a slave past the 32nd that repeats
// the first one's name is a duplicate.
TEST(LargeNetworkNames, DuplicatePastThe32ndSlaveGives12) {
    vela::testing::TempRoot root;
    for (const int duplicateAt : {32, 40, 998}) {
        SCOPED_TRACE(duplicateAt);
        root.writeNetwork(network(1000, duplicateAt));
        AxisHandle axis = VELA_CreateAxis("LAST", VELA_UNIT_DEGREE, VELA_MODEL_M3, 0);
        EXPECT_EQ(VELA_ConnectLumabus(0), VELA_ERR_DUPLICATE_NAME);
        VELA_Disconnect();
        VELA_DestroyAxis(axis);
    }
}

}  // namespace
