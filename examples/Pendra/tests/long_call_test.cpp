// Long calls on the console's worker: the dialog stays live during a homing,
// "Stop Motion" reaches the bus while the homing waits, and closing the window
// during a homing stops the axes and joins the worker. The test thread and the
// worker share the virtual clock, so time moves on only while both sleep.
#include <gmock/gmock.h>

#include "console_fixture.h"
#include "vela/platform.h"

namespace pendra::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::SizeIs;

class ConsoleLongCalls : public ConsoleTest {
protected:
    // Connects, switches X on and presses Home, the test thread and the worker sharing the clock.
    void startHomingTogether() {
        connectLinearXRotaryY();
        click(idc::Enable);
        velasim_share_clock(2);
        sharing_ = 2;
        homeStart_ = velasim_now_ms();
        host_.press(dialog_, idc::Home);
    }
    // From here on the worker's sleeps move the clock at once.
    void stopSharing() {
        for (; sharing_ > 0; --sharing_)
            velasim_leave_clock();
    }
    ~ConsoleLongCalls() override { stopSharing(); }

    int sharing_ = 0;
    double homeStart_ = 0;
};

TEST_F(ConsoleLongCalls, StopMotionDuringAHomingWaitReachesTheBus) {
    vela::testing::CallRecorder bus;
    startHomingTogether();
    markLog();
    vela::platform::sleepMs(50);
    dialog_.OnTimer(kStatusTimerId);
    // The timer goes on: it logs the homing's first line; every button but Stop is locked.
    EXPECT_THAT(newLogLines(), ElementsAre("X::  Home process is started"));
    for (const int button : {idc::Home, idc::Move, idc::JogPlus, idc::Connect, idc::Disable, idc::Reset})
        EXPECT_FALSE(host_.isEnabled(button)) << "button " << button;
    EXPECT_TRUE(host_.isEnabled(idc::StopMotion));

    const double stopAsked = velasim_now_ms();
    host_.press(dialog_, idc::StopMotion);
    // Both drives get their stop at once.
    const auto stops = bus.calls("BusSetVar", "X_stop_m");
    ASSERT_THAT(stops, SizeIs(2));
    for (const auto& stop : stops)
        EXPECT_LE(stop.tMs - stopAsked, 10.0);
    EXPECT_GE(stopAsked - homeStart_, 50.0);

    // A stopped homing never completes: its wait ends at its next slice (the
    // worker's sleeps move the clock, so it shows how long it still waited), the
    // stop is its last line, and the buttons are free again.
    stopSharing();
    dialog_.FinishLongCall();
    EXPECT_THAT(newLogLines(), ElementsAre("X::  Home process is started", "All axis motion is stopped!"));
    for (const int button : {idc::Home, idc::Move, idc::JogPlus, idc::Connect, idc::Disable, idc::Reset})
        EXPECT_TRUE(host_.isEnabled(button)) << "button " << button;
    EXPECT_LT(velasim_now_ms() - stopAsked, 1100.0);
}

TEST_F(ConsoleLongCalls, ClosingDuringAHomingStopsTheAxesAndJoins) {
    startHomingTogether();
    markLog();
    vela::platform::sleepMs(50);
    vela::testing::CallRecorder bus;
    spy_.clear();
    stopSharing();
    dialog_.OnClose();
    EXPECT_THAT(bus.calls("BusSetVar", "X_stop_m"), SizeIs(2));
    const std::vector<std::string> calls = spy_.calls();
    ASSERT_THAT(calls, SizeIs(::testing::Ge(3u)));
    EXPECT_THAT(std::vector<std::string>(calls.begin(), calls.begin() + 3),
                ElementsAre("VELA_StopMotion(X)", "VELA_StopMotion(Y)", "VELA_Disconnect()"));
    // The worker has ended and its outcome is logged before the axes went.
    ASSERT_FALSE(newLogLines().empty());
    // After the disconnect the library no longer names the axis.
    EXPECT_THAT(newLogLines().back(), HasSubstr("Home failed: "));
    EXPECT_EQ(g_axisX, nullptr);
    EXPECT_EQ(g_axisY, nullptr);
}

}  // namespace
}  // namespace pendra::testing
