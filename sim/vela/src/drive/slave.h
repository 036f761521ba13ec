// A simulated slave: the model profile and network file give its variables and
// states; drive behaviours (motion, tasks, faults, I/O, trigger) make it act.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vela::sim {

class DriveBehaviour;

// An injected failure: calls of `op` on the slave fail, only those naming `name`
// when it is set; `remaining` calls still to fail, -1 for every call from now on.
struct FailureRule {
    std::string op;
    std::optional<std::string> name;
    int32_t remaining = -1;
};

struct Slave {
    uint32_t position = 0;
    std::string name;   // the name stored in the device ("X_name")
    std::string model;  // "K5", "K6", "K5R", "RUNE" or "M3"
    bool answers = true;
    int32_t failFirstReads = 0;  // reads still to fail (a slow slave)

    // One store for the three ways of reading a variable: first value, values, words.
    std::map<std::string, std::vector<double>, std::less<>> vars;
    // States, 1 = on. A name absent here answers BUS_STATE_UNKNOWN.
    std::map<std::string, int32_t, std::less<>> states;
    // Counts the variables and states removed: the live view keeps pointers to
    // the values it shows, and looks them up again when one went.
    uint64_t removals = 0;

    // Its behaviours, in the order they are asked (built by makeBehaviours).
    std::vector<std::unique_ptr<DriveBehaviour>> behaviours;
    // Failures injected by the network file or the control interface, first match wins.
    std::vector<FailureRule> failures;

    // Store helpers: the first value of a variable (fallback when absent), and writes.
    double var(std::string_view varName, double fallback = 0.0) const;
    void setVar(std::string_view varName, double value);
    int32_t state(std::string_view stateName, int32_t fallback = 0) const;
    void setState(std::string_view stateName, int32_t value);
    bool hasVar(std::string_view varName) const;
    bool hasState(std::string_view stateName) const;
};

// Inline, so that tests can build a slave without the library's internals.
inline double Slave::var(std::string_view varName, double fallback) const {
    const auto found = vars.find(varName);
    if (found == vars.end() || found->second.empty())
        return fallback;
    return found->second.front();
}

inline void Slave::setVar(std::string_view varName, double value) {
    auto found = vars.find(varName);
    if (found == vars.end()) {
        vars.emplace(std::string(varName), std::vector<double>{value});
        return;
    }
    if (found->second.empty())
        found->second.push_back(value);
    else
        found->second.front() = value;
}

inline int32_t Slave::state(std::string_view stateName, int32_t fallback) const {
    const auto found = states.find(stateName);
    return found == states.end() ? fallback : found->second;
}

inline void Slave::setState(std::string_view stateName, int32_t value) {
    auto found = states.find(stateName);
    if (found == states.end())
        states.emplace(std::string(stateName), value);
    else
        found->second = value;
}

inline bool Slave::hasVar(std::string_view varName) const { return vars.find(varName) != vars.end(); }

inline bool Slave::hasState(std::string_view stateName) const { return states.find(stateName) != states.end(); }

// What a drive does beyond storing values. The network calls every behaviour of
// a slave, in the order of its list (drive_behaviours.h), around each access; a
// hook that does not apply to a behaviour keeps its default. Behaviours keep
// their own state in their object and evaluate time in closed form from `nowMs`
// (the platform clock): no threads.
// Hooks run under the simulator's lock: they must not call the bus operations
// or the control interface (vela/sim.h).
class DriveBehaviour {
public:
    virtual ~DriveBehaviour() = default;

    // Before any access of the slave: bring computed variables and states up to nowMs.
    virtual void update(Slave&, double) {}
    // After a variable (any of BusSetVar, BusSetVarLong, BusSetVarArray) was stored.
    virtual void varWritten(Slave&, std::string_view, double) {}
    // After a state was stored.
    virtual void stateWritten(Slave&, std::string_view, double) {}
    // True when an access of `name` must fail now (e.g. "Vbus" while the drive restarts,
    // "comclrpage" while the flash is busy).
    virtual bool unavailable(const Slave&, std::string_view, double) const { return false; }
    // BusRunFunction: a task number, -1 for failure, or nullopt when this behaviour
    // does not handle the function (the next one is asked; none: -1).
    virtual std::optional<int32_t> runFunction(Slave&, std::string_view, double) { return std::nullopt; }
    // After a task slot was given to drive function `name` (by whichever behaviour runs the
    // task slots): behaviours whose drive acts on that function start acting here.
    virtual void functionStarted(Slave&, std::string_view, double) {}
    // After a task running drive function `name` was killed before its end (BusKillTask):
    // behaviours acting on that function stop acting here.
    virtual void functionKilled(Slave&, std::string_view, double) {}
    // BusKillTask: the result, or nullopt when not handled (none: failure).
    virtual std::optional<int32_t> killTask(Slave&, int32_t, int32_t, int32_t, double) { return std::nullopt; }
    // BusResetDrive.
    virtual void reset(Slave&, double) {}
    // The drive cleared its faults and alarms (clear-error, reset): whichever behaviour
    // runs those calls it on every behaviour.
    virtual void faultsCleared(Slave&, double) {}
    // States were changed from outside the drive's own work (a raised fault, a timed
    // event): a behaviour that looks at states only now and then looks at them now.
    virtual void statesChanged(Slave&, double) {}
    // BusGetErrorCode: the code for a fault or alarm state, nullopt when not handled (none: 0).
    virtual std::optional<uint32_t> errorCode(const Slave&, std::string_view) const { return std::nullopt; }
    // BusGetErrorText / BusGetAlarmLogText: the text, nullopt when not handled (none: failure).
    // The network cuts texts to 255 characters.
    virtual std::optional<std::string> errorText(const Slave&, uint32_t) const { return std::nullopt; }
    virtual std::optional<std::string> alarmLogText(const Slave&, int32_t) const { return std::nullopt; }
};

// Tells every behaviour that states changed from outside, then brings the drive
// up to nowMs, so that what the change causes (a servo that drops, an axis that
// stops) happens at nowMs.
inline void settleAfterOutsideChange(Slave& slave, double nowMs) {
    for (auto& behaviour : slave.behaviours)
        behaviour->statesChanged(slave, nowMs);
    for (auto& behaviour : slave.behaviours)
        behaviour->update(slave, nowMs);
}

}  // namespace vela::sim
