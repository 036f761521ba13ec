// What the live view shows. Each tick the view copies the devices' raw state
// under the simulator's lock (a few numbers per slave, looked up by names made
// once per network) and builds the JSON after releasing it, one text per slave,
// so that a page is sent only the slaves that changed.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "trace/call_log.h"
#include "scenario/network_events.h"

namespace vela::sim {

struct Simulator;
struct Devices;
struct Slave;

// What every slave of a model has: its points and the faults it can be given.
struct ModelPoints {
    bool drive = false;       // an axis; else the I/O module
    std::string inputPrefix;  // "I" on drives, "EI" on the module
    std::vector<std::string> inputNames;
    std::vector<std::string> outputNames;
    std::vector<std::string> faultChoices;  // what raise_fault or raise_alarm may name
    bool hasAlarms = false;                 // M3: raise_alarm with a log text
    bool m3Names = false;                   // the drive's states and variables have the M3 names
    bool activeLowEnable = false;           // the servo is on with the enable input's inversion bit cleared
};

// What a slave is, which holds while its devices last: read once per network.
struct SlaveLayout {
    uint32_t position = 0;
    std::string name;
    std::string model;
    std::shared_ptr<const ModelPoints> points;  // shared by the slaves of its model
};

struct Layout {
    const Devices* devices = nullptr;  // the devices it was read from; compared, never followed
    std::vector<SlaveLayout> slaves;
};

// The motor setting as the drive keeps it: a rotary axis in degrees, a linear one in mm.
struct AxisUnit {
    bool rotary = true;
    double countsPerUnit = 0.0;  // 0: unknown, counts only
};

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
    AxisUnit unit;
    // The travel the drive allows (its software limits when on, else its simulated travel); none when unbounded.
    std::optional<double> travelMin;
    std::optional<double> travelMax;
};

struct FaultView {
    std::string name;
    uint32_t code = 0;
    std::string text;
};

struct SlaveView {
    bool answers = true;
    std::optional<AxisView> axis;  // none for the I/O module
    std::vector<int32_t> inputs;   // inputs 1.. in order
    std::vector<int32_t> outputs;
    std::vector<FaultView> faults;  // active faults or alarms
};

struct Snapshot {
    double nowMs = 0.0;
    double lastCallMs = 0.0;
    bool virtualClock = false;
    bool networkOpen = false;
    bool linkUp = false;
    std::string file;
    std::shared_ptr<const Layout> layout;  // never null
    std::vector<SlaveView> slaves;         // as the layout orders them
    std::vector<CallRecord> recent;
    std::vector<NetworkEvent> applied;
    size_t pendingActions = 0;
    double copyMs = 0.0;  // how long the copy held the simulator's lock
};

// Where a slave's shown values live in its store, found once and found again only
// when the store gained or lost a name, so that a copy reads them without a lookup.
struct SlaveProbe {
    const Slave* slave = nullptr;
    size_t varCount = 0;
    size_t stateCount = 0;
    uint64_t removals = 0;
    std::vector<const std::vector<double>*> vars;  // null: absent
    std::vector<const int32_t*> states;            // the lamps', inputs', outputs' and fault choices'
};

// What the copy keeps from one snapshot to the next: the layout and the probes.
struct SnapshotMemory {
    // Held, so that no other devices come at their address while the probes point into them.
    std::shared_ptr<const Devices> devices;
    std::shared_ptr<const Layout> layout;
    std::vector<SlaveProbe> probes;
};

// Copies the devices last built (open or kept after a close) as they stood at
// the last bus call: the view never moves a drive on by itself, so what the
// program sees is not changed by watching it. Takes the simulator's lock; the
// layout and probes of `memory` are kept while the devices are the same.
Snapshot takeSnapshot(Simulator& sim, SnapshotMemory& memory);

// The slaves as an event may name them, for checking an action, and the actions
// applied so far: copied under the simulator's lock, without the drives' states.
struct Identities {
    std::vector<SlaveIdentity> slaves;
    std::vector<NetworkEvent> applied;
    bool networkOpen = false;
};
Identities takeIdentities(Simulator& sim);

// The parts of a snapshot's JSON: each slave's on its own, so that texts can be compared.
nlohmann::json slaveJson(const SlaveLayout& layout, const SlaveView& slave);
// Everything but the slaves.
nlohmann::json headJson(const Snapshot& snapshot);

}  // namespace vela::sim
