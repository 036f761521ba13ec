// Timed events: kept in time order per set of devices and applied when the first
// bus call at or after their time finds them due, each at its own time: the drive
// is brought up to that time first, and what the event causes happens there.
#include "scenario/network_events.h"

#include <algorithm>
#include <functional>

#include "trace/call_log.h"
#include "drive/drive_faults.h"
#include "drive/limit_switch.h"
#include "bus/network.h"

namespace vela::sim {
namespace {

void bringUpToDate(Slave& slave, double nowMs) {
    for (auto& behaviour : slave.behaviours)
        behaviour->update(slave, nowMs);
}

// Does what the event says to the devices at nowMs; false when it could not act (no such slave).
bool apply(Devices& devices, const NetworkEvent& event, double nowMs, CallRecord& record) {
    if (event.action == EventAction::Link) {
        devices.linkUp = event.value != 0;
        record.state = event.value;
        return true;
    }
    if (!event.slave || *event.slave >= devices.slaves.size())
        return false;
    Slave& slave = *devices.slaves[*event.slave];
    bringUpToDate(slave, nowMs);
    switch (event.action) {
    case EventAction::RaiseFault: record.name = event.name; return raiseFault(slave, event.name, std::nullopt, nowMs);
    case EventAction::RaiseAlarm:
        record.name = event.name;
        record.text = event.logText;
        return raiseFault(slave, event.name, event.logText, nowMs);
    case EventAction::ClearFaults:
        for (auto& behaviour : slave.behaviours)
            behaviour->faultsCleared(slave, nowMs);
        return true;
    case EventAction::Answers:
        slave.answers = event.value != 0;
        record.state = event.value;
        return true;
    case EventAction::SetVar:
        record.name = event.name;
        if (event.values.size() == 1)
            record.value = event.values.front();
        else
            record.values = event.values;
        slave.vars.insert_or_assign(event.name, event.values);
        return true;
    case EventAction::SetState:
        record.name = event.name;
        record.state = event.value;
        slave.setState(event.name, event.value);
        settleAfterOutsideChange(slave, nowMs);
        return true;
    case EventAction::HitLimit:
        record.text = event.value != 0 ? "positive" : "negative";
        return hitLimitSwitch(slave, event.value != 0 ? LimitSide::Positive : LimitSide::Negative, nowMs);
    case EventAction::Link: break;
    }
    return false;
}

}  // namespace

std::string_view actionName(EventAction action) {
    switch (action) {
    case EventAction::RaiseFault: return "raise_fault";
    case EventAction::RaiseAlarm: return "raise_alarm";
    case EventAction::ClearFaults: return "clear_faults";
    case EventAction::Link: return "link";
    case EventAction::Answers: return "answers";
    case EventAction::SetVar: return "set_var";
    case EventAction::SetState: return "set_state";
    case EventAction::HitLimit: return "hit_limit";
    }
    return "";
}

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

void applyEvent(Simulator& sim, Devices& devices, const NetworkEvent& event, double nowMs) {
    CallRecord record;
    record.tMs = nowMs;
    record.op = "event";
    if (event.slave)
        record.slave = *event.slave;
    record.action = std::string(actionName(event.action));
    const bool applied = apply(devices, event, nowMs, record);
    record.result = applied ? 0 : -1;
    sim.log.addEvent(record);
}

void applyDueEvents(Simulator& sim, double nowMs) {
    if (!sim.lastDevices)
        return;
    Devices& devices = *sim.lastDevices;
    while (const std::optional<NetworkEvent> event = devices.events.takeDue(nowMs)) {
        const double atMs = devices.events.actingTimeMs(*event);
        devices.events.checked(atMs);
        applyEvent(sim, devices, *event, atMs);
    }
    devices.events.checked(nowMs);
}

}  // namespace vela::sim
