// Status queries and the three waits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "connected_axis.h"

namespace {

using vela::testing::CallRecorder;
using vela::testing::ConnectedAxisTest;

// Checks what the status queries and the three waits return, what they leave in their output
// arguments and which bus reads they make, against a simulated drive on a virtual clock. A test
// connects a model, sets states or variables of the simulated slave or schedules read failures,
// calls the library, then compares the result with the recorded bus calls. The recorder has to
// exist before the call under test, and a failure has to be scheduled before the read it should
// hit. Outputs start at values the query would not produce, so an untouched output can be told
// from a written one.
class Status : public ConnectedAxisTest {};

// --- Feedback -----------------------------------------------------------------------

TEST_F(Status, FeedbackInUserUnits) {
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    ASSERT_EQ(velasim_set_var(kSlave, "X_enc_pos", 3600), 0);
    ASSERT_EQ(velasim_set_var(kSlave, "X_vel_fbf", -1000), 0);
    double position = 0;
    double velocity = 0;
    EXPECT_EQ(VELA_GetFeedbackPos(axis(), &position), VELA_OK);
    EXPECT_EQ(VELA_GetFeedbackVel(axis(), &velocity), VELA_OK);
    // With 10000 counts to 360 degrees one count is 0.036 degrees, so 3600 counts give 129.6 and
    // -1000 counts per second give -36.
    EXPECT_DOUBLE_EQ(position, 129.6);
    EXPECT_DOUBLE_EQ(velocity, -36);
}

TEST_F(Status, M3FeedbackVelocityIsInTheDriveSpeedUnit) {
    ASSERT_TRUE(connect(VELA_MODEL_M3));
    ASSERT_EQ(velasim_set_var(kSlave, "X_vel_fbf", 100), 0);
    double velocity = 0;
    EXPECT_EQ(VELA_GetFeedbackVel(axis(), &velocity), VELA_OK);
    // The factor is 6, as from revolutions per minute to degrees per second (360 / 60). Scaling by
    // encoder counts, 131072 to the turn, would give about 0.27 instead.
    EXPECT_DOUBLE_EQ(velocity, 600);
}

TEST_F(Status, UnreadableFeedbackGives20AndLeavesTheValue) {
    ASSERT_TRUE(connect(VELA_MODEL_K6));
    // No variable is named because the two queries read different ones; the count of 2 provides
    // one failure for each.
    velasim_fail(kSlave, "BusGetVar", nullptr, 2);
    double position = 7;
    double velocity = 7;
    EXPECT_EQ(VELA_GetFeedbackPos(axis(), &position), VELA_ERR_VAR_READ);
    EXPECT_EQ(VELA_GetFeedbackVel(axis(), &velocity), VELA_ERR_VAR_READ);
    EXPECT_EQ(position, 7);
    EXPECT_EQ(velocity, 7);
}

// --- Single-state flags ---------------------------------------------------------------

using FlagQuery = int32_t (*)(AxisHandle, VelaFlag*);

// One row per query and model. The label becomes part of the test name, so it has to be unique and
// made of letters and digits; state is the single drive state the query is expected to read.
struct FlagCase {
    const char* label;
    int32_t model;
    FlagQuery query;
    const char* state;
};

class StateFlag : public ConnectedAxisTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(StateFlag, ReadsItsStateOfTheModel) {
    const FlagCase& c = GetParam();
    ASSERT_TRUE(connect(c.model));
    VelaFlag flag = 7;
    // Only the value 1 counts as true. The 2 comes last to show that a nonzero state is not simply
    // passed on or turned into 1.
    for (const int32_t value : {1, 0, 2}) {
        ASSERT_EQ(velasim_set_state(kSlave, c.state, value), 0);
        CallRecorder bus;
        EXPECT_EQ(c.query(axis(), &flag), VELA_OK);
        EXPECT_EQ(flag, value == 1 ? 1 : 0) << "state " << value;
        EXPECT_EQ(bus.sequence(), std::vector<std::string>{std::string("BusGetState ") + c.state});
    }
    // A failed read gives 22 with the flag preset to false.
    ASSERT_EQ(velasim_set_state(kSlave, c.state, 1), 0);
    // The state is 1 and the flag is set to 1 beforehand, so the 0 expected below can only come
    // from the preset inside the query.
    velasim_fail(kSlave, "BusGetState", c.state, 1);
    flag = 1;
    EXPECT_EQ(c.query(axis(), &flag), VELA_ERR_STATE_READ);
    EXPECT_EQ(flag, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, StateFlag,
                         ::testing::Values(FlagCase{"ReadyK5", VELA_MODEL_K5, VELA_IsReady, "X_ready"},
                                           FlagCase{"ReadyM3", VELA_MODEL_M3, VELA_IsReady, "X_servo_ready"},
                                           FlagCase{"HomedK5R", VELA_MODEL_K5R, VELA_IsHomed, "X_homed"},
                                           FlagCase{"HomedM3", VELA_MODEL_M3, VELA_IsHomed, "X_homed"},
                                           FlagCase{"MovingK6", VELA_MODEL_K6, VELA_IsMoving, "X_run"},
                                           FlagCase{"MovingM3", VELA_MODEL_M3, VELA_IsMoving, "X_run"},
                                           FlagCase{"DriveReadyM3", VELA_MODEL_M3, VELA_IsDriveReady, "X_drive_ready"}),
                         [](const ::testing::TestParamInfo<FlagCase>& c) { return std::string(c.param.label); });

TEST_F(Status, DriveReadyExistsOnlyOnM3) {
    ASSERT_TRUE(connect(VELA_MODEL_K6));
    CallRecorder bus;
    VelaFlag flag = 7;
    // The refusal comes from the model alone, before any bus traffic, as the empty recorder shows.
    EXPECT_EQ(VELA_IsDriveReady(axis(), &flag), VELA_ERR_NOT_AVAILABLE);
    EXPECT_TRUE(bus.calls().empty());
}

// --- Stopped --------------------------------------------------------------------------

TEST_F(Status, StoppedWithTheServoOffReadsNoStopState) {
    for (const int32_t model : {VELA_MODEL_K5, VELA_MODEL_M3}) {
        SCOPED_TRACE(vela_model_name(model));
        ASSERT_TRUE(connect(model));
        const char* ready = model == VELA_MODEL_M3 ? "X_servo_ready" : "X_ready";
        const char* stop = model == VELA_MODEL_M3 ? "COIN" : "X_stop";
        // The stop state says "not stopped", so the 1 expected below must come from the servo
        // being off and not from this state.
        ASSERT_EQ(velasim_set_state(kSlave, stop, 0), 0);
        CallRecorder bus;
        VelaFlag stopped = 0;
        EXPECT_EQ(VELA_IsStopped(axis(), &stopped), VELA_OK);
        EXPECT_EQ(stopped, 1);
        EXPECT_EQ(bus.sequence(), std::vector<std::string>{std::string("BusGetState ") + ready});
        // With the servo ready the stop state decides.
        ASSERT_EQ(velasim_set_state(kSlave, ready, 1), 0);
        // Drops the read of the first query, so that the sequence below holds only the second one:
        // ready first, then stop.
        bus.clear();
        EXPECT_EQ(VELA_IsStopped(axis(), &stopped), VELA_OK);
        EXPECT_EQ(stopped, 0);
        EXPECT_EQ(bus.sequence(),
                  (std::vector<std::string>{std::string("BusGetState ") + ready, std::string("BusGetState ") + stop}));
        // Ends this model's connection before the next pass connects another. The test framework
        // calls TearDown once more after the body, so it has to bear being called twice.
        TearDown();
    }
}

TEST_F(Status, StoppedFailures) {
    VelaFlag stopped = 7;
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    velasim_fail(kSlave, "BusGetState", "X_ready", 1);
    EXPECT_EQ(VELA_IsStopped(axis(), &stopped), VELA_ERR_STATE_READ);
    // When the ready read fails the output is left as it was. When the stop read fails, further
    // down, it has already been set to 0, so callers must not rely on the flag after an error.
    EXPECT_EQ(stopped, 7);
    // The stop state is read only while the servo is ready; without this the second failure would
    // never be met.
    ASSERT_EQ(velasim_set_state(kSlave, "X_ready", 1), 0);
    velasim_fail(kSlave, "BusGetState", "X_stop", 1);
    EXPECT_EQ(VELA_IsStopped(axis(), &stopped), VELA_ERR_STATE_READ);
    EXPECT_EQ(stopped, 0);
}

// --- Limits -------------------------------------------------------------------------------

TEST_F(Status, HardwareLimitsReadBothSidesWhateverTheFirstGave) {
    for (const int32_t model : {VELA_MODEL_K5R, VELA_MODEL_M3}) {
        SCOPED_TRACE(vela_model_name(model));
        ASSERT_TRUE(connect(model));
        const char* negative = model == VELA_MODEL_M3 ? "N_OT" : "X_LL";
        const char* positive = model == VELA_MODEL_M3 ? "P_OT" : "X_RL";
        ASSERT_EQ(velasim_set_state(kSlave, negative, 1), 0);
        ASSERT_EQ(velasim_set_state(kSlave, positive, 1), 0);
        VelaFlag low = 0;
        VelaFlag high = 0;
        EXPECT_EQ(VELA_IsHwLimit(axis(), &low, &high), VELA_OK);
        EXPECT_EQ(low, 1);
        EXPECT_EQ(high, 1);
        // Both switches stay on. The failed side must report 0 although its state is 1, while the
        // other side is still read and reports 1; the error covers the pair.
        velasim_fail(kSlave, "BusGetState", negative, 1);
        CallRecorder bus;
        EXPECT_EQ(VELA_IsHwLimit(axis(), &low, &high), VELA_ERR_STATE_READ);
        EXPECT_EQ(low, 0);
        EXPECT_EQ(high, 1);
        EXPECT_EQ(bus.calls().size(), 2u);
        TearDown();
    }
}

TEST_F(Status, SoftwareLimitFlagsLowerFirst) {
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    // Only the second flag is on, so swapped outputs would show.
    ASSERT_EQ(velasim_set_state(kSlave, "X_sw2_flag", 1), 0);
    VelaFlag lower = 7;
    VelaFlag upper = 7;
    CallRecorder bus;
    EXPECT_EQ(VELA_IsSwLimit(axis(), &lower, &upper), VELA_OK);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 1);
    EXPECT_EQ(bus.sequence(), (std::vector<std::string>{"BusGetState X_sw1_flag", "BusGetState X_sw2_flag"}));
    // The upper flag holds 1 from the query before, so the 0 expected after the failure shows that
    // it was written anew.
    velasim_fail(kSlave, "BusGetState", "X_sw2_flag", 1);
    EXPECT_EQ(VELA_IsSwLimit(axis(), &lower, &upper), VELA_ERR_STATE_READ);
    EXPECT_EQ(upper, 0);
}

TEST_F(Status, SoftwareLimitFlagsDoNotExistOnM3) {
    ASSERT_TRUE(connect(VELA_MODEL_M3));
    VelaFlag lower = 7;
    VelaFlag upper = 7;
    EXPECT_EQ(VELA_IsSwLimit(axis(), &lower, &upper), VELA_ERR_NOT_AVAILABLE);
    EXPECT_EQ(lower, 7);
}

// --- Waits ------------------------------------------------------------------------------

class Waits : public ConnectedAxisTest {
protected:
    // Runs a wait and returns its result; elapsedMs gets the time it took.
    template <typename Wait>
    int32_t timed(Wait wait, double& elapsedMs) {
        // The clock is the simulator's, so the elapsed time is made of pauses and bus calls and
        // does not depend on the speed of the machine. That is why the tests can use bounds as
        // tight as 1 ms.
        const double start = velasim_now_ms();
        const int32_t result = wait();
        elapsedMs = velasim_now_ms() - start;
        return result;
    }
};

TEST_F(Waits, ShortTimeOutsCountAs10ms) {
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    for (const uint32_t timeout : {0u, 5u, 10u}) {
        double elapsed = 0;
        EXPECT_EQ(timed([&] { return VELA_WaitServoReady(axis(), timeout); }, elapsed), VELA_ERR_TIMEOUT);
        // Polls at 0 and 10 ms; the second is past 10 ms.
        EXPECT_GT(elapsed, 20) << timeout;
        // Two polls with a 10 ms pause each make 20 ms, and the bus calls add a little. A third
        // poll would push the time past 30.
        EXPECT_LT(elapsed, 21) << timeout;
    }
}

TEST_F(Waits, ServoReadyComesAfterTheEnable) {
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    ASSERT_EQ(VELA_ServoOn(axis()), VELA_OK);
    double elapsed = 0;
    EXPECT_EQ(timed([&] { return VELA_WaitServoReady(axis(), 500); }, elapsed), VELA_OK);
    // The drive is ready 100 ms after the enable; the wait polls every 10 ms.
    EXPECT_GE(elapsed, 100);
    // The worst case is 100 ms plus one poll interval of 10 ms, with 1 ms left for the bus calls.
    EXPECT_LT(elapsed, 111);
}

TEST_F(Waits, AConditionFirstSeenAfterTheLimitIsATimeOut) {
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    ASSERT_EQ(VELA_ServoOn(axis()), VELA_OK);
    CallRecorder bus;
    // Ready at 100 ms: the poll at about 101 ms sees it, after the limit of 95.
    EXPECT_EQ(VELA_WaitServoReady(axis(), 95), VELA_ERR_TIMEOUT);
    // The last read did see the servo ready, yet the wait reported a time-out: the limit outranks
    // a condition that is met too late.
    EXPECT_EQ(bus.calls("BusGetState", "X_ready").back().state, 1);
}

TEST_F(Waits, HomeOverPausesBeforeItsFirstRead) {
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    // The axis is homed from the start, so the single read and its delay of at least 10 ms come
    // from the pause alone, not from waiting for the state.
    ASSERT_EQ(velasim_set_state(kSlave, "X_homed", 1), 0);
    CallRecorder bus;
    const double start = velasim_now_ms();
    EXPECT_EQ(VELA_WaitHomeOver(axis(), 100), VELA_OK);
    const auto reads = bus.calls("BusGetState", "X_homed");
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_GE(reads[0].tMs - start, 10);
}

TEST_F(Waits, HomeOverTimesOutWhileHoming) {
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    ASSERT_EQ(VELA_ServoOn(axis()), VELA_OK);
    ASSERT_EQ(VELA_WaitServoReady(axis(), 1000), VELA_OK);
    ASSERT_EQ(VELA_StartHome(axis()), VELA_OK);
    double elapsed = 0;
    EXPECT_EQ(timed([&] { return VELA_WaitHomeOver(axis(), 300); }, elapsed), VELA_ERR_TIMEOUT);
    EXPECT_GT(elapsed, 300);
    EXPECT_LT(elapsed, 321);
    // A failed read ends the wait with its own error at once; it is not taken for "still homing"
    // and polled again.
    velasim_fail(kSlave, "BusGetState", "X_homed", 1);
    EXPECT_EQ(VELA_WaitHomeOver(axis(), 300), VELA_ERR_STATE_READ);
}

TEST_F(Waits, MoveOverWithTheServoOffOnlyLooksAtTheCommandedVelocity) {
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    CallRecorder bus;
    EXPECT_EQ(VELA_WaitMoveOver(axis(), 100), VELA_OK);
    EXPECT_EQ(bus.sequence(), (std::vector<std::string>{"BusGetState X_ready", "BusGetVar X_ref_vel"}));
    // After the states, a 1 ms pause before the velocity is read.
    const auto calls = bus.calls();
    // The pause accounts for 1 ms and the bus call for the remaining 0.1 ms.
    EXPECT_NEAR(calls[1].tMs - calls[0].tMs, 1.1, 0.01);
}

TEST_F(Waits, MoveOverWaitsForTheCommandedVelocityToSettle) {
    ASSERT_TRUE(connect(VELA_MODEL_M3));
    ASSERT_EQ(VELA_ServoOn(axis()), VELA_OK);
    // In position, but the commanded velocity still above 1.
    ASSERT_EQ(velasim_set_var(kSlave, "X_ref_vel", 5), 0);
    CallRecorder bus;
    EXPECT_EQ(VELA_WaitMoveOver(axis(), 50), VELA_ERR_TIMEOUT);
    // More than ten reads within 50 ms mean that the velocity is polled at steps shorter than 5
    // ms, unlike the 10 ms steps of the other waits.
    EXPECT_GT(bus.calls("BusGetVar", "X_ref_vel").size(), 10u);
    EXPECT_EQ(bus.calls("BusGetState", "COIN").back().state, 1);
    // A commanded velocity of -1 already counts as settled; it need not reach zero.
    ASSERT_EQ(velasim_set_var(kSlave, "X_ref_vel", -1), 0);
    EXPECT_EQ(VELA_WaitMoveOver(axis(), 50), VELA_OK);
}

TEST_F(Waits, MoveOverFailures) {
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    // With the servo off the wait goes straight from the ready state to the velocity, so this
    // failure is reached first. The stop state needs the servo ready, which is why X_ready is set
    // to 1 before the last case.
    velasim_fail(kSlave, "BusGetVar", "X_ref_vel", 1);
    EXPECT_EQ(VELA_WaitMoveOver(axis(), 100), VELA_ERR_VAR_READ);
    velasim_fail(kSlave, "BusGetState", "X_ready", 1);
    EXPECT_EQ(VELA_WaitMoveOver(axis(), 100), VELA_ERR_STATE_READ);
    ASSERT_EQ(velasim_set_state(kSlave, "X_ready", 1), 0);
    velasim_fail(kSlave, "BusGetState", "X_stop", 1);
    EXPECT_EQ(VELA_WaitMoveOver(axis(), 100), VELA_ERR_STATE_READ);
}

TEST_F(Waits, MoveOverKeepsWaitingWhileTheStopStateIsOff) {
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    ASSERT_EQ(velasim_set_state(kSlave, "X_ready", 1), 0);
    ASSERT_EQ(velasim_set_state(kSlave, "X_stop", 0), 0);
    CallRecorder bus;
    double elapsed = 0;
    EXPECT_EQ(timed([&] { return VELA_WaitMoveOver(axis(), 200); }, elapsed), VELA_ERR_TIMEOUT);
    EXPECT_GT(elapsed, 200);
    EXPECT_LT(elapsed, 211);
    // The velocity is looked at only once the stop state is on, so a wait that never gets there
    // makes no such read.
    EXPECT_TRUE(bus.calls("BusGetVar", "X_ref_vel").empty());
}

}  // namespace
