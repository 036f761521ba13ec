// "Connect and  Initial Drives", the row check boxes and the dialog's first state.
#include <gmock/gmock.h>

#include "console_fixture.h"

namespace pendra::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives the console from its first state through the row check boxes to the connect, and checks
// the controls, the log, the globals for each axis and the library calls. A press of Connect
// destroys the old axes, disconnects, creates an axis for each usable row, connects, and on
// success gives each axis its initial parameters. Tests set rows and, where needed, the simulated
// network before the press, since the connect takes them as they are then. The last tests cover
// the TestSlave button and parameters the drive refuses.
class ConsoleConnect : public ConsoleTest {};

// The name, model and unit fields are already filled but locked, because neither row is ticked.
// The radios are locked as well, since there is no axis to select.
TEST_F(ConsoleConnect, DialogStartsWithItsInitialControls) {
    EXPECT_EQ(host_.windowText(idc::MoveDistance), "100");
    EXPECT_EQ(host_.windowText(idc::FeedbackPos), "100");
    EXPECT_EQ(host_.windowText(idc::FeedbackVel), "100");
    // Walks the parameter boxes by id, so their ids must stay consecutive from ParamVel to
    // ParamInPosWidth.
    for (int box = idc::ParamVel; box <= idc::ParamInPosWidth; ++box)
        EXPECT_EQ(host_.windowText(box), "0");
    EXPECT_THAT(host_.timers, ElementsAre(std::pair{1, 100u}, std::pair{2, 500u}, std::pair{3, 500u}));
    EXPECT_TRUE(host_.isChecked(idc::FirstSetting));
    EXPECT_THAT(host_.control(idc::ModelX).items, ElementsAre("K5", "K6", "K5R", "RUNE", "M3"));
    EXPECT_THAT(host_.control(idc::UnitY).items, ElementsAre("Rotary", "Linear"));
    for (const int combo : {idc::ModelX, idc::ModelY, idc::UnitX, idc::UnitY})
        EXPECT_EQ(host_.comboSelection(combo), 0);
    EXPECT_EQ(host_.windowText(idc::NameX), "X");
    EXPECT_EQ(host_.windowText(idc::NameY), "Y");
    for (const int control :
         {idc::NameX, idc::ModelX, idc::UnitX, idc::NameY, idc::ModelY, idc::UnitY, idc::ControlX, idc::ControlY})
        EXPECT_FALSE(host_.isEnabled(control)) << control;
    EXPECT_FALSE(host_.isChecked(idc::ControlX));
    EXPECT_FALSE(host_.isChecked(idc::ControlY));
    EXPECT_TRUE(host_.isChecked(idc::RootArven));
    EXPECT_FALSE(host_.isChecked(idc::RootVorlin));
    EXPECT_FALSE(host_.isChecked(idc::EnableX));
    EXPECT_FALSE(host_.isChecked(idc::EnableY));
    EXPECT_THAT(host_.systemMenuEntries, ElementsAre(std::pair{16u, std::string("關於 Pendra(&A)...")}));
    EXPECT_EQ(host_.icon, kIconId);
}

// The expected text is asked from the library rather than written here, so a new library version
// does not break the test. The check against an empty text keeps two empty strings from passing as
// a match.
TEST_F(ConsoleConnect, VersionBoxShowsTheLibrarysVersionText) {
    char version[256] = {};
    linkedAxisLibrary().VELA_GetVersion(version);
    EXPECT_STRNE(version, "");
    EXPECT_EQ(host_.windowText(idc::Version), version);
}

// Ticking a row unlocks its own three fields and unticking locks them again. ControlX stays locked
// throughout, because it takes a connect, not a tick, to make an axis selectable.
TEST_F(ConsoleConnect, RowCheckBoxUnlocksItsFieldsOnly) {
    click(idc::EnableX);
    for (const int control : {idc::NameX, idc::ModelX, idc::UnitX})
        EXPECT_TRUE(host_.isEnabled(control));
    for (const int control : {idc::NameY, idc::ModelY, idc::UnitY, idc::ControlX})
        EXPECT_FALSE(host_.isEnabled(control));
    click(idc::EnableX);
    EXPECT_FALSE(host_.isEnabled(idc::NameX));
    click(idc::EnableY);
    EXPECT_TRUE(host_.isEnabled(idc::UnitY));
}

TEST_F(ConsoleConnect, NeitherRowTickedCreatesNoAxisButConnects) {
    // Without axes the connect opens the root folder of the last axis the process
    // created, which an earlier test may have set to C:\Vorlin\dce: an axis made
    // and destroyed here gives the choice of a fresh process, C:\ARVEN\dce.
    const AxisLibrary& library = linkedAxisLibrary();
    // The last argument is the root folder, 0 for the first choice; the test with RootVorlin
    // further down expects 1 there.
    library.VELA_DestroyAxis(library.VELA_CreateAxis("X", VELA_UNIT_DEGREE, VELA_MODEL_K5, 0));
    spy_.clear();
    click(idc::Connect);
    // Both slots are destroyed even when they hold null, and no initial parameters follow because
    // there is no axis to take them.
    EXPECT_THAT(spy_.calls(), ElementsAre("VELA_DestroyAxis(null)", "VELA_DestroyAxis(null)", "VELA_Disconnect()",
                                          "VELA_ConnectLumabus(1)"));
    EXPECT_THAT(host_.logLines(), ElementsAre("Success Communication..."));
    EXPECT_FALSE(host_.isEnabled(idc::ControlX));
    EXPECT_FALSE(host_.isEnabled(idc::ControlY));
}

// An empty first row does not shift the second: Y keeps its own slot and its own log wording, and
// becomes the selection because X has no axis.
TEST_F(ConsoleConnect, OnlySecondRowLeavesControlYChecked) {
    click(idc::EnableY);
    click(idc::Connect);
    EXPECT_EQ(g_axisX, nullptr);
    ASSERT_NE(g_axisY, nullptr);
    EXPECT_FALSE(host_.isEnabled(idc::ControlX));
    EXPECT_FALSE(host_.isChecked(idc::ControlX));
    EXPECT_TRUE(host_.isEnabled(idc::ControlY));
    EXPECT_TRUE(host_.isChecked(idc::ControlY));
    EXPECT_THAT(host_.logLines(),
                ElementsAre("Second axis is K5", "Second axis is rotary", "Success Communication..."));
    // After the name come unit type 0 for rotary, model 0 for K5 and root folder 0.
    EXPECT_THAT(spy_.calls("VELA_CreateAxis"), ElementsAre(R"(VELA_CreateAxis("Y", 0, 0, 0))"));
}

TEST_F(ConsoleConnect, BothRowsCheckControlXAndEnableControlY) {
    tickRow(idc::EnableX, idc::UnitX, VELA_UNIT_MM);
    tickRow(idc::EnableY, idc::UnitY, VELA_UNIT_DEGREE);
    spy_.clear();
    click(idc::Connect);
    EXPECT_TRUE(host_.isChecked(idc::ControlX));
    EXPECT_TRUE(host_.isEnabled(idc::ControlX));
    EXPECT_FALSE(host_.isChecked(idc::ControlY));
    EXPECT_TRUE(host_.isEnabled(idc::ControlY));
    EXPECT_THAT(host_.logLines(), ElementsAre("First axis is K5", "First axis is linear", "Second axis is K5",
                                              "Second axis is rotary", "Success Communication..."));
    // Each axis gets the initial parameters of its own unit type.
    EXPECT_THAT(spy_.calls(), ElementsAre("VELA_DestroyAxis(null)", "VELA_DestroyAxis(null)", "VELA_Disconnect()",
                                          R"(VELA_CreateAxis("X", 1, 0, 0))", R"(VELA_CreateAxis("Y", 0, 0, 0))",
                                          "VELA_ConnectLumabus(1)",
                                          "VELA_InitialAxis(X, 100, 1000, 1000, 2000, 100, 1, 1000000, -1000000)",
                                          "VELA_InitialAxis(Y, 360, 3600, 3600, 7200, 100, 3.6, 3600000, -3600000)",
                                          "VELA_IsReady(X, &)", "VELA_IsSwLimitEn(X, &)"));
}

TEST_F(ConsoleConnect, ModelAndUnitLinesFollowTheSelection) {
    struct Case {
        // Index into the model list, so 4 is M3.
        int model;
        // Index into the unit list: 0 is rotary and 1 is linear.
        int unitType;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {0, 0, {"First axis is K5", "First axis is rotary"}},  {1, 1, {"First axis is K6", "First axis is linear"}},
        {2, 0, {"First axis is K5R", "First axis is rotary"}}, {3, 0, {"First axis is RUNE", "First axis is rotary"}},
        {4, 1, {"First axis is M3", "First axis is linear"}},
    };
    click(idc::EnableX);
    for (const Case& c : cases) {
        host_.setComboSelection(idc::ModelX, c.model);
        host_.setComboSelection(idc::UnitX, c.unitType);
        markLog();
        click(idc::Connect);
        const std::vector<std::string> lines = newLogLines();
        // Guards the range taken below. Only the first two lines are compared, so the test does
        // not depend on how the connect itself ends for each model.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(std::vector(lines.begin(), lines.begin() + 2), c.lines) << "model " << c.model;
        EXPECT_EQ(g_modelX, c.model);
        EXPECT_EQ(g_unitTypeX, c.unitType);
    }
}

// A ticked row with an empty name is reported and skipped, and the connect goes on without it. The
// second half ticks Y as well, to show that each row is reported on its own.
TEST_F(ConsoleConnect, EmptyNameCreatesNoAxisForItsRow) {
    click(idc::EnableX);
    host_.type(idc::NameX, "");
    spy_.clear();
    click(idc::Connect);
    EXPECT_THAT(host_.logLines(), ElementsAre("First axis name is empty", "Success Communication..."));
    EXPECT_THAT(spy_.calls("VELA_CreateAxis"), IsEmpty());
    EXPECT_FALSE(host_.isEnabled(idc::ControlX));
    EXPECT_FALSE(host_.isChecked(idc::ControlX));

    click(idc::EnableY);
    host_.type(idc::NameY, "");
    markLog();
    click(idc::Connect);
    EXPECT_THAT(newLogLines(),
                ElementsAre("First axis name is empty", "Second axis name is empty", "Success Communication..."));
}

// Text that matches no item gives unit type -1, which is passed on to the library as it is and
// logs no unit line. The two places that use it later fall back differently: the parameters are
// the rotary set, starting with 360, while the labels read mm.
TEST_F(ConsoleConnect, UnitBoxWithoutSelectionGivesRotaryParametersAndMillimetreLabels) {
    click(idc::EnableX);
    host_.typeInCombo(idc::UnitX, "Metric");
    spy_.clear();
    click(idc::Connect);
    EXPECT_EQ(g_unitTypeX, -1);
    EXPECT_THAT(host_.logLines(), ElementsAre("First axis is K5", "Success Communication..."));
    EXPECT_THAT(spy_.calls("VELA_CreateAxis"), ElementsAre(R"(VELA_CreateAxis("X", -1, 0, 0))"));
    EXPECT_THAT(spy_.calls("VELA_InitialAxis"),
                ElementsAre("VELA_InitialAxis(X, 360, 3600, 3600, 7200, 100, 3.6, 3600000, -3600000)"));
    // Puts a mark in the label, so the mm found below must have been written by the click and
    // cannot be left from the connect.
    host_.setWindowText(idc::FeedbackPosUnit, "?");
    click(idc::ControlX);
    EXPECT_EQ(host_.windowText(idc::FeedbackPosUnit), "mm");
    EXPECT_EQ(host_.windowText(idc::FeedbackVelUnit), "mm/sec");
    EXPECT_EQ(host_.windowText(idc::MoveDistanceUnit), "mm");
    EXPECT_EQ(host_.windowText(idc::ParamVelUnit), "mm/sec");
    EXPECT_EQ(host_.windowText(idc::ParamAccUnit), "mm/sec2");
    EXPECT_EQ(host_.windowText(idc::ParamInPosWidthUnit), "mm");
}

// Unlike an empty name, a model outside the list still leaves the row's radio enabled and checked,
// although the handle is null. A selection therefore exists, and Zero goes on to the library
// instead of asking for an axis.
TEST_F(ConsoleConnect, ModelBoxWithoutSelectionKeepsTheNullHandleAndItsRadio) {
    click(idc::EnableX);
    host_.typeInCombo(idc::ModelX, "K9");
    click(idc::Connect);
    EXPECT_THAT(host_.logLines(), ElementsAre("First axis is rotary", "Success Communication..."));
    EXPECT_EQ(g_axisX, nullptr);
    EXPECT_TRUE(host_.isEnabled(idc::ControlX));
    EXPECT_TRUE(host_.isChecked(idc::ControlX));
    // Later buttons reach the library with the null handle, and log its refusal without a prefix.
    spy_.clear();
    markLog();
    click(idc::Zero);
    EXPECT_THAT(spy_.calls("VELA_SetZero"), ElementsAre("VELA_SetZero(null)"));
    EXPECT_THAT(newLogLines(), ElementsAre("Zero failed: VELA_ERR_NO_AXIS (1)"));
}

// The connect selects X and shows mm, and selecting Y must rewrite every label that depends on the
// unit. The smoothing time is a duration, so its label stays ms for both axes.
TEST_F(ConsoleConnect, UnitLabelsFollowTheSelectedAxis) {
    connectLinearXRotaryY();
    EXPECT_EQ(host_.windowText(idc::FeedbackPosUnit), "mm");
    click(idc::ControlY);
    EXPECT_EQ(host_.windowText(idc::FeedbackPosUnit), "deg");
    EXPECT_EQ(host_.windowText(idc::FeedbackVelUnit), "deg/sec");
    EXPECT_EQ(host_.windowText(idc::MoveDistanceUnit), "deg");
    EXPECT_EQ(host_.windowText(idc::ParamVelUnit), "deg/sec");
    for (const int label : {idc::ParamAccUnit, idc::ParamDecUnit, idc::ParamDecKillUnit})
        EXPECT_EQ(host_.windowText(label), "deg/sec2");
    EXPECT_EQ(host_.windowText(idc::ParamSmoothTimeUnit), "ms");
    EXPECT_EQ(host_.windowText(idc::ParamInPosWidthUnit), "deg");
}

// The network holds just a slave named Z, so axis X finds no drive and the connect fails. The axis
// and its radio remain, but no parameters are sent.
TEST_F(ConsoleConnect, FailedConnectKeepsTheAxesWithoutParameters) {
    root_.writeNetwork(vela::testing::slaveToml("Z", "K5"));
    tickRow(idc::EnableX, idc::UnitX, VELA_UNIT_DEGREE);
    spy_.clear();
    click(idc::Connect);
    EXPECT_EQ(host_.logLines().back(), "Fail Communication!!!");
    EXPECT_NE(g_axisX, nullptr);
    EXPECT_TRUE(host_.isChecked(idc::ControlX));
    EXPECT_THAT(spy_.calls("VELA_InitialAxis"), IsEmpty());
}

// The network is placed in the second root folder and taken out of the first, so a successful
// connect proves that the chosen folder was used.
TEST_F(ConsoleConnect, FirstSettingAndRootFolderReachTheLibrary) {
    root_.writeNetwork(defaultTestNetwork(), 1);
    root_.removeNetwork(0);
    click(idc::EnableX);
    // The box starts out checked, so this click clears it and the connect gets 0 instead of 1.
    click(idc::FirstSetting);
    click(idc::RootVorlin);
    spy_.clear();
    click(idc::Connect);
    EXPECT_THAT(spy_.calls("VELA_CreateAxis"), ElementsAre(R"(VELA_CreateAxis("X", 0, 0, 1))"));
    EXPECT_THAT(spy_.calls("VELA_ConnectLumabus"), ElementsAre("VELA_ConnectLumabus(0)"));
    EXPECT_EQ(g_rootFolder, 1);
    EXPECT_EQ(host_.logLines().back(), "Success Communication...");
}

// The old handles must be given back before new ones take their slots, otherwise nothing would
// refer to the first axes any more. Only the first five calls are compared, which is enough to
// show this order.
TEST_F(ConsoleConnect, SecondPressDestroysTheFirstAxesBeforeCreatingNewOnes) {
    connectLinearXRotaryY();
    spy_.clear();
    click(idc::Connect);
    const std::vector<std::string> calls = spy_.calls();
    ASSERT_GE(calls.size(), 5u);
    EXPECT_THAT(std::vector(calls.begin(), calls.begin() + 5),
                ElementsAre("VELA_DestroyAxis(X)", "VELA_DestroyAxis(Y)", "VELA_Disconnect()",
                            R"(VELA_CreateAxis("X", 1, 0, 0))", R"(VELA_CreateAxis("Y", 0, 0, 0))"));
    EXPECT_EQ(host_.logLines().back(), "Success Communication...");
    // The radios are set again, but selecting is the user's: no "Dazo is selected." line.
    EXPECT_TRUE(host_.isChecked(idc::ControlX));
    EXPECT_FALSE(host_.isChecked(idc::ControlY));
}

// The boxes show what is read back from the axes and match the values sent at the connect. They
// have three decimals, apart from the smoothing time, which is a whole number.
TEST_F(ConsoleConnect, ConnectedAxesReportTheInitialParameters) {
    connectLinearXRotaryY();
    EXPECT_EQ(host_.windowText(idc::ParamVel), "100.000");
    EXPECT_EQ(host_.windowText(idc::ParamAcc), "1000.000");
    EXPECT_EQ(host_.windowText(idc::ParamDec), "1000.000");
    EXPECT_EQ(host_.windowText(idc::ParamDecKill), "2000.000");
    EXPECT_EQ(host_.windowText(idc::ParamSmoothTime), "100");
    EXPECT_EQ(host_.windowText(idc::ParamInPosWidth), "1.000");
    click(idc::ControlY);
    EXPECT_EQ(host_.windowText(idc::ParamVel), "360.000");
    EXPECT_EQ(host_.windowText(idc::ParamInPosWidth), "3.600");
}

// The recorder exists before the connect, because the initial parameters are written during it. X
// sends 100 times 1000, which is 100000 counts, and Y sends 360 degrees as one turn of 10000
// counts.
TEST_F(ConsoleConnect, InitialVelocityReachesTheDriveInCounts) {
    vela::testing::CallRecorder recorder;
    connectLinearXRotaryY();
    // Linear X: 10000 counts per turn over a 10 mm pitch; rotary Y: 10000 counts per 360 degrees.
    const auto writes = recorder.calls("BusSetVar", "X_vel_max");
    // Stops the test before the indexing below if a write did not happen.
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].slave, kSlaveX);
    EXPECT_DOUBLE_EQ(writes[0].value, 100.0 * 1000.0);
    EXPECT_EQ(writes[1].slave, kSlaveY);
    EXPECT_DOUBLE_EQ(writes[1].value, 360.0 * 10000.0 / 360.0);
}

// The amount counts the slaves on the network, not the ticked rows, so it is 2 with one axis. The
// lines of the empty slot have no prefix and show X's numbers again, not the 102700 that the
// second slave reports when Y has an axis.
TEST_F(ConsoleConnect, TestSlaveOnOneAxisRepeatsItsValuesForTheEmptySlot) {
    tickRow(idc::EnableX, idc::UnitX, VELA_UNIT_DEGREE);
    click(idc::Connect);
    markLog();
    click(idc::TestSlave);
    EXPECT_THAT(newLogLines(), ElementsAre("Amount of slave is 2", "X::  Slave ID is 0", "Slave ID is 0",
                                           "X::  Drive MDP is 102600.000", "Drive MDP is 102600.000"));
}

// The lines are grouped by value, not by axis: both slave IDs come first, then both MDP values.
TEST_F(ConsoleConnect, TestSlaveOnTwoAxes) {
    connectLinearXRotaryY();
    markLog();
    click(idc::TestSlave);
    EXPECT_THAT(newLogLines(), ElementsAre("Amount of slave is 2", "X::  Slave ID is 0", "Y::  Slave ID is 1",
                                           "X::  Drive MDP is 102600.000", "Y::  Drive MDP is 102700.000"));
}

// With two null handles and no connection nothing is read, so the values stay 0 and the lines
// carry no prefix.
TEST_F(ConsoleConnect, TestSlaveBeforeAnyConnect) {
    click(idc::TestSlave);
    EXPECT_THAT(host_.logLines(), ElementsAre("Amount of slave is 0", "Slave ID is 0", "Slave ID is 0",
                                              "Drive MDP is 0.000", "Drive MDP is 0.000"));
}

// The connection itself succeeds, so its line is logged first and the refused write is reported
// after it. Y has no such failure in its slave description and therefore adds no line.
TEST_F(ConsoleConnect, InitialParametersTheDriveRefusesAreLoggedForTheirAxis) {
    // The acceleration write of slave X is set to fail once. The network is replaced as a whole,
    // so Y has to be described again for its row to find a drive.
    root_.writeNetwork(vela::testing::slaveToml("X", "K5",
                                                "[slave.vars]\nX_rotaryType = 2\n"
                                                "[[slave.fail]]\nop = \"BusSetVar\"\nname = \"X_acc\"\ncount = 1\n") +
                       vela::testing::slaveToml("Y", "K5", "[slave.vars]\nX_rotaryType = 2\n"));
    tickRow(idc::EnableX, idc::UnitX, VELA_UNIT_MM);
    tickRow(idc::EnableY, idc::UnitY, VELA_UNIT_DEGREE);
    click(idc::Connect);
    EXPECT_THAT(host_.logLines(),
                ElementsAre("First axis is K5", "First axis is linear", "Second axis is K5", "Second axis is rotary",
                            "Success Communication...", "X::  Initial parameters failed: VELA_ERR_VAR_WRITE (21)"));
}

}  // namespace
}  // namespace pendra::testing
