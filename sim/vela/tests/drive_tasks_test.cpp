// The task slots of the simulated drives, and saving to flash, reset and
// clearing errors, seen through the bus on virtual time.
#include <gtest/gtest.h>

#include <array>

#include "vela/sim_fixture.h"

namespace vela::simtest {
namespace {

using vela::testing::SimTest;

constexpr uint32_t kSlave = 0;
constexpr int32_t kIdleK5 = 0x0032007E;
constexpr int32_t kIdleM3 = 0x000A007E;
constexpr double kSaveOrder = 23205;
constexpr double kFlashMs = 400;
constexpr double kRestartMs = 1000;

class Tasks : public SimTest {
protected:
    int32_t run(const char* function) {
        char buffer[200] = {};
        return BusRunFunction(function, buffer, kSlave, handle_);
    }
    std::array<int32_t, 4> words() {
        std::array<int32_t, 4> status{};
        EXPECT_EQ(BusGetWordArray("task_st", status.data(), 4, kSlave, handle_), 0);
        return status;
    }
    int32_t kill(int32_t first, int32_t end) { return BusKillTask(first, end, 0, kSlave, handle_); }
};

// --- Task slots -------------------------------------------------------------------------

TEST_F(Tasks, IdleWordsDifferByModel) {
    for (const auto& [model, idle] : {std::pair{"K5", kIdleK5}, std::pair{"RUNE", kIdleK5}, std::pair{"M3", kIdleM3}}) {
        SCOPED_TRACE(model);
        start(model);
        EXPECT_EQ(words(), (std::array<int32_t, 4>{idle, idle, idle, idle}));
        ASSERT_EQ(run("User_Short"), 1);
        const auto busy = words();
        EXPECT_NE(busy[1], idle);
        EXPECT_EQ(busy[1] >> 16, idle >> 16);
        TearDown();
        handle_ = 0;
    }
}

TEST_F(Tasks, FunctionsTakeSlotsOneToThreeThenZero) {
    start("K6");
    EXPECT_EQ(run("User_Loop"), 1);
    EXPECT_EQ(run("User_Loop"), 2);
    EXPECT_EQ(run("User_Loop"), 3);
    EXPECT_EQ(run("User_Loop"), 0);
    EXPECT_EQ(run("User_Short"), -1) << "no free slot";
    EXPECT_EQ(run("No_Such_Function"), -1);
    for (const int32_t word : words())
        EXPECT_NE(word, kIdleK5);
}

TEST_F(Tasks, AFunctionEndsAfterItsRunTime) {
    start("M3");
    ASSERT_EQ(run("User_Short"), 1);
    const double started = velasim_now_ms();
    velasim_advance_ms(99.8);
    EXPECT_NE(words()[1], kIdleM3);
    EXPECT_NEAR(velasim_now_ms() - started, 99.9, 1e-9);
    velasim_advance_ms(0.1);
    EXPECT_EQ(words()[1], kIdleM3);
}

TEST_F(Tasks, ASlotBusyInTheNetworkFileIsNotGiven) {
    start("K5", "[slave.vars]\ntask_st = [3276926, 1, 3276926, 3276926]");
    EXPECT_EQ(run("User_Short"), 2);
    // It never ends by itself, but it can be killed.
    velasim_advance_ms(60000);
    EXPECT_EQ(words()[1], 1);
    EXPECT_EQ(kill(1, 2), 0);
    EXPECT_EQ(words()[1], kIdleK5);
}

// Words the network file leaves out read 0, before and after the drive runs a
// function: 0 is not the idle word, so their slots stay busy until killed.
TEST_F(Tasks, WordsMissingFromTheNetworkFileReadZeroBeforeAndAfterARun) {
    start("K5", "[slave.vars]\ntask_st = [3276926, 3276926]");
    EXPECT_EQ(words(), (std::array<int32_t, 4>{kIdleK5, kIdleK5, 0, 0}));
    EXPECT_EQ(run("User_Short"), 1);
    EXPECT_EQ(run("User_Short"), 0);
    EXPECT_EQ(run("User_Short"), -1) << "slots 2 and 3 are busy";
    EXPECT_EQ(words()[2], 0);
    EXPECT_EQ(words()[3], 0);
    velasim_advance_ms(100);
    EXPECT_EQ(words(), (std::array<int32_t, 4>{kIdleK5, kIdleK5, 0, 0}));
    EXPECT_EQ(kill(2, 3), 0);
    EXPECT_EQ(words(), (std::array<int32_t, 4>{kIdleK5, kIdleK5, kIdleK5, 0}));
}

TEST_F(Tasks, OneWordInTheNetworkFileLeavesNoSlotFree) {
    start("M3", "[slave.vars]\ntask_st = 0");
    EXPECT_EQ(words(), (std::array<int32_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(run("User_Short"), -1);
    EXPECT_EQ(words(), (std::array<int32_t, 4>{0, 0, 0, 0}));
}

TEST_F(Tasks, KillStopsTheSlotsOfItsRange) {
    start("K5R");
    ASSERT_EQ(run("User_Loop"), 1);
    ASSERT_EQ(run("User_Loop"), 2);
    ASSERT_EQ(run("User_Loop"), 3);
    EXPECT_EQ(kill(2, 4), 0);
    EXPECT_EQ(words(), (std::array<int32_t, 4>{kIdleK5, words()[1], kIdleK5, kIdleK5}));
    EXPECT_NE(words()[1], kIdleK5);
    // Killing an idle slot is no failure; a range outside the four slots is.
    EXPECT_EQ(kill(3, 4), 0);
    EXPECT_NE(kill(3, 5), 0);
    EXPECT_NE(kill(-1, 1), 0);
    EXPECT_NE(kill(2, 2), 0);
}

TEST_F(Tasks, ResetLeavesEverySlotIdle) {
    start("K5");
    ASSERT_EQ(run("User_Loop"), 1);
    ASSERT_EQ(BusResetDrive(kSlave, handle_), 0);
    velasim_advance_ms(kRestartMs);
    EXPECT_EQ(words()[1], kIdleK5);
}

// --- Save to flash ----------------------------------------------------------------------

TEST_F(Tasks, SaveKeepsThePageBusyThenReadsZero) {
    start("K5");
    set("comclrpage", kSaveOrder);
    const double ordered = velasim_now_ms();
    double page = -1;
    velasim_advance_ms(kFlashMs - 0.2);
    EXPECT_NE(BusGetVar("comclrpage", &page, kSlave, handle_), 0);
    // Other variables answer meanwhile.
    EXPECT_EQ(BusGetVar("Vbus", &page, kSlave, handle_), 0);
    EXPECT_NEAR(velasim_now_ms() - ordered, kFlashMs, 1e-9);
    EXPECT_EQ(BusGetVar("comclrpage", &page, kSlave, handle_), 0);
    EXPECT_EQ(page, 0);
}

TEST_F(Tasks, SaveReadsBackTheConfiguredResultAndOtherValuesStay) {
    start("K5", "[slave.vars]\nsim_flash_result = 3");
    set("comclrpage", kSaveOrder);
    velasim_advance_ms(kFlashMs);
    EXPECT_EQ(var("comclrpage"), 3);
    set("comclrpage", 17);
    double page = -1;
    EXPECT_EQ(BusGetVar("comclrpage", &page, kSlave, handle_), 0);
    EXPECT_EQ(page, 17);
}

// --- Reset --------------------------------------------------------------------------------

TEST_F(Tasks, ResetMakesTheDriveUnreachableThenBackWithoutServoOrHoming) {
    start("K5R", "[slave.vars]\nin_xor = 0\n[slave.states]\nX_homed = 1");
    EXPECT_EQ(state("X_ready"), 1);
    ASSERT_EQ(velasim_raise_fault(kSlave, "X_pe"), 0);
    ASSERT_EQ(BusResetDrive(kSlave, handle_), 0);
    const double reset = velasim_now_ms();
    double voltage = 0;
    int32_t homed = 0;
    // Each call costs 0.1 ms: these two come at 999.8 and 999.9 ms, the third at 1000.
    velasim_advance_ms(kRestartMs - 0.3);
    EXPECT_NE(BusGetVar("Vbus", &voltage, kSlave, handle_), 0);
    EXPECT_NE(BusGetState(kSlave, "X_homed", &homed, handle_), 0);
    EXPECT_EQ(BusGetVar("Vbus", &voltage, kSlave, handle_), 0);
    EXPECT_NEAR(velasim_now_ms() - reset, kRestartMs, 1e-9);
    EXPECT_EQ(state("X_ready"), 0);
    EXPECT_EQ(state("X_homed"), 0);
    EXPECT_EQ(state("X_pe"), 0);
    // Its enable went back to off: the K5R's active-low enable bit is set.
    EXPECT_EQ(var("in_xor"), 2);
}

// --- Clear error ----------------------------------------------------------------------------

TEST_F(Tasks, ARisingClearErrorInputClearsTheFaults) {
    start("K5");
    ASSERT_EQ(velasim_raise_fault(kSlave, "X_Ae_err"), 0);
    // Enable and clear-error on other inputs: the enable bit alone clears nothing.
    set("in_xor", 2);
    EXPECT_EQ(state("X_Ae_err"), 1);
    set("in_xor", 2 + 8);
    EXPECT_EQ(state("X_Ae_err"), 0);
    // Held high, a new fault stays until the next rising edge.
    ASSERT_EQ(velasim_raise_fault(kSlave, "X_Ae_err"), 0);
    set("in_xor", 2 + 8);
    EXPECT_EQ(state("X_Ae_err"), 1);
    set("in_xor", 2);
    set("in_xor", 2 + 8);
    EXPECT_EQ(state("X_Ae_err"), 0);
}

TEST_F(Tasks, M3ClearFlagClearsTheAlarmsAndFallsBack) {
    start("M3");
    ASSERT_EQ(velasim_raise_alarm(kSlave, "AL020", nullptr), 0);
    EXPECT_EQ(state("ALM"), 1);
    set("err.error_clear_flg", 1);
    EXPECT_EQ(state("ALM"), 0);
    EXPECT_EQ(state("AL020"), 0);
    EXPECT_EQ(var("err.error_clear_flg"), 0);
}

}  // namespace
}  // namespace vela::simtest
