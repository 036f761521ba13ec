// The actions of the live view: queued by the view's thread, applied by the
// next bus call where the timed events are applied, and kept with the time
// they took effect so the session can be written down as [[event]] tables.
#pragma once

#include <memory>
#include <vector>

#include "scenario/network_events.h"

namespace vela::sim {

struct Devices;
struct Simulator;

class ViewActions {
public:
    // Both run under the simulator's lock.
    void queue(NetworkEvent event) { queued_.push_back(std::move(event)); }
    // Applies what was queued to the last built devices, in order; nothing when
    // nothing is queued, which is every call when no view runs.
    void applyQueued(Simulator& sim, double nowMs) {
        if (!queued_.empty())
            applyAll(sim, nowMs);
    }

    size_t pendingCount() const { return queued_.size(); }
    // The actions that took effect on the current devices, their at_ms counted
    // as the network file counts it (from the open that built the devices).
    const std::vector<NetworkEvent>& applied() const { return applied_; }

private:
    void applyAll(Simulator& sim, double nowMs);

    std::vector<NetworkEvent> queued_;
    std::vector<NetworkEvent> applied_;
    // The devices the applied actions happened to: a network built anew starts a new story.
    std::shared_ptr<Devices> story_;
};

}  // namespace vela::sim
