#include "view/view_snapshot.h"

#include <mutex>

#include "drive/drive_faults.h"
#include "drive/drive_inputs.h"
#include "drive/model_profiles.h"
#include "bus/network.h"
#include "vela/platform.h"

namespace vela::sim {
namespace {

constexpr int kDriveInputs = 12;
constexpr int kDriveOutputs = 5;
constexpr int kModulePoints = 32;

std::vector<int32_t> points(const Slave& slave, const std::string& prefix, int count) {
    std::vector<int32_t> values;
    values.reserve(static_cast<size_t>(count));
    for (int point = 1; point <= count; ++point)
        values.push_back(slave.state(prefix + std::to_string(point)));
    return values;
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

SlaveView viewOf(const Slave& slave) {
    SlaveView view;
    view.position = slave.position;
    view.name = slave.name;
    view.model = slave.model;
    view.answers = slave.answers;
    const bool module = slave.model == "RUNE";
    if (!module)
        view.axis = axisOf(slave);
    view.inputPrefix = module ? "EI" : "I";
    view.inputs = points(slave, view.inputPrefix, module ? kModulePoints : kDriveInputs);
    view.outputs = points(slave, module ? "EO" : "O", module ? kModulePoints : kDriveOutputs);
    view.hasAlarms = slave.model == "M3";
    const ModelInfo* info = findModel(slave.model);
    if (view.hasAlarms) {
        for (std::string_view alarm : alarmStates())
            view.faultChoices.emplace_back(alarm);
    } else if (info != nullptr) {
        for (const DriveFault& fault : driveFaults())
            if ((fault.models & info->bit) != 0)
                view.faultChoices.emplace_back(fault.state);
    }
    for (const std::string& choice : view.faultChoices)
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

}  // namespace

Snapshot takeSnapshot(Simulator& sim) {
    Snapshot snapshot;
    snapshot.virtualClock = platform::isVirtualClock();
    std::lock_guard<std::mutex> lock(sim.mutex);
    snapshot.nowMs = platform::nowMs();
    snapshot.networkOpen = sim.network != nullptr;
    snapshot.recent = sim.log.recent();
    snapshot.lastCallMs = snapshot.recent.empty() ? 0.0 : snapshot.recent.back().tMs;
    snapshot.pendingActions = sim.viewActions.pendingCount();
    const std::shared_ptr<Devices> devices = sim.network ? sim.network->devices : sim.lastDevices;
    if (!devices)
        return snapshot;
    snapshot.linkUp = devices->linkUp;
    snapshot.file = devices->path;
    snapshot.originMs = devices->events.originMs();
    for (const auto& slave : devices->slaves)
        snapshot.slaves.push_back(viewOf(*slave));
    snapshot.applied = sim.viewActions.applied();
    return snapshot;
}

std::vector<SlaveIdentity> slaveIdentities(const Snapshot& snapshot) {
    std::vector<SlaveIdentity> identities;
    for (const SlaveView& slave : snapshot.slaves)
        identities.push_back({slave.name, slave.model});
    return identities;
}

nlohmann::json toJson(const Snapshot& snapshot) {
    nlohmann::json slaves = nlohmann::json::array();
    for (const SlaveView& slave : snapshot.slaves) {
        nlohmann::json json{{"position", slave.position},
                            {"name", slave.name},
                            {"model", slave.model},
                            {"answers", slave.answers},
                            {"input_prefix", slave.inputPrefix},
                            {"inputs", slave.inputs},
                            {"outputs", slave.outputs},
                            {"fault_choices", slave.faultChoices},
                            {"has_alarms", slave.hasAlarms},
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
                            {"target", axis.target}};
        }
        slaves.push_back(std::move(json));
    }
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
            {"slaves", std::move(slaves)},
            {"trace", std::move(trace)},
            {"actions", std::move(actions)},
            {"pending_actions", snapshot.pendingActions}};
}

}  // namespace vela::sim
