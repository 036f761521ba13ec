// Exported motion parameters: frame A for the setters, B for the getters and the
// software-limit switch (frame.h). Getters answer from the record.
#include "axis_object.h"
#include "call_lock.h"
#include "frame.h"

using namespace vela;

VELA_API(int32_t)
VELA_InitialAxis(AxisHandle axis, double vel, double acc, double dec, double decKill, int32_t smoothTime,
                 double inPosWidth, double swLimitUpper, double swLimitLower) {
    const CallLock lock(axis);
    if (const int32_t refused = frameABFinite(axis, vel, acc, dec, decKill, inPosWidth, swLimitUpper, swLimitLower))
        return refused;
    return fromHandle(axis)->InitialAxis(linkOf(axis), vel, acc, dec, decKill, smoothTime, inPosWidth, swLimitUpper,
                                         swLimitLower);
}

VELA_API(int32_t) VELA_GetVel(AxisHandle axis, double* vel) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis, vel))
        return refused;
    return fromHandle(axis)->GetVel(vel);
}

VELA_API(int32_t) VELA_GetAcc(AxisHandle axis, double* acc) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis, acc))
        return refused;
    return fromHandle(axis)->GetAcc(acc);
}

VELA_API(int32_t) VELA_GetDec(AxisHandle axis, double* dec) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis, dec))
        return refused;
    return fromHandle(axis)->GetDec(dec);
}

VELA_API(int32_t) VELA_GetDecKill(AxisHandle axis, double* decKill) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis, decKill))
        return refused;
    return fromHandle(axis)->GetDecKill(decKill);
}

VELA_API(int32_t) VELA_GetSmoothTime(AxisHandle axis, int32_t* smoothTime) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis, smoothTime))
        return refused;
    return fromHandle(axis)->GetSmoothTime(smoothTime);
}

VELA_API(int32_t) VELA_GetInPosWidth(AxisHandle axis, double* width) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis, width))
        return refused;
    return fromHandle(axis)->GetInPosWidth(width);
}

VELA_API(int32_t) VELA_GetSwLimitPos(AxisHandle axis, double* upper, double* lower) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis, upper, lower))
        return refused;
    return fromHandle(axis)->GetSwLimitPos(upper, lower);
}

VELA_API(int32_t) VELA_SetVel(AxisHandle axis, double vel) {
    const CallLock lock(axis);
    if (const int32_t refused = frameABFinite(axis, vel))
        return refused;
    return fromHandle(axis)->SetVel(linkOf(axis), vel);
}

VELA_API(int32_t) VELA_SetAcc(AxisHandle axis, double acc) {
    const CallLock lock(axis);
    if (const int32_t refused = frameABFinite(axis, acc))
        return refused;
    return fromHandle(axis)->SetAcc(linkOf(axis), acc);
}

VELA_API(int32_t) VELA_SetDec(AxisHandle axis, double dec) {
    const CallLock lock(axis);
    if (const int32_t refused = frameABFinite(axis, dec))
        return refused;
    return fromHandle(axis)->SetDec(linkOf(axis), dec);
}

VELA_API(int32_t) VELA_SetDecKill(AxisHandle axis, double decKill) {
    const CallLock lock(axis);
    if (const int32_t refused = frameABFinite(axis, decKill))
        return refused;
    return fromHandle(axis)->SetDecKill(linkOf(axis), decKill);
}

VELA_API(int32_t) VELA_SetSmoothTime(AxisHandle axis, int32_t smoothTime) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis))
        return refused;
    return fromHandle(axis)->SetSmoothTime(linkOf(axis), smoothTime);
}

VELA_API(int32_t) VELA_SetInPosWidth(AxisHandle axis, double width) {
    const CallLock lock(axis);
    if (const int32_t refused = frameABFinite(axis, width))
        return refused;
    return fromHandle(axis)->SetInPosWidth(linkOf(axis), width);
}

VELA_API(int32_t) VELA_SetSwLimitPos(AxisHandle axis, double upper, double lower) {
    const CallLock lock(axis);
    if (const int32_t refused = frameABFinite(axis, upper, lower))
        return refused;
    return fromHandle(axis)->SetSwLimitPos(linkOf(axis), upper, lower);
}

VELA_API(int32_t) VELA_EnableSwLimit(AxisHandle axis) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis))
        return refused;
    return fromHandle(axis)->SetSwLimitEnabled(linkOf(axis), true);
}

VELA_API(int32_t) VELA_DisableSwLimit(AxisHandle axis) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis))
        return refused;
    return fromHandle(axis)->SetSwLimitEnabled(linkOf(axis), false);
}
