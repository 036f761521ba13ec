// Creation and destruction of axis objects.
#pragma once

#include <cstdint>

#include "axis_object.h"
#include "process_state.h"

namespace vela {

// A new axis of the model's class, registered for the next connect when not
// connected; null for a null or too long name, an unknown model, or no memory.
CAxis* createAxis(ProcessState& state, const char* name, int32_t unitType, int32_t model, int32_t rootFolder);
void destroyAxis(ProcessState& state, CAxis* axis);

}  // namespace vela
