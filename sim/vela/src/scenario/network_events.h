// Timed events of a network: what the network file's [[event]] tables (and the
// control interface) make happen to the devices at a given time, so a run can
// rehearse a drive alarm, a pulled cable or a limit switch during operation.
//
// The simulator has no thread of its own: the first bus call (or control-interface
// access) at or after an event's time finds it due and, before it is served, brings
// the drives to the event's own time and applies it there, in time order. A drive
// thus stops, faults or hits its limit at the event's time however seldom the
// application calls. Each event is traced as its own line ("op":"event") with its
// own time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vela::sim {

enum class EventAction { RaiseFault, RaiseAlarm, ClearFaults, Link, Answers, SetVar, SetState, HitLimit };

// The key of the action, as the network file and the trace write it ("raise_alarm");
// from the row of the action (network_file_events.cpp).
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
    // Repeats: `count` times in all, `everyMs` apart (kept as one entry, taken one by one).
    double everyMs = 0.0;
    int64_t count = 1;
};

// The events of one set of devices, in the order they take effect: by time, and
// events of the same time in the order they were added. A repeating event stays
// one entry that hands out its repeats in turn, so a file asking for many
// repeats opens at once.
class EventSchedule {
public:
    // The clock time from which the events count (the open that built the devices).
    void start(double originMs) { originMs_ = originMs; }
    double originMs() const { return originMs_; }

    // Adds an event (with its repeats); among events of the same time it comes after
    // those already added.
    void add(NetworkEvent event);
    // Every repeat of every event added, taken or not (what the bound on entries counts).
    size_t size() const { return entryCount_; }
    // The next event due at nowMs (a single repeat, its own time in atMs), taken off
    // the schedule, or nullopt.
    std::optional<NetworkEvent> takeDue(double nowMs);
    // The clock time at which an event taken now acts: its own, but never before the
    // drives were last brought up to date (an event added late acts at once).
    double actingTimeMs(const NetworkEvent& event) const { return std::max(originMs_ + event.atMs, checkedMs_); }
    // The drives were brought up to nowMs.
    void checked(double nowMs) { checkedMs_ = std::max(checkedMs_, nowMs); }

private:
    struct Source {
        NetworkEvent event;
        int64_t taken = 0;
    };
    // The next repeat of a source: its time and the order the source was added in.
    struct Next {
        double atMs;
        size_t source;
        bool operator>(const Next& other) const {
            return atMs != other.atMs ? atMs > other.atMs : source > other.source;
        }
    };

    double originMs_ = 0.0;
    double checkedMs_ = -std::numeric_limits<double>::infinity();
    std::vector<Source> sources_;  // in the order added
    std::vector<Next> queue_;      // a heap, soonest on top
    size_t entryCount_ = 0;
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

// The most entries the events of one network may expand to (repeats written out,
// one per variable or state): enough for any rehearsal, and a bound on the memory
// a small file can ask for.
constexpr size_t kMaxEventEntries = 1000000;

// One event written as the keys of an [[event]] table ("at_ms = 8000\nslave = \"Y\"\n
// raise_alarm = \"AL024\""), for the control interface; `where` names it in messages.
// `existing` entries are already on the network's schedule (they count towards the bound).
EventsRead readEventText(const std::string& text, const std::vector<SlaveIdentity>& slaves, const std::string& where,
                         size_t existing = 0);

}  // namespace vela::sim
