// Digital inputs and outputs of the simulated devices.
//
// Servo drives have inputs "I1".."I12" and outputs "O1".."O5" as plain states.
// The RUNE I/O module has inputs "EI1".."EI32" and outputs "EO1".."EO32"; its
// output word "lumaBus_DO" carries output n as bit n - 1 and is mirrored into
// the "EO" states both ways.
#pragma once

#include <vector>

#include "drive/model_profiles.h"

namespace vela::sim {

// Default states for the model profiles: every input and output off.
std::vector<DefaultState> ioDefaultStates();

}  // namespace vela::sim
