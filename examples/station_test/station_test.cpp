// Tests the machine code of station.c against the simulated network, without
// hardware: each test puts its own network file where the library looks for it
// (station_root.h), connects, homes, injects a fault or a bus failure through
// the simulator's control interface (vela/sim.h) and checks how the code
// reacts. It runs on the virtual clock (VELA_VIRTUAL_CLOCK=1, set by CTest), so
// a homing that takes 1.5 s costs nothing.
//
// Copy the pattern for your own code: the fixture and the network file are the
// parts to adapt. Built outside this tree with CMake (examples/README.md):
// find_package(vela CONFIG REQUIRED), find_package(GTest), and link
// vela::axis, vela::sim and GTest::gtest_main.
#include <gtest/gtest.h>

#include "station.h"
#include "station_root.h"
#include "vela/axis.h"
#include "vela/sim.h"

namespace {

// One K5 drive named X; the simulator gives it its model's defaults.
const char* const kNetwork = R"(
[[slave]]
name  = "X"
model = "K5"
)";

// The network above, and a connected, homed rotary axis X on it.
class StationTest : public ::testing::Test {
protected:
    void SetUp() override {
        axis_ = VELA_CreateAxis("X", VELA_UNIT_DEGREE, VELA_MODEL_K5, 0);
        ASSERT_NE(axis_, nullptr);
        ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
        ASSERT_EQ(VELA_ServoOn(axis_), VELA_OK);
        ASSERT_EQ(VELA_WaitServoReady(axis_, 1000), VELA_OK);
        ASSERT_EQ(VELA_StartHome(axis_), VELA_OK);
        ASSERT_EQ(VELA_WaitHomeOver(axis_, 30000), VELA_OK);
        ASSERT_EQ(velasim_get_var(0, "X_cntperunit", &countsPerTurn_), 0);
    }

    void TearDown() override {
        velasim_clear_failures();
        VELA_Disconnect();
        VELA_DestroyAxis(axis_);
    }

    // Where the drive itself stands, in degrees (the simulator's view, not the library's).
    double drivePosition() const {
        double counts = 0.0;
        EXPECT_EQ(velasim_get_var(0, "X_enc_pos", &counts), 0);
        return counts * 360.0 / countsPerTurn_;
    }

    const StationRoot root_{kNetwork};
    AxisHandle axis_ = nullptr;
    double countsPerTurn_ = 0.0;
};

TEST_F(StationTest, ReachesTheStation) {
    const StationReport report = move_to_station(axis_, 90.0, 0.01, 10000);
    EXPECT_EQ(report.outcome, STATION_REACHED);
    EXPECT_EQ(report.result, VELA_OK);
    EXPECT_NEAR(report.position, 90.0, 0.01);
    EXPECT_NEAR(drivePosition(), 90.0, 0.01);
    EXPECT_STREQ(report.alarm, "");
}

TEST_F(StationTest, DriveFaultIsReportedWithItsText) {
    // The drive trips before the move; within its next millisecond it lets the servo go.
    ASSERT_EQ(velasim_raise_fault(0, "X_pe"), 0);
    velasim_advance_ms(1.0);
    const StationReport report = move_to_station(axis_, 90.0, 0.01, 10000);
    EXPECT_EQ(report.outcome, STATION_ALARM);
    EXPECT_STREQ(report.alarm, "Position error too large");
    EXPECT_NEAR(drivePosition(), 0.0, 0.01);
}

TEST_F(StationTest, LostTargetWriteIsReportedAsAFailedCall) {
    // The bus loses the one write of the target: the drive never hears of the move.
    ASSERT_EQ(velasim_fail(0, "BusSetVar", "X_trg", 1), 0);
    const StationReport report = move_to_station(axis_, 90.0, 0.01, 10000);
    EXPECT_EQ(report.outcome, STATION_CALL_FAILED);
    EXPECT_EQ(report.result, VELA_ERR_VAR_WRITE);
    EXPECT_NEAR(drivePosition(), 0.0, 0.01);
}

TEST_F(StationTest, SoftwareLimitShortOfTheStationIsAMiss) {
    ASSERT_EQ(VELA_SetSwLimitPos(axis_, 45.0, -45.0), VELA_OK);
    ASSERT_EQ(VELA_EnableSwLimit(axis_), VELA_OK);
    const StationReport report = move_to_station(axis_, 90.0, 0.01, 10000);
    EXPECT_EQ(report.outcome, STATION_MISSED);
    EXPECT_NEAR(report.position, 45.0, 0.01);
    EXPECT_NEAR(drivePosition(), 45.0, 0.01);
}

TEST_F(StationTest, TooShortAWaitIsReportedAsATimeOut) {
    const StationReport report = move_to_station(axis_, 90.0, 0.01, 10);
    EXPECT_EQ(report.outcome, STATION_CALL_FAILED);
    EXPECT_EQ(report.result, VELA_ERR_TIMEOUT);
}

}  // namespace
