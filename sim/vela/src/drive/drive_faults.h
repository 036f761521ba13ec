// Faults and alarms of the simulated drives.
//
// K5, K6 and K5R hold one state per fault; M3 holds one state per alarm, the
// summary state "ALM" and an alarm log. A fault or alarm is raised by setting its
// state (network file, control interface) and cleared by clear-error or reset.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drive/model_profiles.h"

namespace vela::sim {

struct Slave;

// A fault of the models with a fault table (K5, K6, K5R): its state, the error code
// the drive reports for it and the code's text, and the models that have it.
struct DriveFault {
    std::string_view state;
    uint32_t code;
    std::string_view text;
    ModelSet models;
};

const std::vector<DriveFault>& driveFaults();
// The M3 alarm states, in the order the drive reports them.
const std::vector<std::string_view>& alarmStates();

// Default states for the model profiles: every fault and alarm state off.
std::vector<DefaultState> faultDefaultStates();
// Default variables: the alarm-log counter of M3.
std::vector<DefaultVariable> faultDefaultVariables();

// Whether `state` is a fault (K5, K6, K5R) or an alarm (M3) of the model named `model`.
bool isFaultOf(std::string_view model, std::string_view state);

// The first fault (K5 family) or alarm (M3) of the slave that is on, if any.
std::optional<std::string_view> activeFault(const Slave& slave);

// Raises the fault or alarm `state` of the slave's model. An alarm gets an entry
// in the log with `logText` (the alarm's own text when absent). False when the
// model has no such fault or alarm.
bool raiseFault(Slave& slave, std::string_view state, const std::optional<std::string>& logText, double nowMs);

}  // namespace vela::sim
