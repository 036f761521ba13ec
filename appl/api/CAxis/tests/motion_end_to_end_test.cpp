// End to end on virtual time: the library drives simulated drives that move.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "connected_axis.h"

namespace {

using vela::testing::CallRecorder;
using vela::testing::ConnectedAxisTest;
using vela::testing::slaveToml;

// X: a rotary motor on a screw of 10 mm pitch (1000 counts per mm), used in mm.
// Y: a rotary drive used in degrees. Otherwise the default network.
const std::string kNetwork = slaveToml("X", "K5", "[slave.vars]\nX_rotaryType = 2") + slaveToml("Y", "K5");
constexpr double kSmoothingStepMs = 0.5333;

// Duration of a trapezoid (or triangle) from rest to rest, in ms.
double trapezoidMs(double distance, double velocity, double acceleration, double deceleration) {
    const double rampDistance = velocity * velocity / (2 * acceleration) + velocity * velocity / (2 * deceleration);
    if (rampDistance <= distance)
        return 1000 * (velocity / acceleration + velocity / deceleration + (distance - rampDistance) / velocity);
    const double peak = std::sqrt(2 * distance * acceleration * deceleration / (acceleration + deceleration));
    return 1000 * (peak / acceleration + peak / deceleration);
}

class EndToEnd : public ConnectedAxisTest {
protected:
    void SetUp() override {
        // Y registers before X: both are bound by the connect.
        y_ = VELA_CreateAxis("Y", VELA_UNIT_DEGREE, VELA_MODEL_K5, 0);
        ASSERT_NE(y_, nullptr);
        ASSERT_TRUE(connectNetwork(kNetwork, "X", VELA_MODEL_K5, VELA_UNIT_MM));
    }
    void TearDown() override {
        ConnectedAxisTest::TearDown();
        VELA_DestroyAxis(y_);
    }

    static double feedback(AxisHandle axis) {
        double position = NAN;
        EXPECT_EQ(VELA_GetFeedbackPos(axis, &position), VELA_OK);
        return position;
    }
    static VelaFlag flag(int32_t (*query)(AxisHandle, VelaFlag*), AxisHandle axis) {
        VelaFlag value = 7;
        EXPECT_EQ(query(axis, &value), VELA_OK);
        return value;
    }

    void servoOnAndHome(AxisHandle axis) {
        ASSERT_EQ(VELA_ServoOn(axis), VELA_OK);
        ASSERT_EQ(VELA_WaitServoReady(axis, 1000), VELA_OK);
        ASSERT_EQ(VELA_StartHome(axis), VELA_OK);
        ASSERT_EQ(VELA_WaitHomeOver(axis, 25000), VELA_OK);
        ASSERT_EQ(flag(VELA_IsHomed, axis), 1);
    }

    AxisHandle y_ = nullptr;
};

TEST_F(EndToEnd, AbsoluteMoveEndsWhenTheTrapezoidSaysAndReadsItsTarget) {
    ASSERT_EQ(VELA_InitialAxis(axis(), 50, 500, 500, 5000, 10, 0.01, 400, -400), VELA_OK);
    servoOnAndHome(axis());
    EXPECT_DOUBLE_EQ(feedback(axis()), 0);

    CallRecorder bus;
    ASSERT_EQ(VELA_MoveAbsolute(axis(), 100, 0, 0, 0), VELA_OK);
    const double start = bus.calls("BusSetVar", "X_trg").at(0).tMs;
    ASSERT_EQ(VELA_WaitMoveOver(axis(), 10000), VELA_OK);
    const double end = velasim_now_ms();

    // 100 mm at 50 mm/s with 500 mm/s² both ways, then the smoothing of 19 steps.
    const double predicted = start + trapezoidMs(100, 50, 500, 500) + 19 * kSmoothingStepMs;
    EXPECT_GE(end, predicted);
    EXPECT_LE(end, predicted + 12) << "the wait saw the end more than one poll late";
    EXPECT_NEAR(feedback(axis()), 100, 1e-9);
    EXPECT_EQ(flag(VELA_IsMoving, axis()), 0);
    EXPECT_EQ(flag(VELA_IsStopped, axis()), 1);
    double velocity = NAN;
    EXPECT_EQ(VELA_GetFeedbackVel(axis(), &velocity), VELA_OK);
    EXPECT_EQ(velocity, 0);
}

TEST_F(EndToEnd, MidwayTheAxisMovesAtItsVelocity) {
    ASSERT_EQ(VELA_InitialAxis(axis(), 50, 500, 500, 5000, 10, 0.01, 400, -400), VELA_OK);
    servoOnAndHome(axis());
    ASSERT_EQ(VELA_MoveAbsolute(axis(), 100, 0, 0, 0), VELA_OK);
    velasim_advance_ms(1000);
    EXPECT_EQ(flag(VELA_IsMoving, axis()), 1);
    EXPECT_EQ(flag(VELA_IsStopped, axis()), 0);
    double velocity = NAN;
    EXPECT_EQ(VELA_GetFeedbackVel(axis(), &velocity), VELA_OK);
    EXPECT_NEAR(velocity, 50, 1e-6);
    // 2.5 mm of ramp, then 50 mm/s, behind by half the smoothing time (give or take the
    // half millisecond of the calls since).
    EXPECT_NEAR(feedback(axis()), 2.5 + 50 * (0.9 - 19 * kSmoothingStepMs / 2000), 0.05);
    EXPECT_EQ(VELA_WaitMoveOver(axis(), 0), VELA_ERR_TIMEOUT);
}

TEST_F(EndToEnd, JogRunsUntilStopped) {
    ASSERT_EQ(VELA_InitialAxis(axis(), 50, 500, 500, 5000, 10, 0.01, 400, -400), VELA_OK);
    servoOnAndHome(axis());
    ASSERT_EQ(VELA_JogNegative(axis(), 20), VELA_OK);
    velasim_advance_ms(2000);
    EXPECT_EQ(flag(VELA_IsMoving, axis()), 1);
    double velocity = NAN;
    EXPECT_EQ(VELA_GetFeedbackVel(axis(), &velocity), VELA_OK);
    EXPECT_NEAR(velocity, -20, 1e-6);
    const double before = feedback(axis());
    velasim_advance_ms(1000);
    EXPECT_NEAR(feedback(axis()) - before, -20, 0.01);

    ASSERT_EQ(VELA_StopMotion(axis()), VELA_OK);
    ASSERT_EQ(VELA_WaitMoveOver(axis(), 1000), VELA_OK);
    EXPECT_EQ(flag(VELA_IsMoving, axis()), 0);
    const double stopped = feedback(axis());
    velasim_advance_ms(1000);
    EXPECT_EQ(feedback(axis()), stopped);
}

TEST_F(EndToEnd, SoftwareLimitStopsTheMoveAndRaisesItsFlag) {
    ASSERT_EQ(VELA_InitialAxis(axis(), 50, 500, 500, 5000, 10, 0.01, 40, -40), VELA_OK);
    servoOnAndHome(axis());
    ASSERT_EQ(VELA_EnableSwLimit(axis()), VELA_OK);
    ASSERT_EQ(VELA_MoveAbsolute(axis(), 60, 0, 0, 0), VELA_OK);
    ASSERT_EQ(VELA_WaitMoveOver(axis(), 10000), VELA_OK);
    EXPECT_NEAR(feedback(axis()), 40, 1e-9);
    VelaFlag lower = 7;
    VelaFlag upper = 7;
    EXPECT_EQ(VELA_IsSwLimit(axis(), &lower, &upper), VELA_OK);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 1);
    // Nothing goes further out; back inside the flag goes off.
    ASSERT_EQ(VELA_JogPositive(axis(), 10), VELA_OK);
    EXPECT_EQ(flag(VELA_IsMoving, axis()), 0);
    ASSERT_EQ(VELA_MoveAbsolute(axis(), 30, 0, 0, 0), VELA_OK);
    ASSERT_EQ(VELA_WaitMoveOver(axis(), 10000), VELA_OK);
    EXPECT_EQ(VELA_IsSwLimit(axis(), &lower, &upper), VELA_OK);
    EXPECT_EQ(upper, 0);
}

TEST_F(EndToEnd, TheSecondAxisMovesOnItsOwn) {
    servoOnAndHome(y_);
    ASSERT_EQ(VELA_MoveRelative(y_, 90, 360, 3600, 3600), VELA_OK);
    ASSERT_EQ(VELA_MoveRelative(y_, -30, 0, 0, 0), VELA_OK);
    ASSERT_EQ(VELA_WaitMoveOver(y_, 5000), VELA_OK);
    // The second move is relative to where the first was commanded to be at that moment.
    EXPECT_LT(feedback(y_), 0);
    EXPECT_GT(feedback(y_), -30);
    EXPECT_EQ(feedback(axis()), 0);
    EXPECT_EQ(flag(VELA_IsReady, axis()), 0);
}

TEST_F(EndToEnd, ServoOffLetsTheAxisStandWhereItIs) {
    ASSERT_EQ(VELA_InitialAxis(axis(), 50, 500, 500, 5000, 10, 0.01, 400, -400), VELA_OK);
    servoOnAndHome(axis());
    ASSERT_EQ(VELA_MoveAbsolute(axis(), 100, 0, 0, 0), VELA_OK);
    velasim_advance_ms(500);
    ASSERT_EQ(VELA_ServoOff(axis()), VELA_OK);
    const double stood = feedback(axis());
    EXPECT_GT(stood, 10);
    EXPECT_EQ(flag(VELA_IsMoving, axis()), 0);
    // A stopped axis with the servo off counts as stopped; it does not take targets.
    EXPECT_EQ(flag(VELA_IsStopped, axis()), 1);
    ASSERT_EQ(VELA_MoveAbsolute(axis(), 0, 0, 0, 0), VELA_OK);
    velasim_advance_ms(500);
    EXPECT_EQ(feedback(axis()), stood);
}

}  // namespace
