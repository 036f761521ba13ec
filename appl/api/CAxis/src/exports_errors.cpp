// Exported error queries (frame E): the handle is checked here, everything else
// by the axis's own error operation, which differs by model.
#include "axis_object.h"

using namespace vela;

VELA_API(int32_t) VELA_IsError(AxisHandle axis, VelaFlag* error) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    return fromHandle(axis)->IsError(error);
}

VELA_API(int32_t) VELA_GetErrorData(AxisHandle axis, int32_t* bits) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    return fromHandle(axis)->GetErrorData(bits);
}

VELA_API(int32_t) VELA_GetErrorDataArray(AxisHandle axis, uint32_t* words) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    return fromHandle(axis)->GetErrorDataArray(words);
}

VELA_API(int32_t) VELA_GetErrorMessage(AxisHandle axis, char* text) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    if (text == nullptr)
        return VELA_ERR_BAD_ARGUMENT;
    return fromHandle(axis)->GetErrorMessage(text);
}
