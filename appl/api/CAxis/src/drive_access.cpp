// Drive access of an axis by name: variables, states, drive functions and the
// task slots. Names and values pass through as the caller gives them.
#include <array>
#include <cstdint>

#include "axis_object.h"
#include "drive_values.h"
#include "motion_names.h"

namespace vela {
namespace {

// The drive runs functions in four task slots; "task_st" holds one status word per slot.
constexpr int32_t kTaskSlots = 4;
constexpr const char* kTaskStatus = "task_st";

// BusRunFunction takes a scratch buffer of this size; the drive functions used here
// need no arguments, so it goes out zeroed.
constexpr size_t kRunFunctionBufferSize = 200;

bool isTaskNumber(int32_t task) { return static_cast<uint32_t>(task) < kTaskSlots; }

int32_t readTaskStatus(const SlaveLink& link, std::array<int32_t, kTaskSlots>& words) {
    words.fill(0);
    return link.getWordArray(kTaskStatus, words.data(), kTaskSlots);
}

}  // namespace

int32_t CAxis::SetVar(const SlaveLink& link, const char* variableName, double value) {
    return link.setVar(variableName, value) != 0 ? VELA_ERR_VAR_WRITE : VELA_OK;
}

// `value` holds what the lower library left in it when the read fails.
int32_t CAxis::GetVar(const SlaveLink& link, const char* variableName, double* value) {
    return link.getVar(variableName, value) != 0 ? VELA_ERR_VAR_READ : VELA_OK;
}

int32_t CAxis::SetVarArray(const SlaveLink& link, const char* variableName, const double* values, int32_t count) {
    if (link.setVarArray(variableName, values, count) != 0)
        return VELA_ERR_VAR_WRITE;
    return VELA_OK;
}

// The out array is not cleared beforehand.
int32_t CAxis::GetVarArray(const SlaveLink& link, const char* variableName, double* values, int32_t count) {
    if (link.getVarArray(variableName, values, count) != 0)
        return VELA_ERR_VAR_READ;
    return VELA_OK;
}

// Only a flag byte of exactly 1 switches the state on.
int32_t CAxis::SetState(const SlaveLink& link, const char* stateName, VelaFlag value) {
    return link.setState(stateName, value == 1 ? 1 : 0) != 0 ? VELA_ERR_STATE_WRITE : VELA_OK;
}

int32_t CAxis::GetState(const SlaveLink& link, const char* stateName, VelaFlag* value) {
    int32_t state = 0;
    const int32_t result = link.getState(stateName, &state);
    if (result == BUS_STATE_UNKNOWN)
        return VELA_ERR_UNKNOWN_STATE;
    if (result != 0)
        return VELA_ERR_STATE_READ;
    *value = state == 1 ? 1 : 0;
    return VELA_OK;
}

int32_t CAxis::RunFuncPDL(const SlaveLink& link, const char* functionName, int32_t* task) {
    std::array<char, kRunFunctionBufferSize> buffer{};
    *task = link.runFunction(functionName, buffer.data());
    return *task == -1 ? VELA_ERR_FUNCTION_FAILED : VELA_OK;
}

int32_t CAxis::IsTaskRunning(const SlaveLink& link, int32_t task, VelaFlag* running) {
    if (!isTaskNumber(task))
        return VELA_ERR_BAD_TASK;
    std::array<int32_t, kTaskSlots> words{};
    if (readTaskStatus(link, words) != 0)
        return VELA_ERR_STATE_READ;
    *running = words[static_cast<size_t>(task)] != motionNames(*this).idleTaskWord ? 1 : 0;
    return VELA_OK;
}

// The caller has refused task numbers below 1 already: slot 0 is never stopped.
int32_t CAxis::KillTask(const SlaveLink& link, int32_t task, int32_t mode) {
    if (!isTaskNumber(task))
        return VELA_ERR_BAD_TASK;
    std::array<int32_t, kTaskSlots> words{};
    if (readTaskStatus(link, words) != 0)
        return VELA_ERR_STATE_READ;
    if (words[static_cast<size_t>(task)] == motionNames(*this).idleTaskWord)
        return VELA_ERR_TASK_NOT_RUNNING;
    if (link.killTasks(task, task + 1, mode) != 0)
        return VELA_ERR_KILL_FAILED;
    return VELA_OK;
}

}  // namespace vela
