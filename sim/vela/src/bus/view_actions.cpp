#include "bus/view_actions.h"

#include <algorithm>
#include <cmath>

#include "bus/event_actions.h"
#include "bus/network.h"

namespace vela::sim {
namespace {

// The event time, in whole microseconds after the origin, that a network file
// replays at this very call: never after nowMs (it would wait for the next
// call), and on the virtual clock, where calls lie at least 0.1 ms apart, never
// at or before the call before it. Whole microseconds print short and read back
// as the same number.
double replayTime(double originMs, double nowMs) {
    double microseconds = std::floor((nowMs - originMs) * 1000.0);
    while (microseconds > 0.0 && originMs + microseconds / 1000.0 > nowMs)
        microseconds -= 1.0;
    return std::max(microseconds, 0.0) / 1000.0;
}

}  // namespace

void ViewActions::applyAll(Simulator& sim, double nowMs) {
    std::vector<NetworkEvent> actions = std::move(queued_);
    queued_.clear();
    if (!sim.lastDevices)
        return;
    if (story_ != sim.lastDevices) {
        story_ = sim.lastDevices;
        applied_.clear();
    }
    for (NetworkEvent& action : actions) {
        applyEvent(sim, *sim.lastDevices, action, nowMs);
        action.atMs = replayTime(sim.lastDevices->events.originMs(), nowMs);
        applied_.push_back(std::move(action));
    }
}

}  // namespace vela::sim
