// Creation and destruction of axis objects.
#pragma once

#include <cstdint>

#include "axis_object.h"

namespace vela {

// A new axis of the model's class, registered for the next connect when not
// connected; null for a null or too long name, an unknown model, or no memory.
CAxis* createAxis(const char* name, int32_t unitType, int32_t model, int32_t rootFolder);
void destroyAxis(CAxis* axis);

}  // namespace vela
