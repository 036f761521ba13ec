// The call frame of every export, as one table: what each answers for a null
// handle, while not connected, and while the binding is out of date (state 2).
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "network_fixture.h"

using vela::testing::CallRecorder;
using vela::testing::slaveToml;

namespace {

struct FrameRow {
    const char* name;
    std::function<int32_t(AxisHandle)> call;
    int32_t nullHandle;    // result with a null handle
    int32_t notConnected;  // result with a valid K5 axis while state is 0 or 2
};

// Out-parameters shared by the rows; the frames must not need them to be anything.
double d1, d2;
int32_t i1;
uint32_t words[3];
VelaFlag f1, f2;
char text[256];

constexpr int32_t kNoAxis = VELA_ERR_NO_AXIS;
constexpr int32_t kNotConnected = VELA_ERR_NOT_CONNECTED;

const std::vector<FrameRow>& perAxisRows() {
    static const std::vector<FrameRow> rows = {
        {"InitialAxis", [](AxisHandle a) { return VELA_InitialAxis(a, 1, 1, 1, 1, 1, 1, 2, 1); }, kNoAxis, kNotConnected},
        {"GetSlaveID", [](AxisHandle a) { return VELA_GetSlaveID(a, &i1); }, kNoAxis, kNotConnected},
        {"GetAxisName", [](AxisHandle a) { return VELA_GetAxisName(a, text); }, kNoAxis, kNotConnected},
        {"GetFeedbackPos", [](AxisHandle a) { return VELA_GetFeedbackPos(a, &d1); }, kNoAxis, kNotConnected},
        {"GetFeedbackVel", [](AxisHandle a) { return VELA_GetFeedbackVel(a, &d1); }, kNoAxis, kNotConnected},
        {"GetVel", [](AxisHandle a) { return VELA_GetVel(a, &d1); }, kNoAxis, kNotConnected},
        {"GetAcc", [](AxisHandle a) { return VELA_GetAcc(a, &d1); }, kNoAxis, kNotConnected},
        {"GetDec", [](AxisHandle a) { return VELA_GetDec(a, &d1); }, kNoAxis, kNotConnected},
        {"GetDecKill", [](AxisHandle a) { return VELA_GetDecKill(a, &d1); }, kNoAxis, kNotConnected},
        {"GetSmoothTime", [](AxisHandle a) { return VELA_GetSmoothTime(a, &i1); }, kNoAxis, kNotConnected},
        {"GetInPosWidth", [](AxisHandle a) { return VELA_GetInPosWidth(a, &d1); }, kNoAxis, kNotConnected},
        {"GetSwLimitPos", [](AxisHandle a) { return VELA_GetSwLimitPos(a, &d1, &d2); }, kNoAxis, kNotConnected},
        {"SetVel", [](AxisHandle a) { return VELA_SetVel(a, 1); }, kNoAxis, kNotConnected},
        {"SetAcc", [](AxisHandle a) { return VELA_SetAcc(a, 1); }, kNoAxis, kNotConnected},
        {"SetDec", [](AxisHandle a) { return VELA_SetDec(a, 1); }, kNoAxis, kNotConnected},
        {"SetDecKill", [](AxisHandle a) { return VELA_SetDecKill(a, 1); }, kNoAxis, kNotConnected},
        {"SetSmoothTime", [](AxisHandle a) { return VELA_SetSmoothTime(a, 1); }, kNoAxis, kNotConnected},
        {"SetInPosWidth", [](AxisHandle a) { return VELA_SetInPosWidth(a, 1); }, kNoAxis, kNotConnected},
        {"SetSwLimitPos", [](AxisHandle a) { return VELA_SetSwLimitPos(a, 2, 1); }, kNoAxis, kNotConnected},
        {"ServoOn", [](AxisHandle a) { return VELA_ServoOn(a); }, kNoAxis, kNotConnected},
        {"ServoOff", [](AxisHandle a) { return VELA_ServoOff(a); }, kNoAxis, kNotConnected},
        {"MoveAbsolute", [](AxisHandle a) { return VELA_MoveAbsolute(a, 1, 0, 0, 0); }, kNoAxis, kNotConnected},
        {"MoveRelative", [](AxisHandle a) { return VELA_MoveRelative(a, 1, 0, 0, 0); }, kNoAxis, kNotConnected},
        {"JogPositive", [](AxisHandle a) { return VELA_JogPositive(a, 1); }, kNoAxis, kNotConnected},
        {"JogNegative", [](AxisHandle a) { return VELA_JogNegative(a, 1); }, kNoAxis, kNotConnected},
        {"StopMotion", [](AxisHandle a) { return VELA_StopMotion(a); }, kNoAxis, kNotConnected},
        {"StartHome", [](AxisHandle a) { return VELA_StartHome(a); }, kNoAxis, kNotConnected},
        {"SetZero", [](AxisHandle a) { return VELA_SetZero(a); }, kNoAxis, kNotConnected},
        {"ResetDrive", [](AxisHandle a) { return VELA_ResetDrive(a); }, kNoAxis, kNotConnected},
        {"ClearError", [](AxisHandle a) { return VELA_ClearError(a); }, kNoAxis, kNotConnected},
        {"EnableSwLimit", [](AxisHandle a) { return VELA_EnableSwLimit(a); }, kNoAxis, kNotConnected},
        {"DisableSwLimit", [](AxisHandle a) { return VELA_DisableSwLimit(a); }, kNoAxis, kNotConnected},
        {"IsReady", [](AxisHandle a) { return VELA_IsReady(a, &f1); }, kNoAxis, kNotConnected},
        {"IsHomed", [](AxisHandle a) { return VELA_IsHomed(a, &f1); }, kNoAxis, kNotConnected},
        {"IsStopped", [](AxisHandle a) { return VELA_IsStopped(a, &f1); }, kNoAxis, kNotConnected},
        {"IsStoppedNullFlag", [](AxisHandle a) { return VELA_IsStopped(a, nullptr); }, VELA_ERR_BAD_ARGUMENT,
         VELA_ERR_BAD_ARGUMENT},
        {"IsMoving", [](AxisHandle a) { return VELA_IsMoving(a, &f1); }, kNoAxis, kNotConnected},
        {"IsError", [](AxisHandle a) { return VELA_IsError(a, &f1); }, kNoAxis, kNotConnected},
        {"IsSwLimitEn", [](AxisHandle a) { return VELA_IsSwLimitEn(a, &f1); }, kNoAxis, kNotConnected},
        {"IsHwLimit", [](AxisHandle a) { return VELA_IsHwLimit(a, &f1, &f2); }, kNoAxis, kNotConnected},
        {"IsSwLimit", [](AxisHandle a) { return VELA_IsSwLimit(a, &f1, &f2); }, kNoAxis, kNotConnected},
        {"WaitServoReady", [](AxisHandle a) { return VELA_WaitServoReady(a, 100); }, kNoAxis, kNotConnected},
        {"WaitHomeOver", [](AxisHandle a) { return VELA_WaitHomeOver(a, 100); }, kNoAxis, kNotConnected},
        {"WaitMoveOver", [](AxisHandle a) { return VELA_WaitMoveOver(a, 100); }, kNoAxis, kNotConnected},
        {"GetInputStatus", [](AxisHandle a) { return VELA_GetInputStatus(a, 1, &f1); }, kNoAxis, kNotConnected},
        {"GetOutputStatus", [](AxisHandle a) { return VELA_GetOutputStatus(a, 1, &f1); }, kNoAxis, kNotConnected},
        {"SetOutput", [](AxisHandle a) { return VELA_SetOutput(a, 1); }, kNoAxis, kNotConnected},
        {"ClearOutput", [](AxisHandle a) { return VELA_ClearOutput(a, 1); }, kNoAxis, kNotConnected},
        {"ToggleOutput", [](AxisHandle a) { return VELA_ToggleOutput(a, 1); }, kNoAxis, kNotConnected},
        {"SetTriggerPosition", [](AxisHandle a) { return VELA_SetTriggerPosition(a, 0, 10, 1); }, kNoAxis,
         kNotConnected},
        {"SetTriggerInterval", [](AxisHandle a) { return VELA_SetTriggerInterval(a, 1); }, kNoAxis, kNotConnected},
        {"EnableTrigger", [](AxisHandle a) { return VELA_EnableTrigger(a, 0, 1); }, kNoAxis, kNotConnected},
        {"DisableTrigger", [](AxisHandle a) { return VELA_DisableTrigger(a); }, kNoAxis, kNotConnected},
        {"SetVar", [](AxisHandle a) { return VELA_SetVar(a, "X_acc", 1); }, kNoAxis, kNotConnected},
        {"SetState", [](AxisHandle a) { return VELA_SetState(a, "O1", 1); }, kNoAxis, kNotConnected},
        {"GetVar", [](AxisHandle a) { return VELA_GetVar(a, "X_acc", &d1); }, kNoAxis, kNotConnected},
        {"GetState", [](AxisHandle a) { return VELA_GetState(a, "O1", &f1); }, kNoAxis, kNotConnected},
        {"RunFuncPDL", [](AxisHandle a) { return VELA_RunFuncPDL(a, "X_init_exec", &i1); }, kNoAxis, kNotConnected},
        {"KillTask", [](AxisHandle a) { return VELA_KillTask(a, 1, 0); }, kNoAxis, kNotConnected},
        {"KillTaskZero", [](AxisHandle a) { return VELA_KillTask(a, 0, 0); }, VELA_ERR_BAD_ARGUMENT,
         VELA_ERR_BAD_ARGUMENT},
        {"GetErrorData", [](AxisHandle a) { return VELA_GetErrorData(a, &i1); }, kNoAxis, kNotConnected},
        {"IsTaskRunning", [](AxisHandle a) { return VELA_IsTaskRunning(a, 1, &f1); }, kNoAxis, kNotConnected},
        // The K5 slot for the alarm words answers its constant before any check.
        {"GetErrorDataArray", [](AxisHandle a) { return VELA_GetErrorDataArray(a, words); }, kNoAxis,
         VELA_ERR_NOT_AVAILABLE},
        {"IsDriveReady", [](AxisHandle a) { return VELA_IsDriveReady(a, &f1); }, kNoAxis, kNotConnected},
        {"SendRAMtoFalsh", [](AxisHandle a) { return VELA_SendRAMtoFalsh(a); }, kNoAxis, kNotConnected},
        {"SendRAMtoFlash", [](AxisHandle a) { return VELA_SendRAMtoFlash(a); }, kNoAxis, kNotConnected},
        {"SetTriggerPositionArray", [](AxisHandle a) { return VELA_SetTriggerPositionArray(a, 0, 1); }, kNoAxis,
         kNotConnected},
        {"SetTriggerPositionStartIndex", [](AxisHandle a) { return VELA_SetTriggerPositionStartIndex(a, 0); },
         kNoAxis, kNotConnected},
        {"SetTriggerPositionEndIndex", [](AxisHandle a) { return VELA_SetTriggerPositionEndIndex(a, 0); }, kNoAxis,
         kNotConnected},
        {"SetTriggerPositionStateArray", [](AxisHandle a) { return VELA_SetTriggerPositionStateArray(a, 0, 1); },
         kNoAxis, kNotConnected},
        {"GetVarArray", [](AxisHandle a) { return VELA_GetVarArray(a, "X_acc", &d1, 1); }, kNoAxis, kNotConnected},
        {"SetVarArray", [](AxisHandle a) { return VELA_SetVarArray(a, "X_acc", &d1, 1); }, kNoAxis, kNotConnected},
        {"GetErrorMessage", [](AxisHandle a) { return VELA_GetErrorMessage(a, text); }, kNoAxis, kNotConnected},
        {"GetErrorMessageNullText", [](AxisHandle a) { return VELA_GetErrorMessage(a, nullptr); }, kNoAxis,
         VELA_ERR_BAD_ARGUMENT},
    };
    return rows;
}

class Frames : public NetworkTest {};

TEST_F(Frames, NullHandle) {
    CallRecorder recorder;
    for (const FrameRow& row : perAxisRows())
        EXPECT_EQ(row.call(nullptr), row.nullHandle) << row.name;
    EXPECT_TRUE(recorder.calls().empty());
}

TEST_F(Frames, NotConnected) {
    root_.writeNetwork(slaveToml("X", "K5"));
    AxisHandle axis = create("X");
    CallRecorder recorder;
    for (const FrameRow& row : perAxisRows())
        EXPECT_EQ(row.call(axis), row.notConnected) << row.name;
    EXPECT_TRUE(recorder.calls().empty());
}

TEST_F(Frames, BindingOutOfDate) {
    root_.writeNetwork(slaveToml("X", "K5"));
    AxisHandle axis = create("X");
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    create("Y");  // state 2
    CallRecorder recorder;
    for (const FrameRow& row : perAxisRows())
        EXPECT_EQ(row.call(axis), row.notConnected) << row.name;
    EXPECT_TRUE(recorder.calls().empty());
    int32_t count = -1;
    EXPECT_EQ(VELA_GetSlaveAmount(&count), kNotConnected);
}

TEST_F(Frames, GlobalsWithoutNetwork) {
    CallRecorder recorder;
    int32_t count = -1;
    EXPECT_EQ(VELA_GetSlaveAmount(&count), kNotConnected);
    EXPECT_EQ(VELA_Reconnect(0), kNotConnected);
    EXPECT_EQ(VELA_SetCallBackStates(1), kNotConnected);
    EXPECT_EQ(VELA_Disconnect(), VELA_OK);
    EXPECT_EQ(VELA_ConnectLumabusByNetworkAdapter(nullptr), VELA_ERR_BAD_ARGUMENT);
    EXPECT_EQ(VELA_GetNetworkAdapterInfo(nullptr), VELA_ERR_BAD_ARGUMENT);
    EXPECT_EQ(VELA_ClearNetworkAdapterInfo(nullptr), VELA_ERR_BAD_ARGUMENT);
    EXPECT_TRUE(recorder.calls().empty());
}

TEST_F(Frames, ComSuccessReturnsAndWritesTheState) {
    int32_t state = -1;
    EXPECT_EQ(VELA_GetComSuccess(&state), 0);
    EXPECT_EQ(state, 0);
    root_.writeNetwork(slaveToml("X", "K5"));
    create("X");
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    EXPECT_EQ(VELA_GetComSuccess(&state), 1);
    EXPECT_EQ(state, 1);
    create("Y");
    EXPECT_EQ(VELA_GetComSuccess(&state), 2);
    EXPECT_EQ(state, 2);
}

TEST_F(Frames, GetVarAndGetStateClearTheirOutValueBeforeTheConnectionCheck) {
    AxisHandle axis = create("X");
    double value = 5.0;
    EXPECT_EQ(VELA_GetVar(axis, "X_acc", &value), kNotConnected);
    EXPECT_EQ(value, 0.0);
    VelaFlag flag = 1;
    EXPECT_EQ(VELA_GetState(axis, "O1", &flag), kNotConnected);
    EXPECT_EQ(flag, 0);
    value = 5.0;
    flag = 1;
    EXPECT_EQ(VELA_GetVar(nullptr, "X_acc", &value), kNoAxis);
    EXPECT_EQ(VELA_GetState(nullptr, "O1", &flag), kNoAxis);
    EXPECT_EQ(value, 5.0);
    EXPECT_EQ(flag, 1);
}

TEST_F(Frames, ConstantSlotsAnswerBeforeAnyCheck) {
    AxisHandle m3 = create("M", VELA_UNIT_MM, VELA_MODEL_M3);
    AxisHandle rune = create("R", VELA_UNIT_MM, VELA_MODEL_RUNE);
    EXPECT_EQ(VELA_GetErrorData(m3, &i1), VELA_ERR_NOT_AVAILABLE);
    EXPECT_EQ(VELA_IsError(rune, &f1), VELA_ERR_WRONG_MODEL);
    EXPECT_EQ(VELA_GetErrorData(rune, &i1), VELA_ERR_WRONG_MODEL);
    EXPECT_EQ(VELA_GetErrorDataArray(rune, words), VELA_ERR_WRONG_MODEL);
    EXPECT_EQ(VELA_GetErrorMessage(rune, text), VELA_ERR_WRONG_MODEL);
}

}  // namespace
