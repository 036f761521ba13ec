// Carrying out timed events on the network: the first bus call at or after an
// event's time finds it due and applies it at its own time: the drive is brought
// up to that time first, and what the event causes happens there.
#include "bus/event_actions.h"

#include "bus/network.h"
#include "drive/drive_faults.h"
#include "drive/limit_switch.h"
#include "trace/call_log.h"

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
