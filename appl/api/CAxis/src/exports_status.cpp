// Exported status queries and waits. Frames as the interface fixes them: A (the
// operation checks the connection) for feedback, moving, the limit switches and
// the waits; B (checked here) for ready, drive ready, homed and the limit
// switch setting; D for stopped, whose flag pointer is checked before anything.
// A null out-pointer is a bad argument (6), checked right after the handle.
#include "axis_object.h"
#include "frame.h"

using namespace vela;

VELA_API(int32_t) VELA_GetFeedbackPos(AxisHandle axis, double* pos) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    if (pos == nullptr)
        return VELA_ERR_BAD_ARGUMENT;
    return fromHandle(axis)->GetFeedbackPos(pos);
}

VELA_API(int32_t) VELA_GetFeedbackVel(AxisHandle axis, double* vel) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    if (vel == nullptr)
        return VELA_ERR_BAD_ARGUMENT;
    return fromHandle(axis)->GetFeedbackVel(vel);
}

VELA_API(int32_t) VELA_IsReady(AxisHandle axis, VelaFlag* ready) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    if (ready == nullptr)
        return VELA_ERR_BAD_ARGUMENT;
    if (!isConnected())
        return VELA_ERR_NOT_CONNECTED;
    return fromHandle(axis)->IsReady(ready);
}

VELA_API(int32_t) VELA_IsDriveReady(AxisHandle axis, VelaFlag* ready) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    if (ready == nullptr)
        return VELA_ERR_BAD_ARGUMENT;
    if (!isConnected())
        return VELA_ERR_NOT_CONNECTED;
    return fromHandle(axis)->IsDriveReady(ready);
}

VELA_API(int32_t) VELA_IsHomed(AxisHandle axis, VelaFlag* homed) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    if (homed == nullptr)
        return VELA_ERR_BAD_ARGUMENT;
    if (!isConnected())
        return VELA_ERR_NOT_CONNECTED;
    return fromHandle(axis)->IsHomed(homed);
}

VELA_API(int32_t) VELA_IsStopped(AxisHandle axis, VelaFlag* stopped) {
    if (stopped == nullptr)
        return VELA_ERR_BAD_ARGUMENT;
    if (const int32_t refused = checkAxisAndConnection(axis))
        return refused;
    return fromHandle(axis)->IsStopped(stopped);
}

VELA_API(int32_t) VELA_IsMoving(AxisHandle axis, VelaFlag* moving) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    if (moving == nullptr)
        return VELA_ERR_BAD_ARGUMENT;
    return fromHandle(axis)->IsMoving(moving);
}

VELA_API(int32_t) VELA_IsSwLimitEn(AxisHandle axis, VelaFlag* enabled) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    if (enabled == nullptr)
        return VELA_ERR_BAD_ARGUMENT;
    if (!isConnected())
        return VELA_ERR_NOT_CONNECTED;
    return fromHandle(axis)->IsSwLimitEn(enabled);
}

VELA_API(int32_t) VELA_IsHwLimit(AxisHandle axis, VelaFlag* negative, VelaFlag* positive) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    if (negative == nullptr || positive == nullptr)
        return VELA_ERR_BAD_ARGUMENT;
    return fromHandle(axis)->IsHwLimit(negative, positive);
}

VELA_API(int32_t) VELA_IsSwLimit(AxisHandle axis, VelaFlag* lower, VelaFlag* upper) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    if (lower == nullptr || upper == nullptr)
        return VELA_ERR_BAD_ARGUMENT;
    return fromHandle(axis)->IsSwLimit(lower, upper);
}

VELA_API(int32_t) VELA_WaitServoReady(AxisHandle axis, uint32_t timeoutMs) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    return fromHandle(axis)->WaitServoReady(timeoutMs);
}

VELA_API(int32_t) VELA_WaitHomeOver(AxisHandle axis, uint32_t timeoutMs) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    return fromHandle(axis)->WaitHomeOver(timeoutMs);
}

VELA_API(int32_t) VELA_WaitMoveOver(AxisHandle axis, uint32_t timeoutMs) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    return fromHandle(axis)->WaitMoveOver(timeoutMs);
}
