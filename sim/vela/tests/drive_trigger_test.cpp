// The position trigger of the simulated K5R and M3 drives: the pulse count as the
// axis passes the programmed positions, and the M3 tables written by drive functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "vela/sim_fixture.h"

namespace vela::simtest {
namespace {

using vela::testing::SimTest;

class DriveTrigger : public SimTest {
protected:
    // Puts the axis at `position`, as a motion that ends there would.
    void moveTo(double position) { ASSERT_EQ(velasim_set_var(0, "X_enc_pos", position), 0); }

    // Each step moves the axis; the drive's count must then be the step's.
    struct Step {
        double position;
        double count;
    };
    void follow(const std::vector<Step>& steps, const char* counter) {
        for (const Step& step : steps) {
            SCOPED_TRACE("to " + std::to_string(step.position));
            moveTo(step.position);
            EXPECT_EQ(busVar(counter), step.count);
        }
    }
};

TEST_F(DriveTrigger, K5RCountsEachPositionPassed) {
    start("K5R");
    set("PT.StartPosition", 100);
    set("PT.EndPosition", 500);
    set("PT.Interval", 100);
    set("PT.Status", 1);
    follow({{0, 0},
            {250, 2},  // 100, 200
            {500, 5},  // 300, 400, 500: ending on a position passes it
            {500, 5},
            {450, 5},    // leaving the position it stands on is no new pass
            {0, 9},      // 400, 300, 200, 100
            {-1000, 9},  // nothing below the start
            {100, 10},
            {10000, 14}},  // nothing beyond the end
           "PT.PulseCount");
}

// The drive brings its motion up to date before its trigger, so the one call
// after a move already counts every position the move passed.
TEST_F(DriveTrigger, CountsWhatAMotionPassedInTheCallThatSeesIt) {
    start("K5R",
          "[slave.vars]\nin_xor = 0\nX_new_sm_fac = 0\nX_vel_max = 10000\nX_acc = 100000\n"
          "X_dcc = 100000\n");
    ASSERT_EQ(state("X_ready"), 1);
    set("PT.StartPosition", 100);
    set("PT.EndPosition", 500);
    set("PT.Interval", 100);
    set("PT.Status", 1);
    set("X_trg", 1000);
    velasim_advance_ms(1000);  // the move ends after 200 ms
    EXPECT_EQ(busVar("PT.PulseCount"), 5);
    EXPECT_EQ(busVar("X_enc_pos"), 1000);
}

TEST_F(DriveTrigger, PositionsRunFromStartTowardEndInEitherOrder) {
    struct Case {
        double start, end, interval, to, count;
    };
    start("K5R");
    for (const Case& c : {Case{500, 100, 100, 1000, 5}, Case{100, 500, -100, 1000, 5}, Case{100, 450, 100, 1000, 4},
                          Case{300, 900, 0, 1000, 1}, Case{0, 1e12, 1, 1e9, 1e9 + 1}}) {
        set("PT.Status", 0);
        moveTo(-1);
        set("PT.StartPosition", c.start);
        set("PT.EndPosition", c.end);
        set("PT.Interval", c.interval);
        set("PT.Status", 1);
        moveTo(c.to);
        EXPECT_EQ(busVar("PT.PulseCount"), c.count) << c.start << " " << c.end << " " << c.interval;
    }
}

TEST_F(DriveTrigger, CountsOnlyWhileOnAndStartsOverWhenSwitchedOn) {
    start("M3");
    set("Pt230", 10);
    set("Pt232", 30);
    set("Pt231", 10);
    moveTo(50);
    EXPECT_EQ(busVar("X_PT_PulseCount"), 0);
    set("X_PT_Enable", 1);
    moveTo(0);
    EXPECT_EQ(busVar("X_PT_PulseCount"), 3);
    set("X_PT_Enable", 1);  // already on: the count goes on
    set("X_PT_Enable", 0);
    moveTo(50);
    EXPECT_EQ(busVar("X_PT_PulseCount"), 3);
    set("X_PT_Enable", 1);
    EXPECT_EQ(busVar("X_PT_PulseCount"), 0);
}

TEST_F(DriveTrigger, M3TableEntriesAreWrittenByTheirDriveFunctions) {
    start("M3");
    char buffer[200] = {};
    set("PT_Array_Index", 3);
    set("PT_Array_Data", 1234);
    ASSERT_GE(BusRunFunction("Write_PosTrigArray", buffer, 0, handle_), 0);
    set("PT_State_Index", 7);
    set("PT_State_Data", 2);
    ASSERT_GE(BusRunFunction("Write_PosTrigState", buffer, 0, handle_), 0);
    // An index beyond the table stores nothing.
    set("PT_Array_Index", 256);
    set("PT_Array_Data", 99);
    ASSERT_GE(BusRunFunction("Write_PosTrigArray", buffer, 0, handle_), 0);

    std::array<double, 256> positions{};
    ASSERT_EQ(BusGetVarArray("PT_Pos_Table", positions.data(), 256, 0, handle_), 0);
    EXPECT_EQ(positions[3], 1234);
    EXPECT_EQ(std::count(positions.begin(), positions.end(), 0.0), 255);
    std::array<double, 8> states{};
    ASSERT_EQ(BusGetVarArray("PT_State_Table", states.data(), 8, 0, handle_), 0);
    EXPECT_EQ(states[7], 2);
}

TEST_F(DriveTrigger, M3InTableModeCountsTheEntriesInUse) {
    start("M3", "[slave.vars]\nPT_Pos_Table = [300, 100, 200, 50]\n");
    set("Pt233", 1);
    set("Pt235", 2);
    set("Pt236", 0);  // the range in either order: entries 0 to 2
    set("X_PT_Enable", 1);
    follow({{0, 0}, {150, 1}, {400, 3}, {0, 6}}, "X_PT_PulseCount");
}

}  // namespace
}  // namespace vela::simtest
