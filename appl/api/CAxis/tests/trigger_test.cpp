// The position trigger of K5R and M3: the writes in drive counts and in order,
// the homing check, the M3 tables written by drive functions, and the drive
// counting its pulses as the axis passes the programmed positions.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "connected_axis.h"

using vela::testing::CallRecorder;

namespace {

// Degrees to drive counts with each model's default resolution.
constexpr double kK5RCountsPerDegree = 10000.0 / 360.0;
// About 364.1 counts per degree, against about 27.8 on K5R. The tests compare written values with
// exact equality, so the expected products here and the library's own conversion have to give the
// same double.
constexpr double kM3CountsPerDegree = 131072.0 / 360.0;
// Added to the slave's file at connect, so that the axis counts as homed from the start and a test
// can enable the trigger without a homing run.
const std::string kHomed = "[slave.states]\nX_homed = 1\n";

// Tests here follow two patterns. The write tests record bus calls and compare names, order and
// values; the end-to-end tests at the bottom program the trigger, move the axis and read the
// drive's pulse count. Enabling needs a homed axis, so tests that enable successfully connect with
// kHomed.
class Trigger : public vela::testing::ConnectedAxisTest {
protected:
    // Gives the values of one kind of bus call in the order they were made. Other kinds are left
    // out, so the homing read before an enable does not shift the list.
    static std::vector<double> valuesOf(const CallRecorder& recorder, const char* op) {
        std::vector<double> values;
        for (const auto& call : recorder.calls(op))
            values.push_back(call.value);
        return values;
    }
};

TEST_F(Trigger, K5RPositionsInCountsAndAZeroIntervalSpansStartToEnd) {
    struct Case {
        double start, end, interval, written;
    };
    AxisHandle axis = connect(VELA_MODEL_K5R);
    // An interval of 0 becomes the distance from start to end without its sign: 10 to 30 and 30 to
    // 10 both write 20 degrees, about 555.6 counts. Other intervals are written as given, even the
    // negative -5.
    for (const Case& c : {Case{10, 30, 0, 20}, Case{30, 10, 0, 20}, Case{10, 30, -5, -5}, Case{10, 30, 4, 4}}) {
        CallRecorder recorder;
        EXPECT_EQ(VELA_SetTriggerPosition(axis, c.start, c.end, c.interval), VELA_OK);
        EXPECT_EQ(recorder.sequence(), (std::vector<std::string>{"BusSetVar PT.StartPosition",
                                                                 "BusSetVar PT.EndPosition", "BusSetVar PT.Interval"}));
        EXPECT_EQ(valuesOf(recorder, "BusSetVar"),
                  (std::vector<double>{c.start * kK5RCountsPerDegree, c.end * kK5RCountsPerDegree,
                                       c.written * kK5RCountsPerDegree}));
    }
    CallRecorder recorder;
    EXPECT_EQ(VELA_SetTriggerInterval(axis, 2.5), VELA_OK);
    EXPECT_EQ(recorder.sequence(), (std::vector<std::string>{"BusSetVar PT.Interval"}));
    // The product, about 69.44 counts, is written unrounded.
    EXPECT_EQ(recorder.calls().at(0).value, 2.5 * kK5RCountsPerDegree);
}

TEST_F(Trigger, M3PositionsGoToItsParameters) {
    AxisHandle axis = connect(VELA_MODEL_M3);
    CallRecorder recorder;
    EXPECT_EQ(VELA_SetTriggerPosition(axis, 5, 45, 10), VELA_OK);
    EXPECT_EQ(VELA_SetTriggerInterval(axis, 1), VELA_OK);
    // The end goes to Pt232 before the interval goes to Pt231, so the write order does not follow
    // the parameter numbers. The second Pt231 comes from the interval call alone.
    EXPECT_EQ(recorder.sequence(),
              (std::vector<std::string>{"BusSetVar Pt230", "BusSetVar Pt232", "BusSetVar Pt231", "BusSetVar Pt231"}));
    EXPECT_EQ(valuesOf(recorder, "BusSetVar"), (std::vector<double>{5 * kM3CountsPerDegree, 45 * kM3CountsPerDegree,
                                                                    10 * kM3CountsPerDegree, 1 * kM3CountsPerDegree}));
}

TEST_F(Trigger, EveryPositionWriteIsAttemptedAfterAFailure) {
    AxisHandle axis = connect(VELA_MODEL_K5R);
    ASSERT_EQ(velasim_fail(0, "BusSetVar", "PT.StartPosition", 1), 0);
    CallRecorder recorder;
    EXPECT_EQ(VELA_SetTriggerPosition(axis, 1, 2, 1), VELA_ERR_VAR_WRITE);
    // The first write fails, but the end and the interval are still sent. After the error the
    // drive may therefore hold a mix of old and new values.
    EXPECT_EQ(recorder.calls("BusSetVar").size(), 3u);
    ASSERT_EQ(velasim_fail(0, "BusSetVar", "PT.Interval", 1), 0);
    EXPECT_EQ(VELA_SetTriggerInterval(axis, 1), VELA_ERR_VAR_WRITE);
}

TEST_F(Trigger, K5REnableWritesPolarityClampedWidthAndStatus) {
    struct Case {
        int32_t width, written;
    };
    AxisHandle axis = connect(VELA_MODEL_K5R, kHomed);
    // Widths from 1 to 4095 pass unchanged. Anything outside becomes 4095, so 0 and -3 give the
    // longest pulse and not the shortest.
    for (const Case& c : {Case{0, 4095}, Case{5000, 4095}, Case{-3, 4095}, Case{1, 1}, Case{4095, 4095}}) {
        CallRecorder recorder;
        EXPECT_EQ(VELA_EnableTrigger(axis, 1, c.width), VELA_OK);
        EXPECT_EQ(recorder.sequence(), (std::vector<std::string>{"BusGetState X_homed", "BusSetVar PT.Polarity",
                                                                 "BusSetVar PT.PulseWidth", "BusSetVar PT.Status"}));
        // The status that switches the trigger on goes last, after polarity and width are in
        // place.
        EXPECT_EQ(valuesOf(recorder, "BusSetVar"), (std::vector<double>{1, static_cast<double>(c.written), 1}));
    }
    ASSERT_EQ(velasim_fail(0, "BusSetVar", "PT.Polarity", 1), 0);
    CallRecorder recorder;
    EXPECT_EQ(VELA_EnableTrigger(axis, 0, 10), VELA_ERR_VAR_WRITE);
    // The status write is among the three, so an error from the enable does not mean that the
    // trigger stayed off.
    EXPECT_EQ(recorder.calls("BusSetVar").size(), 3u);
}

TEST_F(Trigger, M3EnableWritesOnlyTheSwitch) {
    AxisHandle axis = connect(VELA_MODEL_M3, kHomed);
    CallRecorder recorder;
    EXPECT_EQ(VELA_EnableTrigger(axis, 1, 0), VELA_OK);
    // Neither polarity nor width is sent on this model, so the width of 0 has no effect and is not
    // replaced by 4095 as on K5R.
    EXPECT_EQ(recorder.sequence(), (std::vector<std::string>{"BusGetState X_homed", "BusSetVar X_PT_Enable"}));
    EXPECT_EQ(recorder.calls("BusSetVar").at(0).value, 1.0);
}

TEST_F(Trigger, EnableNeedsAHomedAxis) {
    for (int32_t model : {VELA_MODEL_K5R, VELA_MODEL_M3}) {
        SCOPED_TRACE(vela_model_name(model));
        AxisHandle axis = connect(model);
        CallRecorder recorder;
        EXPECT_EQ(VELA_EnableTrigger(axis, 1, 100), VELA_ERR_NOT_HOMED);
        ASSERT_EQ(velasim_set_state(0, "X_homed", 1), 0);
        // The state is now 1 but its read fails. The enable treats this as not homed and returns
        // that code, not the state read error which the status queries give.
        ASSERT_EQ(velasim_fail(0, "BusGetState", "X_homed", 1), 0);
        EXPECT_EQ(VELA_EnableTrigger(axis, 1, 100), VELA_ERR_NOT_HOMED);
        EXPECT_EQ(recorder.sequence(), (std::vector<std::string>{"BusGetState X_homed", "BusGetState X_homed"}));
        // The next pass connects another model, so this connection is closed first.
        VELA_Disconnect();
    }
}

TEST_F(Trigger, DisableWritesTheSwitchWithoutHomingCheck) {
    struct Case {
        int32_t model;
        const char* name;
    };
    for (const Case& c : {Case{VELA_MODEL_K5R, "PT.Status"}, Case{VELA_MODEL_M3, "X_PT_Enable"}}) {
        // Connected without kHomed on purpose: the disable has to work on an axis that is not
        // homed, and the recorded sequence shows no read of X_homed.
        AxisHandle axis = connect(c.model);
        CallRecorder recorder;
        EXPECT_EQ(VELA_DisableTrigger(axis), VELA_OK);
        EXPECT_EQ(recorder.sequence(), (std::vector<std::string>{std::string("BusSetVar ") + c.name}));
        EXPECT_EQ(recorder.calls().at(0).value, 0.0);
        ASSERT_EQ(velasim_fail(0, "BusSetVar", c.name, 1), 0);
        EXPECT_EQ(VELA_DisableTrigger(axis), VELA_ERR_VAR_WRITE);
        VELA_Disconnect();
    }
}

// The eight functions, for the checks every one of them makes.
std::vector<std::function<int32_t(AxisHandle)>> allTriggerCalls() {
    // The order matters: the first four calls exist on K5R and M3, the last four only on M3.
    // ModelsWithoutTheTriggerGive4 starts at index 4 for K5R, so a new call has to go into the
    // right half.
    return {
        [](AxisHandle a) { return VELA_SetTriggerPosition(a, 1, 2, 1); },
        [](AxisHandle a) { return VELA_SetTriggerInterval(a, 1); },
        [](AxisHandle a) { return VELA_EnableTrigger(a, 1, 1); },
        [](AxisHandle a) { return VELA_DisableTrigger(a); },
        [](AxisHandle a) { return VELA_SetTriggerPositionArray(a, 0, 1); },
        [](AxisHandle a) { return VELA_SetTriggerPositionStartIndex(a, 0); },
        [](AxisHandle a) { return VELA_SetTriggerPositionEndIndex(a, 0); },
        [](AxisHandle a) { return VELA_SetTriggerPositionStateArray(a, 0, 1); },
    };
}

TEST_F(Trigger, ModelsWithoutTheTriggerGive4) {
    const auto calls = allTriggerCalls();
    for (int32_t model : {VELA_MODEL_K5, VELA_MODEL_K6, VELA_MODEL_RUNE, VELA_MODEL_K5R}) {
        SCOPED_TRACE(vela_model_name(model));
        AxisHandle axis = connect(model, kHomed);
        CallRecorder recorder;
        // K5R has the trigger but not the M3 tables.
        const size_t first = model == VELA_MODEL_K5R ? 4 : 0;
        for (size_t i = first; i < calls.size(); ++i)
            EXPECT_EQ(calls[i](axis), VELA_ERR_WRONG_MODEL) << "call " << i;
        // The model check comes before any bus access, even before the homing check of the enable.
        EXPECT_TRUE(recorder.calls().empty());
        VELA_Disconnect();
    }
}

TEST_F(Trigger, TableIndicesOutOfRangeGive6AndTouchNothing) {
    AxisHandle axis = connect(VELA_MODEL_M3);
    // The position table has the indices 0 to 255 and the state table 0 to 7, so 256, 8 and -1 are
    // the nearest values outside.
    const std::vector<std::function<int32_t()>> refused{
        [&] { return VELA_SetTriggerPositionArray(axis, 256, 1); },
        [&] { return VELA_SetTriggerPositionArray(axis, -1, 1); },
        [&] { return VELA_SetTriggerPositionStartIndex(axis, 256); },
        [&] { return VELA_SetTriggerPositionEndIndex(axis, -1); },
        [&] { return VELA_SetTriggerPositionStateArray(axis, 8, 1); },
        [&] { return VELA_SetTriggerPositionStateArray(axis, -1, 1); },
    };
    CallRecorder recorder;
    for (size_t i = 0; i < refused.size(); ++i)
        EXPECT_EQ(refused[i](), VELA_ERR_BAD_ARGUMENT) << "call " << i;
    EXPECT_TRUE(recorder.calls().empty());

    // The first and the last valid index are accepted. The refused calls left nothing in the
    // recorder, so it needs no clearing before the sequence is compared.
    EXPECT_EQ(VELA_SetTriggerPositionStartIndex(axis, 0), VELA_OK);
    EXPECT_EQ(VELA_SetTriggerPositionEndIndex(axis, 255), VELA_OK);
    EXPECT_EQ(recorder.sequence(), (std::vector<std::string>{"BusSetVar Pt235", "BusSetVar Pt236"}));
    EXPECT_EQ(valuesOf(recorder, "BusSetVar"), (std::vector<double>{0, 255}));
}

// One entry: index, data, the drive function, then the task polled every 50 ms until idle.
TEST_F(Trigger, TableEntryIsWrittenByADriveFunction) {
    AxisHandle axis = connect(VELA_MODEL_M3);
    CallRecorder recorder;
    const double start = velasim_now_ms();
    EXPECT_EQ(VELA_SetTriggerPositionArray(axis, 255, 12.5), VELA_OK);
    const auto calls = recorder.calls();
    // Guards the fixed indices 0 to 3 used below; a shorter list would otherwise be read past its
    // end.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0].op + " " + calls[0].name, "BusSetVar PT_Array_Index");
    EXPECT_EQ(calls[0].value, 255);
    EXPECT_EQ(calls[1].op + " " + calls[1].name, "BusSetVar PT_Array_Data");
    EXPECT_EQ(calls[1].value, 12.5 * kM3CountsPerDegree);
    EXPECT_EQ(calls[2].op + " " + calls[2].name, "BusRunFunction Write_PosTrigArray");
    for (size_t i = 3; i < calls.size(); ++i)
        EXPECT_EQ(calls[i].op + " " + calls[i].name, "BusGetWordArray task_st");
    // The function runs for 20 ms: the first query finds it running, the second idle.
    EXPECT_EQ(calls.size(), 5u);
    // Two queries with a 50 ms pause each. The first query comes while the 20 ms function still
    // runs, so no pause precedes it, and one must follow the idle answer too.
    EXPECT_GE(velasim_now_ms() - start, 100.0);
    std::array<double, 256> table{};
    ASSERT_EQ(velasim_get_var_array(0, "PT_Pos_Table", table.data(), 256), 256);
    EXPECT_EQ(table[255], 12.5 * kM3CountsPerDegree);

    recorder.clear();
    EXPECT_EQ(VELA_SetTriggerPositionStateArray(axis, 7, 3), VELA_OK);
    // Call 1 is the data write. A state goes out as the plain number 3, while a position is
    // converted to counts.
    EXPECT_EQ(recorder.calls().at(1).value, 3);
    EXPECT_EQ(recorder.calls().at(2).name, "Write_PosTrigState");
    std::array<double, 8> states{};
    ASSERT_EQ(velasim_get_var_array(0, "PT_State_Table", states.data(), 8), 8);
    EXPECT_EQ(states[7], 3);
}

TEST_F(Trigger, TableEntryTimesOutWhenTheTaskNeverShowsIdle) {
    AxisHandle axis = connect(VELA_MODEL_M3);
    // A count of -1 keeps the failure in force, so each query of the task fails. Failed queries do
    // not end the wait; they only use up its time.
    ASSERT_EQ(velasim_fail(0, "BusGetWordArray", "task_st", -1), 0);
    CallRecorder recorder;
    const double start = velasim_now_ms();
    EXPECT_EQ(VELA_SetTriggerPositionStateArray(axis, 0, 1), VELA_ERR_TIMEOUT);
    // 20 queries at 50 ms each make up the 1000 ms limit.
    EXPECT_EQ(recorder.calls("BusGetWordArray").size(), 20u);
    EXPECT_GE(velasim_now_ms() - start, 1000.0);
}

TEST_F(Trigger, TableEntryFailsWith21WhenAStepFails) {
    AxisHandle axis = connect(VELA_MODEL_M3);
    for (const char* op : {"BusSetVar", "BusRunFunction"}) {
        SCOPED_TRACE(op);
        // No name is given, so the single failure hits the first call of that kind: for BusSetVar
        // this is the index write. A failing drive function gives the same write error.
        ASSERT_EQ(velasim_fail(0, op, nullptr, 1), 0);
        CallRecorder recorder;
        EXPECT_EQ(VELA_SetTriggerPositionArray(axis, 1, 1), VELA_ERR_VAR_WRITE);
        EXPECT_EQ(recorder.calls("BusRunFunction").size(), 1u);  // attempted in any case
        EXPECT_TRUE(recorder.calls("BusGetWordArray").empty());  // but no wait after a failure
    }
}

// End to end: program, enable, move across the positions, read the drive's pulse count.
TEST_F(Trigger, K5RDrivePulsesAtEachPositionItPasses) {
    AxisHandle axis = connect(VELA_MODEL_K5R, kHomed);
    ASSERT_EQ(VELA_SetTriggerPosition(axis, 10, 50, 10), VELA_OK);  // 10, 20, 30, 40, 50
    ASSERT_EQ(VELA_EnableTrigger(axis, 1, 100), VELA_OK);
    ASSERT_EQ(VELA_ServoOn(axis), VELA_OK);
    ASSERT_EQ(VELA_WaitServoReady(axis, 3000), VELA_OK);
    double pulses = -1;

    // The move from 0 to 100 crosses all five programmed positions.
    ASSERT_EQ(VELA_MoveAbsolute(axis, 100, 0, 0, 0), VELA_OK);
    ASSERT_EQ(VELA_WaitMoveOver(axis, 60000), VELA_OK);
    EXPECT_EQ(VELA_GetVar(axis, "PT.PulseCount", &pulses), VELA_OK);
    EXPECT_EQ(pulses, 5);

    ASSERT_EQ(VELA_MoveAbsolute(axis, 25, 0, 0, 0), VELA_OK);  // back across 50, 40, 30
    ASSERT_EQ(VELA_WaitMoveOver(axis, 60000), VELA_OK);
    EXPECT_EQ(VELA_GetVar(axis, "PT.PulseCount", &pulses), VELA_OK);
    // The count goes on from 5 with three more pulses on the way back. The move ends at 25, so 20
    // and 10 are not reached, and the direction of travel makes no difference.
    EXPECT_EQ(pulses, 8);

    // Off: moving on counts nothing; on again: the count starts over.
    ASSERT_EQ(VELA_DisableTrigger(axis), VELA_OK);
    // This move passes 20 and 10, which would have counted with the trigger on. The old count of 8
    // stays readable after the disable.
    ASSERT_EQ(VELA_MoveAbsolute(axis, 0, 0, 0, 0), VELA_OK);
    ASSERT_EQ(VELA_WaitMoveOver(axis, 60000), VELA_OK);
    EXPECT_EQ(VELA_GetVar(axis, "PT.PulseCount", &pulses), VELA_OK);
    EXPECT_EQ(pulses, 8);
    ASSERT_EQ(VELA_EnableTrigger(axis, 1, 100), VELA_OK);
    EXPECT_EQ(VELA_GetVar(axis, "PT.PulseCount", &pulses), VELA_OK);
    // It is the enable that resets the count, not the disable, so a caller who needs the total has
    // to read it before enabling again.
    EXPECT_EQ(pulses, 0);
}

TEST_F(Trigger, M3DrivePulsesAtItsTablePositions) {
    AxisHandle axis = connect(VELA_MODEL_M3, kHomed);
    const std::array<double, 4> positions{15, 35, 55, 75};
    // Each entry waits for its drive function to finish before the next one begins, as both share
    // the same index and data variables.
    for (int32_t index = 0; index < 4; ++index)
        ASSERT_EQ(VELA_SetTriggerPositionArray(axis, index, positions[static_cast<size_t>(index)]), VELA_OK);
    ASSERT_EQ(VELA_SetTriggerPositionStartIndex(axis, 0), VELA_OK);
    // The end index is inclusive: entries 0 to 2 are in use, which are 15, 35 and 55.
    ASSERT_EQ(VELA_SetTriggerPositionEndIndex(axis, 2), VELA_OK);  // 75 is not in use
    ASSERT_EQ(VELA_SetVar(axis, "Pt233", 1), VELA_OK);             // pulse at the table, not the interval
    ASSERT_EQ(VELA_EnableTrigger(axis, 0, 0), VELA_OK);
    ASSERT_EQ(VELA_ServoOn(axis), VELA_OK);
    ASSERT_EQ(VELA_WaitServoReady(axis, 3000), VELA_OK);
    // The move also passes 75, so a count of 3 and not 4 shows that the end index is respected.
    ASSERT_EQ(VELA_MoveAbsolute(axis, 90, 0, 0, 0), VELA_OK);
    ASSERT_EQ(VELA_WaitMoveOver(axis, 60000), VELA_OK);
    double pulses = -1;
    EXPECT_EQ(VELA_GetVar(axis, "X_PT_PulseCount", &pulses), VELA_OK);
    EXPECT_EQ(pulses, 3);
}

TEST_F(Trigger, M3DrivePulsesAtItsIntervalPositions) {
    AxisHandle axis = connect(VELA_MODEL_M3, kHomed);
    // The interval of 0 becomes 30, the distance from 10 to 40, which leaves just the two ends as
    // positions. Pt233 is not set here, unlike in the table test.
    ASSERT_EQ(VELA_SetTriggerPosition(axis, 10, 40, 0), VELA_OK);  // 10 and 40
    ASSERT_EQ(VELA_EnableTrigger(axis, 0, 0), VELA_OK);
    ASSERT_EQ(VELA_ServoOn(axis), VELA_OK);
    ASSERT_EQ(VELA_WaitServoReady(axis, 3000), VELA_OK);
    ASSERT_EQ(VELA_MoveAbsolute(axis, 40, 0, 0, 0), VELA_OK);  // ends on the last position
    ASSERT_EQ(VELA_WaitMoveOver(axis, 60000), VELA_OK);
    // The position at 40 counts although the axis stops on it and does not pass beyond.
    EXPECT_EQ(driveVar("X_PT_PulseCount"), 2);
}

}  // namespace
