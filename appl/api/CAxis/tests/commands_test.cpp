// Commands: the bus sequence of each and its result codes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "connected_axis.h"

namespace {

using vela::testing::Call;
using vela::testing::CallRecorder;
using vela::testing::ConnectedAxisTest;

// Multiplying degrees by this gives drive counts on the K5 family, 10000 to a turn: 45 degrees is
// 1250 counts. The result is seldom whole, and the K5 tests expect the fraction to be written as
// it is.
constexpr double kK5CountsPerDegree = 10000.0 / 360.0;
// M3 counts 131072 to a turn, about 364.09 to a degree. M3 targets are rounded to whole counts, so
// tests of them compare whole numbers.
constexpr double kM3CountsPerDegree = 131072.0 / 360.0;
// The default K5-family drives carry the enable function on input bit 1 (state id 81)
// and clear-error on bit 3 (83).
constexpr double kEnableBit = 2;
// Both ids are 80 plus the bit number, so 81 gives 1 << 1 = 2 and 83 gives 1 << 3 = 8. The id 79
// that some tests set lies just below that range and stands for a function on no input.
constexpr double kClearErrorBit = 8;
// The order that makes a drive save its parameters.
constexpr double kSaveOrder = 23205;

// "op name" of every call, without the reads a poll repeats.
std::vector<std::string> withoutRepeats(const std::vector<std::string>& sequence) {
    std::vector<std::string> result;
    // Only neighbours that are equal are merged: A A B A becomes A B A. A step that comes back
    // later therefore still shows, and the order of the steps is kept.
    for (const std::string& entry : sequence)
        if (result.empty() || result.back() != entry)
            result.push_back(entry);
    return result;
}

// Picks out the variable writes in the order they were made, failed ones included. Function runs
// and drive resets are not counted, so an empty result does not mean that the bus was silent;
// tests that need silence check sequence() instead.
std::vector<Call> writes(const CallRecorder& bus) {
    std::vector<Call> result;
    // The calls are moved out of the list, which needs calls() to hand out a list of its own.
    // Tests ask for the writes of one recorder several times and must find them again.
    for (Call& call : bus.calls())
        if (call.op == "BusSetVar" || call.op == "BusSetVarLong")
            result.push_back(std::move(call));
    return result;
}

class Commands : public ConnectedAxisTest {
protected:
    // Sets the state in the simulated drive directly, so no homing has to run first. A failed
    // ASSERT here leaves only this helper: the test goes on, with the failure recorded.
    void markHomed() { ASSERT_EQ(velasim_set_state(kSlave, "X_homed", 1), 0); }
};

// --- Servo ---------------------------------------------------------------------

struct ServoCase {
    int32_t model;
    // The whole "in_xor" value expected in the write, not just the enable bit, so a change to
    // another bit would fail the test too.
    double maskOn;
    double maskOff;
};

class ServoSwitch : public ConnectedAxisTest, public ::testing::WithParamInterface<ServoCase> {};

// The switch is a read, change and write: look up which input carries the enable function, read
// the inversion mask, write it back with that bit changed. For K5 that is 2 for on and 0 for off;
// K5R has the two the other way round.
TEST_P(ServoSwitch, FlipsTheEnableInputsInversionBit) {
    const ServoCase& c = GetParam();
    ASSERT_TRUE(connect(c.model));
    CallRecorder bus;
    EXPECT_EQ(VELA_ServoOn(axis()), VELA_OK);
    EXPECT_EQ(bus.sequence(),
              (std::vector<std::string>{"BusGetVar X_StIdenext", "BusGetVar in_xor", "BusSetVar in_xor"}));
    EXPECT_EQ(writes(bus).back().value, c.maskOn);
    bus.clear();
    EXPECT_EQ(VELA_ServoOff(axis()), VELA_OK);
    EXPECT_EQ(writes(bus).back().value, c.maskOff);
}

// K5R enables with the bit cleared; its drive starts with the bit set (servo off).
INSTANTIATE_TEST_SUITE_P(
    Models, ServoSwitch,
    ::testing::Values(ServoCase{VELA_MODEL_K5, kEnableBit, 0}, ServoCase{VELA_MODEL_K6, kEnableBit, 0},
                      ServoCase{VELA_MODEL_K5R, 0, kEnableBit}, ServoCase{VELA_MODEL_RUNE, kEnableBit, 0}),
    [](const ::testing::TestParamInfo<ServoCase>& c) { return std::string(vela_model_name(c.param.model)); });

// With id 79 there is no input bit to flip. Both directions report the failure as a failed write,
// although no write is tried.
TEST_F(Commands, ServoOnWithTheEnableFunctionOnNoInputGives21) {
    ASSERT_TRUE(connect(VELA_MODEL_K5, "[slave.vars]\nX_StIdenext = 79"));
    CallRecorder bus;
    EXPECT_EQ(VELA_ServoOn(axis()), VELA_ERR_VAR_WRITE);
    EXPECT_EQ(VELA_ServoOff(axis()), VELA_ERR_VAR_WRITE);
    EXPECT_TRUE(writes(bus).empty());
}

TEST_F(Commands, M3ServoOnPowersUpEnablesAndWaitsForReady) {
    ASSERT_TRUE(connect(VELA_MODEL_M3));
    CallRecorder bus;
    const double start = velasim_now_ms();
    // The call returns only when the drive reports ready or the wait ends, so the whole sequence
    // is already recorded here.
    EXPECT_EQ(VELA_ServoOn(axis()), VELA_OK);
    // The number of ready polls depends on how long the simulated drive takes, so repeats are
    // merged before the order is compared.
    EXPECT_EQ(withoutRepeats(bus.sequence()),
              (std::vector<std::string>{"BusSetVar access_channel", "BusSetVar pwron.led_run_fl", "BusSetVar X_en",
                                        "BusGetState S_RDY"}));
    const auto enable = bus.calls("BusSetVar", "X_en");
    ASSERT_EQ(enable.size(), 1u);
    EXPECT_EQ(enable[0].value, 1);
    // The steps before the enable take at least 200 ms together, measured on the simulator's clock
    // from before the call.
    EXPECT_GE(enable[0].tMs - start, 200);
    // Polled right after the enable and then every 100 ms until ready.
    const auto polls = bus.calls("BusGetState", "S_RDY");
    ASSERT_GE(polls.size(), 2u);
    EXPECT_LT(polls[0].tMs - enable[0].tMs, 1);
    EXPECT_NEAR(polls[1].tMs - polls[0].tMs, 100, 1);
    EXPECT_EQ(polls.back().state, 1);
    // The polled "S_RDY" and the drive's own "X_servo_ready" are separate states; this checks that
    // the second agrees once the call has returned.
    EXPECT_EQ(driveState("X_servo_ready"), 1);
}

// The time-out is reported as 21, the same code as a failed write, so a caller cannot tell the two
// apart by the result.
TEST_F(Commands, M3ServoOnGivesUpAfter3000ms) {
    ASSERT_TRUE(connect(VELA_MODEL_M3));
    // An active alarm keeps the servo from getting ready.
    ASSERT_EQ(velasim_raise_alarm(kSlave, "AL020", nullptr), 0);
    CallRecorder bus;
    EXPECT_EQ(VELA_ServoOn(axis()), VELA_ERR_VAR_WRITE);
    const auto polls = bus.calls("BusGetState", "S_RDY");
    ASSERT_FALSE(polls.empty());
    const double waited = polls.back().tMs - bus.calls("BusSetVar", "X_en")[0].tMs;
    EXPECT_GE(waited, 3000);
    // The last poll may come up to one 100 ms period after the limit; the extra millisecond allows
    // for the time of the calls themselves.
    EXPECT_LT(waited, 3000 + 101);
    // Polls at 0, 100, 200 and so on up to 3000 ms make 31, counting the one right after the
    // enable.
    EXPECT_EQ(polls.size(), 31u);
}

// A failed read of "S_RDY" ends the wait at once and is not reported. A result of VELA_OK
// therefore does not prove that the servo is ready.
TEST_F(Commands, M3ServoOnTakesAnUnreadableReadyStateAsDone) {
    ASSERT_TRUE(connect(VELA_MODEL_M3));
    velasim_fail(kSlave, "BusGetState", "S_RDY", 1);
    CallRecorder bus;
    EXPECT_EQ(VELA_ServoOn(axis()), VELA_OK);
    EXPECT_EQ(bus.calls("BusGetState", "S_RDY").size(), 1u);
}

// A refused enable order leaves the servo off: the call says so however "S_RDY"
// would have answered, and polls no further.
TEST_F(Commands, M3ServoOnWhoseEnableWriteFailsGives21) {
    ASSERT_TRUE(connect(VELA_MODEL_M3));
    velasim_fail(kSlave, "BusSetVar", "X_en", 1);
    // This second failure would turn into VELA_OK if the state were polled, as the test before
    // shows. Arming it makes sure that the refused write decides the result.
    velasim_fail(kSlave, "BusGetState", "S_RDY", 1);
    CallRecorder bus;
    EXPECT_EQ(VELA_ServoOn(axis()), VELA_ERR_VAR_WRITE);
    EXPECT_TRUE(bus.calls("BusGetState", "S_RDY").empty());
    EXPECT_EQ(driveState("X_servo_ready"), 0);
}

// The first write fails, yet the later steps run and the servo does come on. An error from this
// call therefore does not mean that the servo is off.
TEST_F(Commands, M3ServoOnAttemptsEveryStepAndReportsAFailedOne) {
    ASSERT_TRUE(connect(VELA_MODEL_M3));
    velasim_fail(kSlave, "BusSetVar", "access_channel", 1);
    CallRecorder bus;
    EXPECT_EQ(VELA_ServoOn(axis()), VELA_ERR_VAR_WRITE);
    EXPECT_EQ(bus.calls("BusSetVar", "X_en").size(), 1u);
    EXPECT_EQ(driveState("X_servo_ready"), 1);
}

// Switching off is a single write with no power-down steps and no wait. The servo is switched on
// before the recorder starts, so those calls stay out of the sequence.
TEST_F(Commands, M3ServoOffClearsTheEnable) {
    ASSERT_TRUE(connect(VELA_MODEL_M3));
    ASSERT_EQ(VELA_ServoOn(axis()), VELA_OK);
    CallRecorder bus;
    EXPECT_EQ(VELA_ServoOff(axis()), VELA_OK);
    EXPECT_EQ(bus.sequence(), std::vector<std::string>{"BusSetVar X_en"});
    EXPECT_EQ(writes(bus)[0].value, 0);
    EXPECT_EQ(driveState("X_servo_ready"), 0);
}

// --- Moves ---------------------------------------------------------------------

TEST_F(Commands, AbsoluteMoveOfAnAxisNotHomedWritesNothing) {
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    CallRecorder bus;
    EXPECT_EQ(VELA_MoveAbsolute(axis(), 10, 20, 30, 40), VELA_ERR_NOT_HOMED);
    EXPECT_EQ(bus.sequence(), std::vector<std::string>{"BusGetState X_homed"});
    // An unreadable homed state counts as not homed.
    markHomed();
    // The axis is homed by now, so only the failed read can explain the second refusal. The
    // recorder was not cleared, so the check for writes below covers both attempts.
    velasim_fail(kSlave, "BusGetState", "X_homed", 1);
    EXPECT_EQ(VELA_MoveAbsolute(axis(), 10, 20, 30, 40), VELA_ERR_NOT_HOMED);
    EXPECT_TRUE(writes(bus).empty());
}

TEST_F(Commands, AbsoluteMoveWritesItsParametersThenTheTarget) {
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    markHomed();
    // The first three values are the velocity, acceleration and deceleration that the move falls
    // back on: 30, 300 and 600 degrees per second or per second squared.
    ASSERT_EQ(VELA_InitialAxis(axis(), 30, 300, 600, 6000, 1, 0.1, 100, -100), VELA_OK);
    CallRecorder bus;
    // Zero arguments take the stored values, and these are written again.
    EXPECT_EQ(VELA_MoveAbsolute(axis(), 45, 0, 0, 0), VELA_OK);
    const double k = kK5CountsPerDegree;
    // The homed state is asked first and the target goes last, so that an axis without a zero or a
    // failed parameter write can still hold the target back.
    EXPECT_EQ(bus.sequence(), (std::vector<std::string>{"BusGetState X_homed", "BusSetVar X_vel_max", "BusSetVar X_acc",
                                                        "BusSetVar X_dcc", "BusSetVar X_trg"}));
    const auto w = writes(bus);
    // In counts this is 30 * 27.78 = 833.3 a second; the target of 45 degrees further down is 1250
    // counts.
    EXPECT_DOUBLE_EQ(w[0].value, 30 * k);
    EXPECT_DOUBLE_EQ(w[1].value, 300 * k);
    EXPECT_DOUBLE_EQ(w[2].value, 600 * k);
    EXPECT_DOUBLE_EQ(w[3].value, 45 * k);
    // Given values are stored as magnitudes.
    bus.clear();
    EXPECT_EQ(VELA_MoveAbsolute(axis(), -45, -60, 0, 0), VELA_OK);
    EXPECT_DOUBLE_EQ(writes(bus)[0].value, 60 * k);
    // The sign is dropped from rates only. The target keeps its own, here -1250 counts, since it
    // names a place and not a speed.
    EXPECT_DOUBLE_EQ(writes(bus)[3].value, -45 * k);
    double vel = 0;
    EXPECT_EQ(VELA_GetVel(axis(), &vel), VELA_OK);
    // The 60 given to the move has replaced the 30 set at the start, so a later move with a zero
    // velocity would take 60.
    EXPECT_EQ(vel, 60);
}

// The deceleration is still written after the acceleration has failed; the failure is remembered
// and stops the move before its target. The drive may therefore be left with some of the new
// parameters.
TEST_F(Commands, MoveWithAFailedParameterWriteGives21WithoutATarget) {
    ASSERT_TRUE(connect(VELA_MODEL_K6));
    markHomed();
    velasim_fail(kSlave, "BusSetVar", "X_acc", 1);
    CallRecorder bus;
    EXPECT_EQ(VELA_MoveAbsolute(axis(), 45, 10, 10, 10), VELA_ERR_VAR_WRITE);
    EXPECT_EQ(bus.calls("BusSetVar", "X_dcc").size(), 1u);
    EXPECT_TRUE(bus.calls("BusSetVar", "X_trg").empty());
}

// At 100 counts per mm, 10.26 mm is 1026 counts, and -0.005 mm is -0.5, which goes to -1 and not
// to 0. Rounding also removes the small error of the multiplication, so exact comparison works.
TEST_F(Commands, M3TargetsAreRoundedHalvesAwayFromZero) {
    ASSERT_TRUE(connect(VELA_MODEL_M3, "[slave.vars]\nX_display_permm = 100", VELA_UNIT_MM));
    markHomed();
    CallRecorder bus;
    EXPECT_EQ(VELA_MoveAbsolute(axis(), 10.26, 0, 0, 0), VELA_OK);
    EXPECT_EQ(writes(bus).back().value, 1026);
    EXPECT_EQ(VELA_MoveAbsolute(axis(), -0.005, 0, 0, 0), VELA_OK);
    EXPECT_EQ(writes(bus).back().value, -1);
}

TEST_F(Commands, RelativeMoveAddsToTheCommandedPositionWithALongWrite) {
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    // Not homed: a relative move needs no zero. The commanded position, not the encoder's, counts.
    ASSERT_EQ(velasim_set_var(kSlave, "X_enc_pos", 990), 0);
    ASSERT_EQ(velasim_set_var(kSlave, "X_ref_pos", 1000), 0);
    CallRecorder bus;
    EXPECT_EQ(VELA_MoveRelative(axis(), 2.5, 10, 100, 100), VELA_OK);
    EXPECT_EQ(bus.sequence(), (std::vector<std::string>{"BusSetVar X_vel_max", "BusSetVar X_acc", "BusSetVar X_dcc",
                                                        "BusGetVar X_ref_pos", "BusSetVarLong X_trg"}));
    // The 2.5 degrees are 69.44 counts, which makes a target of 1069.44. Starting from the
    // encoder's 990 would give 1059.44, so the value shows which position was used.
    EXPECT_DOUBLE_EQ(writes(bus).back().value, 1000 + 2.5 * kK5CountsPerDegree);
}

// The distance is -0.5 counts and is rounded to -1, then 10.25 is added to give 9.25. Rounding the
// sum instead would turn 9.75 into 10. The target can therefore keep a fraction that comes from
// the commanded position.
TEST_F(Commands, M3RelativeDistanceIsRoundedBeforeTheReferenceIsAdded) {
    ASSERT_TRUE(connect(VELA_MODEL_M3, "[slave.vars]\nX_display_permm = 100", VELA_UNIT_MM));
    ASSERT_EQ(velasim_set_var(kSlave, "X_ref_pos", 10.25), 0);
    CallRecorder bus;
    EXPECT_EQ(VELA_MoveRelative(axis(), -0.005, 0, 0, 0), VELA_OK);
    EXPECT_EQ(bus.calls("BusSetVarLong", "X_trg").back().value, 9.25);
}

// Targets at the edges of the drive's 32-bit count range: the last count it holds
// is written, the next one is refused with nothing sent.
struct TargetRangeCase {
    // Becomes part of the test's name, where GoogleTest takes only letters, digits and
    // underscores.
    const char* what;
    int32_t model;
    double position;  // degrees
    bool accepted;
};

class TargetRange : public ConnectedAxisTest, public ::testing::WithParamInterface<TargetRangeCase> {};

TEST_P(TargetRange, AbsoluteMoveSendsNothingForATargetTheDriveCannotHold) {
    const TargetRangeCase& c = GetParam();
    ASSERT_TRUE(connect(c.model));
    // The axis is homed so that the target alone decides whether the move is taken.
    ASSERT_EQ(velasim_set_state(kSlave, "X_homed", 1), 0);
    CallRecorder bus;
    // A refused target must leave the sequence empty, without even the read of "X_homed": the
    // range is checked before anything goes over the bus.
    EXPECT_EQ(VELA_MoveAbsolute(axis(), c.position, 0, 0, 0), c.accepted ? VELA_OK : VELA_ERR_BAD_ARGUMENT);
    if (c.accepted)
        EXPECT_EQ(bus.calls("BusSetVar", "X_trg").size(), 1u);
    else
        EXPECT_TRUE(bus.sequence().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Edges, TargetRange,
    ::testing::Values(TargetRangeCase{"K5HighestCount", VELA_MODEL_K5, 2147483647.0 / kK5CountsPerDegree, true},
                      TargetRangeCase{"K5LowestCount", VELA_MODEL_K5, -2147483648.0 / kK5CountsPerDegree, true},
                      TargetRangeCase{"K5OneCountAbove", VELA_MODEL_K5, 2147483648.0 / kK5CountsPerDegree, false},
                      TargetRangeCase{"K5OneCountBelow", VELA_MODEL_K5, -2147483649.0 / kK5CountsPerDegree, false},
                      TargetRangeCase{"K5Huge", VELA_MODEL_K5, 1e308, false},
                      // M3 rounds first: 2147483647.4 counts is the last count.
                      TargetRangeCase{"M3RoundsIntoRange", VELA_MODEL_M3, 2147483647.4 / kM3CountsPerDegree, true},
                      TargetRangeCase{"M3RoundsOutOfRange", VELA_MODEL_M3, 2147483647.6 / kM3CountsPerDegree, false},
                      TargetRangeCase{"M3Huge", VELA_MODEL_M3, -1e300, false}),
    [](const ::testing::TestParamInfo<TargetRangeCase>& c) { return std::string(c.param.what); });

// Speeds and ramps the drive cannot hold: the move or jog sends nothing.
struct RateRangeCase {
    const char* what;
    int32_t model;
    // A plain function pointer, so the lambdas of the cases must capture nothing; each brings its
    // own arguments and receives only the axis.
    int32_t (*command)(AxisHandle);
};

class RateRange : public ConnectedAxisTest, public ::testing::WithParamInterface<RateRangeCase> {};

TEST_P(RateRange, SendsNothing) {
    const RateRangeCase& c = GetParam();
    ASSERT_TRUE(connect(c.model));
    ASSERT_EQ(velasim_set_state(kSlave, "X_homed", 1), 0);
    CallRecorder bus;
    EXPECT_EQ(c.command(axis()), VELA_ERR_BAD_ARGUMENT);
    // Not one parameter may be written before the unfit one is found, so the rates have to be
    // checked together before the first write.
    EXPECT_TRUE(bus.sequence().empty());
}

// The M3 ramp follows from 100 / 1e-6 = 1e8 seconds, or 1e11 ms, far above 2147483647. Two cases
// use negative values to show that the magnitude is what gets checked.
INSTANTIATE_TEST_SUITE_P(
    Cases, RateRange,
    ::testing::Values(RateRangeCase{"K5Velocity", VELA_MODEL_K5,
                                    [](AxisHandle a) { return VELA_MoveAbsolute(a, 10, 1e300, 0, 0); }},
                      RateRangeCase{"K5Deceleration", VELA_MODEL_K5,
                                    [](AxisHandle a) { return VELA_MoveRelative(a, 10, 0, 0, -1e300); }},
                      // M3 keeps ramps as times in ms: a tiny acceleration is a ramp of 1e11 ms.
                      RateRangeCase{"M3Acceleration", VELA_MODEL_M3,
                                    [](AxisHandle a) { return VELA_MoveAbsolute(a, 10, 100, 1e-6, 0); }},
                      RateRangeCase{"K5Jog", VELA_MODEL_K5, [](AxisHandle a) { return VELA_JogNegative(a, 1e300); }},
                      RateRangeCase{"M3Jog", VELA_MODEL_M3, [](AxisHandle a) { return VELA_JogPositive(a, -1e300); }}),
    [](const ::testing::TestParamInfo<RateRangeCase>& c) { return std::string(c.param.what); });

TEST_F(Commands, JogAtTheDrivesHighestSpeedIsWritten) {
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    CallRecorder bus;
    EXPECT_EQ(VELA_JogPositive(axis(), 2147483647.0 / kK5CountsPerDegree * (1 - 1e-12)), VELA_OK);
    // The factor 1 - 1e-12 takes about 0.002 counts off the speed, so that rounding in the
    // conversion cannot push it over the limit. The tolerance of one count covers that.
    EXPECT_NEAR(bus.calls("BusSetVar", "X_jvl").back().value, 2147483647.0, 1.0);
}

TEST_F(Commands, RelativeMoveBeyondTheDrivesRangeWritesNoTarget) {
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    // This leaves room for 647 more counts: 1000 would reach 2147484000 and be refused, 600 gives
    // 2147483600 and fits.
    ASSERT_EQ(velasim_set_var(kSlave, "X_ref_pos", 2147483000.0), 0);
    CallRecorder bus;
    // A distance that alone cannot be held: nothing is sent.
    EXPECT_EQ(VELA_MoveRelative(axis(), 1e308, 0, 0, 0), VELA_ERR_BAD_ARGUMENT);
    EXPECT_TRUE(bus.sequence().empty());
    // A distance that fits, but not added to the commanded position: no target.
    EXPECT_EQ(VELA_MoveRelative(axis(), 1000 / kK5CountsPerDegree, 0, 0, 0), VELA_ERR_BAD_ARGUMENT);
    // Only the target is checked here. The sum is known once the commanded position has been read,
    // and the rates have gone out before that.
    EXPECT_TRUE(bus.calls("BusSetVarLong", "X_trg").empty());
    // Within the range it is written.
    EXPECT_EQ(VELA_MoveRelative(axis(), 600 / kK5CountsPerDegree, 0, 0, 0), VELA_OK);
    // The tolerance takes in the rounding from dividing by the counts per degree here and
    // multiplying by them again in the call.
    EXPECT_NEAR(bus.calls("BusSetVarLong", "X_trg").back().value, 2147483600.0, 1e-3);
}

// The failed read is reported with the code of a failed write, not with VELA_ERR_VAR_READ. No
// target is written, as there is nothing to add the distance to.
TEST_F(Commands, RelativeMoveWithoutAReferenceGives21) {
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    velasim_fail(kSlave, "BusGetVar", "X_ref_pos", 1);
    CallRecorder bus;
    EXPECT_EQ(VELA_MoveRelative(axis(), 1, 0, 0, 0), VELA_ERR_VAR_WRITE);
    EXPECT_TRUE(bus.calls("BusSetVarLong").empty());
}

// --- Jogs and stop -------------------------------------------------------------

struct JogCase {
    const char* label;
    int32_t model;
    bool positive;
    double speed;
    std::vector<std::string> sequence;
    double jogVelocity;  // counts/s written to "X_jvl", or the value of "X_stop_m"
};

class Jog : public ConnectedAxisTest, public ::testing::WithParamInterface<JogCase> {};

TEST_P(Jog, DirectionComesFromTheFunctionNotTheSign) {
    const JogCase& c = GetParam();
    ASSERT_TRUE(connect(c.model));
    // Stored before the recorder starts. The value differs from the jog speeds, so the check at
    // the end can tell whether a jog has overwritten it.
    ASSERT_EQ(VELA_SetVel(axis(), 5), VELA_OK);
    CallRecorder bus;
    EXPECT_EQ(c.positive ? VELA_JogPositive(axis(), c.speed) : VELA_JogNegative(axis(), c.speed), VELA_OK);
    EXPECT_EQ(bus.sequence(), c.sequence);
    const auto w = writes(bus);
    EXPECT_DOUBLE_EQ(w.back().value, c.jogVelocity);
    // A backward jog at speed 0 negates zero, and -0.0 compares equal to 0, so the comparison
    // above would not notice. The sign bit is looked at by itself.
    EXPECT_FALSE(std::signbit(w.back().value) && w.back().value == 0) << "negative zero";
    // Two writes mean the K5 family, where "X_vel_max" comes first and takes the magnitude: for a
    // jog at -555.6 counts a second it is 555.6. M3 writes a single variable.
    if (w.size() == 2) {
        EXPECT_DOUBLE_EQ(w[0].value, std::fabs(c.jogVelocity));
    }
    // The record keeps the velocity of the moves.
    double vel = 0;
    EXPECT_EQ(VELA_GetVel(axis(), &vel), VELA_OK);
    EXPECT_EQ(vel, 5);
}

const std::vector<std::string> kK5Jog{"BusSetVar X_vel_max", "BusSetVar X_jvl"};

// JogPositive with -20 still runs forward at 555.6 counts a second, and JogNegative runs backward
// for 20 and -20 alike. At speed 0 K5R writes a jog velocity of 0, whereas M3 sends the stop order
// instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, Jog,
    ::testing::Values(JogCase{"K5Positive", VELA_MODEL_K5, true, -20, kK5Jog, 20 * kK5CountsPerDegree},
                      JogCase{"K5Negative", VELA_MODEL_K5, false, 20, kK5Jog, -20 * kK5CountsPerDegree},
                      JogCase{"K5NegativeOfNegative", VELA_MODEL_K5, false, -20, kK5Jog, -20 * kK5CountsPerDegree},
                      JogCase{"K5RZero", VELA_MODEL_K5R, false, 0, kK5Jog, 0},
                      JogCase{"M3Negative", VELA_MODEL_M3, false, 20, {"BusSetVar X_jvl"}, -20 * kM3CountsPerDegree},
                      JogCase{"M3ZeroStops", VELA_MODEL_M3, true, 0, {"BusSetVar X_stop_m"}, 1}),
    [](const ::testing::TestParamInfo<JogCase>& c) { return std::string(c.param.label); });

// Without its velocity limit the jog is not started: the first failed write ends the call, unlike
// M3's servo-on, which goes through its remaining steps.
TEST_F(Commands, JogWithAFailedVelocityWriteGives21) {
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    velasim_fail(kSlave, "BusSetVar", "X_vel_max", 1);
    CallRecorder bus;
    EXPECT_EQ(VELA_JogPositive(axis(), 10), VELA_ERR_VAR_WRITE);
    EXPECT_TRUE(bus.calls("BusSetVar", "X_jvl").empty());
}

TEST_F(Commands, StopWritesTheStopOrder) {
    ASSERT_TRUE(connect(VELA_MODEL_K5R));
    CallRecorder bus;
    EXPECT_EQ(VELA_StopMotion(axis()), VELA_OK);
    EXPECT_EQ(bus.sequence(), std::vector<std::string>{"BusSetVar X_stop_m"});
    EXPECT_EQ(writes(bus)[0].value, 1);
    velasim_fail(kSlave, "BusSetVar", "X_stop_m", 1);
    EXPECT_EQ(VELA_StopMotion(axis()), VELA_ERR_VAR_WRITE);
}

// --- Homing and set zero ------------------------------------------------------------

TEST_F(Commands, HomingRunsTheHomingFunction) {
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    CallRecorder bus;
    EXPECT_EQ(VELA_StartHome(axis()), VELA_OK);
    const auto started = bus.calls("BusRunFunction", "X_init_exec");
    // One call in all: homing is only started here, and waiting for its end is left to the caller.
    ASSERT_EQ(bus.calls().size(), 1u);
    ASSERT_EQ(started.size(), 1u);
    // Starting a function succeeds with any result from 0 up, while the variable and state calls
    // succeed with 0 alone.
    EXPECT_GE(started[0].result, 0);
    velasim_fail(kSlave, "BusRunFunction", nullptr, 1);
    EXPECT_EQ(VELA_StartHome(axis()), VELA_ERR_FUNCTION_FAILED);
}

// Only the two ends are compared, since the servo-on steps between them have a test of their own.
// The homing order must come after them.
TEST_F(Commands, M3HomingSwitchesTheServoOnThenOrdersHoming) {
    ASSERT_TRUE(connect(VELA_MODEL_M3));
    CallRecorder bus;
    EXPECT_EQ(VELA_StartHome(axis()), VELA_OK);
    const auto sequence = withoutRepeats(bus.sequence());
    EXPECT_EQ(sequence.front(), "BusSetVar access_channel");
    EXPECT_EQ(sequence.back(), "BusSetVar app.home_cmd");
    EXPECT_EQ(writes(bus).back().value, 1);
}

TEST_F(Commands, M3HomingWhoseServoFailsGives24) {
    ASSERT_TRUE(connect(VELA_MODEL_M3));
    ASSERT_EQ(velasim_raise_alarm(kSlave, "AL020", nullptr), 0);
    CallRecorder bus;
    EXPECT_EQ(VELA_StartHome(axis()), VELA_ERR_FUNCTION_FAILED);
    // The homing order is sent even though the servo did not get ready, so the error code does not
    // mean that homing was never ordered.
    EXPECT_EQ(bus.calls("BusSetVar", "app.home_cmd").size(), 1u);
}

TEST_F(Commands, SetZeroWritesTheLocatePositionAndTheFlag) {
    for (const int32_t model : {VELA_MODEL_K5, VELA_MODEL_M3}) {
        SCOPED_TRACE(vela_model_name(model));
        ASSERT_TRUE(connect(model));
        CallRecorder bus;
        EXPECT_EQ(VELA_SetZero(axis()), VELA_OK);
        // The position variable has the same name on both models; the flag variable does not.
        const char* flag = model == VELA_MODEL_M3 ? "BusSetVar app.I_flag" : "BusSetVar X_I_flag";
        EXPECT_EQ(bus.sequence(), (std::vector<std::string>{"BusSetVar X_locate_pos", flag}));
        EXPECT_EQ(writes(bus)[0].value, 0);
        EXPECT_EQ(writes(bus)[1].value, 2);
        // Both attempted when the first fails.
        bus.clear();
        velasim_fail(kSlave, "BusSetVar", "X_locate_pos", 1);
        EXPECT_EQ(VELA_SetZero(axis()), VELA_ERR_VAR_WRITE);
        // A failed write is recorded like any other, so two entries show that the flag was still
        // sent after the position had failed.
        EXPECT_EQ(writes(bus).size(), 2u);
        // Ends this model's connection so that the next pass can connect anew. The test framework
        // calls TearDown once more after the test, so it has to bear a second call.
        TearDown();
    }
}

// --- Save to flash -----------------------------------------------------------------

using SaveFunction = int32_t (*)(AxisHandle);

// Both names of the one function.
class FlashSave : public ConnectedAxisTest, public ::testing::WithParamInterface<SaveFunction> {
protected:
    // The parameter is the exported function itself, so every test of this suite runs once for
    // each of the two names.
    int32_t save() { return GetParam()(axis()); }
};

TEST_P(FlashSave, SavesAndPollsUntilTheDriveConfirms) {
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    CallRecorder bus;
    EXPECT_EQ(save(), VELA_OK);
    // The servo state is read first, because saving is allowed only with the servo off. The order
    // and its confirmation then go through the same variable, one written and the other read back.
    EXPECT_EQ(withoutRepeats(bus.sequence()),
              (std::vector<std::string>{"BusGetState X_ready", "BusSetVar comclrpage", "BusGetVar comclrpage"}));
    const auto order = bus.calls("BusSetVar", "comclrpage");
    EXPECT_EQ(order[0].value, kSaveOrder);
    // The drive does not answer while it writes; the first answer is 0.
    const auto reads = bus.calls("BusGetVar", "comclrpage");
    // A failed read during the save means that the drive is busy, not that the save has failed, so
    // polling has to go on.
    EXPECT_NE(reads.front().result, 0);
    EXPECT_EQ(reads.back().result, 0);
    EXPECT_EQ(reads.back().value, 0);
    EXPECT_NEAR(reads.back().tMs - order[0].tMs, 400, 1);
}

TEST_P(FlashSave, IsRefusedWithTheServoOn) {
    ASSERT_TRUE(connect(VELA_MODEL_M3));
    ASSERT_EQ(VELA_ServoOn(axis()), VELA_OK);
    CallRecorder bus;
    EXPECT_EQ(save(), VELA_ERR_SERVO_ON);
    // The refusal comes before any write, so the drive never sees the save order. M3 is asked for
    // "X_servo_ready" where K5 is asked for "X_ready".
    EXPECT_EQ(bus.sequence(), std::vector<std::string>{"BusGetState X_servo_ready"});
}

// If the servo state is unknown the save is not tried: the one failed read is the whole exchange.
TEST_P(FlashSave, AnUnreadableReadyStateGives22) {
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    velasim_fail(kSlave, "BusGetState", "X_ready", 1);
    CallRecorder bus;
    EXPECT_EQ(save(), VELA_ERR_STATE_READ);
    EXPECT_EQ(bus.calls().size(), 1u);
}

TEST_P(FlashSave, AnOrderTheDriveDidNotGetGives21AndNothingIsPolled) {
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    velasim_fail(kSlave, "BusSetVar", "comclrpage", 1);
    CallRecorder bus;
    EXPECT_EQ(save(), VELA_ERR_VAR_WRITE);
    EXPECT_TRUE(bus.calls("BusGetVar", "comclrpage").empty());
}

TEST_P(FlashSave, ANonZeroAnswerGives101) {
    // The simulated drive answers 3 instead of 0. An answer other than 0 ends the polling with its
    // own code, apart from the time-out given when no answer comes.
    ASSERT_TRUE(connect(VELA_MODEL_K6, "[slave.vars]\nsim_flash_result = 3"));
    EXPECT_EQ(save(), VELA_ERR_FLASH_NOT_CONFIRMED);
}

TEST_P(FlashSave, NoAnswerFor3000msGives30) {
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    // A count of -1 keeps the read failing for good, where a positive count fails that many calls.
    velasim_fail(kSlave, "BusGetVar", "comclrpage", -1);
    CallRecorder bus;
    EXPECT_EQ(save(), VELA_ERR_TIMEOUT);
    const auto reads = bus.calls("BusGetVar", "comclrpage");
    const double polled = reads.back().tMs - bus.calls("BusSetVar", "comclrpage")[0].tMs;
    EXPECT_GT(polled, 3000);
    // The last read falls less than a millisecond after the limit, so the polls follow each other
    // much more closely than the 100 ms of M3's servo-on.
    EXPECT_LT(polled, 3001);
}

// The names below go by index, so they must stay in the order of the functions listed here.
INSTANTIATE_TEST_SUITE_P(Names, FlashSave, ::testing::Values(&VELA_SendRAMtoFlash, &VELA_SendRAMtoFalsh),
                         [](const ::testing::TestParamInfo<SaveFunction>& name) {
                             return std::string(name.index == 0 ? "SendRAMtoFlash" : "SendRAMtoFalsh");
                         });

// --- Reset -------------------------------------------------------------------------

TEST_F(Commands, ResetWaitsUntilTheDriveAnswersAgain) {
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    ASSERT_EQ(VELA_ServoOn(axis()), VELA_OK);
    CallRecorder bus;
    EXPECT_EQ(VELA_ResetDrive(axis()), VELA_OK);
    const auto reset = bus.calls("BusResetDrive");
    const auto reads = bus.calls("BusGetVar", "Vbus");
    ASSERT_EQ(reset.size(), 1u);
    // The first read waits 10 ms after the reset order; a read at once could still be answered by
    // a drive that has not gone down yet.
    EXPECT_NEAR(reads.front().tMs - reset[0].tMs, 10, 0.5);
    EXPECT_NE(reads.front().result, 0);
    // The restart takes 1000 ms, and the answer is noticed at the next poll, up to 10 ms later;
    // the tolerance of 11 adds one for the calls.
    EXPECT_EQ(reads.back().result, 0);
    // The drive restarts in a second, with its servo off.
    EXPECT_NEAR(reads.back().tMs - reset[0].tMs, 1000, 11);
    EXPECT_EQ(driveState("X_ready"), 0);
}

TEST_F(Commands, ResetOfADriveThatAnswersAtOnceTakes10ms) {
    ASSERT_TRUE(connect(VELA_MODEL_M3));
    // The reset order fails, so the drive keeps running and answers the first read. The call
    // reports VELA_OK all the same: its result rests on the drive answering, not on the order.
    velasim_fail(kSlave, "BusResetDrive", nullptr, 1);
    CallRecorder bus;
    const double start = velasim_now_ms();
    EXPECT_EQ(VELA_ResetDrive(axis()), VELA_OK);
    EXPECT_EQ(bus.calls("BusGetVar", "Vbus").size(), 1u);
    EXPECT_NEAR(velasim_now_ms() - start, 10, 1);
}

// The wait is bounded by the number of polls and not by the clock, hence the exact count.
TEST_F(Commands, ResetWithoutAnAnswerGives30After500Polls) {
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    velasim_fail(kSlave, "BusGetVar", "Vbus", -1);
    CallRecorder bus;
    EXPECT_EQ(VELA_ResetDrive(axis()), VELA_ERR_TIMEOUT);
    EXPECT_EQ(bus.calls("BusGetVar", "Vbus").size(), 500u);
}

TEST_F(Commands, ResetAnsweredOnlyAtTheLastPollGives30) {
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    // 499 failed reads leave the 500th to succeed. That answer comes with the last poll and still
    // counts as a time-out, so a drive has to answer by the 499th.
    velasim_fail(kSlave, "BusGetVar", "Vbus", 499);
    CallRecorder bus;
    EXPECT_EQ(VELA_ResetDrive(axis()), VELA_ERR_TIMEOUT);
    EXPECT_EQ(bus.calls("BusGetVar", "Vbus").back().result, 0);
}

// --- Clear error -------------------------------------------------------------------

TEST_F(Commands, ClearErrorPulsesTheClearErrorInputFor100ms) {
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    ASSERT_EQ(VELA_ServoOn(axis()), VELA_OK);
    ASSERT_EQ(velasim_raise_fault(kSlave, "X_pe"), 0);
    CallRecorder bus;
    EXPECT_EQ(VELA_ClearError(axis()), VELA_OK);
    // The mask is read once and both writes are worked out from that value. A change made to
    // "in_xor" by others during the pulse would be overwritten by the second write.
    EXPECT_EQ(bus.sequence(), (std::vector<std::string>{"BusGetVar X_StIdClrErr", "BusGetVar in_xor",
                                                        "BusSetVar in_xor", "BusSetVar in_xor"}));
    const auto w = writes(bus);
    // The enable bit has to survive the pulse: the mask goes from 2 to 10 and back to 2, so the
    // servo's enable input is not touched.
    EXPECT_EQ(w[0].value, kEnableBit + kClearErrorBit);
    EXPECT_EQ(w[1].value, kEnableBit);
    EXPECT_NEAR(w[1].tMs - w[0].tMs, 100, 0.5);
    EXPECT_EQ(driveState("X_pe"), 0);
}

// The second write clears the bit instead of putting back the mask that was read. Starting from 8,
// the first write changes nothing and the second leaves 0.
TEST_F(Commands, ClearErrorEndsWithTheBitClearedEvenIfItWasSet) {
    ASSERT_TRUE(connect(VELA_MODEL_K6, "[slave.vars]\nin_xor = 8"));
    CallRecorder bus;
    EXPECT_EQ(VELA_ClearError(axis()), VELA_OK);
    EXPECT_EQ(writes(bus)[0].value, 8);
    EXPECT_EQ(writes(bus)[1].value, 0);
}

TEST_F(Commands, ClearErrorFailures) {
    ASSERT_TRUE(connect(VELA_MODEL_K5R));
    // Each failure armed here lasts for one call, so the next attempt gets one step further: the
    // id, then the mask, then the first write.
    velasim_fail(kSlave, "BusGetVar", "X_StIdClrErr", 1);
    EXPECT_EQ(VELA_ClearError(axis()), VELA_ERR_VAR_READ);
    velasim_fail(kSlave, "BusGetVar", "in_xor", 1);
    EXPECT_EQ(VELA_ClearError(axis()), VELA_ERR_VAR_READ);
    velasim_fail(kSlave, "BusSetVar", "in_xor", 1);
    CallRecorder bus;
    EXPECT_EQ(VELA_ClearError(axis()), VELA_ERR_VAR_WRITE);
    // When the write that sets the bit fails, the one that would clear it is not sent.
    EXPECT_EQ(bus.calls("BusSetVar", "in_xor").size(), 1u);
    ASSERT_EQ(velasim_set_var(kSlave, "X_StIdClrErr", 79), 0);
    bus.clear();
    // An unassigned function has its own code here, whereas the servo calls report the same
    // situation as a failed write.
    EXPECT_EQ(VELA_ClearError(axis()), VELA_ERR_FUNCTION_NOT_MAPPED);
    EXPECT_TRUE(writes(bus).empty());
}

TEST_F(Commands, M3ClearErrorSetsTheClearFlag) {
    ASSERT_TRUE(connect(VELA_MODEL_M3));
    ASSERT_EQ(velasim_raise_alarm(kSlave, "AL020", nullptr), 0);
    CallRecorder bus;
    EXPECT_EQ(VELA_ClearError(axis()), VELA_OK);
    // M3 needs one write and no pulse: the flag is set to 1, and this call does not take it back.
    EXPECT_EQ(bus.sequence(), std::vector<std::string>{"BusSetVar err.error_clear_flg"});
    EXPECT_EQ(writes(bus)[0].value, 1);
    EXPECT_EQ(driveState("ALM"), 0);
    velasim_fail(kSlave, "BusSetVar", "err.error_clear_flg", 1);
    EXPECT_EQ(VELA_ClearError(axis()), VELA_ERR_VAR_WRITE);
}

}  // namespace
