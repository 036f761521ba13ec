// Drive access by name: variables, arrays and states as the caller names them,
// drive functions in task slots, the task query and the task kill.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "connected_axis.h"

using vela::testing::CallRecorder;

namespace {

// Runs the C interface for drive access against a simulated drive and checks three things: the
// return code, the out value, and which bus operations went down. Most tests connect an axis first
// and create the CallRecorder afterwards, so that the connection's own calls stay out of the
// recording. Failures are armed in the simulator with velasim_fail just before the call that has
// to meet them. Task slots tie the later tests together: VELA_RunFuncPDL yields a slot number,
// VELA_IsTaskRunning judges that slot by its word in "task_st", and VELA_KillTask reads the same
// words before it stops anything.
constexpr double kIdleM3 = 0x000A007E;
// Counts as idle on K5 and RUNE. M3 takes this word for a running task, just as K5 and RUNE take
// kIdleM3 for one.
constexpr double kIdleOthers = 0x0032007E;

class DriveAccess : public vela::testing::ConnectedAxisTest {};

TEST_F(DriveAccess, VariablesAndArraysPassThroughByName) {
    AxisHandle axis = connect(VELA_MODEL_K5);
    CallRecorder recorder;
    EXPECT_EQ(VELA_SetVar(axis, "X_acc", 1234.5), VELA_OK);
    double value = 0;
    EXPECT_EQ(VELA_GetVar(axis, "X_acc", &value), VELA_OK);
    EXPECT_EQ(value, 1234.5);
    const std::array<double, 3> written{1.5, -2, 3};
    EXPECT_EQ(VELA_SetVarArray(axis, "user_values", written.data(), 3), VELA_OK);
    std::array<double, 3> read{};
    EXPECT_EQ(VELA_GetVarArray(axis, "user_values", read.data(), 3), VELA_OK);
    EXPECT_EQ(read, written);

    // One bus operation per call, in call order and with the caller's name unchanged: no extra
    // read before a write and no check read after it.
    EXPECT_EQ(recorder.sequence(),
              (std::vector<std::string>{"BusSetVar X_acc", "BusGetVar X_acc", "BusSetVarArray user_values",
                                        "BusGetVarArray user_values"}));
    const auto calls = recorder.calls();
    EXPECT_EQ(calls[0].value, 1234.5);
    EXPECT_EQ(calls[0].slave, 0);
    EXPECT_EQ(calls[2].values, (std::vector<double>{1.5, -2, 3}));
}

TEST_F(DriveAccess, StatesAreOnOnlyForExactlyOne) {
    AxisHandle axis = connect(VELA_MODEL_K5R, "[slave.states]\nI2 = 1\nI3 = 2\n");
    CallRecorder recorder;
    EXPECT_EQ(VELA_SetState(axis, "O1", 1), VELA_OK);
    EXPECT_EQ(VELA_SetState(axis, "O1", 2), VELA_OK);
    EXPECT_EQ(VELA_SetState(axis, "O1", 0), VELA_OK);
    std::vector<int32_t> written;
    // The recorder holds what reached the bus, not what the caller passed: 1 goes down as 1, while
    // 2 and 0 both go down as 0.
    for (const auto& call : recorder.calls("BusSetState", "O1"))
        written.push_back(call.state);
    EXPECT_EQ(written, (std::vector<int32_t>{1, 0, 0}));

    // Reading follows the same rule as writing: I2 holds 1 and gives 1, I3 holds 2 and gives 0, so
    // a nonzero drive value alone does not mean on.
    VelaFlag on = 0;
    EXPECT_EQ(VELA_GetState(axis, "I2", &on), VELA_OK);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(VELA_GetState(axis, "I3", &on), VELA_OK);
    EXPECT_EQ(on, 0);
}

TEST_F(DriveAccess, UnknownStateGives36WithTheFlagCleared) {
    AxisHandle axis = connect(VELA_MODEL_K6);
    // Starts at 1 so that the 0 checked below must have been written by the failing call.
    VelaFlag on = 1;
    EXPECT_EQ(VELA_GetState(axis, "No_Such_State", &on), VELA_ERR_UNKNOWN_STATE);
    EXPECT_EQ(on, 0);
}

// Each lower operation's failure and the code the caller sees.
TEST_F(DriveAccess, LowerFailuresGiveTheirCodes) {
    // A row names the bus operation to break, the name that operation is called with, the
    // interface call that reaches it, and the expected code. For the task calls that name is
    // "task_st", which the caller never passes.
    struct Case {
        const char* op;
        const char* name;
        std::function<int32_t(AxisHandle)> call;
        int32_t code;
    };
    double value = 0;
    std::array<double, 2> values{};
    VelaFlag flag = 0;
    int32_t task = 0;
    // VELA_KillTask appears with BusGetWordArray because it reads the task words before it kills;
    // when that read fails the caller gets the state read code, not VELA_ERR_KILL_FAILED.
    const std::vector<Case> cases{
        {"BusSetVar", "X_acc", [](AxisHandle a) { return VELA_SetVar(a, "X_acc", 1); }, VELA_ERR_VAR_WRITE},
        {"BusGetVar", "X_acc", [&](AxisHandle a) { return VELA_GetVar(a, "X_acc", &value); }, VELA_ERR_VAR_READ},
        {"BusSetVarArray", "t", [&](AxisHandle a) { return VELA_SetVarArray(a, "t", values.data(), 2); },
         VELA_ERR_VAR_WRITE},
        {"BusGetVarArray", "task_st", [&](AxisHandle a) { return VELA_GetVarArray(a, "task_st", values.data(), 2); },
         VELA_ERR_VAR_READ},
        {"BusSetState", "O1", [](AxisHandle a) { return VELA_SetState(a, "O1", 1); }, VELA_ERR_STATE_WRITE},
        {"BusGetState", "I1", [&](AxisHandle a) { return VELA_GetState(a, "I1", &flag); }, VELA_ERR_STATE_READ},
        {"BusRunFunction", "User_Short", [&](AxisHandle a) { return VELA_RunFuncPDL(a, "User_Short", &task); },
         VELA_ERR_FUNCTION_FAILED},
        {"BusGetWordArray", "task_st", [&](AxisHandle a) { return VELA_IsTaskRunning(a, 1, &flag); },
         VELA_ERR_STATE_READ},
        {"BusGetWordArray", "task_st", [](AxisHandle a) { return VELA_KillTask(a, 1, 0); }, VELA_ERR_STATE_READ},
    };
    AxisHandle axis = connect(VELA_MODEL_K5);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + c.name);
        // Armed anew for each row, right before its call. ASSERT stops the test if the simulator
        // rejects the operation or name, since the row would otherwise prove nothing.
        ASSERT_EQ(velasim_fail(0, c.op, c.name, 1), 0);
        EXPECT_EQ(c.call(axis), c.code);
    }
}

TEST_F(DriveAccess, NotConnectedClearsTheOutValueAndGives10) {
    // Created but never connected. The out values start at non-default numbers, so that clearing
    // them shows.
    AxisHandle axis = create("X");
    double value = 5;
    VelaFlag on = 1;
    int32_t task = 5;
    EXPECT_EQ(VELA_GetVar(axis, "X_acc", &value), VELA_ERR_NOT_CONNECTED);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(VELA_GetState(axis, "I1", &on), VELA_ERR_NOT_CONNECTED);
    EXPECT_EQ(on, 0);
    EXPECT_EQ(VELA_RunFuncPDL(axis, "User_Short", &task), VELA_ERR_NOT_CONNECTED);
    // The cleared task number is -1 and not 0, because 0 is a slot that VELA_IsTaskRunning
    // accepts.
    EXPECT_EQ(task, -1);
    EXPECT_EQ(VELA_SetVar(axis, "X_acc", 1), VELA_ERR_NOT_CONNECTED);
    EXPECT_EQ(VELA_SetState(axis, "O1", 1), VELA_ERR_NOT_CONNECTED);
    EXPECT_EQ(VELA_IsTaskRunning(axis, 1, &on), VELA_ERR_NOT_CONNECTED);
    EXPECT_EQ(VELA_KillTask(axis, 1, 0), VELA_ERR_NOT_CONNECTED);

    // Set again because the calls above cleared them. With a null handle the out values stay as
    // they were, unlike the case of an unconnected axis.
    value = 5;
    on = 1;
    EXPECT_EQ(VELA_GetVar(nullptr, "X_acc", &value), VELA_ERR_NO_AXIS);
    EXPECT_EQ(VELA_GetState(nullptr, "I1", &on), VELA_ERR_NO_AXIS);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(on, 1);
}

// A null name or pointer is refused before anything goes to the drive; the out
// values that the frame clears first are cleared.
TEST_F(DriveAccess, NullArgumentsGive6AndWriteNothingToTheDrive) {
    AxisHandle axis = connect(VELA_MODEL_K5);
    double value = 5;
    std::array<double, 2> values{5, 5};
    VelaFlag flag = 5;
    int32_t task = 5;
    // The lambdas share the locals above by reference, so the checks after the loop see the
    // combined effect of all the calls. A negative array length is refused like a null pointer.
    const std::vector<std::function<int32_t()>> calls{
        [&] { return VELA_SetVar(axis, nullptr, 1); },
        [&] { return VELA_GetVar(axis, nullptr, &value); },
        [&] { return VELA_GetVar(axis, "X_acc", nullptr); },
        [&] { return VELA_SetVarArray(axis, nullptr, values.data(), 2); },
        [&] { return VELA_SetVarArray(axis, "X_acc", nullptr, 2); },
        [&] { return VELA_SetVarArray(axis, "X_acc", values.data(), -1); },
        [&] { return VELA_GetVarArray(axis, nullptr, values.data(), 2); },
        [&] { return VELA_GetVarArray(axis, "X_acc", nullptr, 2); },
        [&] { return VELA_GetVarArray(axis, "X_acc", values.data(), -1); },
        [&] { return VELA_SetState(axis, nullptr, 1); },
        [&] { return VELA_GetState(axis, nullptr, &flag); },
        [&] { return VELA_GetState(axis, "I1", nullptr); },
        [&] { return VELA_RunFuncPDL(axis, nullptr, &task); },
        [&] { return VELA_RunFuncPDL(axis, "User_Short", nullptr); },
        [&] { return VELA_IsTaskRunning(axis, 1, nullptr); },
    };
    CallRecorder recorder;
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i](), VELA_ERR_BAD_ARGUMENT) << "call " << i;
    EXPECT_TRUE(recorder.calls().empty());
    // Cleared by VELA_GetVar with a null name; flag and task are cleared in the same way by
    // VELA_GetState and VELA_RunFuncPDL. The array buffer keeps its 5s, so array reads do not
    // clear it on a bad argument.
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(values, (std::array<double, 2>{5, 5}));
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(task, -1);
}

TEST_F(DriveAccess, RunFuncPDLReportsTheTaskSlotThatRunsTheFunction) {
    AxisHandle axis = connect(VELA_MODEL_K5);
    CallRecorder recorder;
    int32_t task = -5;
    EXPECT_EQ(VELA_RunFuncPDL(axis, "User_Short", &task), VELA_OK);
    const auto runs = recorder.calls("BusRunFunction");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].name, "User_Short");
    // The slot is whatever BusRunFunction returned, so the test compares against the recording
    // instead of assuming a number.
    EXPECT_EQ(task, runs[0].result);
    VelaFlag running = 0;
    EXPECT_EQ(VELA_IsTaskRunning(axis, task, &running), VELA_OK);
    EXPECT_EQ(running, 1);
    // Simulated time, not a real wait: User_Short has ended after these 200 ms and its slot reads
    // as idle again.
    velasim_advance_ms(200);
    EXPECT_EQ(VELA_IsTaskRunning(axis, task, &running), VELA_OK);
    EXPECT_EQ(running, 0);

    // task still holds the valid slot from the first run, so -1 shows that a failed start
    // overwrites it and leaves no stale slot behind.
    EXPECT_EQ(VELA_RunFuncPDL(axis, "No_Such_Function", &task), VELA_ERR_FUNCTION_FAILED);
    EXPECT_EQ(task, -1);
}

TEST_F(DriveAccess, TaskQueryTakesSlotsZeroToThree) {
    AxisHandle axis = connect(VELA_MODEL_K5);
    CallRecorder recorder;
    VelaFlag running = 7;
    EXPECT_EQ(VELA_IsTaskRunning(axis, 4, &running), VELA_ERR_BAD_TASK);
    EXPECT_EQ(VELA_IsTaskRunning(axis, -1, &running), VELA_ERR_BAD_TASK);
    // A slot out of range is refused before the flag is cleared and before the bus is used, so the
    // 7 survives.
    EXPECT_EQ(running, 7);
    EXPECT_TRUE(recorder.calls().empty());
    EXPECT_EQ(VELA_IsTaskRunning(axis, 3, &running), VELA_OK);
    EXPECT_EQ(running, 0);
    const auto reads = recorder.calls("BusGetWordArray", "task_st");
    ASSERT_EQ(reads.size(), 1u);
    // Asking for slot 3 alone still reads the whole array of four words in one operation.
    EXPECT_EQ(reads[0].values.size(), 4u);
}

// One model's idle word is the other's running word.
TEST_F(DriveAccess, IdleIsTheModelsOwnPattern) {
    // Slot 2 holds 0, which is idle on no model here. M3 therefore sees only slot 0 idle, giving
    // {0, 1, 1, 1}; K5 and RUNE see slots 1 and 3 idle, giving {1, 0, 1, 0}.
    const std::array<double, 4> words{kIdleM3, kIdleOthers, 0, kIdleOthers};
    struct Expected {
        int32_t model;
        std::array<VelaFlag, 4> running;
    };
    for (const Expected& e : {Expected{VELA_MODEL_M3, {0, 1, 1, 1}}, Expected{VELA_MODEL_K5, {1, 0, 1, 0}},
                              Expected{VELA_MODEL_RUNE, {1, 0, 1, 0}}}) {
        SCOPED_TRACE(vela_model_name(e.model));
        AxisHandle axis = connect(e.model);
        ASSERT_EQ(velasim_set_var_array(0, "task_st", words.data(), 4), 0);
        std::array<VelaFlag, 4> running{};
        for (int32_t task = 0; task < 4; ++task)
            EXPECT_EQ(VELA_IsTaskRunning(axis, task, &running[static_cast<size_t>(task)]), VELA_OK);
        EXPECT_EQ(running, e.running);
        // Ends this model's connection before the next pass connects another one.
        VELA_Disconnect();
    }
}

TEST_F(DriveAccess, KillTaskChecksItsNumberFirst) {
    // Zero and negative numbers are refused even before the handle is looked at; with the valid
    // number 1 the null handle is what gets reported. Slot 0 can thus be queried but not killed.
    EXPECT_EQ(VELA_KillTask(nullptr, 0, 0), VELA_ERR_BAD_ARGUMENT);
    EXPECT_EQ(VELA_KillTask(nullptr, -3, 0), VELA_ERR_BAD_ARGUMENT);
    EXPECT_EQ(VELA_KillTask(nullptr, 1, 0), VELA_ERR_NO_AXIS);
    AxisHandle axis = connect(VELA_MODEL_M3);
    CallRecorder recorder;
    EXPECT_EQ(VELA_KillTask(axis, 4, 0), VELA_ERR_BAD_TASK);
    EXPECT_TRUE(recorder.calls().empty());
    // The number is in range, so the task words are read once; an idle slot ends the call there,
    // and no BusKillTask follows.
    EXPECT_EQ(VELA_KillTask(axis, 2, 0), VELA_ERR_TASK_NOT_RUNNING);
    EXPECT_EQ(recorder.sequence(), (std::vector<std::string>{"BusGetWordArray task_st"}));
}

TEST_F(DriveAccess, KillTaskStopsARunningTask) {
    AxisHandle axis = connect(VELA_MODEL_M3);
    int32_t task = -1;
    ASSERT_EQ(VELA_RunFuncPDL(axis, "User_Loop", &task), VELA_OK);
    // VELA_KillTask refuses 0, so the kill below needs a slot above it.
    ASSERT_GT(task, 0);
    CallRecorder recorder;
    EXPECT_EQ(VELA_KillTask(axis, task, 5), VELA_OK);
    const auto kills = recorder.calls("BusKillTask");
    ASSERT_EQ(kills.size(), 1u);
    // The bus call carries two numbers, the slot and the slot plus one: slot 1 goes down as {1,
    // 2}. The caller's last argument passes through as the mode.
    EXPECT_EQ(kills[0].values, (std::vector<double>{static_cast<double>(task), static_cast<double>(task + 1)}));
    EXPECT_EQ(kills[0].mode, 5);
    VelaFlag running = 1;
    EXPECT_EQ(VELA_IsTaskRunning(axis, task, &running), VELA_OK);
    EXPECT_EQ(running, 0);

    // The loop is started again because only a running task gets as far as BusKillTask, where the
    // armed failure waits.
    ASSERT_EQ(VELA_RunFuncPDL(axis, "User_Loop", &task), VELA_OK);
    ASSERT_EQ(velasim_fail(0, "BusKillTask", nullptr, 1), 0);
    EXPECT_EQ(VELA_KillTask(axis, task, 0), VELA_ERR_KILL_FAILED);
}

}  // namespace
