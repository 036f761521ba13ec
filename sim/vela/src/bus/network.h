// The simulator's process-wide state: the open network, the injected failures
// that belong to no slave, the adapters and the call log. The bus operations
// and the control interface both work on it under its one lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "trace/call_log.h"
#include "drive/drive_behaviours.h"
#include "scenario/network_events.h"
#include "drive/slave.h"
#include "bus/view_actions.h"
#include "vela/bus.h"

namespace vela::sim {

// The simulated devices of one network file, with the file they were built from.
struct Devices {
    std::string path;
    std::string text;
    std::vector<std::unique_ptr<Slave>> slaves;  // by position; never moved once built
    bool linkUp = true;
    // The file's timed events (and those added through the control interface),
    // counted from the open that built the devices: like the devices, the story
    // goes on across a reopen of the unchanged file.
    EventSchedule events;
};

struct Network {
    BusHandle handle = 0;
    std::shared_ptr<Devices> devices;
    std::vector<std::unique_ptr<Slave>>& slaves() const { return devices->slaves; }
    std::string selectedAdapter;
};

// A network adapter as BusGetAdapterInfo describes it.
struct Adapter {
    std::string_view identifier;
    std::string_view description;
};

// Failures of operations that address no slave (e.g. "BusCheckLink").
struct OperationFailure {
    std::string op;
    int32_t remaining = -1;
};

// The call log as the drives' trace sink.
class LogTraceSink final : public TraceSink {
public:
    explicit LogTraceSink(CallLog& log) : log_(log) {}
    bool tracing() override { return log_.tracing(); }
    void addMotion(const MotionRecord& motion) override { log_.addMotion(motion); }

private:
    CallLog& log_;
};

struct Simulator {
    std::mutex mutex;
    std::unique_ptr<Network> network;
    // The devices last built, kept after a close: like powered drives, they keep
    // what they were given, and a reopen of the unchanged file finds them so.
    std::shared_ptr<Devices> lastDevices;
    BusHandle lastHandle = 0;
    std::string lastLoadError;
    std::string lastEventError;  // why the control interface refused the last event
    // Bus calls still to go until the armed failure; 0 when none is armed.
    uint64_t callsUntilFailure = 0;
    std::vector<OperationFailure> operationFailures;
    // The count BusGetAdapterCount reports instead of the real one, when set.
    std::optional<int32_t> reportedAdapterCount;
    CallLog log;
    LogTraceSink traceSink{log};
    // What the live view asked for, applied at the next bus call (empty without a view).
    ViewActions viewActions;

    // The open network when `handle` is its handle, else null.
    Network* networkOf(BusHandle handle) const;
    // The slave at `position` of the open network, or null.
    Slave* slaveAt(uint32_t position) const;
    // Consumes the rule failing `op` now, if there is one.
    bool takeOperationFailure(std::string_view op);
    // Counts one bus call; true when it is the armed failing call.
    bool countCall();
};

Simulator& simulator();

// The virtual adapters of this machine.
const std::vector<Adapter>& adapters();

// Reads the network file `path` (a path of this system) and makes it the open
// network under a new handle, replacing any open one. When the file is the one
// the last devices were built from, unchanged, those devices are kept as they
// are; otherwise they are built anew. A bad file gives a network without
// slaves; its message is kept in lastLoadError.
BusHandle openNetwork(Simulator& sim, const std::string& path);

// Consumes the first failure rule of the slave matching op and name.
bool takeSlaveFailure(Slave& slave, std::string_view op, std::string_view name, bool hasName);

}  // namespace vela::sim
