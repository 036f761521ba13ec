// Error reporting of the model classes.
//
// K5, K6 and K5R have one drive state per fault and walk a fixed fault table,
// each model checking the bits its row names; M3 has one drive state per alarm and an
// alarm log; the RUNE I/O module reports no errors at all.
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "axis_models.h"
#include "drive_values.h"
#include "vela/axis_results.h"

namespace vela {
namespace {

// The fault and alarm states come from the public model table (vela/axis_model_list.h);
// a deliberate copy lives in the simulator's drive faults: it never borrows these tables.
// The fault states by bit number ("" for a bit without a fault); each model row says
// which bits its model checks.
constexpr std::array<const char*, VELA_FAULT_BIT_COUNT> kFaultTable = [] {
    std::array<const char*, VELA_FAULT_BIT_COUNT> table{};
    table.fill("");
#define VELA_MODEL(code, name, errors, axis, homes_servo_off, any_unit, active_low_enable, scale_mm, scale_deg, \
                   tag_variable, tag)
#define VELA_FAULT_BIT(bit, state, text) table[bit] = state;
#define VELA_ALARM_BIT(position, state)
#include "vela/axis_model_list.h"
#undef VELA_MODEL
#undef VELA_FAULT_BIT
#undef VELA_ALARM_BIT
    return table;
}();

// The M3 alarm states in reading order; position i is bit i % 32 of word i / 32.
constexpr std::array<const char*, VELA_ALARM_BIT_COUNT> kAlarmTable = [] {
    std::array<const char*, VELA_ALARM_BIT_COUNT> table{};
#define VELA_MODEL(code, name, errors, axis, homes_servo_off, any_unit, active_low_enable, scale_mm, scale_deg, \
                   tag_variable, tag)
#define VELA_FAULT_BIT(bit, state, text)
#define VELA_ALARM_BIT(position, state) table[position] = state;
#include "vela/axis_model_list.h"
#undef VELA_MODEL
#undef VELA_FAULT_BIT
#undef VELA_ALARM_BIT
    return table;
}();

constexpr int kNothingFound = -1;

// Walks state names in order and stops at the first one that is on. Entries the
// drive does not have (601) are skipped; any other failed read gives 22. `found`
// receives the position of the state that is on, or kNothingFound.
template <typename Table, typename Listed>
int32_t walkStates(const SlaveLink& link, const Table& table, Listed listed, VelaFlag* on, int* found) {
    *found = kNothingFound;
    for (size_t position = 0; position < table.size(); ++position) {
        if (!listed(position))
            continue;
        *on = 0;
        int32_t value = 0;
        const int32_t result = link.getState(table[position], &value);
        if (result == BUS_STATE_UNKNOWN)
            continue;
        if (result != 0)
            return VELA_ERR_STATE_READ;
        if (value == 1) {
            *on = 1;
            *found = static_cast<int>(position);
            return VELA_OK;
        }
    }
    return VELA_OK;
}

// The export has refused a null text buffer; the other out-parameters are checked here,
// after the constant answers of the models that lack an operation.

// The fault walk over the bits of the axis's row. When recording, the fault found becomes
// the axis's last error (bit and state name) for the error-code lookup.
int32_t faultWalk(CAxis& axis, const SlaveLink& link, VelaFlag* on, bool record) {
    *on = 0;
    if (!link.hasNetwork())
        return VELA_ERR_NOT_CONNECTED;
    int found = kNothingFound;
    const uint32_t checked = axis.row().faultBits;
    const int32_t result = walkStates(
        link, kFaultTable, [checked](size_t bit) { return (checked >> bit & 1u) != 0; }, on, &found);
    if (result != VELA_OK || found == kNothingFound || !record)
        return result;
    axis.lastErrorBit = static_cast<int32_t>(uint32_t{1} << found);
    std::memset(axis.lastErrorName, 0, sizeof axis.lastErrorName);
    std::strncpy(axis.lastErrorName, kFaultTable[static_cast<size_t>(found)], sizeof axis.lastErrorName - 1);
    return VELA_OK;
}

int32_t faultIsError(CAxis& axis, const SlaveLink& link, VelaFlag* error) {
    if (error == nullptr)
        return VELA_ERR_BAD_ARGUMENT;
    return faultWalk(axis, link, error, false);
}

int32_t faultErrorData(CAxis& axis, const SlaveLink& link, int32_t* bits) {
    if (bits == nullptr)
        return VELA_ERR_BAD_ARGUMENT;
    *bits = 0;
    VelaFlag on = 0;
    const int32_t result = faultWalk(axis, link, &on, true);
    if (result == VELA_OK && on == 1)
        *bits = axis.lastErrorBit;
    return result;
}

// The walk answers a missing network first, as the other error operations do.
int32_t faultMessage(CAxis& axis, const SlaveLink& link, char* text) {
    VelaFlag on = 0;
    const int32_t result = faultWalk(axis, link, &on, true);
    if (result != VELA_OK)
        return result;
    if (on != 1) {
        text[0] = '\0';
        return VELA_OK;
    }
    const uint32_t code = link.errorCode(axis.lastErrorName);
    if (link.errorText(code, text) != 0)
        return VELA_ERR_TEXT_UNAVAILABLE;
    return VELA_OK;
}

// The alarm log numbers its entries 31 above the drive's last-entry counter.
constexpr double kAlarmLogOffset = 31.0;

// Integer part of a drive value as an entry number; values beyond int32 saturate.
int32_t truncatedEntry(double value) {
    if (std::isnan(value))
        return 0;
    const double whole = std::trunc(value);
    if (whole >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (whole <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(whole);
}

}  // namespace

// --- Fault-table models: fault walk; the error-data array is an M3 operation ---

int32_t CAxisFaultTable::GetErrorData(const SlaveLink& link, int32_t* bits) {
    return faultErrorData(*this, link, bits);
}
int32_t CAxisFaultTable::GetErrorDataArray(const SlaveLink&, uint32_t*) { return VELA_ERR_NOT_AVAILABLE; }
int32_t CAxisFaultTable::GetErrorMessage(const SlaveLink& link, char* text) { return faultMessage(*this, link, text); }
int32_t CAxisFaultTable::IsError(const SlaveLink& link, VelaFlag* error) { return faultIsError(*this, link, error); }

// --- RUNE: an I/O module reports no errors ---

int32_t CAxisNoErrorReporting::GetErrorData(const SlaveLink&, int32_t*) { return VELA_ERR_WRONG_MODEL; }
int32_t CAxisNoErrorReporting::GetErrorDataArray(const SlaveLink&, uint32_t*) { return VELA_ERR_WRONG_MODEL; }
int32_t CAxisNoErrorReporting::GetErrorMessage(const SlaveLink&, char*) { return VELA_ERR_WRONG_MODEL; }
int32_t CAxisNoErrorReporting::IsError(const SlaveLink&, VelaFlag*) { return VELA_ERR_WRONG_MODEL; }

// --- M3: one alarm state, an alarm table and the alarm log ---

int32_t CAxisAlarmTable::GetErrorData(const SlaveLink&, int32_t*) { return VELA_ERR_NOT_AVAILABLE; }

int32_t CAxisAlarmTable::IsError(const SlaveLink& link, VelaFlag* error) {
    if (error == nullptr)
        return VELA_ERR_BAD_ARGUMENT;
    *error = 0;
    if (!link.hasNetwork())
        return VELA_ERR_NOT_CONNECTED;
    int32_t value = 0;
    if (link.getState("ALM", &value) != 0)
        return VELA_ERR_STATE_READ;
    *error = value == 1 ? 1 : 0;
    return VELA_OK;
}

// The alarm set accumulates over the object's life: every alarm reported before
// stays set, so the caller sees the history together with the current alarm.
int32_t CAxisAlarmTable::GetErrorDataArray(const SlaveLink& link, uint32_t* words) {
    if (words == nullptr)
        return VELA_ERR_BAD_ARGUMENT;
    words[0] = words[1] = words[2] = 0;
    if (!link.hasNetwork())
        return VELA_ERR_NOT_CONNECTED;
    VelaFlag on = 0;
    int found = kNothingFound;
    const int32_t result = walkStates(
        link, kAlarmTable, [](size_t) { return true; }, &on, &found);
    if (result != VELA_OK || found == kNothingFound)
        return result;
    alarmBits[static_cast<size_t>(found / 32)] |= uint32_t{1} << (found % 32);
    for (size_t word = 0; word < alarmBits.size(); ++word)
        words[word] = alarmBits[word];
    return VELA_OK;
}

// IsError answers a missing network first.
int32_t CAxisAlarmTable::GetErrorMessage(const SlaveLink& link, char* text) {
    VelaFlag alarm = 0;
    const int32_t result = IsError(link, &alarm);
    if (result != VELA_OK)
        return result;
    if (alarm != 1) {
        text[0] = '\0';
        return VELA_OK;
    }
    double lastEntry = 0.0;
    if (link.getVar("X_log_last_num", &lastEntry) != 0)
        return VELA_ERR_VAR_READ;
    const int32_t entry = truncatedEntry(std::trunc(lastEntry) + kAlarmLogOffset);
    if (link.alarmLogText(entry, text) != 0)
        return VELA_ERR_TEXT_UNAVAILABLE;
    return VELA_OK;
}

}  // namespace vela
