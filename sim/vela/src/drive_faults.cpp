// Faults and alarms of the simulated drives: the states, their error codes and
// texts, the M3 summary state "ALM" and the M3 alarm log.
#include "drive_faults.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "drive_behaviours.h"
#include "slave.h"

namespace vela::sim {
namespace {

using namespace model;

constexpr ModelSet kK5Family = K5 | K6 | K5R;

// Fault codes count up from this base by the fault's bit in the drive's fault word.
constexpr uint32_t kFaultCodeBase = 0x1000;

// On M3 this state goes on with an alarm, in update() or raise(), and only faultsCleared() puts it
// back to 0.
constexpr std::string_view kAlarmSummary = "ALM";
// The alarm log: the drive counts its entries in "X_log_last_num" and numbers the
// newest entry 31 above that count. It keeps the newest entries only.
constexpr std::string_view kLogCounter = "X_log_last_num";
// With the counter at 0, the first alarm makes it 1 and gets entry number 1 + 31 = 32.
constexpr int32_t kLogEntryOffset = 31;
constexpr size_t kLogCapacity = 32;

// An unknown model gives 0, which matches no model mask, so such a slave gets no fault behaviour
// and no fault is found for it.
ModelSet modelOf(const Slave& slave) {
    const ModelInfo* info = findModel(slave.model);
    return info == nullptr ? 0 : info->bit;
}

// M3 alarm names carry their code as three hexadecimal digits after "AL".
std::optional<uint32_t> alarmCode(std::string_view alarm) {
    // Only listed names pass, so substr(2) cannot run past the end and the parse result needs no
    // check. Upper and lower case digits both parse: "AL7Ab" gives 0x7AB, while "ALM" is not in
    // the list and gives no code.
    const auto& alarms = alarmStates();
    if (std::find(alarms.begin(), alarms.end(), alarm) == alarms.end())
        return std::nullopt;
    uint32_t code = 0;
    const std::string_view digits = alarm.substr(2);
    std::from_chars(digits.data(), digits.data() + digits.size(), code, 16);
    return code;
}

std::string alarmText(std::string_view alarm) { return "Alarm " + std::string(alarm); }

// The model mask counts as much as the name: "X_tmpovr" is found for K5 and K6 but not for K5R.
// The pointer goes into the static table, so it stays valid.
const DriveFault* findFault(ModelSet model, std::string_view state) {
    for (const DriveFault& fault : driveFaults())
        if (fault.state == state && (fault.models & model) != 0)
            return &fault;
    return nullptr;
}

// Integer part of a stored counter; anything unusable counts as 0.
int32_t counterValue(double value) {
    // Casting a NaN or a double beyond the int32_t range is undefined, so these are stopped first.
    // The 1e9 limit also leaves room for the + 1 and + 31 that logAlarm() adds.
    if (!std::isfinite(value) || std::fabs(value) > 1e9)
        return 0;
    return static_cast<int32_t>(std::trunc(value));
}

// Whether a fault is on lives in the slave's states, which others can switch too. This object adds
// only the memory of which alarms were logged, and the log texts.
class FaultBehaviour final : public DriveBehaviour {
public:
    explicit FaultBehaviour(ModelSet model) : model_(model) {}

    // Alarms switched on by the network file or the control interface are logged
    // when the drive first sees them, and "ALM" follows: it stays on until cleared.
    void update(Slave& slave, double nowMs) override {
        (void)nowMs;
        // Only M3 has a summary state and an alarm log to keep in step with the states.
        if (model_ != M3)
            return;
        bool anyOn = false;
        for (std::string_view alarm : alarmStates()) {
            // The set turns a lasting state into a single event: an alarm is logged when it is on
            // but not in the set, and leaves the set when seen off, so switching it on again makes
            // a new entry.
            const bool on = slave.state(alarm) == 1;
            anyOn = anyOn || on;
            const auto seen = seenAlarms_.find(alarm);
            if (on && seen == seenAlarms_.end())
                logAlarm(slave, alarm, alarmText(alarm));
            else if (!on && seen != seenAlarms_.end())
                seenAlarms_.erase(seen);
        }
        // There is no branch for all alarms off, which is what keeps the summary on after the last
        // alarm state returns to 0.
        if (anyOn)
            slave.setState(kAlarmSummary, 1);
    }

    void faultsCleared(Slave& slave, double nowMs) override {
        (void)nowMs;
        if (model_ == M3) {
            for (std::string_view alarm : alarmStates())
                clearState(slave, alarm);
            clearState(slave, kAlarmSummary);
            // Forgetting the alarms here, without waiting for update() to see them off, lets one
            // raised right after the clear be logged as new. The log and its counter are kept.
            seenAlarms_.clear();
            return;
        }
        for (const DriveFault& fault : driveFaults())
            if ((fault.models & model_) != 0)
                clearState(slave, fault.state);
    }

    std::optional<uint32_t> errorCode(const Slave& slave, std::string_view stateName) const override {
        (void)slave;
        if (model_ == M3)
            return alarmCode(stateName);
        if (const DriveFault* fault = findFault(model_, stateName))
            return fault->code;
        return std::nullopt;
    }

    std::optional<std::string> errorText(const Slave& slave, uint32_t code) const override {
        (void)slave;
        if (model_ == M3) {
            // The reverse of errorCode(): each name is parsed and compared, so 0x020 finds "AL020"
            // and gives "Alarm AL020".
            for (std::string_view alarm : alarmStates())
                if (alarmCode(alarm) == code)
                    return alarmText(alarm);
            return std::nullopt;
        }
        for (const DriveFault& fault : driveFaults())
            if (fault.code == code && (fault.models & model_) != 0)
                return std::string(fault.text);
        return std::nullopt;
    }

    // The entry is the drive's own number, counter plus 31, not an index. Numbers never given out
    // or already dropped have no text.
    std::optional<std::string> alarmLogText(const Slave& slave, int32_t entry) const override {
        (void)slave;
        const auto found = log_.find(entry);
        if (found == log_.end())
            return std::nullopt;
        return found->second;
    }

    bool raise(Slave& slave, std::string_view state, const std::optional<std::string>& logText) {
        if (model_ == M3) {
            // The name is checked before any state is set, so a refused alarm changes nothing
            // here.
            if (!alarmCode(state))
                return false;
            slave.setState(state, 1);
            slave.setState(kAlarmSummary, 1);
            // An alarm that is already on and logged gets no second entry, and logText is then not
            // used. Logging here also puts the alarm in the set, so the next update() does not log
            // it again with the default text.
            if (seenAlarms_.find(state) == seenAlarms_.end())
                logAlarm(slave, state, logText.value_or(alarmText(state)));
            return true;
        }
        if (findFault(model_, state) == nullptr)
            return false;
        slave.setState(state, 1);
        return true;
    }

private:
    static void clearState(Slave& slave, std::string_view state) {
        if (slave.hasState(state))
            slave.setState(state, 0);
    }

    // The count is read from the slave's variable each time, so a value written there from
    // elsewhere moves the numbering of the next entry.
    void logAlarm(Slave& slave, std::string_view alarm, std::string text) {
        const int32_t count = counterValue(slave.var(kLogCounter)) + 1;
        slave.setVar(kLogCounter, count);
        // If the counter was set back, a number can come up again; the newer text then replaces
        // the older one.
        log_.insert_or_assign(count + kLogEntryOffset, std::move(text));
        // The map is sorted by number, so begin() is the oldest entry while the counter rises: the
        // 33rd alarm from 0 gets entry 64 and pushes out entry 32.
        while (log_.size() > kLogCapacity)
            log_.erase(log_.begin());
        seenAlarms_.emplace(alarm);
    }

    ModelSet model_;
    // std::less<> lets find() take a string_view without building a string for each alarm on every
    // update.
    std::set<std::string, std::less<>> seenAlarms_;  // alarms on and already logged
    std::map<int32_t, std::string> log_;             // entry number to text
};

}  // namespace

std::unique_ptr<DriveBehaviour> makeFaults(const Slave& slave, const DriveContext&) {
    const ModelSet model = modelOf(slave);
    if ((model & (kK5Family | M3)) == 0)
        return nullptr;
    return std::make_unique<FaultBehaviour>(model);
}

// A deliberate copy of the tables in appl/api/CAxis/src/error_data.cpp: the simulator never borrows them.
const std::vector<DriveFault>& driveFaults() {
    // The numbers are bit positions, not row numbers, and 15 and 20 are not used: "X_Hyb_Dev_Err"
    // is 0x1000 + 16 = 0x1010. Row order matters to activeFault(), which reports the first row
    // that is on.
    static const std::vector<DriveFault> table{
        {"X_DRV_OC_FLT", kFaultCodeBase + 0, "Drive over-current", kK5Family},
        {"X_DRV_OV_FLT", kFaultCodeBase + 1, "Drive over-voltage", kK5Family},
        {"X_pe", kFaultCodeBase + 2, "Position error too large", kK5Family},
        {"X_Ae_err", kFaultCodeBase + 3, "Encoder signal error", kK5Family},
        {"X_tmpovr", kFaultCodeBase + 4, "Over-temperature", K5 | K6},
        {"X_mot_discon", kFaultCodeBase + 5, "Motor disconnected", kK5Family},
        {"X_Temp_Drv", kFaultCodeBase + 6, "Drive temperature too high", kK5Family},
        {"X_Temp_Mot", kFaultCodeBase + 7, "Motor temperature too high", K5 | K5R},
        {"under_hv", kFaultCodeBase + 8, "DC bus under-voltage", kK5Family},
        {"X_5V_ENC_FAIL", kFaultCodeBase + 9, "Encoder 5 V supply failure", kK5Family},
        {"X_ph_err", kFaultCodeBase + 10, "Motor phase error", kK5Family},
        {"X_Serial_ENC_Err", kFaultCodeBase + 11, "Serial encoder error", kK5Family},
        {"X_Hall_Sensor_Err", kFaultCodeBase + 12, "Hall sensor error", kK5Family},
        {"X_Hall_PH_Err", kFaultCodeBase + 13, "Hall phase error", K5 | K5R},
        {"X_Cur_Err", kFaultCodeBase + 14, "Current measurement error", kK5Family},
        {"X_Hyb_Dev_Err", kFaultCodeBase + 16, "Dual-loop deviation too large", K6 | K5R},
        {"X_sto_on", kFaultCodeBase + 17, "Safe torque off active", K6 | K5R},
        {"X_FLT_inconsist", kFaultCodeBase + 18, "Inconsistent fault state", kK5Family},
        {"X_ATOPH", kFaultCodeBase + 19, "Automatic phasing failed", kK5Family},
        {"X_DC_Bus_Abnormal", kFaultCodeBase + 21, "DC bus abnormal", kK5Family},
        {"X_Ecat_Err", kFaultCodeBase + 22, "Lumabus communication error", K5 | K5R},
        {"X_HM_Err", kFaultCodeBase + 23, "Homing failed", K5 | K5R},
        {"X_Fan_Fault", kFaultCodeBase + 24, "Fan fault", K6},
        {"X_OL", kFaultCodeBase + 25, "Overload", K6},
    };
    return table;
}

const std::vector<std::string_view>& alarmStates() {
    // Each name must be "AL" and three hexadecimal digits, since alarmCode() does not check the
    // parse. Names are matched with their case, and the order decides which alarm activeFault()
    // reports.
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

// One row per fault or alarm, all starting at 0, so a new table row gets its default state without
// a change here.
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
    if (info->bit == M3)
        return alarmCode(state).has_value();
    return findFault(info->bit, state) != nullptr;
}

// With several faults on, the first in table order is returned, not the latest. The view points
// into the static tables, not into the slave.
std::optional<std::string_view> activeFault(const Slave& slave) {
    const ModelSet model = modelOf(slave);
    if (model == M3) {
        for (std::string_view alarm : alarmStates())
            if (slave.state(alarm) == 1)
                return alarm;
        return std::nullopt;
    }
    for (const DriveFault& fault : driveFaults())
        if ((fault.models & model) != 0 && slave.state(fault.state) == 1)
            return fault.state;
    return std::nullopt;
}

bool raiseFault(Slave& slave, std::string_view state, const std::optional<std::string>& logText, double nowMs) {
    // Brings the drive up to nowMs before the fault changes it. On M3 this also logs alarms
    // switched on earlier, so their entries come before the new one.
    for (auto& behaviour : slave.behaviours)
        behaviour->update(slave, nowMs);
    for (auto& behaviour : slave.behaviours) {
        // raise() belongs to FaultBehaviour alone, so the list is searched for that type; a slave
        // without one ends at the final return false.
        auto* faults = dynamic_cast<FaultBehaviour*>(behaviour.get());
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
