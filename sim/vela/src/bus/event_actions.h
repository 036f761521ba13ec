// Carrying out the timed events of a network (scenario/network_events.h) on its devices.
#pragma once

#include "scenario/network_events.h"

namespace vela::sim {

struct Simulator;
struct Devices;

// Applies one event to `devices` at nowMs and traces it as an event line.
// Called under the simulator's lock.
void applyEvent(Simulator& sim, Devices& devices, const NetworkEvent& event, double nowMs);

// Applies the events of the last built devices that are due at nowMs, in order,
// each at its own time, and traces each. Called under the simulator's lock at the
// start of every bus call and control-interface access of a drive.
void applyDueEvents(Simulator& sim, double nowMs);

}  // namespace vela::sim
