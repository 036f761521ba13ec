// The hardware limit switches of the simulated drives, as a timed event of the
// network throws one (the motion behaviour, drive_motion.cpp, acts on it).
#pragma once

#include "drive/slave.h"

namespace vela::sim {

enum class LimitSide { Negative, Positive };

// The drive's hardware limit input of `side` comes on (its limit state goes on
// at once): a motion towards that side stops at the stop deceleration, as at the
// end of travel, and that end of travel now lies where the axis comes to rest;
// moving back away from it releases the input. False for a slave without an axis.
bool hitLimitSwitch(Slave& slave, LimitSide side, double nowMs);

}  // namespace vela::sim
