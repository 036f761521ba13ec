// Exported error queries (frame E, frame.h): the handle is checked here, everything
// else by the axis's own error operation, which differs by model.
#include "axis_object.h"
#include "call_lock.h"
#include "frame.h"

using namespace vela;

VELA_API(int32_t) VELA_IsError(AxisHandle axis, VelaFlag* error) {
    const CallLock lock(axis);
    if (const int32_t refused = frameE(axis))
        return refused;
    return fromHandle(axis)->IsError(linkOf(axis), error);
}

VELA_API(int32_t) VELA_GetErrorData(AxisHandle axis, int32_t* bits) {
    const CallLock lock(axis);
    if (const int32_t refused = frameE(axis))
        return refused;
    return fromHandle(axis)->GetErrorData(linkOf(axis), bits);
}

VELA_API(int32_t) VELA_GetErrorDataArray(AxisHandle axis, uint32_t* words) {
    const CallLock lock(axis);
    if (const int32_t refused = frameE(axis))
        return refused;
    return fromHandle(axis)->GetErrorDataArray(linkOf(axis), words);
}

// The text buffer is checked before the model's slot: a null buffer is refused
// even by a model that has no error text.
VELA_API(int32_t) VELA_GetErrorMessage(AxisHandle axis, char* text) {
    const CallLock lock(axis);
    if (const int32_t refused = frameE(axis, text))
        return refused;
    return fromHandle(axis)->GetErrorMessage(linkOf(axis), text);
}
