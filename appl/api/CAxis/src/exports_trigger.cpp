// Exported position-trigger functions: frame A, or B for the interval and the
// table indices (frame.h). The operations then check the model and indices.
#include "axis_object.h"
#include "call_lock.h"
#include "frame.h"

using namespace vela;

VELA_API(int32_t) VELA_SetTriggerPosition(AxisHandle axis, double start, double end, double interval) {
    const CallLock lock(axis);
    if (const int32_t refused = frameABFinite(axis, start, end, interval))
        return refused;
    return fromHandle(axis)->SetTriggerPosition(linkOf(axis), start, end, interval);
}

VELA_API(int32_t) VELA_SetTriggerInterval(AxisHandle axis, double interval) {
    const CallLock lock(axis);
    if (const int32_t refused = frameABFinite(axis, interval))
        return refused;
    return fromHandle(axis)->SetTriggerInterval(linkOf(axis), interval);
}

VELA_API(int32_t) VELA_EnableTrigger(AxisHandle axis, int32_t polarity, int32_t pulseWidth) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis))
        return refused;
    return fromHandle(axis)->EnableTrigger(linkOf(axis), polarity, pulseWidth);
}

VELA_API(int32_t) VELA_DisableTrigger(AxisHandle axis) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis))
        return refused;
    return fromHandle(axis)->DisableTrigger(linkOf(axis));
}

VELA_API(int32_t) VELA_SetTriggerPositionArray(AxisHandle axis, int32_t index, double position) {
    const CallLock lock(axis);
    if (const int32_t refused = frameABFinite(axis, position))
        return refused;
    return fromHandle(axis)->SetTriggerPositionArray(linkOf(axis), index, position);
}

VELA_API(int32_t) VELA_SetTriggerPositionStartIndex(AxisHandle axis, int32_t index) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis))
        return refused;
    return fromHandle(axis)->SetTriggerPositionStartIndex(linkOf(axis), index);
}

VELA_API(int32_t) VELA_SetTriggerPositionEndIndex(AxisHandle axis, int32_t index) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis))
        return refused;
    return fromHandle(axis)->SetTriggerPositionEndIndex(linkOf(axis), index);
}

VELA_API(int32_t) VELA_SetTriggerPositionStateArray(AxisHandle axis, int32_t index, int32_t state) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis))
        return refused;
    return fromHandle(axis)->SetTriggerPositionStateArray(linkOf(axis), index, state);
}
