// The call frames of the exported functions: the checks each export makes, in
// the order the interface fixes, before it calls its one operation.
//
//   A, B  null handle 1; not connected, or the axis not bound by the connect, 10;
//         a null pointer argument 6; a number argument that is not finite
//         (position, distance, velocity, acceleration, width, limit) 6.
//   C     as A, with the out value cleared first (where its pointer is not null),
//         so a refused read never leaves an old value behind.
//   D     the argument first (6), then as A.
//   E     null handle 1 (and, for the error text, a null buffer 6); the axis's
//         error operation of its model makes every other check.
//   F     functions without a handle: the operation makes its own checks.
//
// An export reads as one line of frame and one call, which hands the operation
// its axis and the link to its slave; no operation reads the process's state:
//
//   if (const int32_t refused = frameAB(axis, pos))
//       return refused;
//   return fromHandle(axis)->GetFeedbackPos(linkOf(axis), pos);
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "axis_object.h"
#include "process_state.h"
#include "vela/axis.h"

namespace vela {

// The way to an axis's slave, handed by the export to its operation: the open
// network and the slave the connect bound the axis to, or no network for an axis
// that no connect bound (the error operations of frame E answer that themselves).
inline SlaveLink linkOf(AxisHandle axis) {
    const CAxis& bound = *fromHandle(axis);
    return {isBound(bound) ? NetworkLink(process().networkHandle) : NetworkLink(0), bound.slaveIndex};
}

// Frames A and B.
template <typename... Pointers>
int32_t frameAB(AxisHandle axis, const Pointers*... pointers) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    if (!isBound(*fromHandle(axis)))
        return VELA_ERR_NOT_CONNECTED;
    if (((pointers == nullptr) || ...))
        return VELA_ERR_BAD_ARGUMENT;
    return VELA_OK;
}

// Frames A and B for an export that takes positions, distances, velocities,
// accelerations, widths or limits: NaN or an infinity would be written to the
// drive as a target or a rate it cannot follow, so it is refused before anything
// is sent.
template <typename... Numbers>
int32_t frameABFinite(AxisHandle axis, Numbers... numbers) {
    if (const int32_t refused = frameAB(axis))
        return refused;
    if (!(std::isfinite(numbers) && ...))
        return VELA_ERR_BAD_ARGUMENT;
    return VELA_OK;
}

// Frame C: `out` takes `cleared` after the handle check, before the connection check.
template <typename Value, typename... Pointers>
int32_t frameC(AxisHandle axis, Value* out, std::type_identity_t<Value> cleared, const Pointers*... pointers) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    if (out != nullptr)
        *out = cleared;
    return frameAB(axis, out, pointers...);
}

// Frame D: an argument the caller got wrong is refused before the handle is looked at.
inline int32_t frameD(bool argumentValid, AxisHandle axis) {
    if (!argumentValid)
        return VELA_ERR_BAD_ARGUMENT;
    return frameAB(axis);
}

// Frame E: the error operations of each model check the rest themselves, so that a
// model without the operation answers its constant before any other check.
template <typename... Pointers>
int32_t frameE(AxisHandle axis, const Pointers*... pointers) {
    if (axis == nullptr)
        return VELA_ERR_NO_AXIS;
    if (((pointers == nullptr) || ...))
        return VELA_ERR_BAD_ARGUMENT;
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
