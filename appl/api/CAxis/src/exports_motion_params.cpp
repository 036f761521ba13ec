// Exported motion parameters. Setters (frame A) leave the connection check to
// their operation; getters and the software-limit switch (frame B) make it here.
// A null out-pointer is a bad argument (6), checked right after the handle.
#include "axis_object.h"
#include "frame.h"

using namespace vela;

namespace {

// Frame B for a getter of one record field: the field is copied, the drive not touched.
template <typename Value>
int32_t getField(AxisHandle axis, Value* out, Value CAxis::*field) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    if (out == nullptr)
        return VELA_ERR_BAD_ARGUMENT;
    if (!isConnected())
        return VELA_ERR_NOT_CONNECTED;
    *out = fromHandle(axis)->*field;
    return VELA_OK;
}

}  // namespace

VELA_API(int32_t) VELA_InitialAxis(AxisHandle axis, double vel, double acc, double dec, double decKill,
                                   int32_t smoothTime, double inPosWidth, double swLimitUpper,
                                   double swLimitLower) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    return fromHandle(axis)->InitialAxis(vel, acc, dec, decKill, smoothTime, inPosWidth, swLimitUpper,
                                         swLimitLower);
}

VELA_API(int32_t) VELA_GetVel(AxisHandle axis, double* vel) { return getField(axis, vel, &CAxis::vel); }

VELA_API(int32_t) VELA_GetAcc(AxisHandle axis, double* acc) { return getField(axis, acc, &CAxis::acc); }

VELA_API(int32_t) VELA_GetDec(AxisHandle axis, double* dec) { return getField(axis, dec, &CAxis::dec); }

VELA_API(int32_t) VELA_GetDecKill(AxisHandle axis, double* decKill) {
    return getField(axis, decKill, &CAxis::decKill);
}

VELA_API(int32_t) VELA_GetSmoothTime(AxisHandle axis, int32_t* smoothTime) {
    return getField(axis, smoothTime, &CAxis::smoothTime);
}

VELA_API(int32_t) VELA_GetInPosWidth(AxisHandle axis, double* width) {
    return getField(axis, width, &CAxis::inPosWidth);
}

VELA_API(int32_t) VELA_GetSwLimitPos(AxisHandle axis, double* upper, double* lower) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    if (upper == nullptr || lower == nullptr)
        return VELA_ERR_BAD_ARGUMENT;
    if (!isConnected())
        return VELA_ERR_NOT_CONNECTED;
    return fromHandle(axis)->GetSwLimitPos(upper, lower);
}

VELA_API(int32_t) VELA_SetVel(AxisHandle axis, double vel) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    return fromHandle(axis)->SetVel(vel);
}

VELA_API(int32_t) VELA_SetAcc(AxisHandle axis, double acc) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    return fromHandle(axis)->SetAcc(acc);
}

VELA_API(int32_t) VELA_SetDec(AxisHandle axis, double dec) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    return fromHandle(axis)->SetDec(dec);
}

VELA_API(int32_t) VELA_SetDecKill(AxisHandle axis, double decKill) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    return fromHandle(axis)->SetDecKill(decKill);
}

VELA_API(int32_t) VELA_SetSmoothTime(AxisHandle axis, int32_t smoothTime) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    return fromHandle(axis)->SetSmoothTime(smoothTime);
}

VELA_API(int32_t) VELA_SetInPosWidth(AxisHandle axis, double width) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    return fromHandle(axis)->SetInPosWidth(width);
}

VELA_API(int32_t) VELA_SetSwLimitPos(AxisHandle axis, double upper, double lower) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    return fromHandle(axis)->SetSwLimitPos(upper, lower);
}

VELA_API(int32_t) VELA_EnableSwLimit(AxisHandle axis) {
    if (const int32_t refused = checkAxisAndConnection(axis))
        return refused;
    return fromHandle(axis)->SetSwLimitEnabled(true);
}

VELA_API(int32_t) VELA_DisableSwLimit(AxisHandle axis) {
    if (const int32_t refused = checkAxisAndConnection(axis))
        return refused;
    return fromHandle(axis)->SetSwLimitEnabled(false);
}
