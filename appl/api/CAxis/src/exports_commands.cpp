// Exported commands: frame A, or B for servo off and stop (frame.h).
#include "axis_object.h"
#include "call_lock.h"
#include "frame.h"

using namespace vela;

VELA_API(int32_t) VELA_ServoOn(AxisHandle axis) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis))
        return refused;
    return fromHandle(axis)->ServoOn(linkOf(axis));
}

VELA_API(int32_t) VELA_ServoOff(AxisHandle axis) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis))
        return refused;
    return fromHandle(axis)->ServoOff(linkOf(axis));
}

VELA_API(int32_t) VELA_MoveAbsolute(AxisHandle axis, double position, double vel, double acc, double dec) {
    const CallLock lock(axis);
    if (const int32_t refused = frameABFinite(axis, position, vel, acc, dec))
        return refused;
    return fromHandle(axis)->MoveAbsolute(linkOf(axis), position, vel, acc, dec);
}

VELA_API(int32_t) VELA_MoveRelative(AxisHandle axis, double distance, double vel, double acc, double dec) {
    const CallLock lock(axis);
    if (const int32_t refused = frameABFinite(axis, distance, vel, acc, dec))
        return refused;
    return fromHandle(axis)->MoveRelative(linkOf(axis), distance, vel, acc, dec);
}

VELA_API(int32_t) VELA_JogPositive(AxisHandle axis, double vel) {
    const CallLock lock(axis);
    if (const int32_t refused = frameABFinite(axis, vel))
        return refused;
    return fromHandle(axis)->Jog(linkOf(axis), vel, +1);
}

VELA_API(int32_t) VELA_JogNegative(AxisHandle axis, double vel) {
    const CallLock lock(axis);
    if (const int32_t refused = frameABFinite(axis, vel))
        return refused;
    return fromHandle(axis)->Jog(linkOf(axis), vel, -1);
}

VELA_API(int32_t) VELA_StopMotion(AxisHandle axis) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis))
        return refused;
    return fromHandle(axis)->StopMotion(linkOf(axis));
}

VELA_API(int32_t) VELA_StartHome(AxisHandle axis) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis))
        return refused;
    return fromHandle(axis)->StartHome(linkOf(axis));
}

VELA_API(int32_t) VELA_SetZero(AxisHandle axis) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis))
        return refused;
    return fromHandle(axis)->SetZero(linkOf(axis));
}

VELA_API(int32_t) VELA_SendRAMtoFlash(AxisHandle axis) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis))
        return refused;
    return fromHandle(axis)->SendRAMtoFlash(linkOf(axis));
}

// The historical misspelling: the very same function under a second name.
VELA_API(int32_t) VELA_SendRAMtoFalsh(AxisHandle axis) __attribute__((alias("VELA_SendRAMtoFlash")));

VELA_API(int32_t) VELA_ResetDrive(AxisHandle axis) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis))
        return refused;
    return fromHandle(axis)->ResetDrive(linkOf(axis));
}

VELA_API(int32_t) VELA_ClearError(AxisHandle axis) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis))
        return refused;
    return fromHandle(axis)->ClearError(linkOf(axis));
}
