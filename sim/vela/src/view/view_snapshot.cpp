#include "view/view_snapshot.h"

#include <cmath>
#include <mutex>

#include "drive_faults.h"
#include "drive_inputs.h"
#include "model_profiles.h"
#include "network.h"
#include "vela/platform.h"

namespace vela::sim {
namespace {

constexpr int kDriveInputs = 12;
constexpr int kDriveOutputs = 5;
constexpr int kModulePoints = 32;
// A simulated travel this wide is the drive's default: no end to draw.
constexpr double kUnboundedTravel = 1e9;

std::vector<std::string> pointNames(const std::string& prefix, int count) {
    std::vector<std::string> names;
    for (int point = 1; point <= count; ++point)
        names.push_back(prefix + std::to_string(point));
    return names;
}

SlaveLayout layoutOf(const Slave& slave) {
    SlaveLayout layout;
    layout.position = slave.position;
    layout.name = slave.name;
    layout.model = slave.model;
    const bool module = slave.model == "RUNE";
    layout.drive = !module;
    layout.inputPrefix = module ? "EI" : "I";
    layout.inputNames = pointNames(layout.inputPrefix, module ? kModulePoints : kDriveInputs);
    layout.outputNames = pointNames(module ? "EO" : "O", module ? kModulePoints : kDriveOutputs);
    layout.hasAlarms = slave.model == "M3";
    const ModelInfo* info = findModel(slave.model);
    if (layout.hasAlarms) {
        for (std::string_view alarm : alarmStates())
            layout.faultChoices.emplace_back(alarm);
    } else if (info != nullptr) {
        for (const DriveFault& fault : driveFaults())
            if ((fault.models & info->bit) != 0)
                layout.faultChoices.emplace_back(fault.state);
    }
    return layout;
}

std::shared_ptr<const Layout> layoutOf(const Devices* devices) {
    auto layout = std::make_shared<Layout>();
    layout->devices = devices;
    if (devices != nullptr)
        for (const auto& slave : devices->slaves)
            layout->slaves.push_back(layoutOf(*slave));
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

AxisUnit unitOf(const Slave& slave, bool m3) {
    AxisUnit unit;
    unit.rotary = slave.var("X_rotaryType", 1.0) != 0.0;
    if (m3) {
        unit.countsPerUnit = unit.rotary ? slave.var("X_display_perrev") / 360.0 : slave.var("X_display_permm");
    } else {
        // Counts per motor turn; a linear axis moves the screw's pitch (mm) per turn of the gear's output.
        const double perTurn = slave.var("X_cntperunit");
        const double pitch = slave.var("X_pitchScrew");
        const double gear = slave.var("X_gearRatyio", 1.0);
        unit.countsPerUnit = unit.rotary ? perTurn / 360.0 : (pitch > 0.0 ? perTurn * gear / pitch : 0.0);
    }
    if (!std::isfinite(unit.countsPerUnit) || unit.countsPerUnit <= 0.0)
        unit.countsPerUnit = 0.0;
    return unit;
}

// The axis as the drive's own states and variables show it; the names differ between M3 and the K5 family.
AxisView axisOf(const Slave& slave) {
    const bool m3 = slave.model == "M3";
    AxisView axis;
    axis.servo = m3 ? slave.var("X_en") != 0.0 : inversionBitSet(slave, kEnableInputId) != (slave.model == "K5R");
    axis.ready = slave.state(m3 ? "S_RDY" : "X_ready") != 0;
    axis.homed = slave.state("X_homed") != 0;
    axis.moving = slave.state("X_run") != 0;
    axis.limitNegative = slave.state(m3 ? "N_OT" : "X_LL") != 0;
    axis.limitPositive = slave.state(m3 ? "P_OT" : "X_RL") != 0;
    axis.position = slave.var("X_enc_pos");
    axis.velocity = slave.var("X_vel_fbf");
    axis.target = slave.var("X_trg");
    axis.unit = unitOf(slave, m3);
    if (!m3 && slave.var("X_sw_pos_prot_en") != 0.0) {
        axis.travelMin = slave.var("X_sw1_pos");
        axis.travelMax = slave.var("X_sw2_pos");
    } else {
        const double low = slave.var("sim_travel_min", -kUnboundedTravel);
        const double high = slave.var("sim_travel_max", kUnboundedTravel);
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
    for (const auto& behaviour : slave.behaviours) {
        if (const std::optional<uint32_t> code = behaviour->errorCode(slave, state)) {
            fault.code = *code;
            break;
        }
    }
    for (const auto& behaviour : slave.behaviours) {
        if (std::optional<std::string> text = behaviour->errorText(slave, fault.code)) {
            fault.text = std::move(*text);
            break;
        }
    }
    return fault;
}

SlaveView viewOf(const Slave& slave, const SlaveLayout& layout) {
    SlaveView view;
    view.answers = slave.answers;
    if (layout.drive)
        view.axis = axisOf(slave);
    view.inputs.reserve(layout.inputNames.size());
    for (const std::string& name : layout.inputNames)
        view.inputs.push_back(slave.state(name));
    view.outputs.reserve(layout.outputNames.size());
    for (const std::string& name : layout.outputNames)
        view.outputs.push_back(slave.state(name));
    for (const std::string& choice : layout.faultChoices)
        if (slave.state(choice) != 0)
            view.faults.push_back(faultOf(slave, choice));
    return view;
}

nlohmann::json eventJson(const NetworkEvent& event) {
    nlohmann::json json{{"at_ms", event.atMs}, {"action", actionName(event.action)}, {"name", event.name}};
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

Snapshot takeSnapshot(Simulator& sim, const std::shared_ptr<const Layout>& previous) {
    Snapshot snapshot;
    snapshot.virtualClock = platform::isVirtualClock();
    std::lock_guard<std::mutex> lock(sim.mutex);
    snapshot.nowMs = platform::nowMs();
    snapshot.networkOpen = sim.network != nullptr;
    snapshot.recent = sim.log.recent();
    snapshot.lastCallMs = snapshot.recent.empty() ? 0.0 : snapshot.recent.back().tMs;
    snapshot.pendingActions = sim.viewActions.pendingCount();
    const std::shared_ptr<Devices> devices = sim.network ? sim.network->devices : sim.lastDevices;
    snapshot.layout = previous && describes(*previous, devices.get()) ? previous : layoutOf(devices.get());
    if (!devices)
        return snapshot;
    snapshot.linkUp = devices->linkUp;
    snapshot.file = devices->path;
    snapshot.slaves.reserve(devices->slaves.size());
    for (size_t i = 0; i < devices->slaves.size(); ++i)
        snapshot.slaves.push_back(viewOf(*devices->slaves[i], snapshot.layout->slaves[i]));
    snapshot.applied = sim.viewActions.applied();
    return snapshot;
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
                        {"input_prefix", layout.inputPrefix},
                        {"inputs", slave.inputs},
                        {"outputs", slave.outputs},
                        {"fault_choices", layout.faultChoices},
                        {"has_alarms", layout.hasAlarms},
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
            {"pending_actions", snapshot.pendingActions}};
}

}  // namespace vela::sim
