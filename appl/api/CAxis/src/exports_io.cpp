// Exported digital inputs and outputs (frame A, frame.h).
#include "axis_object.h"
#include "call_lock.h"
#include "frame.h"

using namespace vela;

VELA_API(int32_t) VELA_GetInputStatus(AxisHandle axis, int32_t input, VelaFlag* on) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis, on))
        return refused;
    return fromHandle(axis)->GetInputStatus(linkOf(axis), input, on);
}

VELA_API(int32_t) VELA_GetOutputStatus(AxisHandle axis, int32_t output, VelaFlag* on) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis, on))
        return refused;
    return fromHandle(axis)->GetOutputStatus(linkOf(axis), output, on);
}

VELA_API(int32_t) VELA_SetOutput(AxisHandle axis, int32_t output) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis))
        return refused;
    return fromHandle(axis)->SetOutput(linkOf(axis), output);
}

VELA_API(int32_t) VELA_ClearOutput(AxisHandle axis, int32_t output) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis))
        return refused;
    return fromHandle(axis)->ClearOutput(linkOf(axis), output);
}

VELA_API(int32_t) VELA_ToggleOutput(AxisHandle axis, int32_t output) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis))
        return refused;
    return fromHandle(axis)->ToggleOutput(linkOf(axis), output);
}
