#include "bus/network.h"

#include <exception>
#include <filesystem>
#include <new>
#include <system_error>

#include "trace/diagnostics.h"
#include "drive/drive_behaviours.h"
#include "drive/model_profiles.h"
#include "scenario/network_file.h"
#include "vela/platform.h"

namespace vela::sim {
namespace {

// Handles count up from a base that no small number (a slave position, a
// boolean) can be mistaken for.
constexpr BusHandle kFirstHandle = 0x4C420001;

// Uses one failure of a rule (-1: unlimited); true when the rule has none left.
bool spendOne(int32_t& remaining) {
    if (remaining < 0)
        return false;
    return --remaining <= 0;
}

}  // namespace

Simulator& simulator() {
    static Simulator instance;
    return instance;
}

const std::vector<Adapter>& adapters() {
    static const std::vector<Adapter> list{
        {"\\Device\\LBF_{6E1D4A20-37B9-4C5E-9F10-2A8B5C3D7E01}", "Simulated Lumabus adapter, port 1"},
        {"\\Device\\LBF_{6E1D4A20-37B9-4C5E-9F10-2A8B5C3D7E02}", "Simulated Lumabus adapter, port 2"},
    };
    return list;
}

Network* Simulator::networkOf(BusHandle handle) const {
    if (network && handle != 0 && network->handle == handle)
        return network.get();
    return nullptr;
}

Slave* Simulator::slaveAt(uint32_t position) const {
    if (!network || position >= network->slaves().size())
        return nullptr;
    return network->slaves()[position].get();
}

bool Simulator::takeOperationFailure(std::string_view op) {
    for (auto rule = operationFailures.begin(); rule != operationFailures.end(); ++rule) {
        if (rule->op != op)
            continue;
        if (spendOne(rule->remaining))
            operationFailures.erase(rule);
        return true;
    }
    return false;
}

bool Simulator::countCall() {
    if (callsUntilFailure == 0)
        return false;
    return --callsUntilFailure == 0;
}

bool takeSlaveFailure(Slave& slave, std::string_view op, std::string_view name, bool hasName) {
    for (auto rule = slave.failures.begin(); rule != slave.failures.end(); ++rule) {
        if (rule->op != op)
            continue;
        if (rule->name && (!hasName || *rule->name != name))
            continue;
        if (spendOne(rule->remaining))
            slave.failures.erase(rule);
        return true;
    }
    return false;
}

namespace {

std::shared_ptr<Devices> buildDevices(const std::string& path, NetworkDescription& description, double nowMs,
                                      const DriveContext& context) {
    auto devices = std::make_shared<Devices>();
    devices->events.start(nowMs);
    for (NetworkEvent& event : description.events)
        devices->events.add(std::move(event));
    devices->path = path;
    devices->text = description.text;
    for (SlaveDescription& entry : description.slaves) {
        auto slave = std::make_unique<Slave>();
        slave->position = static_cast<uint32_t>(devices->slaves.size());
        slave->name = std::move(entry.name);
        slave->model = std::move(entry.model);
        slave->answers = entry.answers;
        slave->failFirstReads = entry.failFirstReads;
        applyProfile(*slave);
        for (auto& [name, values] : entry.vars)
            slave->vars.insert_or_assign(name, std::move(values));
        for (const auto& [name, value] : entry.states)
            slave->states.insert_or_assign(name, value);
        slave->failures = std::move(entry.failures);
        slave->behaviours = makeBehaviours(*slave, driveBehaviours(), context);
        devices->slaves.push_back(std::move(slave));
    }
    return devices;
}

// "network file <path> opened: 2 slave(s): 0 "X" K5, 1 "Y" K5", or that it is not there.
std::string openedText(const std::string& path, const Devices& devices, bool kept) {
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return "network file " + path + " not found: the network has no slaves";
    std::string text = "network file " + path + " opened: " + std::to_string(devices.slaves.size()) + " slave(s)";
    for (const auto& slave : devices.slaves) {
        text += slave->position == 0 ? ": " : ", ";
        text += std::to_string(slave->position) + " \"" + slave->name + "\" " + slave->model;
        if (!slave->answers)
            text += " (not answering)";
    }
    if (kept)
        text += " (unchanged: the devices keep their state)";
    return text;
}

// Building the network failed for want of memory (or the like): said as a bad file is.
std::string cannotBuild(const std::string& path, const std::exception& error) {
    const bool memory = dynamic_cast<const std::bad_alloc*>(&error) != nullptr;
    return path + ": the network cannot be built: " + (memory ? "out of memory" : std::string(error.what()));
}

}  // namespace

BusHandle openNetwork(Simulator& sim, const std::string& path) {
    NetworkDescription description;
    try {
        description = readNetworkFile(path);
    } catch (const std::exception& error) {
        description = NetworkDescription{};
        description.error = cannotBuild(path, error);
    }
    const bool unchanged = sim.lastDevices && description.error.empty() && sim.lastDevices->path == path &&
                           sim.lastDevices->text == description.text;
    if (!unchanged) {
        try {
            sim.lastDevices = buildDevices(path, description, platform::nowMs(), DriveContext{sim.traceSink});
        } catch (const std::exception& error) {
            // Half-built devices would connect in ways nobody wrote: none, as for a bad file.
            sim.lastDevices.reset();
            description = NetworkDescription{};
            description.error = cannotBuild(path, error);
            sim.lastDevices = buildDevices(path, description, platform::nowMs(), DriveContext{sim.traceSink});
        }
    }
    sim.lastLoadError = description.error;
    if (!description.error.empty())
        reportProblem(description.error + " (the network is opened without slaves)");
    else
        logEvent([&] { return openedText(path, *sim.lastDevices, unchanged); });
    auto network = std::make_unique<Network>();
    network->handle = sim.lastHandle == 0 ? kFirstHandle : sim.lastHandle + 1;
    sim.lastHandle = network->handle;
    network->devices = sim.lastDevices;
    sim.network = std::move(network);
    return sim.network->handle;
}

}  // namespace vela::sim
