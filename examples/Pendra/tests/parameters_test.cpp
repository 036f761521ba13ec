// "Update Parameter" and the six parameter setters.
#include <gmock/gmock.h>

#include "console_fixture.h"

namespace pendra::testing {
namespace {

using ::testing::ElementsAre;

// These tests follow a parameter between its edit box, the library and the log. Reading starts
// with the update button, which fills six boxes from the selected axis; writing starts with a set
// button, which turns the box's text into a number, calls one library setter and logs the outcome.
// Most checks look at the calls in spy_ and the new log lines, and one goes further, to the
// variable written on the simulated drive.
class ConsoleParameters : public ConsoleTest {};

TEST_F(ConsoleParameters, UpdateWithoutAxisAsksForOneAndShowsZeros) {
    spy_.clear();
    click(idc::UpdateParameter);
    EXPECT_THAT(host_.logLines(), ElementsAre("Please Choose Dazo"));
    EXPECT_THAT(spy_.calls(), ::testing::IsEmpty());
    const char* expected[] = {"0.000", "0.000", "0.000", "0.000", "0", "0.000"};
    // The six box ids are consecutive, so the difference is the index into expected. The fifth
    // box, smooth time, shows a whole number and so has no decimals.
    for (int box = idc::ParamVel; box <= idc::ParamInPosWidth; ++box)
        EXPECT_EQ(host_.windowText(box), expected[box - idc::ParamVel]);
}

TEST_F(ConsoleParameters, UpdateReadsTheLibrarysValues) {
    connectLinearXRotaryY();
    // The values are set straight in the library, so the boxes can show them only if the update
    // reads them back.
    linkedAxisLibrary().VELA_SetVel(g_axisX, 42.5);
    linkedAxisLibrary().VELA_SetSmoothTime(g_axisX, 7);
    spy_.clear();
    click(idc::UpdateParameter);
    EXPECT_EQ(host_.windowText(idc::ParamVel), "42.500");
    EXPECT_EQ(host_.windowText(idc::ParamSmoothTime), "7");
    EXPECT_THAT(spy_.calls(),
                ElementsAre("VELA_GetVel(X, &)", "VELA_GetAcc(X, &)", "VELA_GetDec(X, &)", "VELA_GetDecKill(X, &)",
                            "VELA_GetSmoothTime(X, &)", "VELA_GetInPosWidth(X, &)"));
}

// A setter: the typed text, the unit type of the selected axis, the call and the logged line.
struct SetterCase {
    int box;
    int button;
    // This text goes into the box and appears unchanged in the log, even where the number sent
    // differs from it.
    const char* typed;
    // 1 gives millimetre units, 0 gives degree units, and -1 stands for typed combo text that
    // matches no item.
    int unitType;
    const char* call;
    const char* line;
};

// The number is taken from the start of the text: "1e3" sends 1000, "5%d%s" sends 5 and "abc"
// sends 0. Smooth time is cut to a whole number, so "12.7" sends 12. With unit type -1 the unit is
// left off the line, except for smooth time, which is logged in msec whatever the axis unit.
TEST_F(ConsoleParameters, SettersSendTheNumberAndLogTheTypedText) {
    const SetterCase cases[] = {
        {idc::ParamVel, idc::SetVel, "250", 1, "VELA_SetVel(X, 250)", "X::  Velocity is set as 250 mm/sec"},
        {idc::ParamVel, idc::SetVel, "250", 0, "VELA_SetVel(X, 250)", "X::  Velocity is set as 250 deg/sec"},
        {idc::ParamVel, idc::SetVel, "1e3", 1, "VELA_SetVel(X, 1000)", "X::  Velocity is set as 1e3 mm/sec"},
        {idc::ParamVel, idc::SetVel, "7", -1, "VELA_SetVel(X, 7)", "X::  Velocity is set as 7"},
        {idc::ParamAcc, idc::SetAcc, "5%d%s", 1, "VELA_SetAcc(X, 5)", "X::  Acceleration is set as 5%d%s mm/sec2"},
        {idc::ParamAcc, idc::SetAcc, "500", 0, "VELA_SetAcc(X, 500)", "X::  Acceleration is set as 500 deg/sec2"},
        {idc::ParamDec, idc::SetDec, "abc", 1, "VELA_SetDec(X, 0)", "X::  Deceleration is set as abc mm/sec2"},
        {idc::ParamDec, idc::SetDec, "30", -1, "VELA_SetDec(X, 30)", "X::  Deceleration is set as 30"},
        {idc::ParamDecKill, idc::SetDecKill, "4000", 0, "VELA_SetDecKill(X, 4000)",
         "X::  Emergency deceleration is set as 4000 deg/sec2"},
        {idc::ParamSmoothTime, idc::SetSmoothTime, "12.7", 1, "VELA_SetSmoothTime(X, 12)",
         "X::  Smooth time is set as 12.7 msec"},
        {idc::ParamSmoothTime, idc::SetSmoothTime, "50", -1, "VELA_SetSmoothTime(X, 50)",
         "X::  Smooth time is set as 50 msec"},
        {idc::ParamInPosWidth, idc::SetInPosWidth, "0.5", 1, "VELA_SetInPosWidth(X, 0.5)",
         "X::  In-position width is set as 0.5 mm"},
        {idc::ParamInPosWidth, idc::SetInPosWidth, "100%", 0, "VELA_SetInPosWidth(X, 100)",
         "X::  In-position width is set as 100% deg"},
    };
    click(idc::EnableX);
    for (const SetterCase& c : cases) {
        if (c.unitType >= 0)
            host_.setComboSelection(idc::UnitX, c.unitType);
        else
            host_.typeInCombo(idc::UnitX, "?");
        // Connecting again in each round makes the dialog take over the unit just chosen. Its own
        // calls and log lines are dropped by the clear and the mark below.
        click(idc::Connect);
        host_.type(c.box, c.typed);
        spy_.clear();
        markLog();
        click(c.button);
        // The name query after the setter belongs to the log line, which needs the axis name for
        // its prefix.
        EXPECT_THAT(spy_.calls(), ElementsAre(c.call, "VELA_GetAxisName(X, &)")) << c.typed;
        EXPECT_THAT(newLogLines(), ElementsAre(c.line)) << c.typed;
        // The box keeps the typed text until the values are read back.
        EXPECT_EQ(host_.windowText(c.box), c.typed);
    }
}

TEST_F(ConsoleParameters, SetVelocityReachesTheLibraryAndTheDrive) {
    connectLinearXRotaryY();
    host_.type(idc::ParamVel, "1e3");
    // The recorder starts after the connect, so the single write expected below is the one made by
    // the click.
    vela::testing::CallRecorder recorder;
    click(idc::SetVel);
    double vel = 0.0;
    linkedAxisLibrary().VELA_GetVel(g_axisX, &vel);
    EXPECT_EQ(vel, 1000.0);
    const auto writes = recorder.calls("BusSetVar", "X_vel_max");
    ASSERT_EQ(writes.size(), 1u);
    // The typed 1e3 is 1000 mm/sec, and linear X has 1000 counts per millimetre, so the drive
    // receives 1000000.
    EXPECT_DOUBLE_EQ(writes[0].value, 1000.0 * 1000.0);
}

// A setter the drive refuses (slave X no longer answers): the button and the code, not the success text.
struct RefusedSetterCase {
    int box;
    int button;
    const char* line;
};

TEST_F(ConsoleParameters, SetterTheDriveRefusesNamesItsButtonAndTheCode) {
    const RefusedSetterCase cases[] = {
        {idc::ParamVel, idc::SetVel, "X::  SetVel failed: VELA_ERR_VAR_WRITE (21)"},
        {idc::ParamAcc, idc::SetAcc, "X::  SetAcc failed: VELA_ERR_VAR_WRITE (21)"},
        {idc::ParamDec, idc::SetDec, "X::  SetDec failed: VELA_ERR_VAR_WRITE (21)"},
        {idc::ParamDecKill, idc::SetDecKill, "X::  SetDecKill failed: VELA_ERR_VAR_WRITE (21)"},
        {idc::ParamSmoothTime, idc::SetSmoothTime, "X::  SetSmoothTime failed: VELA_ERR_VAR_WRITE (21)"},
        {idc::ParamInPosWidth, idc::SetInPosWidth, "X::  SetInPosWidth failed: VELA_ERR_VAR_WRITE (21)"},
    };
    connectLinearXRotaryY();
    // The slave goes silent after the connect, so the axis exists and it is the later writes that
    // fail.
    velasim_set_answers(kSlaveX, 0);
    for (const RefusedSetterCase& c : cases) {
        // A plain number rules out the text as the cause of the failure.
        host_.type(c.box, "5");
        markLog();
        click(c.button);
        // Exactly one new line is allowed, so a success text next to the error would fail too.
        EXPECT_THAT(newLogLines(), ElementsAre(c.line));
    }
}

}  // namespace
}  // namespace pendra::testing
