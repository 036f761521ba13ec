#include "view/view_snapshot.h"

#include <chrono>
#include <cmath>
#include <map>
#include <mutex>

#include "drive/drive_faults.h"
#include "drive/drive_inputs.h"
#include "drive/model_profiles.h"
#include "bus/network.h"
#include "vela/platform.h"

namespace vela::sim {
namespace {

// A simulated travel this wide is the drive's default: no end to draw.
constexpr double kUnboundedTravel = 1e9;

std::vector<std::string> pointNames(std::string_view prefix, int count) {
    std::vector<std::string> names;
    for (int point = 1; point <= count; ++point)
        names.push_back(std::string(prefix) + std::to_string(point));
    return names;
}

// The network file takes only models that have a row; should a slave carry
// another, it is drawn as the first row's model rather than not at all.
const ModelInfo& modelRowOf(std::string_view model) {
    const ModelInfo* info = findModel(model);
    return info != nullptr ? *info : models().front();
}

std::shared_ptr<const ModelPoints> pointsOf(const ModelInfo& info) {
    auto points = std::make_shared<ModelPoints>();
    points->drive = info.axis;
    points->inputPrefix = info.io.inputPrefix;
    points->inputNames = pointNames(info.io.inputPrefix, info.io.inputs);
    points->outputNames = pointNames(info.io.outputPrefix, info.io.outputs);
    points->hasAlarms = info.errors == ErrorTable::Alarms;
    points->m3Names = info.family == DriveFamily::M3;
    points->activeLowEnable = info.activeLowEnable;
    if (points->hasAlarms) {
        for (std::string_view alarm : alarmStates())
            points->faultChoices.emplace_back(alarm);
    } else {
        for (const DriveFault& fault : driveFaults())
            if ((fault.models & info.bit) != 0)
                points->faultChoices.emplace_back(fault.state);
    }
    return points;
}

std::shared_ptr<const Layout> layoutOf(const Devices* devices) {
    auto layout = std::make_shared<Layout>();
    layout->devices = devices;
    if (devices == nullptr)
        return layout;
    std::map<std::string, std::shared_ptr<const ModelPoints>, std::less<>> models;
    for (const auto& slave : devices->slaves) {
        auto& points = models[slave->model];
        if (!points)
            points = pointsOf(modelRowOf(slave->model));
        layout->slaves.push_back(SlaveLayout{slave->position, slave->name, slave->model, points});
    }
    return layout;
}

// Whether `layout` still describes `devices`: the same devices, slaves and names.
bool describes(const Layout& layout, const Devices* devices) {
    if (layout.devices != devices)
        return false;
    if (devices == nullptr)
        return true;
    if (layout.slaves.size() != devices->slaves.size())
        return false;
    for (size_t i = 0; i < layout.slaves.size(); ++i)
        if (layout.slaves[i].name != devices->slaves[i]->name || layout.slaves[i].model != devices->slaves[i]->model)
            return false;
    return true;
}

// The variables and lamp states a drive shows, by their index in a probe.
enum Var : size_t {
    kServoEnable,  // M3
    kEnableInput,  // K5 family: the enable input's state id and the inversion word
    kInversion,
    kPosition,
    kVelocity,
    kTarget,
    kRotaryType,
    kCountsPerTurn,  // K5 family
    kScrewPitch,
    kGearRatio,
    kCountsPerRev,  // M3
    kCountsPerMm,
    kSwLimitsOn,  // K5 family
    kSwLimitLower,
    kSwLimitUpper,
    kTravelMin,
    kTravelMax,
    kVarCount
};
constexpr std::array<std::string_view, kVarCount> kVarNames{"X_en",
                                                            kEnableInputId,
                                                            kInputInversion,
                                                            "X_enc_pos",
                                                            "X_vel_fbf",
                                                            "X_trg",
                                                            "X_rotaryType",
                                                            "X_cntperunit",
                                                            "X_pitchScrew",
                                                            "X_gearRatyio",
                                                            "X_display_perrev",
                                                            "X_display_permm",
                                                            "X_sw_pos_prot_en",
                                                            "X_sw1_pos",
                                                            "X_sw2_pos",
                                                            "sim_travel_min",
                                                            "sim_travel_max"};

enum Lamp : size_t { kReady, kHomed, kMoving, kLimitNegative, kLimitPositive, kLampCount };
constexpr std::array<std::string_view, kLampCount> kK5Lamps{"X_ready", "X_homed", "X_run", "X_LL", "X_RL"};
constexpr std::array<std::string_view, kLampCount> kM3Lamps{"S_RDY", "X_homed", "X_run", "N_OT", "P_OT"};

bool probeHolds(const SlaveProbe& probe, const Slave& slave) {
    return probe.slave == &slave && probe.varCount == slave.vars.size() && probe.stateCount == slave.states.size() &&
           probe.removals == slave.removals;
}

SlaveProbe probeOf(const Slave& slave, const SlaveLayout& layout) {
    SlaveProbe probe;
    probe.slave = &slave;
    probe.varCount = slave.vars.size();
    probe.stateCount = slave.states.size();
    probe.removals = slave.removals;
    const auto var = [&slave](std::string_view name) {
        const auto found = slave.vars.find(name);
        return found == slave.vars.end() ? nullptr : &found->second;
    };
    const auto state = [&slave](std::string_view name) {
        const auto found = slave.states.find(name);
        return found == slave.states.end() ? nullptr : &found->second;
    };
    const ModelPoints& points = *layout.points;
    if (points.drive) {
        for (const std::string_view name : kVarNames)
            probe.vars.push_back(var(name));
        for (const std::string_view name : points.m3Names ? kM3Lamps : kK5Lamps)
            probe.states.push_back(state(name));
    }
    for (const auto* names : {&points.inputNames, &points.outputNames, &points.faultChoices})
        for (const std::string& name : *names)
            probe.states.push_back(state(name));
    return probe;
}

// Reads what a probe found: as Slave::var and Slave::state read.
double valueOf(const SlaveProbe& probe, Var var, double fallback = 0.0) {
    const std::vector<double>* values = probe.vars[var];
    return values == nullptr || values->empty() ? fallback : values->front();
}
int32_t stateOf(const SlaveProbe& probe, size_t index) {
    return probe.states[index] == nullptr ? 0 : *probe.states[index];
}

AxisUnit unitOf(const SlaveProbe& probe, bool m3) {
    AxisUnit unit;
    unit.rotary = valueOf(probe, kRotaryType, 1.0) != 0.0;
    if (m3) {
        unit.countsPerUnit = unit.rotary ? valueOf(probe, kCountsPerRev) / 360.0 : valueOf(probe, kCountsPerMm);
    } else {
        // Counts per motor turn; a linear axis moves the screw's pitch (mm) per turn of the gear's output.
        const double perTurn = valueOf(probe, kCountsPerTurn);
        const double pitch = valueOf(probe, kScrewPitch);
        const double gear = valueOf(probe, kGearRatio, 1.0);
        unit.countsPerUnit = unit.rotary ? perTurn / 360.0 : (pitch > 0.0 ? perTurn * gear / pitch : 0.0);
    }
    if (!std::isfinite(unit.countsPerUnit) || unit.countsPerUnit <= 0.0)
        unit.countsPerUnit = 0.0;
    return unit;
}

// The axis as the drive's own states and variables show it; the names differ between M3 and the K5 family.
AxisView axisOf(const SlaveProbe& probe, const SlaveLayout& layout) {
    const bool m3 = layout.points->m3Names;
    AxisView axis;
    if (m3) {
        axis.servo = valueOf(probe, kServoEnable) != 0.0;
    } else {
        // The enable input is on when its inversion bit is set (off on a K5R), as inversionBitSet reads it.
        const std::optional<uint32_t> bit = inputBit(valueOf(probe, kEnableInput));
        const bool inverted = bit && (driveWord(valueOf(probe, kInversion)) >> *bit & 1u) != 0;
        axis.servo = inverted != layout.points->activeLowEnable;
    }
    axis.ready = stateOf(probe, kReady) != 0;
    axis.homed = stateOf(probe, kHomed) != 0;
    axis.moving = stateOf(probe, kMoving) != 0;
    axis.limitNegative = stateOf(probe, kLimitNegative) != 0;
    axis.limitPositive = stateOf(probe, kLimitPositive) != 0;
    axis.position = valueOf(probe, kPosition);
    axis.velocity = valueOf(probe, kVelocity);
    axis.target = valueOf(probe, kTarget);
    axis.unit = unitOf(probe, m3);
    if (!m3 && valueOf(probe, kSwLimitsOn) != 0.0) {
        axis.travelMin = valueOf(probe, kSwLimitLower);
        axis.travelMax = valueOf(probe, kSwLimitUpper);
    } else {
        const double low = valueOf(probe, kTravelMin, -kUnboundedTravel);
        const double high = valueOf(probe, kTravelMax, kUnboundedTravel);
        if (low > -kUnboundedTravel)
            axis.travelMin = low;
        if (high < kUnboundedTravel)
            axis.travelMax = high;
    }
    return axis;
}

// The drive's own code and text of an active fault, as BusGetErrorCode and BusGetErrorText give them.
FaultView faultOf(const Slave& slave, std::string_view state) {
    FaultView fault;
    fault.name = std::string(state);
    // The first behaviour that returns a code wins, so their order matters; if none does, the code
    // stays 0.
    for (const auto& behaviour : slave.behaviours) {
        if (const std::optional<uint32_t> code = behaviour->errorCode(slave, state)) {
            fault.code = *code;
            break;
        }
    }
    // The text is looked up by code, not by state name, so this must follow the loop above; a
    // different behaviour may supply it.
    for (const auto& behaviour : slave.behaviours) {
        if (std::optional<std::string> text = behaviour->errorText(slave, fault.code)) {
            fault.text = std::move(*text);
            break;
        }
    }
    return fault;
}

SlaveView viewOf(const Slave& slave, const SlaveProbe& probe, const SlaveLayout& layout) {
    SlaveView view;
    view.answers = slave.answers;
    const ModelPoints& points = *layout.points;
    size_t index = 0;
    if (points.drive) {
        view.axis = axisOf(probe, layout);
        index = kLampCount;
    }
    view.inputs.reserve(points.inputNames.size());
    for (size_t i = 0; i < points.inputNames.size(); ++i)
        view.inputs.push_back(stateOf(probe, index++));
    view.outputs.reserve(points.outputNames.size());
    for (size_t i = 0; i < points.outputNames.size(); ++i)
        view.outputs.push_back(stateOf(probe, index++));
    for (const std::string& choice : points.faultChoices)
        if (stateOf(probe, index++) != 0)
            view.faults.push_back(faultOf(slave, choice));
    return view;
}

nlohmann::json eventJson(const NetworkEvent& event) {
    nlohmann::json json{{"at_ms", event.atMs}, {"action", actionName(event.action)}, {"name", event.name}};
    // The slave and log_text keys are left out when the event has none.
    if (event.slave)
        json["slave"] = *event.slave;
    json["value"] = event.value;
    if (event.logText)
        json["log_text"] = *event.logText;
    return json;
}

nlohmann::json optionalNumber(const std::optional<double>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

}  // namespace

// In turns of this many slaves, each under the lock on its own: a bus call waits
// for one turn at most, not for the whole network.
constexpr size_t kSlavesPerTurn = 100;

Snapshot takeSnapshot(Simulator& sim, SnapshotMemory& memory) {
    Snapshot snapshot;
    snapshot.virtualClock = platform::isVirtualClock();
    std::shared_ptr<Devices> devices;
    for (size_t next = 0;;) {
        std::lock_guard<std::mutex> lock(sim.mutex);
        const auto locked = std::chrono::steady_clock::now();
        const std::shared_ptr<Devices> current = sim.network ? sim.network->devices : sim.lastDevices;
        // Devices built anew between two turns: the snapshot begins again on them.
        if (next == 0 || current != devices) {
            devices = current;
            next = 0;
            snapshot.slaves.clear();
            if (!memory.layout || memory.devices != devices || !describes(*memory.layout, devices.get())) {
                memory.devices = devices;
                memory.layout = layoutOf(devices.get());
                memory.probes.assign(memory.layout->slaves.size(), SlaveProbe{});
            }
            snapshot.layout = memory.layout;
            snapshot.slaves.reserve(memory.layout->slaves.size());
        }
        const size_t count = devices ? devices->slaves.size() : 0;
        const size_t end = std::min(count, next + kSlavesPerTurn);
        for (; next < end; ++next) {
            const Slave& slave = *devices->slaves[next];
            const SlaveLayout& layout = memory.layout->slaves[next];
            if (!probeHolds(memory.probes[next], slave))
                memory.probes[next] = probeOf(slave, layout);
            snapshot.slaves.push_back(viewOf(slave, memory.probes[next], layout));
        }
        // The last turn takes what belongs to the network as a whole, at its last call.
        const bool last = next == count;
        if (last) {
            snapshot.nowMs = platform::nowMs();
            snapshot.networkOpen = sim.network != nullptr;
            snapshot.recent = sim.log.recent();
            snapshot.lastCallMs = snapshot.recent.empty() ? 0.0 : snapshot.recent.back().tMs;
            snapshot.pendingActions = sim.viewActions.pendingCount();
            if (devices) {
                snapshot.linkUp = devices->linkUp;
                snapshot.file = devices->path;
                snapshot.applied = sim.viewActions.applied();
            }
        }
        const double heldMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - locked).count();
        snapshot.copyMs = std::max(snapshot.copyMs, heldMs);
        if (last)
            return snapshot;
    }
}

Identities takeIdentities(Simulator& sim) {
    Identities identities;
    std::lock_guard<std::mutex> lock(sim.mutex);
    const std::shared_ptr<Devices> devices = sim.network ? sim.network->devices : sim.lastDevices;
    identities.networkOpen = sim.network != nullptr;
    if (devices)
        for (const auto& slave : devices->slaves)
            identities.slaves.push_back({slave->name, slave->model});
    identities.applied = sim.viewActions.applied();
    return identities;
}

nlohmann::json slaveJson(const SlaveLayout& layout, const SlaveView& slave) {
    nlohmann::json json{{"position", layout.position},
                        {"name", layout.name},
                        {"model", layout.model},
                        {"answers", slave.answers},
                        {"input_prefix", layout.points->inputPrefix},
                        {"inputs", slave.inputs},
                        {"outputs", slave.outputs},
                        {"fault_choices", layout.points->faultChoices},
                        {"has_alarms", layout.points->hasAlarms},
                        {"axis", nullptr}};
    json["faults"] = nlohmann::json::array();
    for (const FaultView& fault : slave.faults)
        json["faults"].push_back({{"name", fault.name}, {"code", fault.code}, {"text", fault.text}});
    if (slave.axis) {
        const AxisView& axis = *slave.axis;
        json["axis"] = {{"servo", axis.servo},
                        {"ready", axis.ready},
                        {"homed", axis.homed},
                        {"moving", axis.moving},
                        {"error", !slave.faults.empty()},
                        {"limit_negative", axis.limitNegative},
                        {"limit_positive", axis.limitPositive},
                        {"position", axis.position},
                        {"velocity", axis.velocity},
                        {"target", axis.target},
                        {"rotary", axis.unit.rotary},
                        {"counts_per_unit", axis.unit.countsPerUnit},
                        {"travel_min", optionalNumber(axis.travelMin)},
                        {"travel_max", optionalNumber(axis.travelMax)}};
    }
    return json;
}

nlohmann::json headJson(const Snapshot& snapshot) {
    nlohmann::json trace = nlohmann::json::array();
    for (const CallRecord& call : snapshot.recent)
        trace.push_back(traceLine(call));
    nlohmann::json actions = nlohmann::json::array();
    for (const NetworkEvent& event : snapshot.applied)
        actions.push_back(eventJson(event));
    return {{"now_ms", snapshot.nowMs},
            {"last_call_ms", snapshot.lastCallMs},
            {"virtual_clock", snapshot.virtualClock},
            {"network_open", snapshot.networkOpen},
            {"link_up", snapshot.linkUp},
            {"file", snapshot.file},
            {"trace", std::move(trace)},
            {"actions", std::move(actions)},
            {"pending_actions", snapshot.pendingActions},
            {"copy_ms", snapshot.copyMs}};
}

}  // namespace vela::sim
