// Motion parameters: what each setter writes to the drive, per model, and what
// the getters answer from the record.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "connected_axis.h"

namespace {

using vela::testing::CallRecorder;
using vela::testing::ConnectedAxisTest;

// Counts per degree of the default K5-family drives: 10000 per turn. The default M3
// has 131072 per turn (364.09 per degree) and takes its speed in rpm (degrees/s ÷ 6).
constexpr double kK5CountsPerDegree = 10000.0 / 360.0;

// One variable write as the drive saw it. Both write calls are reduced to this form, so an
// expected list need not say whether a value went out through BusSetVar or BusSetVarLong.
struct Write {
    std::string name;
    double value;
};

// The variable writes that went over the bus, in order.
std::vector<Write> writesOf(const CallRecorder& bus) {
    std::vector<Write> writes;
    // Reads and other bus calls are skipped, so they may come between the writes without breaking
    // a comparison. The result of a call is not looked at: a write that the simulator was told to
    // fail is listed too, which is why the failing X_acc still counts among the six writes of
    // InitialAxisAttemptsEveryStepAfterAFailure.
    for (const auto& call : bus.calls())
        if (call.op == "BusSetVar" || call.op == "BusSetVarLong")
            writes.push_back({call.name, call.value});
    return writes;
}

// Compares the complete sequence: an extra, a missing or a reordered write fails. Use it on a
// recorder that started just before the call under test, or earlier writes are counted as well.
void expectWrites(const CallRecorder& bus, const std::vector<Write>& expected) {
    const std::vector<Write> actual = writesOf(bus);
    // A fatal check, because the loop below indexes both lists by the expected size. It leaves
    // only this helper; the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].name, expected[i].name) << "write " << i;
        EXPECT_DOUBLE_EQ(actual[i].value, expected[i].value) << "write " << i << " " << expected[i].name;
    }
}

// One setter call, the writes it must make, and what the getter reports afterwards.
struct SetterCase {
    const char* label;
    // Must return the library's result code, which runCases expects to be VELA_OK. Failing setters
    // are therefore tested on their own and not as a case.
    std::function<int32_t(AxisHandle)> set;
    std::vector<Write> writes;
    std::function<double(AxisHandle)> get;
    // In the units of the caller and without a sign, since the record keeps magnitudes: setting
    // -100 reads back as 100, whatever counts or rounded number went to the drive.
    double stored;
};

// This and the readers below start from -1, a value that no stored magnitude can have, so a getter
// that returns OK without filling its output shows up as a wrong value.
double storedVel(AxisHandle axis) {
    double v = -1;
    EXPECT_EQ(VELA_GetVel(axis, &v), VELA_OK);
    return v;
}
double storedAcc(AxisHandle axis) {
    double v = -1;
    EXPECT_EQ(VELA_GetAcc(axis, &v), VELA_OK);
    return v;
}
double storedDec(AxisHandle axis) {
    double v = -1;
    EXPECT_EQ(VELA_GetDec(axis, &v), VELA_OK);
    return v;
}
double storedDecKill(AxisHandle axis) {
    double v = -1;
    EXPECT_EQ(VELA_GetDecKill(axis, &v), VELA_OK);
    return v;
}
double storedWidth(AxisHandle axis) {
    double v = -1;
    EXPECT_EQ(VELA_GetInPosWidth(axis, &v), VELA_OK);
    return v;
}
// The smoothing getter fills an int32_t. The value is widened to double here so that smoothing
// fits the same case table as the other parameters.
double storedSmoothing(AxisHandle axis) {
    int32_t v = -1;
    EXPECT_EQ(VELA_GetSmoothTime(axis, &v), VELA_OK);
    return v;
}

// Runs the cases in order on one axis without resetting it, so what one case stores is still there
// for the next. The M3 table depends on this, as its ramp times are derived from the velocity
// stored earlier.
void runCases(AxisHandle axis, const std::vector<SetterCase>& cases) {
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.label);
        CallRecorder bus;
        EXPECT_EQ(c.set(axis), VELA_OK);
        expectWrites(bus, c.writes);
        // Drops the setter's writes, so the check at the end of the loop sees traffic from the
        // getter alone.
        bus.clear();
        EXPECT_DOUBLE_EQ(c.get(axis), c.stored);
        EXPECT_TRUE(bus.calls().empty()) << "a getter went to the drive";
    }
}

// --- Models K5, K6, K5R and RUNE: counts per second and smoothing steps ----------

class StandardSetters : public ConnectedAxisTest, public ::testing::WithParamInterface<int32_t> {};

// Negative arguments are there to show that the sign is dropped both on the bus and in the record.
// For smoothing, 100 / 0.5333 is 187.5 and goes up to 188, and 7 / 0.5333 is 13.1 and goes up to
// 14. 0 is raised to the minimum of 1 step, and 300 would be 563 steps but is held at 500.
TEST_P(StandardSetters, WriteMagnitudesInCountsAndSmoothingSteps) {
    ASSERT_TRUE(connect(GetParam()));
    const double k = kK5CountsPerDegree;
    runCases(
        axis(),
        {
            {"vel -100", [](AxisHandle a) { return VELA_SetVel(a, -100); }, {{"X_vel_max", 100 * k}}, storedVel, 100},
            {"acc -2000", [](AxisHandle a) { return VELA_SetAcc(a, -2000); }, {{"X_acc", 2000 * k}}, storedAcc, 2000},
            {"dec 3000", [](AxisHandle a) { return VELA_SetDec(a, 3000); }, {{"X_dcc", 3000 * k}}, storedDec, 3000},
            {"decKill -4000",
             [](AxisHandle a) { return VELA_SetDecKill(a, -4000); },
             {{"X_dcc_kill", 4000 * k}},
             storedDecKill,
             4000},
            // Steps of 0.5333 ms, rounded up, 1 to 500; the record keeps the milliseconds.
            {"smooth 100",
             [](AxisHandle a) { return VELA_SetSmoothTime(a, 100); },
             {{"X_new_sm_fac", 188}},
             storedSmoothing,
             100},
            {"smooth 0",
             [](AxisHandle a) { return VELA_SetSmoothTime(a, 0); },
             {{"X_new_sm_fac", 1}},
             storedSmoothing,
             0},
            {"smooth 300",
             [](AxisHandle a) { return VELA_SetSmoothTime(a, 300); },
             {{"X_new_sm_fac", 500}},
             storedSmoothing,
             300},
            {"smooth -7",
             [](AxisHandle a) { return VELA_SetSmoothTime(a, -7); },
             {{"X_new_sm_fac", 14}},
             storedSmoothing,
             7},
            // Unrounded on these models.
            {"width -0.5",
             [](AxisHandle a) { return VELA_SetInPosWidth(a, -0.5); },
             {{"X_tr", 0.5 * k}},
             storedWidth,
             0.5},
        });
}

// Repeats the table for each of the four models, which all have to write the same names and
// numbers. A model that scales or rounds differently does not belong in this list.
INSTANTIATE_TEST_SUITE_P(Models, StandardSetters,
                         ::testing::Values(VELA_MODEL_K5, VELA_MODEL_K6, VELA_MODEL_K5R, VELA_MODEL_RUNE),
                         [](const ::testing::TestParamInfo<int32_t>& model) {
                             // The model name becomes part of the test name, where GoogleTest
                             // accepts only letters, digits and underscores and wants no
                             // duplicates.
                             return std::string(vela_model_name(model.param));
                         });

// Adds nothing to its base but a suite name. Each test connects with the model it needs, so
// nothing may be done with the axis before that connect.
class MotionParams : public ConnectedAxisTest {};

// The call takes the upper limit first, but the drive gets the lower one first, in X_sw1_pos. With
// 10000 counts per 360 degrees, -100 goes out as about -2777.8 and 100 as about 2777.8. The 0 and
// 1 before them are raw values that do not depend on the arguments.
TEST_F(MotionParams, SwLimitsWriteANeutralPairThenLowerAndUpper) {
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    CallRecorder bus;
    EXPECT_EQ(VELA_SetSwLimitPos(axis(), 100, -100), VELA_OK);
    expectWrites(bus, {{"X_sw1_pos", 0},
                       {"X_sw2_pos", 1},
                       {"X_sw1_pos", -100 * kK5CountsPerDegree},
                       {"X_sw2_pos", 100 * kK5CountsPerDegree}});
    double upper = 0;
    double lower = 0;
    EXPECT_EQ(VELA_GetSwLimitPos(axis(), &upper, &lower), VELA_OK);
    EXPECT_EQ(upper, 100);
    EXPECT_EQ(lower, -100);
}

TEST_F(MotionParams, SwLimitsNotAscendingGive21AndChangeNothing) {
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    ASSERT_EQ(VELA_SetSwLimitPos(axis(), 50, -50), VELA_OK);
    CallRecorder bus;
    // Equal limits are the boundary case: the lower one has to be strictly below the upper one.
    // The refusal comes before the neutral pair is written, so the drive keeps its old limits as
    // well as the record.
    EXPECT_EQ(VELA_SetSwLimitPos(axis(), 10, 10), VELA_ERR_VAR_WRITE);
    EXPECT_EQ(VELA_SetSwLimitPos(axis(), -10, 10), VELA_ERR_VAR_WRITE);
    EXPECT_TRUE(bus.calls().empty());
    double upper = 0;
    double lower = 0;
    EXPECT_EQ(VELA_GetSwLimitPos(axis(), &upper, &lower), VELA_OK);
    EXPECT_EQ(upper, 50);
    EXPECT_EQ(lower, -50);
}

TEST_F(MotionParams, SwLimitSwitchChangesTheRecordOnlyWhenTheDriveTookIt) {
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    CallRecorder bus;
    EXPECT_EQ(VELA_EnableSwLimit(axis()), VELA_OK);
    expectWrites(bus, {{"X_sw_pos_prot_en", 1}});
    VelaFlag enabled = 0;
    EXPECT_EQ(VELA_IsSwLimitEn(axis(), &enabled), VELA_OK);
    EXPECT_EQ(enabled, 1);

    // Arms a single failure. The first disable uses it up and has to leave the record at 1; the
    // second, otherwise identical, goes through and turns it to 0.
    velasim_fail(kSlave, "BusSetVar", "X_sw_pos_prot_en", 1);
    EXPECT_EQ(VELA_DisableSwLimit(axis()), VELA_ERR_VAR_WRITE);
    EXPECT_EQ(VELA_IsSwLimitEn(axis(), &enabled), VELA_OK);
    EXPECT_EQ(enabled, 1);
    EXPECT_EQ(VELA_DisableSwLimit(axis()), VELA_OK);
    EXPECT_EQ(VELA_IsSwLimitEn(axis(), &enabled), VELA_OK);
    EXPECT_EQ(enabled, 0);
}

// The reverse of the limit switch: a parameter setter stores its value whether or not the drive
// took it. After such an error the getter reports 250 although the write of X_acc failed, so the
// record alone does not prove what the drive holds.
TEST_F(MotionParams, AFailedWriteGives21ButTheRecordKeepsTheNewValue) {
    ASSERT_TRUE(connect(VELA_MODEL_K6));
    velasim_fail(kSlave, "BusSetVar", "X_acc", 1);
    EXPECT_EQ(VELA_SetAcc(axis(), -250), VELA_ERR_VAR_WRITE);
    EXPECT_EQ(storedAcc(axis()), 250);
}

// --- Model M3: speed unit, ramp times, quarter milliseconds, rounding ---------------

TEST_F(MotionParams, M3WritesSpeedRampTimesAndQuarterMilliseconds) {
    ASSERT_TRUE(connect(VELA_MODEL_M3));
    ASSERT_EQ(VELA_SetAcc(axis(), 0), VELA_OK);
    ASSERT_EQ(VELA_SetDec(axis(), 0), VELA_OK);
    ASSERT_EQ(VELA_SetDecKill(axis(), 0), VELA_OK);
    // The order of the cases matters. The second leaves velocity 50 in the record (50 / 6 is 8.3,
    // sent as 8), and the ramp times follow from it: 50 / 500 s is 100 ms, 50 / 400 s is 125 ms,
    // and 50 / 3000 s is 16.7 ms, sent as 17. An acceleration of 0 gives ramp time 0 and not a
    // division by zero. Smoothing 7 ms is 28 quarters, and 0.5 degrees is 182.04 counts, sent as
    // 182.
    runCases(
        axis(),
        {
            // Ramp times first, from the new velocity (all 0 with no acceleration stored), then the speed.
            {"vel 600 without accelerations",
             [](AxisHandle a) { return VELA_SetVel(a, 600); },
             {{"Pt534", 0}, {"Pt537", 0}, {"Pt538", 0}, {"Pt533", 100}},
             storedVel,
             600},
            {"vel -50",
             [](AxisHandle a) { return VELA_SetVel(a, -50); },
             {{"Pt534", 0}, {"Pt537", 0}, {"Pt538", 0}, {"Pt533", 8}},
             storedVel,
             50},
            // The ms to reach the stored velocity: 50 / 500 s.
            {"acc 500", [](AxisHandle a) { return VELA_SetAcc(a, 500); }, {{"Pt534", 100}}, storedAcc, 500},
            {"dec -400", [](AxisHandle a) { return VELA_SetDec(a, -400); }, {{"Pt537", 125}}, storedDec, 400},
            {"decKill 3000",
             [](AxisHandle a) { return VELA_SetDecKill(a, 3000); },
             {{"Pt538", 17}},
             storedDecKill,
             3000},
            {"acc 0", [](AxisHandle a) { return VELA_SetAcc(a, 0); }, {{"Pt534", 0}}, storedAcc, 0},
            {"smooth 7", [](AxisHandle a) { return VELA_SetSmoothTime(a, 7); }, {{"Pt217", 28}}, storedSmoothing, 7},
            {"width 0.5",
             [](AxisHandle a) { return VELA_SetInPosWidth(a, 0.5); },
             {{"X_tr_coin", 182}},
             storedWidth,
             0.5},
            // With velocity 0 every ramp time is 0.
            {"vel 0",
             [](AxisHandle a) { return VELA_SetVel(a, 0); },
             {{"Pt534", 0}, {"Pt537", 0}, {"Pt538", 0}, {"Pt533", 0}},
             storedVel,
             0},
        });
}

TEST_F(MotionParams, M3RoundsHalvesAwayFromZero) {
    // 100 counts per mm: the widths land on halves.
    ASSERT_TRUE(connect(VELA_MODEL_M3, "[slave.vars]\nX_display_permm = 100", VELA_UNIT_MM));
    // The products are 2.5, 1.5 and 1.49 counts. The first tells the rounding rules apart:
    // rounding halves to even would give 2, not 3. Only the written value is rounded; the record
    // keeps the width as given.
    runCases(axis(), {
                         {"width 0.025",
                          [](AxisHandle a) { return VELA_SetInPosWidth(a, 0.025); },
                          {{"X_tr_coin", 3}},
                          storedWidth,
                          0.025},
                         {"width 0.015",
                          [](AxisHandle a) { return VELA_SetInPosWidth(a, 0.015); },
                          {{"X_tr_coin", 2}},
                          storedWidth,
                          0.015},
                         {"width 0.0149",
                          [](AxisHandle a) { return VELA_SetInPosWidth(a, 0.0149); },
                          {{"X_tr_coin", 1}},
                          storedWidth,
                          0.0149},
                     });
}

// The speed variable depends on the motor type as well as the model: the rotary default uses Pt533
// in rpm, while rotaryType 0 uses Pt585 without the division by 6.
TEST_F(MotionParams, M3LinearMotorTakesItsSpeedInPt585) {
    ASSERT_TRUE(connect(VELA_MODEL_M3, "[slave.vars]\nX_rotaryType = 0", VELA_UNIT_MM));
    ASSERT_EQ(VELA_SetAcc(axis(), 0), VELA_OK);
    CallRecorder bus;
    EXPECT_EQ(VELA_SetVel(axis(), 12.5), VELA_OK);
    // Not dual loop: the velocity goes out as it is, rounded.
    EXPECT_EQ(writesOf(bus).back().name, "Pt585");
    // Only the last write is checked, because the ramp times go out ahead of the speed. 12.5
    // becomes 13 by the same rounding of halves away from zero.
    EXPECT_EQ(writesOf(bus).back().value, 13);
}

// One failed ramp time must not cut the sequence short: Pt538 and the speed, which come after
// Pt537, are still sent, and the error is reported at the end. The speed is 600 / 6 = 100 as
// usual, so an error result here does not mean that the drive kept its old velocity.
TEST_F(MotionParams, M3VelocityWritesTheSpeedEvenWhenARampTimeFails) {
    ASSERT_TRUE(connect(VELA_MODEL_M3));
    velasim_fail(kSlave, "BusSetVar", "Pt537", 1);
    CallRecorder bus;
    EXPECT_EQ(VELA_SetVel(axis(), 600), VELA_ERR_VAR_WRITE);
    const auto speed = bus.calls("BusSetVar", "Pt533");
    ASSERT_EQ(speed.size(), 1u);
    EXPECT_EQ(speed[0].result, 0);
    EXPECT_EQ(speed[0].value, 100);
    EXPECT_EQ(bus.calls("BusSetVar", "Pt538").size(), 1u);
}

// The outputs start at 7 so that the last checks can show they were left alone. A caller must look
// at the result code before using them on this model.
TEST_F(MotionParams, M3HasNoSoftwareLimits) {
    ASSERT_TRUE(connect(VELA_MODEL_M3));
    CallRecorder bus;
    double upper = 7;
    double lower = 7;
    VelaFlag flag = 7;
    EXPECT_EQ(VELA_GetSwLimitPos(axis(), &upper, &lower), VELA_ERR_NOT_AVAILABLE);
    EXPECT_EQ(VELA_SetSwLimitPos(axis(), 100, -100), VELA_ERR_NOT_AVAILABLE);
    EXPECT_EQ(VELA_EnableSwLimit(axis()), VELA_ERR_NOT_AVAILABLE);
    EXPECT_EQ(VELA_DisableSwLimit(axis()), VELA_ERR_NOT_AVAILABLE);
    EXPECT_EQ(VELA_IsSwLimitEn(axis(), &flag), VELA_ERR_NOT_AVAILABLE);
    EXPECT_TRUE(bus.calls().empty());
    EXPECT_EQ(upper, 7);
    EXPECT_EQ(lower, 7);
    EXPECT_EQ(flag, 7);
}

// --- VELA_InitialAxis: every step attempted, one combined result ----------------------

TEST_F(MotionParams, InitialAxisWritesAllParametersInOrder) {
    // The order to keep is velocity, acceleration, deceleration, kill deceleration, smoothing,
    // width, then the limits with their neutral pair. Smoothing 20 ms is 37.5 steps, sent as 38;
    // the width of 0.1 degrees goes out unrounded, as about 2.78 counts.
    ASSERT_TRUE(connect(VELA_MODEL_K5R));
    CallRecorder bus;
    EXPECT_EQ(VELA_InitialAxis(axis(), 90, 900, 1800, 9000, 20, 0.1, 170, -170), VELA_OK);
    const double k = kK5CountsPerDegree;
    expectWrites(bus, {{"X_vel_max", 90 * k},
                       {"X_acc", 900 * k},
                       {"X_dcc", 1800 * k},
                       {"X_dcc_kill", 9000 * k},
                       {"X_new_sm_fac", 38},
                       {"X_tr", 0.1 * k},
                       {"X_sw1_pos", 0},
                       {"X_sw2_pos", 1},
                       {"X_sw1_pos", -170 * k},
                       {"X_sw2_pos", 170 * k}});
}

TEST_F(MotionParams, InitialAxisAttemptsEveryStepAfterAFailure) {
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    velasim_fail(kSlave, "BusSetVar", "X_acc", 1);
    CallRecorder bus;
    // Both the acceleration write and the limits (not ascending) fail; everything else is written.
    EXPECT_EQ(VELA_InitialAxis(axis(), 90, 900, 1800, 9000, 20, 0.1, -5, 5), VELA_ERR_VAR_WRITE);
    const auto writes = writesOf(bus);
    // Six writes: velocity, the failed acceleration, both decelerations, smoothing and width. The
    // limits add none because -5 as upper and 5 as lower are refused before anything is sent,
    // which leaves X_tr as the last.
    ASSERT_EQ(writes.size(), 6u);
    EXPECT_EQ(writes.back().name, "X_tr");
    EXPECT_EQ(storedAcc(axis()), 900);
    EXPECT_EQ(storedDecKill(axis()), 9000);
    EXPECT_EQ(storedWidth(axis()), 0.1);
}

// The accelerations are set to 0 first so that the three ramp times of the velocity step are
// known. The later steps use the new velocity of 600: 600 / 6000 s is 100 ms, 600 / 3000 s is 200
// ms and 600 / 60000 s is 10 ms.
TEST_F(MotionParams, InitialAxisOnM3IgnoresTheLimits) {
    ASSERT_TRUE(connect(VELA_MODEL_M3));
    ASSERT_EQ(VELA_SetAcc(axis(), 0), VELA_OK);
    ASSERT_EQ(VELA_SetDec(axis(), 0), VELA_OK);
    ASSERT_EQ(VELA_SetDecKill(axis(), 0), VELA_OK);
    CallRecorder bus;
    // Limits not ascending: ignored on M3, so no failure from them.
    EXPECT_EQ(VELA_InitialAxis(axis(), 600, 6000, 3000, 60000, 7, 0.5, -1, 1), VELA_OK);
    // The velocity step writes the ramp times from the accelerations stored before the call;
    // the acceleration steps write them again from the new ones.
    expectWrites(bus, {{"Pt534", 0},
                       {"Pt537", 0},
                       {"Pt538", 0},
                       {"Pt533", 100},
                       {"Pt534", 100},
                       {"Pt537", 200},
                       {"Pt538", 10},
                       {"Pt217", 28},
                       {"X_tr_coin", 182}});
}

// --- Frames ---------------------------------------------------------------------

TEST_F(MotionParams, NullHandleGives1AndNullOutPointerGives6) {
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    double value = 0;
    int32_t smoothing = 0;
    EXPECT_EQ(VELA_SetVel(nullptr, 1), VELA_ERR_NO_AXIS);
    EXPECT_EQ(VELA_GetVel(nullptr, &value), VELA_ERR_NO_AXIS);
    // The limits 2 and 1 are ascending, so the null handle is the only thing wrong with this call.
    EXPECT_EQ(VELA_InitialAxis(nullptr, 1, 1, 1, 1, 1, 1, 2, 1), VELA_ERR_NO_AXIS);
    EXPECT_EQ(VELA_EnableSwLimit(nullptr), VELA_ERR_NO_AXIS);
    EXPECT_EQ(VELA_GetVel(axis(), nullptr), VELA_ERR_BAD_ARGUMENT);
    EXPECT_EQ(VELA_GetSmoothTime(axis(), nullptr), VELA_ERR_BAD_ARGUMENT);
    // One null output out of two is enough for the refusal.
    EXPECT_EQ(VELA_GetSwLimitPos(axis(), &value, nullptr), VELA_ERR_BAD_ARGUMENT);
    EXPECT_EQ(VELA_GetSmoothTime(axis(), &smoothing), VELA_OK);
}

// The getter is refused as well, although it answers from the record: every call here checks the
// connection first. The argument 60 differs from the stored 30, so a setter that got through would
// show in the final check.
TEST_F(MotionParams, NothingWorksOrChangesWhileNotConnected) {
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    ASSERT_EQ(VELA_SetVel(axis(), 30), VELA_OK);
    // A second axis made while connected puts the binding out of date.
    AxisHandle late = VELA_CreateAxis("Y", VELA_UNIT_DEGREE, VELA_MODEL_K5, 0);
    CallRecorder bus;
    double value = 0;
    EXPECT_EQ(VELA_SetVel(axis(), 60), VELA_ERR_NOT_CONNECTED);
    EXPECT_EQ(VELA_SetSwLimitPos(axis(), 60, 0), VELA_ERR_NOT_CONNECTED);
    EXPECT_EQ(VELA_InitialAxis(axis(), 1, 1, 1, 1, 1, 1, 2, 1), VELA_ERR_NOT_CONNECTED);
    EXPECT_EQ(VELA_EnableSwLimit(axis()), VELA_ERR_NOT_CONNECTED);
    EXPECT_EQ(VELA_GetVel(axis(), &value), VELA_ERR_NOT_CONNECTED);
    EXPECT_TRUE(bus.calls().empty());
    // Y has to go before the reconnect, so that the connect has only X to bind again.
    VELA_DestroyAxis(late);
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    // The connect read the drive back: 30 is what the drive was given.
    EXPECT_DOUBLE_EQ(storedVel(axis()), 30);
}

}  // namespace
