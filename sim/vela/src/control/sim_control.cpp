// The simulator's control interface (vela/sim.h). It acts on the open network
// directly: no bus time, no failure injection, no record.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>

#include "drive/drive_faults.h"
#include "bus/event_actions.h"
#include "bus/network.h"
#include "drive/operations.h"
#include "vela/platform.h"
#include "vela/sim.h"

namespace vela::sim {
namespace {

constexpr int32_t kFailed = -1;

template <typename Result, typename Body>
Result guarded(Result failure, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

// Runs body(slave) on the slave at `position` of the open network, under the lock.
template <typename Body>
int32_t withSlave(uint32_t position, Body&& body) {
    return guarded(kFailed, [&]() -> int32_t {
        Simulator& sim = simulator();
        std::lock_guard<std::mutex> lock(sim.mutex);
        Slave* slave = sim.slaveAt(position);
        return slave == nullptr ? kFailed : body(*slave);
    });
}

// What a read through the control interface sees: the drive as it is now, with
// the timed events due by now applied at their times.
void bringUpToDate(Slave& slave) {
    const double now = platform::nowMs();
    applyDueEvents(simulator(), now);
    for (auto& behaviour : slave.behaviours)
        behaviour->update(slave, now);
}

bool validCount(int32_t count) { return count == -1 || count > 0; }

// Raises a fault or alarm on the slave at `position`; an alarm only on a drive with an alarm table.
int32_t raiseOnSlave(uint32_t position, const char* state, const char* logText, bool alarmsOnly) {
    if (state == nullptr)
        return kFailed;
    return withSlave(position, [&](Slave& slave) -> int32_t {
        const ModelInfo* info = modelOf(slave);
        if (alarmsOnly && (info == nullptr || info->errors != ErrorTable::Alarms))
            return kFailed;
        const std::optional<std::string> text = logText != nullptr ? std::optional<std::string>(logText) : std::nullopt;
        return raiseFault(slave, state, text, platform::nowMs()) ? 0 : kFailed;
    });
}

}  // namespace
}  // namespace vela::sim

using vela::sim::guarded;
using vela::sim::kFailed;
using vela::sim::raiseOnSlave;
using vela::sim::Simulator;
using vela::sim::simulator;
using vela::sim::Slave;
using vela::sim::withSlave;

VELA_SIM_API(int32_t) velasim_slave_count(void) {
    return guarded(int32_t{0}, [] {
        Simulator& sim = simulator();
        std::lock_guard<std::mutex> lock(sim.mutex);
        return sim.network ? static_cast<int32_t>(sim.network->slaves().size()) : 0;
    });
}

VELA_SIM_API(BusHandle) velasim_network_handle(void) {
    return guarded(BusHandle{0}, [] {
        Simulator& sim = simulator();
        std::lock_guard<std::mutex> lock(sim.mutex);
        return sim.network ? sim.network->handle : BusHandle{0};
    });
}

VELA_SIM_API(const char*) velasim_last_load_error(void) {
    Simulator& sim = simulator();
    std::lock_guard<std::mutex> lock(sim.mutex);
    return sim.lastLoadError.c_str();
}

VELA_SIM_API(int32_t) velasim_set_link(int32_t up) {
    return guarded(kFailed, [&] {
        Simulator& sim = simulator();
        std::lock_guard<std::mutex> lock(sim.mutex);
        if (!sim.network)
            return kFailed;
        sim.network->devices->linkUp = up != 0;
        return 0;
    });
}

VELA_SIM_API(void) velasim_forget_devices(void) {
    Simulator& sim = simulator();
    std::lock_guard<std::mutex> lock(sim.mutex);
    // The open network holds its own reference; only a reopen stops finding them.
    sim.lastDevices.reset();
}

VELA_SIM_API(int32_t) velasim_set_var(uint32_t slave, const char* name, double value) {
    if (name == nullptr)
        return kFailed;
    return withSlave(slave, [&](Slave& target) {
        vela::sim::bringUpToDate(target);
        target.setVar(name, value);
        return 0;
    });
}

VELA_SIM_API(int32_t) velasim_set_var_array(uint32_t slave, const char* name, const double* values, int32_t count) {
    if (name == nullptr || values == nullptr || count < 1)
        return kFailed;
    return withSlave(slave, [&](Slave& target) {
        vela::sim::bringUpToDate(target);
        target.vars.insert_or_assign(name, std::vector<double>(values, values + count));
        return 0;
    });
}

VELA_SIM_API(int32_t) velasim_get_var(uint32_t slave, const char* name, double* value) {
    if (name == nullptr || value == nullptr)
        return kFailed;
    return withSlave(slave, [&](Slave& target) {
        vela::sim::bringUpToDate(target);
        if (!target.hasVar(name))
            return kFailed;
        *value = target.var(name);
        return 0;
    });
}

VELA_SIM_API(int32_t) velasim_get_var_array(uint32_t slave, const char* name, double* values, int32_t count) {
    if (name == nullptr || (values == nullptr && count > 0))
        return kFailed;
    return withSlave(slave, [&](Slave& target) {
        vela::sim::bringUpToDate(target);
        const auto found = target.vars.find(std::string_view(name));
        if (found == target.vars.end())
            return kFailed;
        const std::vector<double>& stored = found->second;
        const size_t copied = std::min(stored.size(), static_cast<size_t>(std::max(count, 0)));
        std::copy_n(stored.begin(), copied, values);
        return static_cast<int32_t>(stored.size());
    });
}

VELA_SIM_API(int32_t) velasim_set_state(uint32_t slave, const char* name, int32_t value) {
    if (name == nullptr)
        return kFailed;
    return withSlave(slave, [&](Slave& target) {
        vela::sim::bringUpToDate(target);
        target.setState(name, value);
        return 0;
    });
}

VELA_SIM_API(int32_t) velasim_get_state(uint32_t slave, const char* name, int32_t* value) {
    if (name == nullptr || value == nullptr)
        return kFailed;
    return withSlave(slave, [&](Slave& target) {
        vela::sim::bringUpToDate(target);
        if (!target.hasState(name))
            return kFailed;
        *value = target.state(name);
        return 0;
    });
}

VELA_SIM_API(int32_t) velasim_remove_var(uint32_t slave, const char* name) {
    if (name == nullptr)
        return kFailed;
    return withSlave(slave, [&](Slave& target) {
        const auto found = target.vars.find(std::string_view(name));
        if (found == target.vars.end())
            return kFailed;
        target.vars.erase(found);
        ++target.removals;
        return 0;
    });
}

VELA_SIM_API(int32_t) velasim_remove_state(uint32_t slave, const char* name) {
    if (name == nullptr)
        return kFailed;
    return withSlave(slave, [&](Slave& target) {
        const auto found = target.states.find(std::string_view(name));
        if (found == target.states.end())
            return kFailed;
        target.states.erase(found);
        ++target.removals;
        return 0;
    });
}

VELA_SIM_API(int32_t) velasim_fail(uint32_t slave, const char* op, const char* name, int32_t count) {
    if (op == nullptr || !vela::sim::isSlaveOperation(op) || !vela::sim::validCount(count))
        return kFailed;
    return withSlave(slave, [&](Slave& target) {
        vela::sim::FailureRule rule;
        rule.op = op;
        if (name != nullptr)
            rule.name = name;
        rule.remaining = count;
        target.failures.push_back(std::move(rule));
        return 0;
    });
}

VELA_SIM_API(int32_t) velasim_fail_operation(const char* op, int32_t count) {
    if (op == nullptr || !vela::sim::isNetworkOperation(op) || !vela::sim::validCount(count))
        return kFailed;
    return guarded(kFailed, [&] {
        Simulator& sim = simulator();
        std::lock_guard<std::mutex> lock(sim.mutex);
        sim.operationFailures.push_back({op, count});
        return 0;
    });
}

VELA_SIM_API(void) velasim_fail_call_number(uint64_t n) {
    Simulator& sim = simulator();
    std::lock_guard<std::mutex> lock(sim.mutex);
    sim.callsUntilFailure = n;
}

VELA_SIM_API(void) velasim_clear_failures(void) {
    Simulator& sim = simulator();
    std::lock_guard<std::mutex> lock(sim.mutex);
    sim.callsUntilFailure = 0;
    sim.operationFailures.clear();
    // The last devices, open or not: a reopen of the same file must not bring rules back.
    // The open network's devices too, which are others once the last ones were forgotten.
    for (vela::sim::Devices* devices : {sim.lastDevices.get(), sim.network ? sim.network->devices.get() : nullptr})
        if (devices != nullptr)
            for (auto& slave : devices->slaves)
                slave->failures.clear();
}

VELA_SIM_API(int32_t) velasim_set_answers(uint32_t slave, int32_t answers) {
    return withSlave(slave, [&](Slave& target) {
        target.answers = answers != 0;
        return 0;
    });
}

VELA_SIM_API(void) velasim_set_adapter_count(int32_t count) {
    Simulator& sim = simulator();
    std::lock_guard<std::mutex> lock(sim.mutex);
    sim.reportedAdapterCount = count;
}

VELA_SIM_API(void) velasim_reset_adapters(void) {
    Simulator& sim = simulator();
    std::lock_guard<std::mutex> lock(sim.mutex);
    sim.reportedAdapterCount.reset();
}

VELA_SIM_API(int32_t) velasim_add_event(const char* event) {
    return guarded(kFailed, [&] {
        Simulator& sim = simulator();
        std::lock_guard<std::mutex> lock(sim.mutex);
        if (event == nullptr || !sim.network) {
            sim.lastEventError =
                event == nullptr ? "velasim_add_event: no event given" : "velasim_add_event: no network is open";
            return kFailed;
        }
        std::vector<vela::sim::SlaveIdentity> slaves;
        for (const auto& slave : sim.network->slaves())
            slaves.push_back({slave->name, slave->model});
        vela::sim::EventsRead read =
            vela::sim::readEventText(event, slaves, "velasim_add_event", sim.network->devices->events.size());
        sim.lastEventError = read.error;
        if (!read.error.empty())
            return kFailed;
        for (vela::sim::NetworkEvent& added : read.events)
            sim.network->devices->events.add(std::move(added));
        return 0;
    });
}

VELA_SIM_API(const char*) velasim_last_event_error(void) {
    Simulator& sim = simulator();
    std::lock_guard<std::mutex> lock(sim.mutex);
    return sim.lastEventError.c_str();
}

VELA_SIM_API(int32_t) velasim_advance_ms(double milliseconds) {
    // Time only goes forward, by an amount it can hold.
    if (!std::isfinite(milliseconds) || milliseconds < 0.0)
        return kFailed;
    vela::platform::advanceVirtualClock(milliseconds);
    return 0;
}

VELA_SIM_API(double) velasim_now_ms(void) { return vela::platform::nowMs(); }

VELA_SIM_API(int32_t) velasim_share_clock(int32_t threads) {
    if (threads < 1)
        return kFailed;
    vela::platform::shareVirtualClock(threads);
    return 0;
}

VELA_SIM_API(int32_t) velasim_leave_clock(void) { return vela::platform::leaveVirtualClock() ? 0 : kFailed; }

VELA_SIM_API(void) velasim_sleep_ms(uint32_t milliseconds) { vela::platform::sleepMs(milliseconds); }

VELA_SIM_API(void) velasim_record_calls(int32_t on) {
    Simulator& sim = simulator();
    std::lock_guard<std::mutex> lock(sim.mutex);
    sim.log.setRecording(on != 0);
}

VELA_SIM_API(size_t) velasim_call_count(void) {
    Simulator& sim = simulator();
    std::lock_guard<std::mutex> lock(sim.mutex);
    return sim.log.count();
}

VELA_SIM_API(int32_t) velasim_call_at(size_t index, VelaSimCall* call) {
    if (call == nullptr)
        return kFailed;
    Simulator& sim = simulator();
    std::lock_guard<std::mutex> lock(sim.mutex);
    return sim.log.at(index, *call) ? 0 : kFailed;
}

VELA_SIM_API(void) velasim_clear_calls(void) {
    Simulator& sim = simulator();
    std::lock_guard<std::mutex> lock(sim.mutex);
    sim.log.clear();
}

VELA_SIM_API(void) velasim_flush_trace(void) {
    Simulator& sim = simulator();
    std::lock_guard<std::mutex> lock(sim.mutex);
    sim.log.flushTrace();
}

VELA_SIM_API(int32_t) velasim_raise_fault(uint32_t slave, const char* state) {
    return raiseOnSlave(slave, state, nullptr, false);
}

VELA_SIM_API(int32_t) velasim_raise_alarm(uint32_t slave, const char* alarm, const char* logText) {
    return raiseOnSlave(slave, alarm, logText, true);
}
