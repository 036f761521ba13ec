// The 26 bus operations over the simulated network.
//
// Every call takes one path: it costs its bus time, lets the timed events due
// by then and the live view's queued actions take effect, is checked (armed or injected failure, handle, link,
// slave position, a slave that does not answer, a slow slave's first reads),
// lets the slave's behaviours bring it up to the current time, does its work in
// the store and the behaviours, and ends as one record in the call log and the
// trace. Failures give -1 where the result is "ok" (0 = success), -1 from
// BusRunFunction, 0 from BusGetErrorCode and from BusOpenNetwork. No exception
// leaves an operation.
#include <algorithm>
#include <cstring>
#include <string>

#include "drive/drive_word.h"
#include "drive/model_profiles.h"
#include "bus/event_actions.h"
#include "bus/network.h"
#include "drive/slave.h"
#include "vela/bus.h"
#include "vela/platform.h"

namespace vela::sim {
namespace {

constexpr int32_t kFailed = -1;
// A bus round trip, charged to every call on the virtual clock.
constexpr double kCallCostMs = 0.1;
// Text buffers: error and alarm texts and adapter messages hold 256 bytes, adapter texts 250.
constexpr size_t kTextBufferSize = 256;
constexpr size_t kAdapterTextSize = 250;

enum class Access { Read, Other };

void copyText(const std::string& text, char* buffer, size_t size) {
    const size_t length = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

// One bus call from entry to its record, holding the simulator's lock throughout.
class BusCall {
public:
    explicit BusCall(const char* op) : sim_(simulator()), lock_(sim_.mutex), record_(start(sim_, op)) {
        armedFailure_ = sim_.countCall();
    }

    Simulator& sim() { return sim_; }
    CallRecord& record() { return record_; }
    double now() const { return record_.tMs; }

    // The open network for an operation without a slave, or null when the call fails.
    Network* reachNetwork(BusHandle handle) {
        if (armedFailure_ || sim_.takeOperationFailure(record_.op))
            return nullptr;
        return sim_.networkOf(handle);
    }

    // True when an operation that needs no network fails by injection.
    bool machineCallFails() { return armedFailure_ || sim_.takeOperationFailure(record_.op); }

    // The slave this call may access now, brought up to the current time, or null
    // when the access fails. The name is the variable, state or function, if any.
    // Bad arguments fail before any injected failure or slow read is used up.
    Slave* reachSlave(BusHandle handle, uint32_t position, const char* name, Access access, bool argumentsValid) {
        record_.slave = position;
        if (name != nullptr)
            record_.name = name;
        if (!argumentsValid || armedFailure_)
            return nullptr;
        const Network* network = sim_.networkOf(handle);
        if (network == nullptr || !network->devices->linkUp)
            return nullptr;
        Slave* slave = sim_.slaveAt(position);
        if (slave == nullptr || !slave->answers)
            return nullptr;
        const std::string_view nameView = name != nullptr ? name : "";
        if (takeSlaveFailure(*slave, record_.op, nameView, name != nullptr))
            return nullptr;
        if (access == Access::Read && slave->failFirstReads > 0) {
            --slave->failFirstReads;
            return nullptr;
        }
        for (auto& behaviour : slave->behaviours)
            behaviour->update(*slave, now());
        for (const auto& behaviour : slave->behaviours)
            if (behaviour->unavailable(*slave, nameView, now()))
                return nullptr;
        return slave;
    }

    template <typename Result>
    Result finish(Result result) {
        record_.result = static_cast<int64_t>(result);
        sim_.log.finishCall();
        return result;
    }

private:
    // The world changes before the call is served: events due by now first, then
    // the call's record begins in the log.
    static CallRecord& start(Simulator& sim, const char* op) {
        platform::advanceVirtualClock(kCallCostMs);
        const double now = platform::nowMs();
        applyDueEvents(sim, now);
        sim.viewActions.applyQueued(sim, now);
        return sim.log.startCall(op, now);
    }

    Simulator& sim_;
    std::lock_guard<std::mutex> lock_;
    CallRecord& record_;
    bool armedFailure_ = false;
};

// Runs an operation body; whatever escapes it becomes the failure result.
template <typename Result, typename Body>
Result guarded(Result failure, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

void notifyVarWritten(Slave& slave, std::string_view name, double now) {
    for (auto& behaviour : slave.behaviours)
        behaviour->varWritten(slave, name, now);
}

int32_t setVar(const char* op, const char* name, double value, uint32_t position, BusHandle handle) {
    BusCall call(op);
    call.record().value = value;
    Slave* slave = call.reachSlave(handle, position, name, Access::Other, name != nullptr);
    if (slave == nullptr)
        return call.finish(kFailed);
    slave->setVar(name, value);
    notifyVarWritten(*slave, name, call.now());
    return call.finish(0);
}

// The stored values of a variable for a read of `count` values, or null when the
// call fails. Valid while the call holds the simulator's lock.
const std::vector<double>* storedValues(BusCall& call, const char* name, int32_t count, const void* out,
                                        uint32_t position, BusHandle handle) {
    Slave* slave =
        call.reachSlave(handle, position, name, Access::Read, name != nullptr && out != nullptr && count > 0);
    if (slave == nullptr)
        return nullptr;
    const auto found = slave->vars.find(std::string_view(name));
    return found == slave->vars.end() ? nullptr : &found->second;
}

// The values of a variable for a read of `count` values (missing ones read 0), or
// nullopt when the call fails.
std::optional<std::vector<double>> readValues(BusCall& call, const char* name, int32_t count, const void* out,
                                              uint32_t position, BusHandle handle) {
    const std::vector<double>* stored = storedValues(call, name, count, out, position, handle);
    if (stored == nullptr)
        return std::nullopt;
    std::vector<double> values(static_cast<size_t>(count), 0.0);
    std::copy_n(stored->begin(), std::min(values.size(), stored->size()), values.begin());
    return values;
}

}  // namespace
}  // namespace vela::sim

using vela::sim::Access;
using vela::sim::BusCall;
using vela::sim::guarded;
using vela::sim::kFailed;

VELA_BUS_API(int32_t) BusInitialise(void) {
    return guarded(kFailed, [] {
        BusCall call("BusInitialise");
        return call.finish(call.machineCallFails() ? kFailed : 0);
    });
}

VELA_BUS_API(int32_t) BusPrepare(int32_t mode) {
    return guarded(kFailed, [&] {
        BusCall call("BusPrepare");
        call.record().mode = mode;
        return call.finish(call.machineCallFails() ? kFailed : 0);
    });
}

VELA_BUS_API(BusHandle) BusOpenNetwork(const char* folder, const char* fileName) {
    return guarded(BusHandle{0}, [&] {
        BusCall call("BusOpenNetwork");
        call.sim().log.reopenTrace();
        if (folder == nullptr || fileName == nullptr || call.machineCallFails())
            return call.finish(BusHandle{0});
        const std::string windowsPath = std::string(folder) + "\\" + fileName;
        call.record().name = windowsPath;
        std::string path(vela::platform::mapPath(windowsPath.c_str(), nullptr, 0) + 1, '\0');
        path.resize(vela::platform::mapPath(windowsPath.c_str(), path.data(), static_cast<uint32_t>(path.size())));
        const BusHandle handle = vela::sim::openNetwork(call.sim(), path);
        if (!call.sim().lastLoadError.empty())
            call.record().text = call.sim().lastLoadError;
        return call.finish(handle);
    });
}

VELA_BUS_API(int32_t) BusSelectAdapter(const void* adapter, BusHandle handle) {
    return guarded(kFailed, [&] {
        BusCall call("BusSelectAdapter");
        vela::sim::Network* network = call.reachNetwork(handle);
        if (adapter == nullptr || network == nullptr)
            return call.finish(kFailed);
        // The caller hands back a first text of BusGetAdapterInfo: at most 250 bytes.
        const char* text = static_cast<const char*>(adapter);
        const std::string identifier(text, strnlen(text, vela::sim::kAdapterTextSize));
        call.record().name = identifier;
        for (const vela::sim::Adapter& known : vela::sim::adapters()) {
            if (known.identifier == identifier) {
                network->selectedAdapter = identifier;
                return call.finish(0);
            }
        }
        return call.finish(kFailed);
    });
}

VELA_BUS_API(int32_t)
BusStartNetwork(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7, int32_t a8,
                int32_t comm1, int32_t comm2, int32_t comm3, BusHandle handle) {
    return guarded(kFailed, [&] {
        BusCall call("BusStartNetwork");
        call.record().values = std::vector<double>{
            static_cast<double>(a1),    static_cast<double>(a2),    static_cast<double>(a3),   static_cast<double>(a4),
            static_cast<double>(a5),    static_cast<double>(a6),    static_cast<double>(a7),   static_cast<double>(a8),
            static_cast<double>(comm1), static_cast<double>(comm2), static_cast<double>(comm3)};
        return call.finish(call.reachNetwork(handle) != nullptr ? 0 : kFailed);
    });
}

VELA_BUS_API(int32_t) BusConnectOption(BusHandle handle) {
    return guarded(kFailed, [&] {
        BusCall call("BusConnectOption");
        return call.finish(call.reachNetwork(handle) != nullptr ? 0 : kFailed);
    });
}

VELA_BUS_API(int32_t) BusCloseNetwork(BusHandle handle, int32_t mode) {
    return guarded(kFailed, [&] {
        BusCall call("BusCloseNetwork");
        call.record().mode = mode;
        if (call.reachNetwork(handle) == nullptr)
            return call.finish(kFailed);
        call.sim().network.reset();
        const int32_t closed = call.finish(0);
        // A reader of the trace finds the whole session once the network is closed.
        call.sim().log.flushTrace();
        return closed;
    });
}

VELA_BUS_API(int32_t) BusCheckLink(BusHandle handle) {
    return guarded(kFailed, [&] {
        BusCall call("BusCheckLink");
        const vela::sim::Network* network = call.reachNetwork(handle);
        return call.finish(network != nullptr && network->devices->linkUp ? 0 : kFailed);
    });
}

VELA_BUS_API(int32_t) BusReconnect(BusHandle handle) {
    return guarded(kFailed, [&] {
        BusCall call("BusReconnect");
        const vela::sim::Network* network = call.reachNetwork(handle);
        return call.finish(network != nullptr && network->devices->linkUp ? 0 : kFailed);
    });
}

VELA_BUS_API(int32_t) BusSetCallbackStates(int64_t states, BusHandle handle) {
    return guarded(kFailed, [&] {
        BusCall call("BusSetCallbackStates");
        call.record().value = static_cast<double>(states);
        return call.finish(call.reachNetwork(handle) != nullptr ? 0 : kFailed);
    });
}

VELA_BUS_API(int32_t) BusSetVar(const char* name, double value, uint32_t slave, BusHandle handle) {
    return guarded(kFailed, [&] { return vela::sim::setVar("BusSetVar", name, value, slave, handle); });
}

VELA_BUS_API(int32_t) BusSetVarLong(const char* name, double value, uint32_t slave, BusHandle handle) {
    return guarded(kFailed, [&] { return vela::sim::setVar("BusSetVarLong", name, value, slave, handle); });
}

VELA_BUS_API(int32_t) BusGetVar(const char* name, double* value, uint32_t slave, BusHandle handle) {
    return guarded(kFailed, [&] {
        BusCall call("BusGetVar");
        // The first value straight from the store: the most frequent call allocates nothing.
        const std::vector<double>* stored = vela::sim::storedValues(call, name, 1, value, slave, handle);
        if (stored == nullptr)
            return call.finish(kFailed);
        *value = stored->empty() ? 0.0 : stored->front();
        call.record().value = *value;
        return call.finish(0);
    });
}

VELA_BUS_API(int32_t)
BusSetVarArray(const char* name, const double* values, int32_t count, uint32_t slave, BusHandle handle) {
    return guarded(kFailed, [&] {
        BusCall call("BusSetVarArray");
        if (values != nullptr && count > 0)
            call.record().values = std::vector<double>(values, values + count);
        vela::sim::Slave* target =
            call.reachSlave(handle, slave, name, Access::Other, name != nullptr && values != nullptr && count > 0);
        if (target == nullptr)
            return call.finish(kFailed);
        std::vector<double>& stored = target->vars[name];
        // Writes from the first value on; values past count keep what they held.
        if (stored.size() < static_cast<size_t>(count))
            stored.resize(static_cast<size_t>(count), 0.0);
        std::copy_n(values, count, stored.begin());
        vela::sim::notifyVarWritten(*target, name, call.now());
        return call.finish(0);
    });
}

VELA_BUS_API(int32_t)
BusGetVarArray(const char* name, double* values, int32_t count, uint32_t slave, BusHandle handle) {
    return guarded(kFailed, [&] {
        BusCall call("BusGetVarArray");
        const auto read = vela::sim::readValues(call, name, count, values, slave, handle);
        if (!read)
            return call.finish(kFailed);
        std::copy(read->begin(), read->end(), values);
        call.record().values = *read;
        return call.finish(0);
    });
}

VELA_BUS_API(int32_t)
BusGetWordArray(const char* name, int32_t* words, int32_t count, uint32_t slave, BusHandle handle) {
    return guarded(kFailed, [&] {
        BusCall call("BusGetWordArray");
        const auto read = vela::sim::readValues(call, name, count, words, slave, handle);
        if (!read)
            return call.finish(kFailed);
        std::vector<double> recorded;
        recorded.reserve(read->size());
        for (size_t i = 0; i < read->size(); ++i) {
            words[i] = static_cast<int32_t>(vela::sim::driveWord((*read)[i]));
            recorded.push_back(words[i]);
        }
        call.record().values = std::move(recorded);
        return call.finish(0);
    });
}

VELA_BUS_API(int32_t) BusSetState(uint32_t slave, const char* name, int32_t value, BusHandle handle) {
    return guarded(kFailed, [&] {
        BusCall call("BusSetState");
        call.record().state = value;
        vela::sim::Slave* target = call.reachSlave(handle, slave, name, Access::Other, name != nullptr);
        if (target == nullptr || !target->hasState(name))
            return call.finish(kFailed);
        target->setState(name, value);
        for (auto& behaviour : target->behaviours)
            behaviour->stateWritten(*target, name, call.now());
        return call.finish(0);
    });
}

VELA_BUS_API(int32_t) BusGetState(uint32_t slave, const char* name, int32_t* value, BusHandle handle) {
    return guarded(kFailed, [&] {
        BusCall call("BusGetState");
        vela::sim::Slave* target =
            call.reachSlave(handle, slave, name, Access::Read, name != nullptr && value != nullptr);
        if (target == nullptr)
            return call.finish(kFailed);
        if (!target->hasState(name))
            return call.finish(int32_t{BUS_STATE_UNKNOWN});
        *value = target->state(name);
        call.record().state = *value;
        return call.finish(0);
    });
}

VELA_BUS_API(int32_t) BusRunFunction(const char* name, char* buffer, uint32_t slave, BusHandle handle) {
    return guarded(kFailed, [&] {
        BusCall call("BusRunFunction");
        vela::sim::Slave* target =
            call.reachSlave(handle, slave, name, Access::Other, name != nullptr && buffer != nullptr);
        if (target == nullptr)
            return call.finish(kFailed);
        int32_t task = kFailed;
        for (auto& behaviour : target->behaviours) {
            if (const auto started = behaviour->runFunction(*target, name, call.now())) {
                task = *started;
                break;
            }
        }
        if (task >= 0)
            call.record().task = task;
        return call.finish(task);
    });
}

VELA_BUS_API(int32_t) BusKillTask(int32_t firstTask, int32_t endTask, int32_t mode, uint32_t slave, BusHandle handle) {
    return guarded(kFailed, [&] {
        BusCall call("BusKillTask");
        call.record().task = firstTask;
        call.record().values = std::vector<double>{static_cast<double>(firstTask), static_cast<double>(endTask)};
        call.record().mode = mode;
        vela::sim::Slave* target = call.reachSlave(handle, slave, nullptr, Access::Other, true);
        if (target == nullptr)
            return call.finish(kFailed);
        int32_t result = kFailed;
        for (auto& behaviour : target->behaviours) {
            if (const auto killed = behaviour->killTask(*target, firstTask, endTask, mode, call.now())) {
                result = *killed;
                break;
            }
        }
        return call.finish(result);
    });
}

VELA_BUS_API(int32_t) BusResetDrive(uint32_t slave, BusHandle handle) {
    return guarded(kFailed, [&] {
        BusCall call("BusResetDrive");
        vela::sim::Slave* target = call.reachSlave(handle, slave, nullptr, Access::Other, true);
        if (target == nullptr)
            return call.finish(kFailed);
        for (auto& behaviour : target->behaviours)
            behaviour->reset(*target, call.now());
        return call.finish(0);
    });
}

VELA_BUS_API(uint32_t) BusGetErrorCode(uint32_t slave, const char* stateName, BusHandle handle) {
    return guarded(uint32_t{0}, [&] {
        BusCall call("BusGetErrorCode");
        const vela::sim::Slave* target = call.reachSlave(handle, slave, stateName, Access::Other, stateName != nullptr);
        uint32_t code = 0;
        if (target != nullptr) {
            for (const auto& behaviour : target->behaviours) {
                if (const auto found = behaviour->errorCode(*target, stateName)) {
                    code = *found;
                    break;
                }
            }
        }
        call.record().code = code;
        return call.finish(code);
    });
}

VELA_BUS_API(int32_t) BusGetErrorText(uint32_t slave, uint32_t code, char* text, BusHandle handle) {
    return guarded(kFailed, [&] {
        BusCall call("BusGetErrorText");
        call.record().code = code;
        const vela::sim::Slave* target = call.reachSlave(handle, slave, nullptr, Access::Other, text != nullptr);
        if (target == nullptr)
            return call.finish(kFailed);
        for (const auto& behaviour : target->behaviours) {
            if (auto found = behaviour->errorText(*target, code)) {
                vela::sim::copyText(*found, text, vela::sim::kTextBufferSize);
                call.record().text = text;
                return call.finish(0);
            }
        }
        return call.finish(kFailed);
    });
}

VELA_BUS_API(int32_t) BusGetAlarmLogText(uint32_t slave, int32_t entry, char* text, BusHandle handle) {
    return guarded(kFailed, [&] {
        BusCall call("BusGetAlarmLogText");
        call.record().value = entry;
        const vela::sim::Slave* target = call.reachSlave(handle, slave, nullptr, Access::Other, text != nullptr);
        if (target == nullptr)
            return call.finish(kFailed);
        for (const auto& behaviour : target->behaviours) {
            if (auto found = behaviour->alarmLogText(*target, entry)) {
                vela::sim::copyText(*found, text, vela::sim::kTextBufferSize);
                call.record().text = text;
                return call.finish(0);
            }
        }
        return call.finish(kFailed);
    });
}

VELA_BUS_API(int32_t) BusGetAdapterCount(int32_t* count, char* message) {
    return guarded(kFailed, [&] {
        BusCall call("BusGetAdapterCount");
        if (count == nullptr || message == nullptr)
            return call.finish(kFailed);
        if (call.machineCallFails()) {
            const std::string why = "the network adapters could not be listed";
            vela::sim::copyText(why, message, vela::sim::kTextBufferSize);
            call.record().text = why;
            return call.finish(kFailed);
        }
        *count = call.sim().reportedAdapterCount.value_or(static_cast<int32_t>(vela::sim::adapters().size()));
        call.record().value = *count;
        return call.finish(0);
    });
}

VELA_BUS_API(int32_t) BusGetAdapterInfo(int32_t index, char* firstText, char* secondText, char* message) {
    return guarded(kFailed, [&] {
        BusCall call("BusGetAdapterInfo");
        call.record().value = index;
        if (firstText == nullptr || secondText == nullptr || message == nullptr)
            return call.finish(kFailed);
        const auto& list = vela::sim::adapters();
        std::string why;
        if (call.machineCallFails())
            why = "the network adapter could not be described";
        else if (index < 0 || static_cast<size_t>(index) >= list.size())
            why = "there is no network adapter " + std::to_string(index);
        if (!why.empty()) {
            vela::sim::copyText(why, message, vela::sim::kTextBufferSize);
            call.record().text = why;
            return call.finish(kFailed);
        }
        const vela::sim::Adapter& adapter = list[static_cast<size_t>(index)];
        vela::sim::copyText(std::string(adapter.identifier), firstText, vela::sim::kAdapterTextSize);
        vela::sim::copyText(std::string(adapter.description), secondText, vela::sim::kAdapterTextSize);
        call.record().name = firstText;
        call.record().text = secondText;
        return call.finish(0);
    });
}
