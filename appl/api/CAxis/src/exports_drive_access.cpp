// Exported functions of the drive access by name: variables, states, drive
// functions and tasks. Names and values pass through unconverted.
//
// A null name or pointer is a bad argument (6), checked right after the handle,
// so such a call writes nothing, neither to the caller nor to the drive.
#include "axis_object.h"
#include "bus_access.h"
#include "frame.h"

using namespace vela;

// Frame B.
VELA_API(int32_t) VELA_SetVar(AxisHandle axis, const char* name, double value) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    if (name == nullptr)
        return VELA_ERR_BAD_ARGUMENT;
    if (!isConnected())
        return VELA_ERR_NOT_CONNECTED;
    return writeVar(*fromHandle(axis), name, value) != 0 ? VELA_ERR_VAR_WRITE : VELA_OK;
}

// Frame C: the value is cleared before the connection check.
VELA_API(int32_t) VELA_GetVar(AxisHandle axis, const char* name, double* value) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    if (name == nullptr || value == nullptr)
        return VELA_ERR_BAD_ARGUMENT;
    *value = 0.0;
    if (!isConnected())
        return VELA_ERR_NOT_CONNECTED;
    return readVar(*fromHandle(axis), name, value) != 0 ? VELA_ERR_VAR_READ : VELA_OK;
}

// Frame B. The array is the caller's; a negative count is refused, not passed on.
VELA_API(int32_t) VELA_SetVarArray(AxisHandle axis, const char* name, const double* values, int32_t count) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    if (name == nullptr || values == nullptr || count < 0)
        return VELA_ERR_BAD_ARGUMENT;
    if (!isConnected())
        return VELA_ERR_NOT_CONNECTED;
    const CAxis& drive = *fromHandle(axis);
    if (BusSetVarArray(name, values, count, drive.slaveIndex, process().networkHandle) != 0)
        return VELA_ERR_VAR_WRITE;
    return VELA_OK;
}

// Frame B. The out array is not cleared beforehand.
VELA_API(int32_t) VELA_GetVarArray(AxisHandle axis, const char* name, double* values, int32_t count) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    if (name == nullptr || values == nullptr || count < 0)
        return VELA_ERR_BAD_ARGUMENT;
    if (!isConnected())
        return VELA_ERR_NOT_CONNECTED;
    const CAxis& drive = *fromHandle(axis);
    if (BusGetVarArray(name, values, count, drive.slaveIndex, process().networkHandle) != 0)
        return VELA_ERR_VAR_READ;
    return VELA_OK;
}

// Frame B. Only a flag byte of exactly 1 switches the state on.
VELA_API(int32_t) VELA_SetState(AxisHandle axis, const char* name, VelaFlag value) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    if (name == nullptr)
        return VELA_ERR_BAD_ARGUMENT;
    if (!isConnected())
        return VELA_ERR_NOT_CONNECTED;
    return writeState(*fromHandle(axis), name, value == 1 ? 1 : 0) != 0 ? VELA_ERR_STATE_WRITE : VELA_OK;
}

// Frame C: the flag is cleared before the connection check.
VELA_API(int32_t) VELA_GetState(AxisHandle axis, const char* name, VelaFlag* value) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    if (name == nullptr || value == nullptr)
        return VELA_ERR_BAD_ARGUMENT;
    *value = 0;
    if (!isConnected())
        return VELA_ERR_NOT_CONNECTED;
    return fromHandle(axis)->GetState(name, value);
}

// Frame A: the operation checks the connection.
VELA_API(int32_t) VELA_RunFuncPDL(AxisHandle axis, const char* name, int32_t* task) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    if (name == nullptr || task == nullptr)
        return VELA_ERR_BAD_ARGUMENT;
    return fromHandle(axis)->RunFuncPDL(name, task);
}

// Frame B.
VELA_API(int32_t) VELA_IsTaskRunning(AxisHandle axis, int32_t task, VelaFlag* running) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    if (running == nullptr)
        return VELA_ERR_BAD_ARGUMENT;
    if (!isConnected())
        return VELA_ERR_NOT_CONNECTED;
    return fromHandle(axis)->IsTaskRunning(task, running);
}

// Frame D: the task number first, so slot 0 can never be stopped from outside.
VELA_API(int32_t) VELA_KillTask(AxisHandle axis, int32_t task, int32_t mode) {
    if (task <= 0)
        return VELA_ERR_BAD_ARGUMENT;
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    return fromHandle(axis)->KillTask(task, mode);
}
