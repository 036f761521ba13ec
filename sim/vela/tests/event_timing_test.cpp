// Timed events act at their own time: a drive jogging into a fault, a limit, a
// link loss or a slave that stops answering comes to rest at the same place
// whether the application polls every millisecond or not at all until long after
// the event.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "vela/sim_fixture.h"

namespace vela::simtest {
namespace {

using vela::testing::SimTest;
using vela::testing::slaveToml;

constexpr double kJogCountsPerS = 50000;
constexpr double kEventMs = 500;
constexpr double kLookAgainMs = 800;  // the quiet application's next call
constexpr double kSettledMs = 3000;

struct EventCase {
    const char* model;
    const char* event;  // the action's line of the [[event]] table
    bool stops;         // whether the jog stops at the event
};

class EventTiming : public SimTest, public ::testing::WithParamInterface<EventCase> {
protected:
    // Moves virtual time on to `ms` after the open.
    void at(double ms) const { velasim_advance_ms(openedMs_ + ms - velasim_now_ms()); }

    // Opens a fresh drive, jogs it into the event and returns where it stands once settled.
    double restPosition(bool pollEveryMs) {
        const EventCase& c = GetParam();
        velasim_forget_devices();
        const std::string model = c.model;
        if (open(slaveToml("X", model) + "[[event]]\nat_ms = " + std::to_string(kEventMs) + "\nslave = 0\n" + c.event +
                 "\n") == 0u)
            ADD_FAILURE() << velasim_last_load_error();
        openedMs_ = velasim_now_ms();
        if (model == "M3")
            set("X_en", 1);
        else
            set("in_xor", model == "K5R" ? 0 : 2);  // the K5R enables with its bit cleared
        at(200);
        EXPECT_EQ(state(model == "M3" ? "S_RDY" : "X_ready"), 1);
        set("X_jvl", kJogCountsPerS);
        if (pollEveryMs) {
            double position = 0;
            for (double ms = 201; ms <= kLookAgainMs; ms += 1) {
                at(ms);
                BusGetVar("X_enc_pos", &position, 0, handle_);
            }
        } else {
            at(kLookAgainMs);
            double position = 0;
            BusGetVar("X_enc_pos", &position, 0, handle_);
        }
        at(kSettledMs);
        return var("X_enc_pos");
    }

    double openedMs_ = 0;
};

TEST_P(EventTiming, RestPositionDoesNotDependOnPolling) {
    const double polled = restPosition(true);
    const double quiet = restPosition(false);
    // Within one millisecond of motion.
    EXPECT_NEAR(polled, quiet, kJogCountsPerS * 0.001) << GetParam().event;
    const double jogged = kJogCountsPerS * (kSettledMs - 200) / 1000.0;
    if (GetParam().stops)
        EXPECT_LT(quiet, jogged / 2) << "the event stops the jog";
    else
        EXPECT_GT(quiet, jogged * 0.9) << "the jog goes on through the event";
}

INSTANTIATE_TEST_SUITE_P(
    Models, EventTiming,
    ::testing::Values(
        EventCase{"K5", "raise_fault = \"X_pe\"", true}, EventCase{"K6", "raise_fault = \"X_OL\"", true},
        EventCase{"K5R", "raise_fault = \"X_sto_on\"", true}, EventCase{"K5", "set_state = { X_Cur_Err = 1 }", true},
        EventCase{"M3", "raise_alarm = \"AL024\"", true}, EventCase{"M3", "raise_fault = \"AL510\"", true},
        EventCase{"K5", "hit_limit = \"positive\"", true}, EventCase{"K6", "hit_limit = \"positive\"", true},
        EventCase{"K5R", "hit_limit = \"positive\"", true}, EventCase{"M3", "hit_limit = \"positive\"", true},
        EventCase{"K5", "answers = false", false}, EventCase{"M3", "answers = false", false}),
    [](const ::testing::TestParamInfo<EventCase>& param) {
        std::string name = std::string(param.param.model) + "_" + param.param.event;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name + "_" + std::to_string(param.index);
    });

// The link belongs to the network, not a slave: a cable pulled during the jog and
// put back leaves the drive jogging on, wherever the application looked.
TEST_F(SimTest, ALinkLossLeavesTheJogGoingWhateverThePolling) {
    double positions[2] = {};
    for (int quiet = 0; quiet < 2; ++quiet) {
        velasim_forget_devices();
        ASSERT_NE(open(slaveToml("X", "K5") + "[[event]]\nat_ms = 500\nlink = \"down\"\n"
                                              "[[event]]\nat_ms = 600\nlink = \"up\"\n"),
                  0u);
        const double opened = velasim_now_ms();
        set("in_xor", 2);
        velasim_advance_ms(opened + 200 - velasim_now_ms());
        set("X_jvl", kJogCountsPerS);
        double position = 0;
        for (double ms = 201; ms <= kLookAgainMs; ms += quiet != 0 ? kLookAgainMs : 1) {
            velasim_advance_ms(opened + ms - velasim_now_ms());
            BusGetVar("X_enc_pos", &position, 0, handle_);
        }
        velasim_advance_ms(opened + kLookAgainMs + 1 - velasim_now_ms());
        set("X_jvl", 0);
        velasim_advance_ms(opened + kSettledMs - velasim_now_ms());
        positions[quiet] = var("X_enc_pos");
    }
    EXPECT_NEAR(positions[0], positions[1], kJogCountsPerS * 0.001);
    EXPECT_GT(positions[0], kJogCountsPerS * 0.5);
}

}  // namespace
}  // namespace vela::simtest
