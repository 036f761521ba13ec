// Timed events: kept in time order per set of devices, taken off one by one as
// they fall due (the network carries them out, bus/event_actions.cpp).
#include "scenario/network_events.h"

#include <algorithm>
#include <functional>

namespace vela::sim {

void EventSchedule::add(NetworkEvent event) {
    entryCount_ += static_cast<size_t>(std::max<int64_t>(event.count, 1));
    queue_.push_back(Next{event.atMs, sources_.size()});
    std::push_heap(queue_.begin(), queue_.end(), std::greater<>());
    sources_.push_back(Source{std::move(event), 0});
}

std::optional<NetworkEvent> EventSchedule::takeDue(double nowMs) {
    if (queue_.empty() || originMs_ + queue_.front().atMs > nowMs)
        return std::nullopt;
    std::pop_heap(queue_.begin(), queue_.end(), std::greater<>());
    const Next due = queue_.back();
    queue_.pop_back();
    Source& source = sources_[due.source];
    NetworkEvent taken = source.event;
    taken.atMs = due.atMs;
    taken.count = 1;
    if (++source.taken < source.event.count) {
        queue_.push_back(
            Next{source.event.atMs + static_cast<double>(source.taken) * source.event.everyMs, due.source});
        std::push_heap(queue_.begin(), queue_.end(), std::greater<>());
    }
    return taken;
}

}  // namespace vela::sim
