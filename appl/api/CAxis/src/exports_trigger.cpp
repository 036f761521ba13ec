// Exported position-trigger functions. Frame A leaves the connection check to the
// operation; frame B makes it here. The operations then check the model and indices.
#include "axis_object.h"
#include "frame.h"

using namespace vela;

// Frame A.
VELA_API(int32_t) VELA_SetTriggerPosition(AxisHandle axis, double start, double end, double interval) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    return fromHandle(axis)->SetTriggerPosition(start, end, interval);
}

// Frame B.
VELA_API(int32_t) VELA_SetTriggerInterval(AxisHandle axis, double interval) {
    if (const int32_t checked = checkAxisAndConnection(axis); checked != VELA_OK)
        return checked;
    return fromHandle(axis)->SetTriggerInterval(interval);
}

// Frame A.
VELA_API(int32_t) VELA_EnableTrigger(AxisHandle axis, int32_t polarity, int32_t pulseWidth) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    return fromHandle(axis)->EnableTrigger(polarity, pulseWidth);
}

// Frame A.
VELA_API(int32_t) VELA_DisableTrigger(AxisHandle axis) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    return fromHandle(axis)->DisableTrigger();
}

// Frame A.
VELA_API(int32_t) VELA_SetTriggerPositionArray(AxisHandle axis, int32_t index, double position) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    return fromHandle(axis)->SetTriggerPositionArray(index, position);
}

// Frame B.
VELA_API(int32_t) VELA_SetTriggerPositionStartIndex(AxisHandle axis, int32_t index) {
    if (const int32_t checked = checkAxisAndConnection(axis); checked != VELA_OK)
        return checked;
    return fromHandle(axis)->SetTriggerPositionStartIndex(index);
}

// Frame B.
VELA_API(int32_t) VELA_SetTriggerPositionEndIndex(AxisHandle axis, int32_t index) {
    if (const int32_t checked = checkAxisAndConnection(axis); checked != VELA_OK)
        return checked;
    return fromHandle(axis)->SetTriggerPositionEndIndex(index);
}

// Frame A.
VELA_API(int32_t) VELA_SetTriggerPositionStateArray(AxisHandle axis, int32_t index, int32_t state) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    return fromHandle(axis)->SetTriggerPositionStateArray(index, state);
}
