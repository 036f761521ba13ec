// The message log, closing, the system menu and the message map.
#include <gmock/gmock.h>

#include "console_fixture.h"

namespace pendra::testing {
namespace {

using ::testing::ElementsAre;

// Each test works the dialog through its handlers or through clicks on controls, then checks the
// text held by host_ and the library calls recorded in spy_. Clearing spy_ or calling markLog()
// just before the step under test leaves out what the setup produced. ElementsAre compares order
// as well as content, so an extra or swapped call fails the test.
class ConsoleDialog : public ConsoleTest {};

// A null handle gives no prefix at all, while a handle without a name gives an empty name and
// still the separator, so the second line starts with "::  ".
TEST_F(ConsoleDialog, LogLinePrefixes) {
    dialog_.AppendLog("no axis", nullptr);
    // Before a connect the library cannot give the name: the prefix is left with its separator.
    const AxisHandle unbound = linkedAxisLibrary().VELA_CreateAxis("Q", 0, 0, 0);
    dialog_.AppendLog("unbound", unbound);
    // The handle is held only in this local, so the test has to free it itself.
    linkedAxisLibrary().VELA_DestroyAxis(unbound);
    EXPECT_EQ(host_.windowText(idc::Log), "no axis\r\n::  unbound\r\n");
}

TEST_F(ConsoleDialog, LogPrefixOfAConnectedAxisIsItsName) {
    connectLinearXRotaryY();
    markLog();
    // The percent sign must come out unchanged, which shows that the text is not used as a format
    // string.
    dialog_.AppendLog("50%", g_axisY);
    EXPECT_THAT(newLogLines(), ElementsAre("Y::  50%"));
}

TEST_F(ConsoleDialog, TwelveCharacterNameFitsItsBuffer) {
    root_.writeNetwork(vela::testing::slaveToml("ABCDEFGHIJKL", "K5"));
    click(idc::EnableX);
    host_.type(idc::NameX, "ABCDEFGHIJKL");
    click(idc::Connect);
    markLog();
    click(idc::Zero);
    EXPECT_THAT(newLogLines(), ElementsAre("ABCDEFGHIJKL::  Current point is set as zero"));
}

TEST_F(ConsoleDialog, LogShowsTheNewestLineAfterManyLines) {
    // The lines are numbered 0 to 39, so the newest index is 39. With a first visible line of 30
    // and ten visible lines, 39 < 40 would just pass.
    for (int line = 0; line < 40; ++line)
        dialog_.AppendLog("line " + std::to_string(line), nullptr);
    const MemoryHost::Control& log = host_.control(idc::Log);
    const int newest = 39;
    EXPECT_GE(newest, log.firstVisibleLine);
    EXPECT_LT(newest, log.firstVisibleLine + host_.visibleLines(idc::Log));
}

TEST_F(ConsoleDialog, CloseDisconnectsAndDestroysBothAxes) {
    connectLinearXRotaryY();
    spy_.clear();
    dialog_.OnClose();
    // The connection is dropped before the axes are destroyed, X first and then Y.
    EXPECT_THAT(spy_.calls(), ElementsAre("VELA_Disconnect()", "VELA_DestroyAxis(X)", "VELA_DestroyAxis(Y)"));
    int32_t state = -1;
    EXPECT_EQ(linkedAxisLibrary().VELA_GetComSuccess(&state), 0);
    // A tick that was already queued reaches no freed axis.
    spy_.clear();
    dialog_.OnTimer(kFeedbackTimerId);
    // The recorded null handles show that closing also cleared the selected axis.
    EXPECT_THAT(spy_.calls(),
                ElementsAre("VELA_GetComSuccess(&)", "VELA_GetFeedbackPos(null, &)", "VELA_GetFeedbackVel(null, &)"));
}

TEST_F(ConsoleDialog, CloseWithoutAxesOnlyDisconnects) {
    spy_.clear();
    dialog_.OnClose();
    EXPECT_THAT(spy_.calls(), ElementsAre("VELA_Disconnect()"));
}

TEST_F(ConsoleDialog, AboutEntryOpensTheAboutBox) {
    EXPECT_TRUE(dialog_.OnSysCommand(kAboutCommandId));
    // The system may set the low four bits.
    EXPECT_TRUE(dialog_.OnSysCommand(kAboutCommandId | 0x3u));
    // Both calls opened the box, so the count is 2; the refused close command below must leave it
    // there.
    EXPECT_EQ(host_.aboutBoxRuns, 2);
    const unsigned kCloseCommand = 0xF060;
    EXPECT_FALSE(dialog_.OnSysCommand(kCloseCommand));
    EXPECT_EQ(host_.aboutBoxRuns, 2);
}

TEST_F(ConsoleDialog, ControlsWithoutHandlerAreNotInTheMessageMap) {
    for (const int id : {idc::FirstSetting, idc::RootArven, idc::RootVorlin, idc::Log, idc::LampReady})
        EXPECT_FALSE(dialog_.OnCommand(id)) << id;
    // An id that has a handler returns true, so the false results above come from missing entries.
    EXPECT_TRUE(dialog_.OnCommand(idc::StopMotion));
}

TEST_F(ConsoleDialog, ResetGlobalsGivesTheStartState) {
    tickRow(idc::EnableX, idc::UnitX, VELA_UNIT_MM);
    tickRow(idc::EnableY, idc::UnitY, VELA_UNIT_MM);
    host_.setComboSelection(idc::ModelX, VELA_MODEL_K5R);
    host_.setComboSelection(idc::ModelY, VELA_MODEL_K6);
    click(idc::RootVorlin);
    click(idc::Connect);
    // The handles are copied first because the reset sets the globals to null without destroying
    // the axes; the loop at the end frees them through these copies.
    const AxisHandle created[] = {g_axisX, g_axisY};
    ASSERT_NE(created[0], nullptr);
    ASSERT_NE(created[1], nullptr);
    ASSERT_EQ(g_rootFolder, 1);
    resetGlobals();
    EXPECT_EQ(g_axisX, nullptr);
    EXPECT_EQ(g_axisY, nullptr);
    EXPECT_EQ(g_modelX, 0);
    EXPECT_EQ(g_unitTypeX, 0);
    EXPECT_EQ(g_modelY, 0);
    EXPECT_EQ(g_unitTypeY, 0);
    EXPECT_EQ(g_rootFolder, 0);
    for (const AxisHandle axis : created)
        linkedAxisLibrary().VELA_DestroyAxis(axis);
}

}  // namespace
}  // namespace pendra::testing
