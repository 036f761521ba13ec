// The position trigger of the simulated K5R and M3 drives.
//
// While the trigger is on, the drive counts the pulses it emits as the axis
// ("X_enc_pos") passes the programmed positions: K5R "PT.PulseCount", M3
// "X_PT_PulseCount". The count starts from 0 each time the trigger is switched on.
#pragma once

#include <vector>

#include "drive/model_profiles.h"

namespace vela::sim {

// Default variables for the model profiles: the trigger's parameters, tables and counter.
std::vector<DefaultVariable> triggerDefaultVariables();

}  // namespace vela::sim
