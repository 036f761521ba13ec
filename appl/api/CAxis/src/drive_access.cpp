// Drive access of an axis by name: states, drive functions and the task slots.
#include <array>
#include <cstdint>

#include "axis_object.h"
#include "bus_access.h"

namespace vela {
namespace {

// The drive runs functions in four task slots; "task_st" holds one status word per slot.
constexpr int32_t kTaskSlots = 4;
constexpr const char* kTaskStatus = "task_st";

// Status word of an idle slot. Both patterns carry 0x007E in the low half; the drives
// differ in the high half, so one model's idle word reads as busy on the other.
constexpr int32_t kIdleM3 = 0x000A007E;
constexpr int32_t kIdleOthers = 0x0032007E;

// BusRunFunction takes a scratch buffer of this size; the drive functions used here
// need no arguments, so it goes out zeroed.
constexpr size_t kRunFunctionBufferSize = 200;

bool isTaskNumber(int32_t task) { return static_cast<uint32_t>(task) < kTaskSlots; }

int32_t idlePattern(const CAxis& axis) { return axis.isM3() ? kIdleM3 : kIdleOthers; }

int32_t readTaskStatus(const CAxis& axis, std::array<int32_t, kTaskSlots>& words) {
    words.fill(0);
    return BusGetWordArray(kTaskStatus, words.data(), kTaskSlots, axis.slaveIndex, process().networkHandle);
}

}  // namespace

int32_t CAxis::GetState(const char* stateName, VelaFlag* value) {
    int32_t state = 0;
    const int32_t result = readState(*this, stateName, &state);
    if (result == BUS_STATE_UNKNOWN)
        return VELA_ERR_UNKNOWN_STATE;
    if (result != 0)
        return VELA_ERR_STATE_READ;
    *value = state == 1 ? 1 : 0;
    return VELA_OK;
}

int32_t CAxis::RunFuncPDL(const char* functionName, int32_t* task) {
    *task = -1;
    std::array<char, kRunFunctionBufferSize> buffer{};
    if (!isConnected())
        return VELA_ERR_NOT_CONNECTED;
    *task = BusRunFunction(functionName, buffer.data(), slaveIndex, process().networkHandle);
    return *task == -1 ? VELA_ERR_FUNCTION_FAILED : VELA_OK;
}

int32_t CAxis::IsTaskRunning(int32_t task, VelaFlag* running) {
    if (!isTaskNumber(task))
        return VELA_ERR_BAD_TASK;
    std::array<int32_t, kTaskSlots> words{};
    if (readTaskStatus(*this, words) != 0)
        return VELA_ERR_STATE_READ;
    *running = words[static_cast<size_t>(task)] != idlePattern(*this) ? 1 : 0;
    return VELA_OK;
}

// The caller has refused task numbers below 1 already: slot 0 is never stopped.
int32_t CAxis::KillTask(int32_t task, int32_t mode) {
    if (!isConnected())
        return VELA_ERR_NOT_CONNECTED;
    if (!isTaskNumber(task))
        return VELA_ERR_BAD_TASK;
    std::array<int32_t, kTaskSlots> words{};
    if (readTaskStatus(*this, words) != 0)
        return VELA_ERR_STATE_READ;
    if (words[static_cast<size_t>(task)] == idlePattern(*this))
        return VELA_ERR_TASK_NOT_RUNNING;
    if (BusKillTask(task, task + 1, mode, slaveIndex, process().networkHandle) != 0)
        return VELA_ERR_KILL_FAILED;
    return VELA_OK;
}

}  // namespace vela
