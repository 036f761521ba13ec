// Error reporting of the five model classes.
//
// K5, K6 and K5R have one drive state per fault and walk a fixed fault table,
// each model checking its own entries; M3 has one drive state per alarm and an
// alarm log; the RUNE I/O module reports no errors at all.
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "axis_models.h"
#include "bus_access.h"

namespace vela {
namespace {

// A deliberate copy lives in sim/vela/src/drive_faults.cpp: the simulator never borrows these tables.
// One row of the fault table: the bit number is the row's position.
struct FaultEntry {
    const char* stateName;  // empty: the bit is never asked for
    bool k5;
    bool k6;
    bool k5r;
};

constexpr std::array<FaultEntry, 26> kFaultTable{{
    {"X_DRV_OC_FLT", true, true, true},       // bit 0
    {"X_DRV_OV_FLT", true, true, true},       // bit 1
    {"X_pe", true, true, true},               // bit 2
    {"X_Ae_err", true, true, true},           // bit 3
    {"X_tmpovr", true, true, false},          // bit 4
    {"X_mot_discon", true, true, true},       // bit 5
    {"X_Temp_Drv", true, true, true},         // bit 6
    {"X_Temp_Mot", true, false, true},        // bit 7
    {"under_hv", true, true, true},           // bit 8
    {"X_5V_ENC_FAIL", true, true, true},      // bit 9
    {"X_ph_err", true, true, true},           // bit 10
    {"X_Serial_ENC_Err", true, true, true},   // bit 11
    {"X_Hall_Sensor_Err", true, true, true},  // bit 12
    {"X_Hall_PH_Err", true, false, true},     // bit 13
    {"X_Cur_Err", true, true, true},          // bit 14
    {"", false, false, false},                // bit 15
    {"X_Hyb_Dev_Err", false, true, true},     // bit 16
    {"X_sto_on", false, true, true},          // bit 17
    {"X_FLT_inconsist", true, true, true},    // bit 18
    {"X_ATOPH", true, true, true},            // bit 19
    {"", false, false, false},                // bit 20
    {"X_DC_Bus_Abnormal", true, true, true},  // bit 21
    {"X_Ecat_Err", true, false, true},        // bit 22
    {"X_HM_Err", true, false, true},          // bit 23
    {"X_Fan_Fault", false, true, false},      // bit 24
    {"X_OL", false, true, false},             // bit 25
}};

// The M3 alarm states in reading order; position i is bit i % 32 of word i / 32.
constexpr std::array<const char*, 77> kAlarmTable{{
    // word 0
    "AL020",
    "AL021",
    "AL022",
    "AL024",
    "AL025",
    "AL030",
    "AL040",
    "AL041",
    "AL042",
    "AL044",
    "AL050",
    "AL070",
    "AL080",
    "AL0b0",
    "AL100",
    "AL320",
    "AL400",
    "AL410",
    "AL510",
    "AL511",
    "AL520",
    "AL521",
    "AL550",
    "AL710",
    "AL720",
    "AL730",
    "AL731",
    "AL740",
    "AL7A1",
    "AL7A2",
    "AL7A3",
    "AL7Ab",
    // word 1
    "AL800",
    "AL810",
    "AL820",
    "AL830",
    "AL840",
    "AL850",
    "AL860",
    "AL870",
    "AL880",
    "AL890",
    "AL8A0",
    "AL8b0",
    "AL8C0",
    "AL8d0",
    "AL8E0",
    "AL8F0",
    "AL861",
    "ALb10",
    "ALb11",
    "ALb20",
    "ALb33",
    "ALC10",
    "ALC20",
    "ALC21",
    "ALC22",
    "ALC50",
    "ALC51",
    "ALC52",
    "ALC53",
    "ALd00",
    "ALd01",
    "ALd02",
    // word 2
    "ALd10",
    "ALd30",
    "ALEb1",
    "ALEb2",
    "ALF10",
    "ALF50",
    "ALFA0",
    "ALFB0",
    "ALFB1",
    "ALFC0",
    "ALFC1",
    "AL891",
    "ALFB2",
}};

constexpr int kNothingFound = -1;

inline const char* nameOf(const FaultEntry& entry) { return entry.stateName; }
inline const char* nameOf(const char* alarmState) { return alarmState; }

// Walks state names in order and stops at the first one that is on. Entries the
// drive does not have (601) are skipped; any other failed read, or a connection
// that went during the walk, gives 22. `found` receives the position of the state
// that is on, or kNothingFound.
template <typename Table, typename Listed>
int32_t walkStates(const CAxis& axis, const Table& table, Listed listed, VelaFlag* on, int* found) {
    *found = kNothingFound;
    for (size_t position = 0; position < table.size(); ++position) {
        if (!listed(table[position]))
            continue;
        if (!isConnected())
            return VELA_ERR_STATE_READ;
        *on = 0;
        int32_t value = 0;
        const int32_t result = readState(axis, nameOf(table[position]), &value);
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

// Which column of the fault table a class checks.
enum class FaultColumn { K5, K6, K5R };

bool checks(FaultColumn column, const FaultEntry& entry) {
    switch (column) {
    case FaultColumn::K5: return entry.k5;
    case FaultColumn::K6: return entry.k6;
    case FaultColumn::K5R: return entry.k5r;
    }
    return false;
}

// The export has refused a null text buffer; the other out-parameters are checked here,
// after the constant answers of the models that lack an operation.

// The fault walk over the class's column. When recording, the fault found becomes
// the axis's last error (bit and state name) for the error-code lookup.
int32_t faultWalk(CAxis& axis, FaultColumn column, VelaFlag* on, bool record) {
    *on = 0;
    if (!isBound(axis))
        return VELA_ERR_NOT_CONNECTED;
    int found = kNothingFound;
    const int32_t result = walkStates(
        axis, kFaultTable, [column](const FaultEntry& entry) { return checks(column, entry); }, on, &found);
    if (result != VELA_OK || found == kNothingFound || !record)
        return result;
    axis.lastErrorBit = static_cast<int32_t>(uint32_t{1} << found);
    std::memset(axis.lastErrorName, 0, sizeof axis.lastErrorName);
    std::strncpy(axis.lastErrorName, kFaultTable[static_cast<size_t>(found)].stateName, sizeof axis.lastErrorName - 1);
    return VELA_OK;
}

int32_t faultIsError(CAxis& axis, FaultColumn column, VelaFlag* error) {
    if (error == nullptr)
        return VELA_ERR_BAD_ARGUMENT;
    return faultWalk(axis, column, error, false);
}

int32_t faultErrorData(CAxis& axis, FaultColumn column, int32_t* bits) {
    if (bits == nullptr)
        return VELA_ERR_BAD_ARGUMENT;
    *bits = 0;
    VelaFlag on = 0;
    const int32_t result = faultWalk(axis, column, &on, true);
    if (result == VELA_OK && on == 1)
        *bits = axis.lastErrorBit;
    return result;
}

int32_t faultMessage(CAxis& axis, FaultColumn column, char* text) {
    if (!isBound(axis) || process().networkHandle == 0)
        return VELA_ERR_NOT_CONNECTED;
    VelaFlag on = 0;
    const int32_t result = faultWalk(axis, column, &on, true);
    if (result != VELA_OK)
        return result;
    if (on != 1) {
        text[0] = '\0';
        return VELA_OK;
    }
    const BusHandle network = process().networkHandle;
    const uint32_t code = BusGetErrorCode(axis.slaveIndex, axis.lastErrorName, network);
    if (BusGetErrorText(axis.slaveIndex, code, text, network) != 0)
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

// --- K5, K6, K5R: fault walk; the error-data array is an M3 operation ---

int32_t CAxisK5::GetErrorData(int32_t* bits) { return faultErrorData(*this, FaultColumn::K5, bits); }
int32_t CAxisK5::GetErrorDataArray(uint32_t*) { return VELA_ERR_NOT_AVAILABLE; }
int32_t CAxisK5::GetErrorMessage(char* text) { return faultMessage(*this, FaultColumn::K5, text); }
int32_t CAxisK5::IsError(VelaFlag* error) { return faultIsError(*this, FaultColumn::K5, error); }

int32_t CAxisK6::GetErrorData(int32_t* bits) { return faultErrorData(*this, FaultColumn::K6, bits); }
int32_t CAxisK6::GetErrorDataArray(uint32_t*) { return VELA_ERR_NOT_AVAILABLE; }
int32_t CAxisK6::GetErrorMessage(char* text) { return faultMessage(*this, FaultColumn::K6, text); }
int32_t CAxisK6::IsError(VelaFlag* error) { return faultIsError(*this, FaultColumn::K6, error); }

int32_t CAxisK5R::GetErrorData(int32_t* bits) { return faultErrorData(*this, FaultColumn::K5R, bits); }
int32_t CAxisK5R::GetErrorDataArray(uint32_t*) { return VELA_ERR_NOT_AVAILABLE; }
int32_t CAxisK5R::GetErrorMessage(char* text) { return faultMessage(*this, FaultColumn::K5R, text); }
int32_t CAxisK5R::IsError(VelaFlag* error) { return faultIsError(*this, FaultColumn::K5R, error); }

// --- RUNE: an I/O module reports no errors ---

int32_t CAxisRUNE::GetErrorData(int32_t*) { return VELA_ERR_WRONG_MODEL; }
int32_t CAxisRUNE::GetErrorDataArray(uint32_t*) { return VELA_ERR_WRONG_MODEL; }
int32_t CAxisRUNE::GetErrorMessage(char*) { return VELA_ERR_WRONG_MODEL; }
int32_t CAxisRUNE::IsError(VelaFlag*) { return VELA_ERR_WRONG_MODEL; }

// --- M3: one alarm state, an alarm table and the alarm log ---

int32_t CAxisM3::GetErrorData(int32_t*) { return VELA_ERR_NOT_AVAILABLE; }

int32_t CAxisM3::IsError(VelaFlag* error) {
    if (error == nullptr)
        return VELA_ERR_BAD_ARGUMENT;
    *error = 0;
    if (!isBound(*this))
        return VELA_ERR_NOT_CONNECTED;
    int32_t value = 0;
    if (readState(*this, "ALM", &value) != 0)
        return VELA_ERR_STATE_READ;
    *error = value == 1 ? 1 : 0;
    return VELA_OK;
}

// The alarm set accumulates over the object's life: every alarm reported before
// stays set, so the caller sees the history together with the current alarm.
int32_t CAxisM3::GetErrorDataArray(uint32_t* words) {
    if (words == nullptr)
        return VELA_ERR_BAD_ARGUMENT;
    words[0] = words[1] = words[2] = 0;
    if (!isBound(*this))
        return VELA_ERR_NOT_CONNECTED;
    VelaFlag on = 0;
    int found = kNothingFound;
    const int32_t result = walkStates(
        *this, kAlarmTable, [](const char*) { return true; }, &on, &found);
    if (result != VELA_OK || found == kNothingFound)
        return result;
    alarmBits[static_cast<size_t>(found / 32)] |= uint32_t{1} << (found % 32);
    for (size_t word = 0; word < alarmBits.size(); ++word)
        words[word] = alarmBits[word];
    return VELA_OK;
}

int32_t CAxisM3::GetErrorMessage(char* text) {
    if (!isBound(*this) || process().networkHandle == 0)
        return VELA_ERR_NOT_CONNECTED;
    VelaFlag alarm = 0;
    const int32_t result = IsError(&alarm);
    if (result != VELA_OK)
        return result;
    if (alarm != 1) {
        text[0] = '\0';
        return VELA_OK;
    }
    if (!isConnected())
        return VELA_ERR_NOT_CONNECTED;
    double lastEntry = 0.0;
    if (readVar(*this, "X_log_last_num", &lastEntry) != 0)
        return VELA_ERR_VAR_READ;
    const int32_t entry = truncatedEntry(std::trunc(lastEntry) + kAlarmLogOffset);
    if (BusGetAlarmLogText(slaveIndex, entry, text, process().networkHandle) != 0)
        return VELA_ERR_TEXT_UNAVAILABLE;
    return VELA_OK;
}

}  // namespace vela
