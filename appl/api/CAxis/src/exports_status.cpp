// Exported status queries and waits: frame A for feedback, moving, the limit
// switches and the waits; B for ready, drive ready, homed and the limit switch
// setting; D for stopped, whose flag pointer is checked before anything (frame.h).
#include "axis_object.h"
#include "call_lock.h"
#include "frame.h"

using namespace vela;

VELA_API(int32_t) VELA_GetFeedbackPos(AxisHandle axis, double* pos) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis, pos))
        return refused;
    return fromHandle(axis)->GetFeedbackPos(linkOf(axis), pos);
}

VELA_API(int32_t) VELA_GetFeedbackVel(AxisHandle axis, double* vel) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis, vel))
        return refused;
    return fromHandle(axis)->GetFeedbackVel(linkOf(axis), vel);
}

VELA_API(int32_t) VELA_IsReady(AxisHandle axis, VelaFlag* ready) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis, ready))
        return refused;
    return fromHandle(axis)->IsReady(linkOf(axis), ready);
}

VELA_API(int32_t) VELA_IsDriveReady(AxisHandle axis, VelaFlag* ready) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis, ready))
        return refused;
    return fromHandle(axis)->IsDriveReady(linkOf(axis), ready);
}

VELA_API(int32_t) VELA_IsHomed(AxisHandle axis, VelaFlag* homed) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis, homed))
        return refused;
    return fromHandle(axis)->IsHomed(linkOf(axis), homed);
}

VELA_API(int32_t) VELA_IsStopped(AxisHandle axis, VelaFlag* stopped) {
    const CallLock lock(axis);
    if (const int32_t refused = frameD(stopped != nullptr, axis))
        return refused;
    return fromHandle(axis)->IsStopped(linkOf(axis), stopped);
}

VELA_API(int32_t) VELA_IsMoving(AxisHandle axis, VelaFlag* moving) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis, moving))
        return refused;
    return fromHandle(axis)->IsMoving(linkOf(axis), moving);
}

VELA_API(int32_t) VELA_IsSwLimitEn(AxisHandle axis, VelaFlag* enabled) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis, enabled))
        return refused;
    return fromHandle(axis)->IsSwLimitEn(enabled);
}

VELA_API(int32_t) VELA_IsHwLimit(AxisHandle axis, VelaFlag* negative, VelaFlag* positive) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis, negative, positive))
        return refused;
    return fromHandle(axis)->IsHwLimit(linkOf(axis), negative, positive);
}

VELA_API(int32_t) VELA_IsSwLimit(AxisHandle axis, VelaFlag* lower, VelaFlag* upper) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis, lower, upper))
        return refused;
    return fromHandle(axis)->IsSwLimit(linkOf(axis), lower, upper);
}

VELA_API(int32_t) VELA_WaitServoReady(AxisHandle axis, uint32_t timeoutMs) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis))
        return refused;
    return fromHandle(axis)->WaitServoReady(linkOf(axis), timeoutMs);
}

VELA_API(int32_t) VELA_WaitHomeOver(AxisHandle axis, uint32_t timeoutMs) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis))
        return refused;
    return fromHandle(axis)->WaitHomeOver(linkOf(axis), timeoutMs);
}

VELA_API(int32_t) VELA_WaitMoveOver(AxisHandle axis, uint32_t timeoutMs) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis))
        return refused;
    return fromHandle(axis)->WaitMoveOver(linkOf(axis), timeoutMs);
}
