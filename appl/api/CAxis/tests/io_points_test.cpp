// Digital inputs and outputs: the state names of servo drives and of the RUNE
// module, the module's output word, and the point numbers refused before the bus.
#include <functional>
#include <string>
#include <vector>

#include "connected_axis.h"

using vela::testing::CallRecorder;

namespace {

// Each test connects an axis to a simulated drive or module, switches or reads points through the
// API, and compares the recorded bus calls and the simulator's values with what is expected. Servo
// drives have one named state per point, so a switch is a single write. The RUNE module keeps its
// outputs as bits of one word, so each switch reads the word, changes one bit and writes it back.
// The last tests cover refusals, which must leave the bus and the caller's flag alone.
class IoPoints : public vela::testing::ConnectedAxisTest {};

TEST_F(IoPoints, ServoDriveReadsItsInputAndOutputStates) {
    AxisHandle axis = connect(VELA_MODEL_K5, "[slave.states]\nI3 = 1\nO2 = 1\nI4 = 2\n");
    CallRecorder recorder;
    // Neither 0 nor 1, so the first check can't pass on a value that was never written.
    VelaFlag on = 9;
    EXPECT_EQ(VELA_GetInputStatus(axis, 3, &on), VELA_OK);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(VELA_GetInputStatus(axis, 4, &on), VELA_OK);
    EXPECT_EQ(on, 0);  // only exactly 1 is on
    EXPECT_EQ(VELA_GetOutputStatus(axis, 2, &on), VELA_OK);
    EXPECT_EQ(on, 1);
    // O5 isn't set in the drive's description above and reads as off.
    EXPECT_EQ(VELA_GetOutputStatus(axis, 5, &on), VELA_OK);
    EXPECT_EQ(on, 0);
    EXPECT_EQ(recorder.sequence(),
              (std::vector<std::string>{"BusGetState I3", "BusGetState I4", "BusGetState O2", "BusGetState O5"}));

    ASSERT_EQ(velasim_fail(0, "BusGetState", "I12", 1), 0);
    // Set to 1 so that the clearing shows: after a failed read the flag is 0, and only the return
    // code tells this apart from an input that is off.
    on = 1;
    EXPECT_EQ(VELA_GetInputStatus(axis, 12, &on), VELA_ERR_STATE_READ);
    EXPECT_EQ(on, 0);
}

TEST_F(IoPoints, ServoDriveSwitchesItsOutputStates) {
    AxisHandle axis = connect(VELA_MODEL_M3, "[slave.states]\nO4 = 2\n");
    CallRecorder recorder;
    EXPECT_EQ(VELA_SetOutput(axis, 1), VELA_OK);
    EXPECT_EQ(VELA_SetOutput(axis, 1), VELA_OK);  // already on: written again
    EXPECT_EQ(VELA_ClearOutput(axis, 1), VELA_OK);
    EXPECT_EQ(VELA_ToggleOutput(axis, 3), VELA_OK);
    EXPECT_EQ(VELA_ToggleOutput(axis, 3), VELA_OK);
    EXPECT_EQ(VELA_ToggleOutput(axis, 4), VELA_OK);  // a state of 2 is off: toggles to 1
    // Set and clear write without reading first, while a toggle has to read the state to know what
    // to write, which makes two bus calls.
    EXPECT_EQ(recorder.sequence(), (std::vector<std::string>{"BusSetState O1", "BusSetState O1", "BusSetState O1",
                                                             "BusGetState O3", "BusSetState O3", "BusGetState O3",
                                                             "BusSetState O3", "BusGetState O4", "BusSetState O4"}));
    std::vector<int32_t> written;
    for (const auto& call : recorder.calls("BusSetState"))
        written.push_back(call.state);
    // In order: O1 on, on again and off; O3 from 0 to 1 and back to 0; O4 from 2 to 1.
    EXPECT_EQ(written, (std::vector<int32_t>{1, 1, 0, 1, 0, 1}));
    int32_t state = 0;
    ASSERT_EQ(velasim_get_state(0, "O4", &state), 0);
    EXPECT_EQ(state, 1);
}

TEST_F(IoPoints, ServoDriveSwitchFailuresGive23) {
    AxisHandle axis = connect(VELA_MODEL_K6);
    ASSERT_EQ(velasim_fail(0, "BusSetState", "O2", 1), 0);
    EXPECT_EQ(VELA_SetOutput(axis, 2), VELA_ERR_STATE_WRITE);
    ASSERT_EQ(velasim_fail(0, "BusGetState", "O2", 1), 0);
    CallRecorder recorder;
    // A toggle reports a failed read with the write code, as its caller asked for a switch. It
    // must not write, because the new state depends on the one it couldn't read.
    EXPECT_EQ(VELA_ToggleOutput(axis, 2), VELA_ERR_STATE_WRITE);  // the read failed: nothing written
    EXPECT_TRUE(recorder.calls("BusSetState").empty());
    // A number above the drive's range comes back as a failed write and not as
    // VELA_ERR_BAD_ARGUMENT, unlike 0 and negative numbers.
    EXPECT_EQ(VELA_SetOutput(axis, 6), VELA_ERR_STATE_WRITE);  // the drive has five outputs
}

TEST_F(IoPoints, ModuleReadsItsEStates) {
    AxisHandle axis = connect(VELA_MODEL_RUNE, "[slave.states]\nEI7 = 1\n[slave.vars]\nlumaBus_DO = 2\n");
    CallRecorder recorder;
    VelaFlag on = 0;
    EXPECT_EQ(VELA_GetInputStatus(axis, 7, &on), VELA_OK);
    EXPECT_EQ(on, 1);
    // The word is 2, binary 10, so output 2 is on. The API reads the state EO2 for this and not
    // the word itself.
    EXPECT_EQ(VELA_GetOutputStatus(axis, 2, &on), VELA_OK);  // bit 1 of the word
    EXPECT_EQ(on, 1);
    EXPECT_EQ(recorder.sequence(), (std::vector<std::string>{"BusGetState EI7", "BusGetState EO2"}));
}

// The module's outputs are bits of "lumaBus_DO": each switch reads the word and writes it back.
struct WordCase {
    // The word is a double on the bus, although its bits are used as a 32-bit integer.
    double before;
    std::function<int32_t(AxisHandle)> apply;
    double written;
};

TEST_F(IoPoints, ModuleSwitchesBitsOfItsOutputWord) {
    // Output n is bit n - 1. From 5.7 the fraction is dropped, leaving 5 (binary 101), and setting
    // output 2 adds 2, which gives 7. Output 32 is the sign bit, so the word becomes -2147483648.
    // Setting an output that is on, or clearing one that is off, still writes the unchanged word.
    const std::vector<WordCase> cases{
        {0, [](AxisHandle a) { return VELA_SetOutput(a, 1); }, 1},
        {0, [](AxisHandle a) { return VELA_SetOutput(a, 3); }, 4},
        {5.7, [](AxisHandle a) { return VELA_SetOutput(a, 2); }, 7},
        {4, [](AxisHandle a) { return VELA_SetOutput(a, 3); }, 4},
        {7, [](AxisHandle a) { return VELA_ClearOutput(a, 2); }, 5},
        {5, [](AxisHandle a) { return VELA_ClearOutput(a, 2); }, 5},
        {5, [](AxisHandle a) { return VELA_ToggleOutput(a, 1); }, 4},
        {4, [](AxisHandle a) { return VELA_ToggleOutput(a, 1); }, 5},
        {0, [](AxisHandle a) { return VELA_SetOutput(a, 32); }, -2147483648.0},
        {-2147483648.0, [](AxisHandle a) { return VELA_ToggleOutput(a, 32); }, 0},
    };
    AxisHandle axis = connect(VELA_MODEL_RUNE);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        // All cases share one axis, so each sets its own start value and doesn't depend on the
        // word the case before it left.
        ASSERT_EQ(velasim_set_var(0, "lumaBus_DO", cases[i].before), 0);
        CallRecorder recorder;
        EXPECT_EQ(cases[i].apply(axis), VELA_OK);
        EXPECT_EQ(recorder.sequence(), (std::vector<std::string>{"BusGetVar lumaBus_DO", "BusSetVar lumaBus_DO"}));
        EXPECT_EQ(recorder.calls("BusSetVar").at(0).value, cases[i].written);
    }
}

// Setting output 32 must keep output 3: the word goes from 4 to -2147483644, and the toggle then
// clears bit 2 of this negative word.
TEST_F(IoPoints, ModuleOutputStatesFollowTheWord) {
    AxisHandle axis = connect(VELA_MODEL_RUNE);
    EXPECT_EQ(VELA_SetOutput(axis, 3), VELA_OK);
    EXPECT_EQ(VELA_SetOutput(axis, 32), VELA_OK);
    VelaFlag on = 0;
    EXPECT_EQ(VELA_GetOutputStatus(axis, 3, &on), VELA_OK);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(VELA_GetOutputStatus(axis, 32, &on), VELA_OK);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(VELA_ToggleOutput(axis, 3), VELA_OK);
    EXPECT_EQ(VELA_GetOutputStatus(axis, 3, &on), VELA_OK);
    EXPECT_EQ(on, 0);
}

TEST_F(IoPoints, ModuleWordFailuresGive23) {
    AxisHandle axis = connect(VELA_MODEL_RUNE);
    ASSERT_EQ(velasim_fail(0, "BusGetVar", "lumaBus_DO", 1), 0);
    CallRecorder recorder;
    EXPECT_EQ(VELA_SetOutput(axis, 1), VELA_ERR_STATE_WRITE);
    // Without the old word, a write would also change the other 31 outputs, so a failed read ends
    // the switch.
    EXPECT_TRUE(recorder.calls("BusSetVar").empty());
    ASSERT_EQ(velasim_fail(0, "BusSetVar", "lumaBus_DO", 1), 0);
    EXPECT_EQ(VELA_ClearOutput(axis, 1), VELA_ERR_STATE_WRITE);
}

// Output 0 would act on bit 31 and output 33 on bit 0 of the module: other actuators
// than the caller named. Such numbers are refused before anything reaches the bus.
TEST_F(IoPoints, PointNumbersOutOfRangeGive6AndTouchNothing) {
    struct Refused {
        int32_t model;
        std::function<int32_t(AxisHandle)> call;
    };
    // The reading cases capture this flag by reference, and the value 9 has to survive them all.
    VelaFlag flag = 9;
    const std::vector<Refused> cases{
        {VELA_MODEL_RUNE, [](AxisHandle a) { return VELA_SetOutput(a, 0); }},
        {VELA_MODEL_RUNE, [](AxisHandle a) { return VELA_SetOutput(a, 33); }},
        {VELA_MODEL_RUNE, [](AxisHandle a) { return VELA_ClearOutput(a, -1); }},
        {VELA_MODEL_RUNE, [](AxisHandle a) { return VELA_ToggleOutput(a, 33); }},
        {VELA_MODEL_RUNE, [&flag](AxisHandle a) { return VELA_GetOutputStatus(a, 33, &flag); }},
        {VELA_MODEL_RUNE, [&flag](AxisHandle a) { return VELA_GetInputStatus(a, 0, &flag); }},
        {VELA_MODEL_K5, [](AxisHandle a) { return VELA_SetOutput(a, 0); }},
        {VELA_MODEL_K5, [](AxisHandle a) { return VELA_ToggleOutput(a, -5); }},
        {VELA_MODEL_K5, [&flag](AxisHandle a) { return VELA_GetInputStatus(a, 0, &flag); }},
        {VELA_MODEL_K5, [&flag](AxisHandle a) { return VELA_GetOutputStatus(a, -1, &flag); }},
    };
    // The module comes first and is slave 0, which the simulator calls below rely on.
    root_.writeNetwork(vela::testing::slaveToml("X", "RUNE") + vela::testing::slaveToml("K", "K5"));
    AxisHandle rune = create("X", VELA_UNIT_DEGREE, VELA_MODEL_RUNE);
    AxisHandle k5 = create("K", VELA_UNIT_DEGREE, VELA_MODEL_K5);
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    // With 6 (binary 110), a wrong action would show: output 33 taken as bit 0 would toggle the
    // word to 7.
    ASSERT_EQ(velasim_set_var(0, "lumaBus_DO", 6), 0);
    CallRecorder recorder;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        EXPECT_EQ(cases[i].call(cases[i].model == VELA_MODEL_RUNE ? rune : k5), VELA_ERR_BAD_ARGUMENT);
    }
    // One check after the loop covers all cases, because the recorder was started before it.
    EXPECT_TRUE(recorder.calls().empty());
    EXPECT_EQ(flag, 9);
    double word = 0;
    ASSERT_EQ(velasim_get_var(0, "lumaBus_DO", &word), 0);
    EXPECT_EQ(word, 6);
}

TEST_F(IoPoints, NotConnectedGives10AndKeepsTheFlag) {
    AxisHandle axis = create("X", VELA_UNIT_DEGREE, VELA_MODEL_RUNE);
    VelaFlag on = 7;
    CallRecorder recorder;
    EXPECT_EQ(VELA_GetInputStatus(axis, 1, &on), VELA_ERR_NOT_CONNECTED);
    EXPECT_EQ(VELA_GetOutputStatus(axis, 1, &on), VELA_ERR_NOT_CONNECTED);
    // Here the flag keeps its value, unlike after a failed read on a connected axis, where it is
    // cleared to 0.
    EXPECT_EQ(on, 7);
    EXPECT_EQ(VELA_SetOutput(axis, 1), VELA_ERR_NOT_CONNECTED);
    EXPECT_EQ(VELA_ClearOutput(axis, 1), VELA_ERR_NOT_CONNECTED);
    EXPECT_EQ(VELA_ToggleOutput(axis, 1), VELA_ERR_NOT_CONNECTED);
    EXPECT_EQ(VELA_SetOutput(nullptr, 1), VELA_ERR_NO_AXIS);
    EXPECT_EQ(VELA_GetInputStatus(nullptr, 1, &on), VELA_ERR_NO_AXIS);
    // The null pointer goes unnoticed because the connection is checked before it.
    EXPECT_EQ(VELA_GetInputStatus(axis, 1, nullptr), VELA_ERR_NOT_CONNECTED);
    EXPECT_TRUE(recorder.calls().empty());
}

}  // namespace
