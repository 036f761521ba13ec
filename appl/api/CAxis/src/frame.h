// Pieces of the call frames of the exported functions.
//
// Each export checks, in the order its frame fixes, then calls one operation.
// The checks are written out in each export so the order is visible there;
// these helpers only name them.
#pragma once

#include <cstdint>

#include "axis_object.h"
#include "process_state.h"
#include "vela/axis.h"

namespace vela {

// Frame B: a null handle gives 1, a connection state other than 1 gives 10, else 0.
inline int32_t checkAxisAndConnection(AxisHandle axis) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    if (!isConnected())
        return VELA_ERR_NOT_CONNECTED;
    return VELA_OK;
}

// No exception may cross the C interface. The operations allocate almost nothing;
// where one can fail to allocate, the export reports `onFailure`.
template <typename Operation>
int32_t withoutExceptions(int32_t onFailure, Operation&& operation) noexcept {
    try {
        return operation();
    } catch (...) {
        return onFailure;
    }
}

}  // namespace vela
