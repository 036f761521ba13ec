// The three timers: status lamps, I/O lamps and feedback of the selected axis.
#include <gmock/gmock.h>

#include "console_fixture.h"

namespace pendra::testing {
namespace {

using ::testing::ElementsAre;

// Timer ticks are triggered by hand through OnTimer(), so the tests need no waiting and each
// tick's effect can be seen alone. A tick asks for the connection state and then queries the
// selected axis, and the answers end up as enabled or greyed lamps and as feedback text. The tests
// change the simulated drive or click buttons, tick, and read the lamps back. Lit status lamps are
// listed in the order of this array, so expected lists must follow it.
constexpr int kStatusLamps[] = {idc::LampReady,     idc::LampHomed, idc::LampStopped, idc::LampMoving, idc::LampError,
                                idc::LampSwLimitEn, idc::LampHwLl,  idc::LampHwRl,    idc::LampSwLl,   idc::LampSwRl};

class ConsoleStatus : public ConsoleTest {
protected:
    void tickAll() {
        for (const int timer : {kStatusTimerId, kIoTimerId, kFeedbackTimerId})
            dialog_.OnTimer(timer);
    }
    std::vector<int> litLamps() const {
        std::vector<int> lit;
        for (const int lamp : kStatusLamps)
            if (host_.isEnabled(lamp))
                lit.push_back(lamp);
        return lit;
    }
    std::vector<int> litIoLamps() const {
        std::vector<int> lit;
        // One loop covers both groups, which relies on the output lamp ids following the input
        // lamp ids directly.
        for (int lamp = idc::LampIn01; lamp < idc::LampOut01 + kOutputLampCount; ++lamp)
            if (host_.isEnabled(lamp))
                lit.push_back(lamp);
        return lit;
    }
};

TEST_F(ConsoleStatus, BeforeAnyConnectEveryLampIsGreyAndFeedbackShowsZero) {
    // The box starts with "100", so the zeros below must come from the tick.
    EXPECT_EQ(host_.windowText(idc::FeedbackPos), "100");
    spy_.clear();
    tickAll();
    EXPECT_THAT(litLamps(), ::testing::IsEmpty());
    EXPECT_THAT(litIoLamps(), ::testing::IsEmpty());
    EXPECT_EQ(host_.windowText(idc::FeedbackPos), "0.000");
    EXPECT_EQ(host_.windowText(idc::FeedbackVel), "0.000");
    // Without a connection and a selection, each tick only asks for the connection state.
    EXPECT_THAT(spy_.calls(), ElementsAre("VELA_GetComSuccess(&)", "VELA_GetComSuccess(&)", "VELA_GetComSuccess(&)"));
}

TEST_F(ConsoleStatus, StatusTickQueriesTheSelectedAxisInOrder) {
    connectLinearXRotaryY();
    spy_.clear();
    dialog_.OnTimer(kStatusTimerId);
    // The two limit queries fill two values in one call each. The ready and software limit states
    // are asked a second time at the end of the tick.
    EXPECT_THAT(spy_.calls(), ElementsAre("VELA_GetComSuccess(&)", "VELA_IsReady(X, &)", "VELA_IsHomed(X, &)",
                                          "VELA_IsStopped(X, &)", "VELA_IsMoving(X, &)", "VELA_IsError(X, &)",
                                          "VELA_IsSwLimitEn(X, &)", "VELA_IsHwLimit(X, &, &)",
                                          "VELA_IsSwLimit(X, &, &)", "VELA_IsReady(X, &)", "VELA_IsSwLimitEn(X, &)"));
}

TEST_F(ConsoleStatus, LampsFollowTheDrive) {
    connectLinearXRotaryY();
    dialog_.OnTimer(kStatusTimerId);
    // A newly connected axis is neither enabled nor homed, so it only counts as stopped.
    EXPECT_THAT(litLamps(), ElementsAre(idc::LampStopped));
    click(idc::Enable);
    click(idc::SwLimitEn);
    // Setting this point on the slave lights the LampHwLl lamp at the next tick.
    velasim_set_state(kSlaveX, "X_LL", 1);
    dialog_.OnTimer(kStatusTimerId);
    EXPECT_THAT(litLamps(), ElementsAre(idc::LampReady, idc::LampStopped, idc::LampSwLimitEn, idc::LampHwLl));
    click(idc::Home);
    host_.type(idc::MoveDistance, "50");
    click(idc::Move);
    // The tick comes right after the move has started, so moving and stopped have changed places.
    dialog_.OnTimer(kStatusTimerId);
    EXPECT_TRUE(host_.isEnabled(idc::LampHomed));
    EXPECT_TRUE(host_.isEnabled(idc::LampMoving));
    EXPECT_FALSE(host_.isEnabled(idc::LampStopped));
}

TEST_F(ConsoleStatus, LampsShowTheSelectedAxisOnly) {
    connectLinearXRotaryY();
    click(idc::Enable);
    click(idc::ControlY);
    dialog_.OnTimer(kStatusTimerId);
    // X is still enabled, but Y, now selected, is not, so the lamp goes dark.
    EXPECT_FALSE(host_.isEnabled(idc::LampReady));
    click(idc::ControlX);
    dialog_.OnTimer(kStatusTimerId);
    // The lamp returns without another click on Enable, so choosing Y did not switch X off.
    EXPECT_TRUE(host_.isEnabled(idc::LampReady));
}

TEST_F(ConsoleStatus, LampsGoDarkWhenTheConnectionGoes) {
    connectLinearXRotaryY();
    click(idc::Enable);
    dialog_.OnTimer(kStatusTimerId);
    // The lamp has to be lit first, otherwise the dark lamps at the end would prove nothing.
    ASSERT_TRUE(host_.isEnabled(idc::LampReady));
    // The library is disconnected without the dialog's help, so the dialog can learn of it only at
    // the next tick.
    linkedAxisLibrary().VELA_Disconnect();
    dialog_.OnTimer(kStatusTimerId);
    EXPECT_THAT(litLamps(), ::testing::IsEmpty());
}

TEST_F(ConsoleStatus, InputAndOutputLampsFollowThePoints) {
    connectLinearXRotaryY();
    velasim_set_state(kSlaveX, "I3", 1);
    velasim_set_state(kSlaveX, "I12", 1);
    velasim_set_state(kSlaveX, "O2", 1);
    spy_.clear();
    dialog_.OnTimer(kIoTimerId);
    // Points are numbered from 1 and lamp offsets from 0: I3 is offset 2, I12 is offset 11 and O2
    // is offset 1.
    EXPECT_THAT(litIoLamps(), ElementsAre(idc::LampIn01 + 2, idc::LampIn01 + 11, idc::LampOut01 + 1));
    const std::vector<std::string> calls = spy_.calls();
    // One connection query, twelve inputs and five outputs make 18 calls. The connection query is
    // calls[0], so input n is at index n and output n at index 12 + n.
    ASSERT_EQ(calls.size(), 1u + 12u + 5u);
    EXPECT_EQ(calls[1], "VELA_GetInputStatus(X, 1, &)");
    EXPECT_EQ(calls[12], "VELA_GetInputStatus(X, 12, &)");
    EXPECT_EQ(calls[13], "VELA_GetOutputStatus(X, 1, &)");
    EXPECT_EQ(calls[17], "VELA_GetOutputStatus(X, 5, &)");
}

TEST_F(ConsoleStatus, FeedbackShowsThreeDecimalsWithSign) {
    connectLinearXRotaryY();
    // Linear X: 1000 counts per millimetre.
    velasim_set_var(kSlaveX, "X_enc_pos", -1500.0);
    dialog_.OnTimer(kFeedbackTimerId);
    EXPECT_EQ(host_.windowText(idc::FeedbackPos), "-1.500");
    EXPECT_EQ(host_.windowText(idc::FeedbackVel), "0.000");
}

TEST_F(ConsoleStatus, FeedbackAsksTheSelectedAxisEvenWhenNotConnected) {
    connectLinearXRotaryY();
    linkedAxisLibrary().VELA_Disconnect();
    spy_.clear();
    dialog_.OnTimer(kFeedbackTimerId);
    // The selection outlives the disconnect, and the feedback tick queries it whatever the
    // connection state is; the box then shows zero.
    EXPECT_THAT(spy_.calls(),
                ElementsAre("VELA_GetComSuccess(&)", "VELA_GetFeedbackPos(X, &)", "VELA_GetFeedbackVel(X, &)"));
    EXPECT_EQ(host_.windowText(idc::FeedbackPos), "0.000");
}

TEST_F(ConsoleStatus, UnknownTimerOnlyAsksForTheConnection) {
    spy_.clear();
    // The connection state is asked for even when the timer id matches none of the three, and
    // nothing else follows.
    dialog_.OnTimer(7);
    EXPECT_THAT(spy_.calls(), ElementsAre("VELA_GetComSuccess(&)"));
}

}  // namespace
}  // namespace pendra::testing
