// Exported digital inputs and outputs (frame A: the operation checks the connection).
#include "axis_object.h"

using namespace vela;

VELA_API(int32_t) VELA_GetInputStatus(AxisHandle axis, int32_t input, VelaFlag* on) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    if (on == nullptr)
        return VELA_ERR_BAD_ARGUMENT;
    return fromHandle(axis)->GetInputStatus(input, on);
}

VELA_API(int32_t) VELA_GetOutputStatus(AxisHandle axis, int32_t output, VelaFlag* on) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    if (on == nullptr)
        return VELA_ERR_BAD_ARGUMENT;
    return fromHandle(axis)->GetOutputStatus(output, on);
}

VELA_API(int32_t) VELA_SetOutput(AxisHandle axis, int32_t output) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    return fromHandle(axis)->SetOutput(output);
}

VELA_API(int32_t) VELA_ClearOutput(AxisHandle axis, int32_t output) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    return fromHandle(axis)->ClearOutput(output);
}

VELA_API(int32_t) VELA_ToggleOutput(AxisHandle axis, int32_t output) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    return fromHandle(axis)->ToggleOutput(output);
}
