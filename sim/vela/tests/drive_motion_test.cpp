// Drives that move: servo enable and readiness, the smoothed trapezoid, jogs,
// stop, limits, homing and set zero, seen through the bus on virtual time.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "vela/sim_fixture.h"

namespace vela::simtest {
namespace {

using vela::testing::SimTest;

constexpr uint32_t kSlave = 0;
constexpr double kReadyDelayMs = 100;
constexpr double kHomingMs = 1500;
// The default K5-family drives carry the enable on input bit 1.
constexpr double kEnableBit = 2;

// Writes go over the bus (0.1 ms each); reads go through the control interface,
// which brings the drive up to the current time without moving the clock.
class Drive : public SimTest {
protected:
    // Moves virtual time on to `ms` after `since`, not a rounding step short of it
    // (the sum of a large clock and a difference need not land on the target).
    static void at(double since, double ms) {
        const double target = since + ms;
        velasim_advance_ms(target - velasim_now_ms());
        while (velasim_now_ms() < target)
            velasim_advance_ms(1e-6);  // the virtual clock counts nanoseconds
    }

    // K5 family: enable, wait for ready; the moment of the enable is returned.
    double enableK5() {
        set("in_xor", kEnableBit);
        const double enabled = velasim_now_ms();
        at(enabled, kReadyDelayMs);
        EXPECT_EQ(state("X_ready"), 1);
        return enabled;
    }
    // A K5 drive without smoothing and with round numbers: 10000 counts/s,
    // 100000 counts/s² up and 50000 down.
    void startPlainK5(const std::string& more = "") {
        start("K5",
              "[slave.vars]\nX_new_sm_fac = 0\nX_vel_max = 10000\nX_acc = 100000\nX_dcc = 50000\n"
              "X_dcc_kill = 1000000\n" +
                  more);
        enableK5();
    }
};

// --- Servo --------------------------------------------------------------------------

struct ServoCase {
    const char* model;
    const char* enable;  // variable written
    double on;
    double off;
    const char* ready;  // a state that follows
};

class Servo : public Drive, public ::testing::WithParamInterface<ServoCase> {};

TEST_P(Servo, ReadyFollowsTheEnableAfterTheDelayAndDropsAtOnce) {
    const ServoCase& c = GetParam();
    start(c.model);
    EXPECT_EQ(state(c.ready), 0);
    set(c.enable, c.on);
    const double enabled = velasim_now_ms();
    at(enabled, kReadyDelayMs - 1);
    EXPECT_EQ(state(c.ready), 0);
    at(enabled, kReadyDelayMs);
    EXPECT_EQ(state(c.ready), 1);
    set(c.enable, c.off);
    EXPECT_EQ(state(c.ready), 0);
}

INSTANTIATE_TEST_SUITE_P(Models, Servo,
                         ::testing::Values(ServoCase{"K5", "in_xor", kEnableBit, 0, "X_ready"},
                                           ServoCase{"K6", "in_xor", kEnableBit, 0, "X_ready"},
                                           // Active low: enabled with the bit cleared.
                                           ServoCase{"K5R", "in_xor", 0, kEnableBit, "X_ready"},
                                           ServoCase{"M3", "X_en", 1, 0, "S_RDY"},
                                           ServoCase{"M3", "X_en", 1, 0, "X_servo_ready"}),
                         [](const ::testing::TestParamInfo<ServoCase>& c) {
                             return std::string(c.param.model) + "_" + c.param.ready;
                         });

TEST_F(Drive, AFaultDropsTheServoUntilItIsCleared) {
    start("K5");
    enableK5();
    ASSERT_EQ(velasim_raise_fault(kSlave, "X_pe"), 0);
    // The drive looks for faults once a millisecond.
    velasim_advance_ms(1);
    EXPECT_EQ(state("X_ready"), 0);
    ASSERT_EQ(velasim_set_state(kSlave, "X_pe", 0), 0);
    velasim_advance_ms(1);
    const double seen = velasim_now_ms();
    EXPECT_EQ(state("X_ready"), 0);
    at(seen, kReadyDelayMs - 0.01);
    EXPECT_EQ(state("X_ready"), 0);
    at(seen, kReadyDelayMs + 0.01);
    EXPECT_EQ(state("X_ready"), 1);
}

TEST_F(Drive, M3DriveReadyMeansPoweredWithoutAlarm) {
    start("M3");
    EXPECT_EQ(state("X_drive_ready"), 1);
    ASSERT_EQ(velasim_raise_alarm(kSlave, "AL020", nullptr), 0);
    velasim_advance_ms(1);
    EXPECT_EQ(state("X_drive_ready"), 0);
    set("X_en", 1);
    velasim_advance_ms(1000);
    EXPECT_EQ(state("S_RDY"), 0);
}

TEST_F(Drive, TheNetworkFileCanStartWithTheServoOn) {
    start("K5", "[slave.vars]\nin_xor = 2");
    EXPECT_EQ(state("X_ready"), 1);
}

// --- The trapezoid --------------------------------------------------------------------

struct Sample {
    double ms;        // after the target was written
    double position;  // counts
    double velocity;  // counts/s
};

struct MoveCase {
    const char* label;
    double target;
    std::vector<Sample> samples;
    double endMs;
};

class Trapezoid : public Drive, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(Trapezoid, PositionAndVelocityAtAnyInstant) {
    const MoveCase& c = GetParam();
    startPlainK5();
    set("X_trg", c.target);
    const double t0 = velasim_now_ms();
    for (const Sample& s : c.samples) {
        SCOPED_TRACE(s.ms);
        at(t0, s.ms);
        // The clock counts whole nanoseconds.
        EXPECT_NEAR(var("X_enc_pos"), s.position, 1e-5);
        EXPECT_NEAR(var("X_vel_fbf"), s.velocity, 1e-3);
    }
    at(t0, c.endMs - 0.01);
    EXPECT_EQ(state("X_run"), 1);
    at(t0, c.endMs + 0.01);
    EXPECT_EQ(state("X_run"), 0);
    EXPECT_EQ(state("X_stop"), 1);
    EXPECT_EQ(var("X_enc_pos"), c.target);
    EXPECT_EQ(var("X_ref_pos"), c.target);
    EXPECT_EQ(var("X_ref_vel"), 0);
}

// Up at 100000 counts/s² to 10000 counts/s (100 ms, 500 counts), down at 50000 (200 ms, 1000 counts).
INSTANTIATE_TEST_SUITE_P(
    Moves, Trapezoid,
    ::testing::Values(MoveCase{"Trapezoid",
                               20000,
                               {{50, 125, 5000}, {100, 500, 10000}, {1000, 9500, 10000}, {2050, 19750, 5000}},
                               2150},
                      MoveCase{"Backwards", -20000, {{50, -125, -5000}, {1000, -9500, -10000}}, 2150},
                      // Too short for full speed: the peak is sqrt(2·600·100000·50000 / 150000) = 6324.6 counts/s.
                      MoveCase{"Triangle",
                               600,
                               {{std::sqrt(4e7) / 100000 * 1000, 200, std::sqrt(4e7)}},
                               (std::sqrt(4e7) / 100000 + std::sqrt(4e7) / 50000) * 1000}),
    [](const ::testing::TestParamInfo<MoveCase>& c) { return std::string(c.param.label); });

TEST_F(Drive, SmoothingAveragesThePathOverTheSmoothingTime) {
    // 100 steps of 0.5333 ms.
    startPlainK5();
    set("X_new_sm_fac", 100);
    const double smoothing = 53.33;
    set("X_trg", 20000);
    const double t0 = velasim_now_ms();
    // In the cruise the average of a straight line lags by half the window.
    at(t0, 1000);
    EXPECT_NEAR(var("X_enc_pos"), 9500 - 10000 * smoothing / 2000, 1e-6);
    EXPECT_NEAR(var("X_vel_fbf"), 10000, 1e-6);
    // The end comes a smoothing time later.
    at(t0, 2150 + smoothing - 0.2);
    EXPECT_EQ(state("X_run"), 1);
    EXPECT_LT(var("X_enc_pos"), 20000);
    at(t0, 2150 + smoothing + 0.01);
    EXPECT_EQ(state("X_run"), 0);
    EXPECT_EQ(var("X_enc_pos"), 20000);
}

TEST_F(Drive, ANewTargetReplansFromWhereTheMotionIs) {
    startPlainK5();
    set("X_trg", 20000);
    const double t0 = velasim_now_ms();
    at(t0, 1000);
    // At 9500 counts and 10000 counts/s: back to 0, over 1000 counts of braking first.
    set("X_trg", 0);
    double highest = 0;
    for (int step = 0; step < 400; ++step) {
        velasim_advance_ms(10);
        highest = std::max(highest, var("X_enc_pos"));
    }
    EXPECT_NEAR(highest, 10500, 5);
    EXPECT_EQ(state("X_run"), 0);
    EXPECT_EQ(var("X_enc_pos"), 0);
}

TEST_F(Drive, ZeroOrHugeRatesChangeTheVelocityAtOnce) {
    for (const char* rate : {"0", "1e308"}) {
        SCOPED_TRACE(rate);
        start("K5", std::string("[slave.vars]\nX_new_sm_fac = 0\nX_vel_max = 10000\nX_acc = ") + rate +
                        "\nX_dcc = " + rate + "\n");
        enableK5();
        set("X_trg", 20000);
        const double t0 = velasim_now_ms();
        at(t0, 1000);
        EXPECT_NEAR(var("X_enc_pos"), 10000, 1e-3);
        EXPECT_NEAR(var("X_vel_fbf"), 10000, 1e-3);
        at(t0, 2000.01);
        EXPECT_EQ(state("X_run"), 0);
        EXPECT_EQ(var("X_enc_pos"), 20000);
        TearDown();
        handle_ = 0;
    }
}

TEST_F(Drive, TargetsNeedAReadyServo) {
    start("K5", "[slave.vars]\nX_new_sm_fac = 0");
    set("X_trg", 20000);
    velasim_advance_ms(100);
    EXPECT_EQ(state("X_run"), 0);
    EXPECT_EQ(var("X_enc_pos"), 0);
}

TEST_F(Drive, ServoOffStopsTheAxisWhereItIs) {
    startPlainK5();
    set("X_trg", 20000);
    velasim_advance_ms(1000);
    set("in_xor", 0);
    const double stood = var("X_enc_pos");
    EXPECT_EQ(state("X_run"), 0);
    velasim_advance_ms(1000);
    EXPECT_EQ(var("X_enc_pos"), stood);
}

// --- Jog and stop -------------------------------------------------------------------

TEST_F(Drive, JogRunsAtItsVelocityAndStopsAtTheKillDeceleration) {
    startPlainK5();
    set("X_jvl", -4000);
    const double t0 = velasim_now_ms();
    at(t0, 1000);
    EXPECT_NEAR(var("X_vel_fbf"), -4000, 1e-6);
    // 40 ms up at 100000 counts/s² (80 counts), then 960 ms at 4000.
    EXPECT_NEAR(var("X_enc_pos"), -80 - 3840, 1e-6);
    set("X_stop_m", 1);
    EXPECT_EQ(var("X_stop_m"), 0) << "the drive takes the order";
    // 4000 counts/s at 1000000 counts/s²: 4 ms, 8 counts.
    const double stopped = velasim_now_ms();
    at(stopped, 4.01);
    EXPECT_EQ(state("X_run"), 0);
    EXPECT_NEAR(var("X_enc_pos"), -80 - 3840 - 8, 0.5);
}

TEST_F(Drive, JogAtZeroStopsAtTheDeceleration) {
    startPlainK5();
    set("X_jvl", 5000);
    velasim_advance_ms(500);
    set("X_jvl", 0);
    const double t0 = velasim_now_ms();
    at(t0, 99);
    EXPECT_EQ(state("X_run"), 1);
    at(t0, 100.01);
    EXPECT_EQ(state("X_run"), 0);
}

// --- Limits ---------------------------------------------------------------------------

TEST_F(Drive, SoftwareLimitsClampTargetsAndJogsAndRaiseTheirFlags) {
    startPlainK5("X_sw1_pos = -3000\nX_sw2_pos = 5000\n");
    // Off: the limits do nothing.
    set("X_trg", 6000);
    velasim_advance_ms(2000);
    EXPECT_EQ(var("X_enc_pos"), 6000);
    EXPECT_EQ(state("X_sw2_flag"), 0);
    set("X_sw_pos_prot_en", 1);
    EXPECT_EQ(state("X_sw2_flag"), 1);
    // Beyond the limit nothing goes further out, inwards is free.
    set("X_jvl", 1000);
    EXPECT_EQ(state("X_run"), 0);
    set("X_jvl", -8000);
    velasim_advance_ms(3000);
    EXPECT_EQ(var("X_enc_pos"), -3000);
    EXPECT_EQ(state("X_sw1_flag"), 1);
    EXPECT_EQ(state("X_sw2_flag"), 0);
    set("X_trg", 1000);
    velasim_advance_ms(2000);
    EXPECT_EQ(state("X_sw1_flag"), 0);
}

TEST_F(Drive, LimitsSwitchedOnDuringAMoveStopItAtTheLimit) {
    startPlainK5("X_sw1_pos = -3000\nX_sw2_pos = 5000\n");
    set("X_trg", 20000);
    velasim_advance_ms(300);
    set("X_sw_pos_prot_en", 1);
    velasim_advance_ms(2000);
    EXPECT_EQ(var("X_enc_pos"), 5000);
    EXPECT_EQ(state("X_sw2_flag"), 1);
}

TEST_F(Drive, TheEndsOfTravelStopTheAxisOnTheLimitSwitch) {
    for (const char* model : {"K5", "M3"}) {
        SCOPED_TRACE(model);
        const bool m3 = std::string(model) == "M3";
        start(model, "[slave.vars]\nsim_travel_min = -2000\nsim_travel_max = 3000");
        set(m3 ? "X_en" : "in_xor", m3 ? 1 : kEnableBit);
        velasim_advance_ms(kReadyDelayMs);
        set("X_jvl", 100000);
        velasim_advance_ms(2000);
        EXPECT_EQ(var("X_enc_pos"), 3000);
        EXPECT_EQ(state(m3 ? "P_OT" : "X_RL"), 1);
        EXPECT_EQ(state(m3 ? "N_OT" : "X_LL"), 0);
        set("X_trg", -5000);
        velasim_advance_ms(2000);
        EXPECT_EQ(var("X_enc_pos"), -2000);
        EXPECT_EQ(state(m3 ? "P_OT" : "X_RL"), 0);
        EXPECT_EQ(state(m3 ? "N_OT" : "X_LL"), 1);
        TearDown();
        handle_ = 0;
    }
}

// --- M3 units ---------------------------------------------------------------------------

TEST_F(Drive, M3MovesInRpmWithRampTimesAndReportsRpm) {
    // 60 rpm of 131072 counts per turn: 131072 counts/s; 100 ms ramps up and down.
    start("M3", "[slave.vars]\nPt533 = 60\nPt534 = 100\nPt537 = 100\nPt217 = 0\nX_tr_coin = 1000");
    set("X_en", 1);
    velasim_advance_ms(kReadyDelayMs);
    EXPECT_EQ(state("COIN"), 1);
    set("X_trg", 262144);
    const double t0 = velasim_now_ms();
    at(t0, 1000);
    EXPECT_NEAR(var("X_vel_fbf"), 60, 1e-9);
    EXPECT_EQ(state("COIN"), 0);
    // 2 turns: 100 ms up, 1900 ms at speed, 100 ms down; in position within 1000 counts.
    at(t0, 2100 - std::sqrt(2 * 1000 / 1310720.0) * 1000 - 0.5);
    EXPECT_EQ(state("COIN"), 0);
    at(t0, 2100 - std::sqrt(2 * 1000 / 1310720.0) * 1000 + 0.5);
    EXPECT_EQ(state("COIN"), 1);
    EXPECT_EQ(state("X_run"), 1);
    at(t0, 2100.01);
    EXPECT_EQ(state("X_run"), 0);
    EXPECT_EQ(var("X_enc_pos"), 262144);
}

TEST_F(Drive, M3LinearMotorSpeedIsInMillimetresPerSecond) {
    start("M3",
          "[slave.vars]\nX_rotaryType = 0\nX_display_permm = 1000\nPt585 = 20\nPt534 = 0\nPt537 = 0\n"
          "Pt217 = 0");
    set("X_en", 1);
    velasim_advance_ms(kReadyDelayMs);
    set("X_trg", 10000);
    velasim_advance_ms(250);
    EXPECT_NEAR(var("X_enc_pos"), 5000, 1);
    EXPECT_NEAR(var("X_vel_fbf"), 20, 1e-6);
}

// --- Homing and set zero -------------------------------------------------------------

TEST_F(Drive, HomingRunsAsADriveFunctionAndEndsAtTheHomeOffset) {
    start("K5", "[slave.vars]\nsim_home_offset = 750");
    set("X_enc_pos", 12345);
    enableK5();
    char buffer[200] = {};
    const int32_t task = BusRunFunction("X_init_exec", buffer, kSlave, handle_);
    ASSERT_EQ(task, 1);
    const double t0 = velasim_now_ms();
    EXPECT_EQ(state("X_homed"), 0);
    EXPECT_EQ(state("X_run"), 1);
    EXPECT_EQ(state("X_stop"), 0);
    // Moves are not taken while homing.
    set("X_trg", 0);
    at(t0, kHomingMs - 1);
    EXPECT_EQ(state("X_homed"), 0);
    at(t0, kHomingMs + 0.01);
    EXPECT_EQ(state("X_homed"), 1);
    EXPECT_EQ(state("X_run"), 0);
    EXPECT_EQ(var("X_enc_pos"), 750);
    int32_t words[4] = {};
    ASSERT_EQ(BusGetWordArray("task_st", words, 4, kSlave, handle_), 0);
    EXPECT_EQ(words[task], 0x0032007E);
}

TEST_F(Drive, KilledHomingStopsHoming) {
    start("K5");
    enableK5();
    char buffer[200] = {};
    const int32_t task = BusRunFunction("X_init_exec", buffer, kSlave, handle_);
    velasim_advance_ms(500);
    ASSERT_EQ(BusKillTask(task, task + 1, 0, kSlave, handle_), 0);
    EXPECT_EQ(state("X_run"), 0);
    velasim_advance_ms(kHomingMs);
    EXPECT_EQ(state("X_homed"), 0);
}

TEST_F(Drive, HomingWithTheServoOffDoesNothing) {
    start("K5");
    char buffer[200] = {};
    EXPECT_GE(BusRunFunction("X_init_exec", buffer, kSlave, handle_), 0);
    EXPECT_EQ(state("X_run"), 0);
    velasim_advance_ms(kHomingMs);
    EXPECT_EQ(state("X_homed"), 0);
}

TEST_F(Drive, M3HomesOnItsHomeCommand) {
    start("M3");
    set("X_en", 1);
    velasim_advance_ms(kReadyDelayMs);
    set("app.home_cmd", 1);
    velasim_advance_ms(kHomingMs);
    EXPECT_EQ(state("X_homed"), 1);
    EXPECT_EQ(var("app.home_cmd"), 0);
}

TEST_F(Drive, SetZeroTakesTheLocatePositionAsTheCurrentOne) {
    for (const char* model : {"K5", "M3"}) {
        SCOPED_TRACE(model);
        const char* flag = std::string(model) == "M3" ? "app.I_flag" : "X_I_flag";
        start(model);
        set("X_enc_pos", 4000);
        set("X_locate_pos", -250);
        set(flag, 1);
        EXPECT_EQ(var("X_enc_pos"), 4000) << "only order 2 sets the position";
        set(flag, 2);
        EXPECT_EQ(var("X_enc_pos"), -250);
        EXPECT_EQ(var("X_ref_pos"), -250);
        EXPECT_EQ(var(flag), 0);
        TearDown();
        handle_ = 0;
    }
}

TEST_F(Drive, SetZeroDuringAMoveShiftsItsEnd) {
    startPlainK5();
    set("X_trg", 20000);
    velasim_advance_ms(1000);
    set("X_locate_pos", 0);
    const double position = var("X_enc_pos");
    set("X_I_flag", 2);
    velasim_advance_ms(2000);
    // The flag's write takes 0.1 ms, 1 count at 10000 counts/s.
    EXPECT_NEAR(var("X_enc_pos"), 20000 - position - 1, 1e-6);
}

// --- Values set from outside ------------------------------------------------------------

TEST_F(Drive, StatesSetFromOutsideHoldUntilTheDriveChangesThem) {
    start("K5");
    ASSERT_EQ(velasim_set_state(kSlave, "X_LL", 1), 0);
    ASSERT_EQ(velasim_set_var(kSlave, "X_vel_fbf", 123), 0);
    velasim_advance_ms(1000);
    EXPECT_EQ(state("X_LL"), 1);
    EXPECT_EQ(var("X_vel_fbf"), 123);
}

}  // namespace
}  // namespace vela::simtest
