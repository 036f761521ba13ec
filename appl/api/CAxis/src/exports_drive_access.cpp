// Exported drive access by name: variables, states, drive functions and tasks
// (frames A to D, frame.h). Names and values pass through unconverted.
#include "axis_object.h"
#include "call_lock.h"
#include "frame.h"

using namespace vela;

VELA_API(int32_t) VELA_SetVar(AxisHandle axis, const char* name, double value) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis, name))
        return refused;
    return fromHandle(axis)->SetVar(linkOf(axis), name, value);
}

VELA_API(int32_t) VELA_GetVar(AxisHandle axis, const char* name, double* value) {
    const CallLock lock(axis);
    if (const int32_t refused = frameC(axis, value, 0.0, name))
        return refused;
    return fromHandle(axis)->GetVar(linkOf(axis), name, value);
}

// A negative count is refused with the pointers, never passed on.
VELA_API(int32_t) VELA_SetVarArray(AxisHandle axis, const char* name, const double* values, int32_t count) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis, name, values))
        return refused;
    if (count < 0)
        return VELA_ERR_BAD_ARGUMENT;
    return fromHandle(axis)->SetVarArray(linkOf(axis), name, values, count);
}

VELA_API(int32_t) VELA_GetVarArray(AxisHandle axis, const char* name, double* values, int32_t count) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis, name, values))
        return refused;
    if (count < 0)
        return VELA_ERR_BAD_ARGUMENT;
    return fromHandle(axis)->GetVarArray(linkOf(axis), name, values, count);
}

VELA_API(int32_t) VELA_SetState(AxisHandle axis, const char* name, VelaFlag value) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis, name))
        return refused;
    return fromHandle(axis)->SetState(linkOf(axis), name, value);
}

VELA_API(int32_t) VELA_GetState(AxisHandle axis, const char* name, VelaFlag* value) {
    const CallLock lock(axis);
    if (const int32_t refused = frameC(axis, value, 0, name))
        return refused;
    return fromHandle(axis)->GetState(linkOf(axis), name, value);
}

// Frame C with -1: a refused call leaves no task number that could name a busy slot.
VELA_API(int32_t) VELA_RunFuncPDL(AxisHandle axis, const char* name, int32_t* task) {
    const CallLock lock(axis);
    if (const int32_t refused = frameC(axis, task, -1, name))
        return refused;
    return fromHandle(axis)->RunFuncPDL(linkOf(axis), name, task);
}

VELA_API(int32_t) VELA_IsTaskRunning(AxisHandle axis, int32_t task, VelaFlag* running) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis, running))
        return refused;
    return fromHandle(axis)->IsTaskRunning(linkOf(axis), task, running);
}

// Frame D: task numbers below 1 first, so slot 0 can never be stopped from outside.
VELA_API(int32_t) VELA_KillTask(AxisHandle axis, int32_t task, int32_t mode) {
    const CallLock lock(axis);
    if (const int32_t refused = frameD(task > 0, axis))
        return refused;
    return fromHandle(axis)->KillTask(linkOf(axis), task, mode);
}
