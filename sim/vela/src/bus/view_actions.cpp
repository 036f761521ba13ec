#include "bus/view_actions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "bus/event_actions.h"
#include "bus/network.h"

namespace vela::sim {
namespace {

// The event time after the origin that a network file replays at this very call
// and at this very time: the file's events act at origin + at_ms, so the time
// is the one whose sum with the origin gives nowMs to the last bit (a
// difference of doubles may be an ulp off). Where no such time exists, the
// latest before it, still after the call before on the virtual clock (calls lie
// at least 0.1 ms apart).
double replayTime(double originMs, double nowMs) {
    constexpr int kUlps = 4;
    const double difference = nowMs - originMs;
    double latest = 0.0;
    double candidate = difference;
    for (int step = 0; step < kUlps; ++step)
        candidate = std::nextafter(candidate, std::numeric_limits<double>::infinity());
    for (int step = 0; step <= 2 * kUlps; ++step) {
        if (originMs + candidate == nowMs)
            return std::max(candidate, 0.0);
        if (originMs + candidate < nowMs)
            latest = std::max(latest, candidate);
        candidate = std::nextafter(candidate, -std::numeric_limits<double>::infinity());
    }
    return latest;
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
