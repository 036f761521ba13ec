// Faults and alarms of the simulated drives: the states, their error codes and
// texts, the M3 summary state "ALM" and the M3 alarm log.
#include "drive/drive_faults.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "drive/drive_behaviours.h"
#include "drive/slave.h"

namespace vela::sim {
namespace {

using namespace model;

// The models with a fault table (ErrorTable::Faults of their rows): the rows of the
// fault table below name which of them have each fault.
constexpr ModelSet kFaultTableModels = K5 | K6 | K5R;

// Fault codes count up from this base by the fault's bit in the drive's fault word.
constexpr uint32_t kFaultCodeBase = 0x1000;

constexpr std::string_view kAlarmSummary = "ALM";
// The alarm log: the drive counts its entries in "X_log_last_num" and numbers the
// newest entry 31 above that count. It keeps the newest entries only.
constexpr std::string_view kLogCounter = "X_log_last_num";
constexpr int32_t kLogEntryOffset = 31;
constexpr size_t kLogCapacity = 32;

// M3 alarm names carry their code as three hexadecimal digits after "AL".
std::optional<uint32_t> alarmCode(std::string_view alarm) {
    const auto& alarms = alarmStates();
    if (std::find(alarms.begin(), alarms.end(), alarm) == alarms.end())
        return std::nullopt;
    uint32_t code = 0;
    const std::string_view digits = alarm.substr(2);
    std::from_chars(digits.data(), digits.data() + digits.size(), code, 16);
    return code;
}

std::string alarmText(std::string_view alarm) { return "Alarm " + std::string(alarm); }

const DriveFault* findFault(ModelSet model, std::string_view state) {
    for (const DriveFault& fault : driveFaults())
        if (fault.state == state && (fault.models & model) != 0)
            return &fault;
    return nullptr;
}

// Integer part of a stored counter; anything unusable counts as 0.
int32_t counterValue(double value) {
    if (!std::isfinite(value) || std::fabs(value) > 1e9)
        return 0;
    return static_cast<int32_t>(std::trunc(value));
}

void clearState(Slave& slave, std::string_view state) {
    if (slave.hasState(state))
        slave.setState(state, 0);
}

// A drive's error reporting, as raiseFault finds it among the behaviours.
class ErrorReporting : public DriveBehaviour {
public:
    // Switches `state` on; false when the drive has no such fault or alarm.
    virtual bool raise(Slave& slave, std::string_view state, const std::optional<std::string>& logText) = 0;
};

// One state per fault, each with its error code and text (K5, K6, K5R).
class FaultTable final : public ErrorReporting {
public:
    explicit FaultTable(ModelSet model) : model_(model) {}

    void faultsCleared(Slave& slave, double) override {
        for (const DriveFault& fault : driveFaults())
            if ((fault.models & model_) != 0)
                clearState(slave, fault.state);
    }

    std::optional<uint32_t> errorCode(const Slave&, std::string_view stateName) const override {
        if (const DriveFault* fault = findFault(model_, stateName))
            return fault->code;
        return std::nullopt;
    }

    std::optional<std::string> errorText(const Slave&, uint32_t code) const override {
        for (const DriveFault& fault : driveFaults())
            if (fault.code == code && (fault.models & model_) != 0)
                return std::string(fault.text);
        return std::nullopt;
    }

    bool raise(Slave& slave, std::string_view state, const std::optional<std::string>&) override {
        if (findFault(model_, state) == nullptr)
            return false;
        slave.setState(state, 1);
        return true;
    }

private:
    ModelSet model_;
};

// One state per alarm, the summary state "ALM" and the alarm log (M3).
class AlarmTable final : public ErrorReporting {
public:
    // Alarms switched on by the network file or the control interface are logged
    // when the drive first sees them, and "ALM" follows: it stays on until cleared.
    void update(Slave& slave, double) override {
        bool anyOn = false;
        for (std::string_view alarm : alarmStates()) {
            const bool on = slave.state(alarm) == 1;
            anyOn = anyOn || on;
            const auto seen = seenAlarms_.find(alarm);
            if (on && seen == seenAlarms_.end())
                logAlarm(slave, alarm, alarmText(alarm));
            else if (!on && seen != seenAlarms_.end())
                seenAlarms_.erase(seen);
        }
        if (anyOn)
            slave.setState(kAlarmSummary, 1);
    }

    void faultsCleared(Slave& slave, double) override {
        for (std::string_view alarm : alarmStates())
            clearState(slave, alarm);
        clearState(slave, kAlarmSummary);
        seenAlarms_.clear();
    }

    std::optional<uint32_t> errorCode(const Slave&, std::string_view stateName) const override {
        return alarmCode(stateName);
    }

    std::optional<std::string> errorText(const Slave&, uint32_t code) const override {
        for (std::string_view alarm : alarmStates())
            if (alarmCode(alarm) == code)
                return alarmText(alarm);
        return std::nullopt;
    }

    std::optional<std::string> alarmLogText(const Slave&, int32_t entry) const override {
        const auto found = log_.find(entry);
        if (found == log_.end())
            return std::nullopt;
        return found->second;
    }

    bool raise(Slave& slave, std::string_view state, const std::optional<std::string>& logText) override {
        if (!alarmCode(state))
            return false;
        slave.setState(state, 1);
        slave.setState(kAlarmSummary, 1);
        if (seenAlarms_.find(state) == seenAlarms_.end())
            logAlarm(slave, state, logText.value_or(alarmText(state)));
        return true;
    }

private:
    void logAlarm(Slave& slave, std::string_view alarm, std::string text) {
        const int32_t count = counterValue(slave.var(kLogCounter)) + 1;
        slave.setVar(kLogCounter, count);
        log_.insert_or_assign(count + kLogEntryOffset, std::move(text));
        while (log_.size() > kLogCapacity)
            log_.erase(log_.begin());
        seenAlarms_.emplace(alarm);
    }

    std::set<std::string, std::less<>> seenAlarms_;  // alarms on and already logged
    std::map<int32_t, std::string> log_;             // entry number to text
};

}  // namespace

std::unique_ptr<DriveBehaviour> makeFaults(const Slave& slave, const DriveContext&) {
    const ModelInfo* info = modelOf(slave);
    if (info == nullptr)
        return nullptr;
    switch (info->errors) {
    case ErrorTable::Faults: return std::make_unique<FaultTable>(info->bit);
    case ErrorTable::Alarms: return std::make_unique<AlarmTable>();
    case ErrorTable::None: break;
    }
    return nullptr;
}

// A deliberate copy of the tables in appl/api/CAxis/src/error_data.cpp: the simulator never borrows them.
const std::vector<DriveFault>& driveFaults() {
    static const std::vector<DriveFault> table{
        {"X_DRV_OC_FLT", kFaultCodeBase + 0, "Drive over-current", kFaultTableModels},
        {"X_DRV_OV_FLT", kFaultCodeBase + 1, "Drive over-voltage", kFaultTableModels},
        {"X_pe", kFaultCodeBase + 2, "Position error too large", kFaultTableModels},
        {"X_Ae_err", kFaultCodeBase + 3, "Encoder signal error", kFaultTableModels},
        {"X_tmpovr", kFaultCodeBase + 4, "Over-temperature", K5 | K6},
        {"X_mot_discon", kFaultCodeBase + 5, "Motor disconnected", kFaultTableModels},
        {"X_Temp_Drv", kFaultCodeBase + 6, "Drive temperature too high", kFaultTableModels},
        {"X_Temp_Mot", kFaultCodeBase + 7, "Motor temperature too high", K5 | K5R},
        {"under_hv", kFaultCodeBase + 8, "DC bus under-voltage", kFaultTableModels},
        {"X_5V_ENC_FAIL", kFaultCodeBase + 9, "Encoder 5 V supply failure", kFaultTableModels},
        {"X_ph_err", kFaultCodeBase + 10, "Motor phase error", kFaultTableModels},
        {"X_Serial_ENC_Err", kFaultCodeBase + 11, "Serial encoder error", kFaultTableModels},
        {"X_Hall_Sensor_Err", kFaultCodeBase + 12, "Hall sensor error", kFaultTableModels},
        {"X_Hall_PH_Err", kFaultCodeBase + 13, "Hall phase error", K5 | K5R},
        {"X_Cur_Err", kFaultCodeBase + 14, "Current measurement error", kFaultTableModels},
        {"X_Hyb_Dev_Err", kFaultCodeBase + 16, "Dual-loop deviation too large", K6 | K5R},
        {"X_sto_on", kFaultCodeBase + 17, "Safe torque off active", K6 | K5R},
        {"X_FLT_inconsist", kFaultCodeBase + 18, "Inconsistent fault state", kFaultTableModels},
        {"X_ATOPH", kFaultCodeBase + 19, "Automatic phasing failed", kFaultTableModels},
        {"X_DC_Bus_Abnormal", kFaultCodeBase + 21, "DC bus abnormal", kFaultTableModels},
        {"X_Ecat_Err", kFaultCodeBase + 22, "Lumabus communication error", K5 | K5R},
        {"X_HM_Err", kFaultCodeBase + 23, "Homing failed", K5 | K5R},
        {"X_Fan_Fault", kFaultCodeBase + 24, "Fan fault", K6},
        {"X_OL", kFaultCodeBase + 25, "Overload", K6},
    };
    return table;
}

const std::vector<std::string_view>& alarmStates() {
    static const std::vector<std::string_view> table{
        "AL020", "AL021", "AL022", "AL024", "AL025", "AL030", "AL040", "AL041", "AL042", "AL044", "AL050",
        "AL070", "AL080", "AL0b0", "AL100", "AL320", "AL400", "AL410", "AL510", "AL511", "AL520", "AL521",
        "AL550", "AL710", "AL720", "AL730", "AL731", "AL740", "AL7A1", "AL7A2", "AL7A3", "AL7Ab", "AL800",
        "AL810", "AL820", "AL830", "AL840", "AL850", "AL860", "AL870", "AL880", "AL890", "AL8A0", "AL8b0",
        "AL8C0", "AL8d0", "AL8E0", "AL8F0", "AL861", "ALb10", "ALb11", "ALb20", "ALb33", "ALC10", "ALC20",
        "ALC21", "ALC22", "ALC50", "ALC51", "ALC52", "ALC53", "ALd00", "ALd01", "ALd02", "ALd10", "ALd30",
        "ALEb1", "ALEb2", "ALF10", "ALF50", "ALFA0", "ALFB0", "ALFB1", "ALFC0", "ALFC1", "AL891", "ALFB2",
    };
    return table;
}

std::vector<DefaultState> faultDefaultStates() {
    std::vector<DefaultState> rows;
    for (const DriveFault& fault : driveFaults())
        rows.push_back({fault.models, fault.state, 0});
    for (std::string_view alarm : alarmStates())
        rows.push_back({M3, alarm, 0});
    return rows;
}

std::vector<DefaultVariable> faultDefaultVariables() { return {{M3, kLogCounter, {0}}}; }

bool isFaultOf(std::string_view model, std::string_view state) {
    const ModelInfo* info = findModel(model);
    if (info == nullptr)
        return false;
    if (info->errors == ErrorTable::Alarms)
        return alarmCode(state).has_value();
    return findFault(info->bit, state) != nullptr;
}

std::optional<std::string_view> activeFault(const Slave& slave) {
    const ModelInfo* info = modelOf(slave);
    if (info == nullptr)
        return std::nullopt;
    if (info->errors == ErrorTable::Alarms) {
        for (std::string_view alarm : alarmStates())
            if (slave.state(alarm) == 1)
                return alarm;
        return std::nullopt;
    }
    for (const DriveFault& fault : driveFaults())
        if ((fault.models & info->bit) != 0 && slave.state(fault.state) == 1)
            return fault.state;
    return std::nullopt;
}

bool raiseFault(Slave& slave, std::string_view state, const std::optional<std::string>& logText, double nowMs) {
    for (auto& behaviour : slave.behaviours)
        behaviour->update(slave, nowMs);
    for (auto& behaviour : slave.behaviours) {
        auto* faults = dynamic_cast<ErrorReporting*>(behaviour.get());
        if (faults == nullptr)
            continue;
        if (!faults->raise(slave, state, logText))
            return false;
        // The drive acts on the fault at its moment, not at its next look.
        settleAfterOutsideChange(slave, nowMs);
        return true;
    }
    return false;
}

}  // namespace vela::sim
