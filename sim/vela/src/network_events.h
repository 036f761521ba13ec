// Timed events of a network: what the network file's [[event]] tables (and the
// control interface) make happen to the devices at a given time, so a run can
// rehearse a drive alarm, a pulled cable or a limit switch during operation.
//
// The simulator has no thread of its own: events take effect, in time order, at
// the first bus call at or after their time, before that call is served. Each
// one is traced as its own line ("op":"event").
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vela::sim {

struct Simulator;
struct Devices;

enum class EventAction { RaiseFault, RaiseAlarm, ClearFaults, Link, Answers, SetVar, SetState, HitLimit };

// The key of the action, as the network file and the trace write it ("raise_alarm").
std::string_view actionName(EventAction action);

struct NetworkEvent {
    double atMs = 0.0;              // after the open that built the devices
    std::optional<uint32_t> slave;  // position; none for the link
    EventAction action = EventAction::ClearFaults;
    std::string name;                    // fault or alarm, variable or state
    std::optional<std::string> logText;  // raise_alarm
    std::vector<double> values;          // set_var
    // set_state: the state's value; link and answers: 1 up / true, 0 down / false;
    // hit_limit: 1 positive side, 0 negative side.
    int32_t value = 0;
};

// The events of one set of devices, in the order they take effect.
class EventSchedule {
public:
    // The clock time from which the events count (the open that built the devices).
    void start(double originMs) { originMs_ = originMs; }
    double originMs() const { return originMs_; }

    // Adds an event; among events of the same time it comes after those already added.
    void add(NetworkEvent event);
    // The next event due at nowMs, taken off the schedule, or nullopt.
    std::optional<NetworkEvent> takeDue(double nowMs);

private:
    double originMs_ = 0.0;
    std::vector<NetworkEvent> events_;  // by time, stable
    size_t next_ = 0;                   // the first one still to take effect
};

// A slave as an event may name it: by its name or its position.
struct SlaveIdentity {
    std::string name;
    std::string model;
};

struct EventsRead {
    std::vector<NetworkEvent> events;
    std::string error;  // "where:line: key: what"; the events are then empty
};

// One event written as the keys of an [[event]] table ("at_ms = 8000\nslave = \"Y\"\n
// raise_alarm = \"AL024\""), for the control interface; `where` names it in messages.
EventsRead readEventText(const std::string& text, const std::vector<SlaveIdentity>& slaves, const std::string& where);

// Applies one event to `devices` at nowMs and traces it as an event line.
// Called under the simulator's lock.
void applyEvent(Simulator& sim, Devices& devices, const NetworkEvent& event, double nowMs);

// Applies the events of the last built devices that are due at nowMs, in order,
// and traces each. Called under the simulator's lock at the start of every bus call.
void applyDueEvents(Simulator& sim, double nowMs);

}  // namespace vela::sim
