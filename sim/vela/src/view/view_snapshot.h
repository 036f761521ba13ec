// What the live view shows, copied from the simulator under its lock, and its
// JSON form, made after the lock is released.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "trace/call_log.h"
#include "scenario/network_events.h"

namespace vela::sim {

struct Simulator;

struct AxisView {
    bool servo = false;
    bool ready = false;
    bool homed = false;
    bool moving = false;
    bool limitNegative = false;
    bool limitPositive = false;
    double position = 0.0;  // counts
    double velocity = 0.0;  // counts per second (K5 family) or as the drive reports it
    double target = 0.0;
};

struct FaultView {
    std::string name;
    uint32_t code = 0;
    std::string text;
};

struct SlaveView {
    uint32_t position = 0;
    std::string name;
    std::string model;
    bool answers = true;
    std::optional<AxisView> axis;  // none for the I/O module
    std::string inputPrefix;       // "I" on drives, "EI" on the module
    std::vector<int32_t> inputs;   // inputs 1.. in order
    std::vector<int32_t> outputs;
    std::vector<FaultView> faults;          // active faults or alarms
    std::vector<std::string> faultChoices;  // what raise_fault may name
    bool hasAlarms = false;                 // M3: raise_alarm with a log text
};

struct Snapshot {
    double nowMs = 0.0;
    double lastCallMs = 0.0;
    bool virtualClock = false;
    bool networkOpen = false;
    bool linkUp = false;
    std::string file;
    double originMs = 0.0;
    std::vector<SlaveView> slaves;
    std::vector<CallRecord> recent;
    std::vector<NetworkEvent> applied;
    size_t pendingActions = 0;
};

// Copies the devices last built (open or kept after a close) as they stood at
// the last bus call: the view never moves a drive on by itself, so what the
// program sees is not changed by watching it. Takes the simulator's lock.
Snapshot takeSnapshot(Simulator& sim);

// The slaves as an event may name them, for checking an action.
std::vector<SlaveIdentity> slaveIdentities(const Snapshot& snapshot);

nlohmann::json toJson(const Snapshot& snapshot);

}  // namespace vela::sim
