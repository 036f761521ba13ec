// The motion and drive buttons, the selection rule and the servo and limit buttons.
#include <gmock/gmock.h>

#include "console_fixture.h"

namespace pendra::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Presses the console's buttons through a test host and checks the two traces a press leaves: the
// library calls the spy records and the lines added to the log. Tests usually connect a linear X
// and a rotary Y, then clear the spy and mark the log just before the press. That order matters,
// because connecting and selecting make calls and log lines of their own. Failures are set up in
// the simulated drive after the connect, below the library, so the result code in the log has come
// up through the library. Other tests cover button states, pauses and the busy cursor.
class ConsoleCommands : public ConsoleTest {};

// No radio is checked here. The empty call list matters as much as the prompt: a handler that read
// or refreshed anything before testing the selection would show up in the spy. Clearing and
// marking inside the loop keeps one button's traces out of the next one's comparison.
TEST_F(ConsoleCommands, EveryPerAxisButtonWithoutSelectionOnlyAsksForOne) {
    for (const int button : {idc::Home, idc::Move, idc::Enable, idc::Disable, idc::JogPlus, idc::JogMinus, idc::Zero,
                             idc::Reset, idc::SwLimitEn, idc::SwLimitDis, idc::SetVel, idc::SetAcc, idc::SetDec,
                             idc::SetDecKill, idc::SetSmoothTime, idc::SetInPosWidth}) {
        spy_.clear();
        markLog();
        click(button);
        EXPECT_THAT(newLogLines(), ElementsAre("Please Choose Dazo")) << "button " << button;
        EXPECT_THAT(spy_.calls(), IsEmpty()) << "button " << button;
    }
}

// After the connect X is selected, so the first Zero goes to X. The second clear drops that call
// together with the reads made by selecting Y, which leaves the last press as the one compared.
TEST_F(ConsoleCommands, SelectionFollowsTheCheckedRadio) {
    connectLinearXRotaryY();
    spy_.clear();
    click(idc::Zero);
    click(idc::ControlY);
    spy_.clear();
    markLog();
    click(idc::Zero);
    EXPECT_THAT(spy_.calls("VELA_SetZero"), ElementsAre("VELA_SetZero(Y)"));
    EXPECT_THAT(newLogLines(), ElementsAre("Y::  Current point is set as zero"));
}

// The list is exact and ordered. The first two reads set the servo and limit buttons, the name
// read supplies the Y:: prefix of the log line, and the other six fill the parameter boxes.
TEST_F(ConsoleCommands, SelectingAnAxisLogsAndRefreshes) {
    connectLinearXRotaryY();
    spy_.clear();
    markLog();
    click(idc::ControlY);
    EXPECT_THAT(newLogLines(), ElementsAre("Y::  Dazo is selected."));
    EXPECT_THAT(spy_.calls(),
                ElementsAre("VELA_IsReady(Y, &)", "VELA_IsSwLimitEn(Y, &)", "VELA_GetAxisName(Y, &)",
                            "VELA_GetVel(Y, &)", "VELA_GetAcc(Y, &)", "VELA_GetDec(Y, &)", "VELA_GetDecKill(Y, &)",
                            "VELA_GetSmoothTime(Y, &)", "VELA_GetInPosWidth(Y, &)"));
}

// One row per single-command button: the library calls on X and the lines it logs.
struct CommandCase {
    int button;
    // Compared in full and in order, after the test has taken out the name and button-state reads.
    std::vector<std::string> calls;
    std::vector<std::string> lines;
};

TEST_F(ConsoleCommands, EachButtonCallsTheLibraryAndLogs) {
    const CommandCase cases[] = {
        {idc::Enable, {"VELA_ServoOn(X)", "VELA_WaitServoReady(X, 1000)"}, {"X::  Servo ready"}},
        {idc::Home,
         {"VELA_StartHome(X)", "VELA_WaitHomeOver(X, 1000)"},
         {"X::  Home process is started", "X::  Home process is completed"}},
        {idc::JogPlus, {"VELA_JogPositive(X, 1000)"}, {"X::  Jog moving in the positive direction..."}},
        {idc::JogMinus, {"VELA_JogNegative(X, 1000)"}, {"X::  Jog moving in the negative direction..."}},
        {idc::Zero, {"VELA_SetZero(X)"}, {"X::  Current point is set as zero"}},
        {idc::SwLimitEn, {"VELA_EnableSwLimit(X)"}, {"X::  Software limit protection is enabled."}},
        {idc::SwLimitDis, {"VELA_DisableSwLimit(X)"}, {"X::  Software limit protection is disabled."}},
        {idc::Disable, {"VELA_ServoOff(X)"}, {"X::  Servo off"}},
        {idc::Reset, {"VELA_ResetDrive(X)"}, {"X::  Reset drive..."}},
    };
    connectLinearXRotaryY();
    for (const CommandCase& c : cases) {
        spy_.clear();
        markLog();
        click(c.button);
        std::vector<std::string> commands;
        for (const std::string& call : spy_.calls())
            // The homing waits in slices of a second until it completes: one entry here.
            if (!call.starts_with("VELA_GetAxisName") && !call.starts_with("VELA_IsReady") &&
                !call.starts_with("VELA_IsSwLimitEn") && (commands.empty() || call != commands.back()))
                commands.push_back(call);
        EXPECT_EQ(commands, c.calls) << "button " << c.button;
        EXPECT_EQ(newLogLines(), c.lines) << "button " << c.button;
    }
}

// The host records each pause asked for, and the simulator's clock must move on by at least as
// much. The second check is a lower bound, since the other calls may take virtual time too.
TEST_F(ConsoleCommands, DisablePausesBeforeItsLineAndRefreshesTheButtons) {
    connectLinearXRotaryY();
    click(idc::Enable);
    // Drops any pause asked for during the connect and the Enable.
    host_.pauses.clear();
    const double before = velasim_now_ms();
    click(idc::Disable);
    EXPECT_THAT(host_.pauses, ElementsAre(100u));
    EXPECT_GE(velasim_now_ms() - before, 100.0);
    EXPECT_TRUE(host_.isEnabled(idc::Enable));
    EXPECT_FALSE(host_.isEnabled(idc::Disable));
}

// In each pair one button is enabled while the other is not, following the drive's state.
// Selecting Y has to read the state again, or the buttons would go on showing X's servo as on.
TEST_F(ConsoleCommands, ServoAndLimitButtonsFollowTheSelectedAxis) {
    connectLinearXRotaryY();
    click(idc::Enable);
    EXPECT_FALSE(host_.isEnabled(idc::Enable));
    EXPECT_TRUE(host_.isEnabled(idc::Disable));
    click(idc::SwLimitEn);
    EXPECT_FALSE(host_.isEnabled(idc::SwLimitEn));
    EXPECT_TRUE(host_.isEnabled(idc::SwLimitDis));
    click(idc::SwLimitDis);
    EXPECT_TRUE(host_.isEnabled(idc::SwLimitEn));
    EXPECT_FALSE(host_.isEnabled(idc::SwLimitDis));
    // Y is still off.
    click(idc::ControlY);
    EXPECT_TRUE(host_.isEnabled(idc::Enable));
    EXPECT_FALSE(host_.isEnabled(idc::Disable));
}

// The two buttons are first put into the opposite of the state used when not connected, which is
// Enable on and SwLimitDis off. A refresh that fell back to that state instead of returning early
// would change both.
TEST_F(ConsoleCommands, UpdateButtonStatesKeepsTheButtonsWithoutSelection) {
    host_.enableWindow(idc::Enable, false);
    host_.enableWindow(idc::SwLimitDis, true);
    spy_.clear();
    dialog_.UpdateButtonStates();
    EXPECT_THAT(spy_.calls(), IsEmpty());
    EXPECT_FALSE(host_.isEnabled(idc::Enable));
    EXPECT_TRUE(host_.isEnabled(idc::SwLimitDis));
}

// Servo and limit are switched on first, so all four buttons stand opposite to the expected
// fallback and each one has to change.
TEST_F(ConsoleCommands, UpdateButtonStatesFallsBackWhenNotConnected) {
    connectLinearXRotaryY();
    click(idc::Enable);
    click(idc::SwLimitEn);
    // Disconnects in the library directly, without a button press, so the refresh has to find out
    // by itself that the axis no longer answers.
    linkedAxisLibrary().VELA_Disconnect();
    dialog_.UpdateButtonStates();
    EXPECT_TRUE(host_.isEnabled(idc::Enable));
    EXPECT_FALSE(host_.isEnabled(idc::Disable));
    EXPECT_TRUE(host_.isEnabled(idc::SwLimitEn));
    EXPECT_FALSE(host_.isEnabled(idc::SwLimitDis));
}

// Move: typed text, homed state and unit type against the call made and the line logged.
struct MoveCase {
    const char* typed;
    bool homed;
    // A negative value stands for text that matches no item, which leaves the unit box without a
    // selection.
    int unitType;
    const char* call;
    const char* line;
};

// The number is read from the start of the text up to the first character that does not belong to
// it: 12abc gives 12, 1%s gives 1 and an empty box gives 0. The homed flag picks absolute or
// relative. With unit type -1 the log line has no unit, and the space before the dots remains.
TEST_F(ConsoleCommands, MoveUsesTheTypedNumberAndTheHomedState) {
    const MoveCase cases[] = {
        {"10", true, VELA_UNIT_MM, "VELA_MoveAbsolute(X, 10, 0, 0, 0)", "X::  Absolute moving to 10.000 mm..."},
        {"10", false, VELA_UNIT_MM, "VELA_MoveRelative(X, 10, 0, 0, 0)", "X::  Relative moving 10.000 mm..."},
        {"100", true, VELA_UNIT_DEGREE, "VELA_MoveAbsolute(X, 100, 0, 0, 0)", "X::  Absolute moving to 100.000 deg..."},
        {"", true, VELA_UNIT_MM, "VELA_MoveAbsolute(X, 0, 0, 0, 0)", "X::  Absolute moving to 0.000 mm..."},
        {"", false, VELA_UNIT_MM, "VELA_MoveRelative(X, 0, 0, 0, 0)", "X::  Relative moving 0.000 mm..."},
        {"12abc", false, VELA_UNIT_MM, "VELA_MoveRelative(X, 12, 0, 0, 0)", "X::  Relative moving 12.000 mm..."},
        {"-2.5", false, -1, "VELA_MoveRelative(X, -2.5, 0, 0, 0)", "X::  Relative moving -2.500 ..."},
        {"1%s", false, VELA_UNIT_MM, "VELA_MoveRelative(X, 1, 0, 0, 0)", "X::  Relative moving 1.000 mm..."},
    };
    click(idc::EnableX);
    for (const MoveCase& c : cases) {
        if (c.unitType >= 0)
            host_.setComboSelection(idc::UnitX, c.unitType);
        else
            host_.typeInCombo(idc::UnitX, "none");
        // The unit type is taken over at the connect, so each case connects again after setting
        // the box.
        click(idc::Connect);
        ASSERT_NE(g_axisX, nullptr);
        // Written for both values, so that a homed state from one case cannot decide the next.
        velasim_set_state(kSlaveX, "X_homed", c.homed ? 1 : 0);
        host_.type(idc::MoveDistance, c.typed);
        spy_.clear();
        markLog();
        click(idc::Move);
        // The homed state is read first because it chooses which move is called; the name read
        // belongs to the log line that follows the move.
        EXPECT_THAT(spy_.calls(), ElementsAre("VELA_IsHomed(X, &)", c.call, "VELA_GetAxisName(X, &)"))
            << '"' << c.typed << '"';
        EXPECT_THAT(newLogLines(), ElementsAre(c.line)) << '"' << c.typed << '"';
    }
}

// The linear axis has 10000 counts per turn over a 10 mm pitch, which makes 1000 counts per mm, so
// 10 mm must arrive as 10000. The recorder listens at the bus, below the library calls the spy
// sees.
TEST_F(ConsoleCommands, AbsoluteMoveWritesTheTargetInDriveCounts) {
    connectLinearXRotaryY();
    velasim_set_state(kSlaveX, "X_homed", 1);
    host_.type(idc::MoveDistance, "10");
    vela::testing::CallRecorder recorder;
    click(idc::Move);
    const auto targets = recorder.calls("BusSetVar", "X_trg");
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].slave, kSlaveX);
    EXPECT_DOUBLE_EQ(targets[0].value, 10.0 * 1000.0);
}

// Unchecking ControlX leaves no selection, yet both slots are stopped without the prompt to choose
// one. The null handle in the second slot does not keep the general line from being logged.
TEST_F(ConsoleCommands, StopMotionStopsBothSlotsWhateverIsSelected) {
    click(idc::EnableX);
    click(idc::Connect);
    host_.setChecked(idc::ControlX, false);
    spy_.clear();
    markLog();
    click(idc::StopMotion);
    EXPECT_THAT(spy_.calls(), ElementsAre("VELA_StopMotion(X)", "VELA_StopMotion(null)"));
    EXPECT_THAT(newLogLines(), ElementsAre("All axis motion is stopped!"));
}

TEST_F(ConsoleCommands, StopMotionWithoutAnyAxisStillLogs) {
    spy_.clear();
    click(idc::StopMotion);
    EXPECT_THAT(spy_.calls(), ElementsAre("VELA_StopMotion(null)", "VELA_StopMotion(null)"));
    EXPECT_THAT(host_.logLines(), ElementsAre("All axis motion is stopped!"));
}

// Nothing sets the homed flag by hand here: the Home button must bring the simulated drive to it,
// and Move must then take the absolute path because of it.
TEST_F(ConsoleCommands, EnableHomeMoveOnTheSimulatedDrive) {
    connectLinearXRotaryY();
    click(idc::Enable);
    click(idc::Home);
    VelaFlag homed = 0;
    linkedAxisLibrary().VELA_IsHomed(g_axisX, &homed);
    EXPECT_EQ(homed, 1);
    host_.type(idc::MoveDistance, "10");
    markLog();
    click(idc::Move);
    EXPECT_THAT(newLogLines(), ElementsAre("X::  Absolute moving to 10.000 mm..."));
}

// Slave X no longer answers: each button logs one line naming it and the result
// code instead of its success text, and the busy cursor is gone afterwards.
struct FailureCase {
    int button;
    std::vector<std::string> lines;
};

// The codes differ because each button stops at its own first failing step. Move fails while
// reading the homed state, before it writes anything; Home fails when starting the drive's
// function and so logs no started line; Reset gives up after a timeout.
TEST_F(ConsoleCommands, EachButtonSaysWhatFailedWhenTheDriveDoesNotAnswer) {
    const FailureCase cases[] = {
        {idc::Enable, {"X::  Enable failed: VELA_ERR_VAR_WRITE (21)"}},
        {idc::Disable, {"X::  Disable failed: VELA_ERR_VAR_WRITE (21)"}},
        {idc::Home, {"X::  Home failed: VELA_ERR_FUNCTION_FAILED (24)"}},
        {idc::Move, {"X::  Move failed: VELA_ERR_STATE_READ (22)"}},
        {idc::JogPlus, {"X::  Jog + failed: VELA_ERR_VAR_WRITE (21)"}},
        {idc::JogMinus, {"X::  Jog - failed: VELA_ERR_VAR_WRITE (21)"}},
        {idc::Zero, {"X::  Zero failed: VELA_ERR_VAR_WRITE (21)"}},
        {idc::SwLimitEn, {"X::  SW Limit EN failed: VELA_ERR_VAR_WRITE (21)"}},
        {idc::SwLimitDis, {"X::  SW Limit DIS failed: VELA_ERR_VAR_WRITE (21)"}},
        {idc::Reset, {"X::  Reset failed: VELA_ERR_TIMEOUT (30)"}},
    };
    connectLinearXRotaryY();
    // Has to come after the connect, which needs the slave to answer.
    velasim_set_answers(kSlaveX, 0);
    for (const FailureCase& c : cases) {
        // As the last refresh before the drive went quiet may have left it.
        host_.enableWindow(c.button, true);
        markLog();
        click(c.button);
        EXPECT_EQ(newLogLines(), c.lines) << "button " << c.button;
        EXPECT_FALSE(host_.busyCursor) << "button " << c.button;
    }
}

TEST_F(ConsoleCommands, HomeWithTheServoOffTimesOutAndSaysSo) {
    connectLinearXRotaryY();
    markLog();
    const double start = velasim_now_ms();
    click(idc::Home);
    // Its slices add up to the whole 25 s before the wait gives up.
    EXPECT_GE(velasim_now_ms() - start, 25000.0);
    EXPECT_LT(velasim_now_ms() - start, 26000.0);
    EXPECT_THAT(newLogLines(), ElementsAre("X::  Home process is started", "X::  Home failed: VELA_ERR_TIMEOUT (30)"));
}

// Here the start fails, unlike the timeout case above. Waiting would block the user for a homing
// that never began, so the wait call must not appear and the started line must not be logged.
TEST_F(ConsoleCommands, HomeThatDidNotStartIsNotWaitedFor) {
    connectLinearXRotaryY();
    click(idc::Enable);
    velasim_fail(kSlaveX, "BusRunFunction", "X_init_exec", 1);
    spy_.clear();
    markLog();
    click(idc::Home);
    EXPECT_THAT(newLogLines(), ElementsAre("X::  Home failed: VELA_ERR_FUNCTION_FAILED (24)"));
    EXPECT_THAT(spy_.calls("VELA_WaitHomeOver"), IsEmpty());
}

// The failing write is the one that switches the servo. Waiting for readiness after it would only
// add a delay and hide the real result code behind a timeout.
TEST_F(ConsoleCommands, EnableThatCouldNotSwitchTheServoDoesNotWait) {
    connectLinearXRotaryY();
    velasim_fail(kSlaveX, "BusSetVar", "in_xor", 1);
    spy_.clear();
    markLog();
    click(idc::Enable);
    EXPECT_THAT(newLogLines(), ElementsAre("X::  Enable failed: VELA_ERR_VAR_WRITE (21)"));
    EXPECT_THAT(spy_.calls("VELA_WaitServoReady"), IsEmpty());
    // The buttons are refreshed all the same, and show the servo still off.
    EXPECT_THAT(spy_.calls("VELA_IsReady"), ElementsAre("VELA_IsReady(X, &)"));
    EXPECT_TRUE(host_.isEnabled(idc::Enable));
    EXPECT_FALSE(host_.isEnabled(idc::Disable));
}

// Without the homed state there is no telling whether 10 means a position or a distance, so no
// move may be guessed. This is checked twice: no move call at the library and no target written on
// the bus.
TEST_F(ConsoleCommands, MoveWithoutTheHomedStateMovesNothing) {
    connectLinearXRotaryY();
    click(idc::Enable);
    velasim_fail(kSlaveX, "BusGetState", "X_homed", 1);
    host_.type(idc::MoveDistance, "10");
    vela::testing::CallRecorder recorder;
    spy_.clear();
    markLog();
    click(idc::Move);
    EXPECT_THAT(newLogLines(), ElementsAre("X::  Move failed: VELA_ERR_STATE_READ (22)"));
    EXPECT_THAT(spy_.calls("VELA_MoveAbsolute"), IsEmpty());
    EXPECT_THAT(spy_.calls("VELA_MoveRelative"), IsEmpty());
    EXPECT_THAT(recorder.calls("BusSetVar", "X_trg"), IsEmpty());
}

// The homed flag is set directly, so the absolute path is taken without homing. The failure line
// replaces the usual moving line.
TEST_F(ConsoleCommands, MoveTheDriveRefusesSaysSo) {
    connectLinearXRotaryY();
    click(idc::Enable);
    velasim_set_state(kSlaveX, "X_homed", 1);
    velasim_fail(kSlaveX, "BusSetVar", "X_trg", 1);
    host_.type(idc::MoveDistance, "10");
    markLog();
    click(idc::Move);
    EXPECT_THAT(newLogLines(), ElementsAre("X::  Move failed: VELA_ERR_VAR_WRITE (21)"));
}

// X is stopped and Y is still tried. The general line must not appear when one axis failed, as it
// would claim that everything stands still.
TEST_F(ConsoleCommands, StopMotionNamesTheAxisThatDidNotStop) {
    connectLinearXRotaryY();
    velasim_set_answers(kSlaveY, 0);
    spy_.clear();
    markLog();
    click(idc::StopMotion);
    EXPECT_THAT(spy_.calls("VELA_StopMotion"), ElementsAre("VELA_StopMotion(X)", "VELA_StopMotion(Y)"));
    EXPECT_THAT(newLogLines(), ElementsAre("Y::  Stop Motion failed: VELA_ERR_VAR_WRITE (21)"));
}

// A button that runs a long call, and the library call it waits in.
struct LongCallCase {
    int button;
    // Ends with the opening bracket, so the prefix match cannot accept a longer function name.
    const char* blockingCall;
};

TEST_F(ConsoleCommands, LongCallsDisableTheOtherButtonsUntilTheyEnd) {
    const LongCallCase cases[] = {
        {idc::Enable, "VELA_WaitServoReady("},
        {idc::Home, "VELA_WaitHomeOver("},
        {idc::Reset, "VELA_ResetDrive("},
        {idc::Connect, "VELA_ConnectLumabus("},
    };
    connectLinearXRotaryY();
    // Read on the worker while the user-interface thread waits for it in the click.
    std::vector<std::string> callsWithButtonsLocked;
    spy_.observe([&](const std::string& call) {
        if (!host_.isEnabled(idc::Home) && !host_.isEnabled(idc::Connect) && !host_.isEnabled(idc::JogPlus) &&
            !host_.isEnabled(idc::Move) && host_.isEnabled(idc::StopMotion))
            callsWithButtonsLocked.push_back(call);
    });
    for (const LongCallCase& c : cases) {
        callsWithButtonsLocked.clear();
        host_.busyCursorChanges.clear();
        click(c.button);
        EXPECT_THAT(callsWithButtonsLocked, Contains(StartsWith(c.blockingCall))) << "button " << c.button;
        for (const int button : {idc::Home, idc::Connect, idc::JogPlus, idc::Move, idc::Reset, idc::SetVel})
            EXPECT_TRUE(host_.isEnabled(button)) << "button " << button << " after " << c.button;
        // The dialog stays live, so there is no busy cursor to show.
        EXPECT_THAT(host_.busyCursorChanges, IsEmpty()) << "button " << c.button;
    }
    spy_.observe(nullptr);
}

TEST_F(ConsoleCommands, DisableShowsTheBusyCursorDuringItsPause) {
    connectLinearXRotaryY();
    click(idc::Enable);
    host_.busyCursorChanges.clear();
    std::vector<std::string> callsWhileBusy;
    spy_.observe([&](const std::string& call) {
        if (host_.busyCursor)
            callsWhileBusy.push_back(call);
    });
    click(idc::Disable);
    spy_.observe(nullptr);
    EXPECT_THAT(host_.busyCursorChanges, ElementsAre(true, false));
    EXPECT_THAT(callsWhileBusy, Contains(StartsWith("VELA_ServoOff(")));
}

// The changes are cleared after the connect, because connecting shows the busy cursor itself.
TEST_F(ConsoleCommands, QuickButtonsLeaveTheCursorAlone) {
    connectLinearXRotaryY();
    host_.busyCursorChanges.clear();
    for (const int button : {idc::Zero, idc::JogPlus, idc::StopMotion, idc::Move, idc::SwLimitEn, idc::SetVel})
        click(button);
    EXPECT_THAT(host_.busyCursorChanges, IsEmpty());
}

}  // namespace
}  // namespace pendra::testing
