// Position trigger: the drive pulses its trigger output as the axis passes
// programmed positions. The model row names the trigger's variables (K5R: the
// "PT." variables, M3: parameters); M3 also has a table of 256 positions and a
// table of 8 states, whose entries are written by drive functions that run in a
// task slot. The other models have no trigger.
#include <cmath>
#include <cstdint>

#include "axis_object.h"
#include "call_lock.h"
#include "drive_values.h"
#include "process_state.h"
#include "vela/platform.h"

namespace vela {
namespace {

bool hasTrigger(const CAxis& axis) { return axis.row().trigger != nullptr; }
bool hasTriggerTables(const CAxis& axis) { return axis.row().triggerTables; }

const TriggerVariables& triggerNames(const CAxis& axis) { return *axis.row().trigger; }

constexpr int32_t kMaxPulseWidth = 4095;

// The trigger tables and their index range.
constexpr uint32_t kPositionTableSize = 256;
constexpr uint32_t kStateTableSize = 8;
constexpr const char* kTableStartIndex = "Pt235";
constexpr const char* kTableEndIndex = "Pt236";

struct TableAccess {
    const char* indexVar;
    const char* dataVar;
    const char* driveFunction;
};

constexpr TableAccess kPositionTable{"PT_Array_Index", "PT_Array_Data", "Write_PosTrigArray"};
constexpr TableAccess kStateTable{"PT_State_Index", "PT_State_Data", "Write_PosTrigState"};

// A table write waits for its drive function for about one second.
constexpr int kTablePolls = 20;
constexpr uint32_t kTablePollMs = 50;

// Indices compare as unsigned, so a negative index is out of range too.
bool inTable(int32_t index, uint32_t size) { return static_cast<uint32_t>(index) < size; }

int32_t clampedPulseWidth(int32_t width) { return width >= 1 && width <= kMaxPulseWidth ? width : kMaxPulseWidth; }

int32_t writeOrFail(const SlaveLink& link, const char* name, double value) {
    return link.setVar(name, value) != 0 ? VELA_ERR_VAR_WRITE : VELA_OK;
}

int32_t writeInterval(const CAxis& axis, const SlaveLink& link, double interval) {
    return writeOrFail(link, triggerNames(axis).interval, interval * axis.posScaleInv);
}

// Writes one table entry: index, data, then the drive function that stores it, and
// waits for the function's task slot to fall idle.
int32_t writeTableEntry(CAxis& axis, const SlaveLink& link, const TableAccess& table, int32_t index, double data) {
    const int32_t indexResult = writeOrFail(link, table.indexVar, static_cast<double>(index));
    const int32_t dataResult = writeOrFail(link, table.dataVar, data);
    int32_t task = -1;
    const int32_t runResult = axis.RunFuncPDL(link, table.driveFunction, &task);
    if (indexResult != VELA_OK || dataResult != VELA_OK || runResult != VELA_OK)
        return VELA_ERR_VAR_WRITE;

    // A query that fails keeps the last answer.
    VelaFlag running = 1;
    for (int poll = 0; poll < kTablePolls; ++poll) {
        VelaFlag answer = running;
        if (axis.IsTaskRunning(link, task, &answer) == VELA_OK)
            running = answer;
        if (!sleepReleased(kTablePollMs))
            return VELA_ERR_NOT_CONNECTED;
        if (running == 0)
            return VELA_OK;
    }
    return VELA_ERR_TIMEOUT;
}

}  // namespace

int32_t CAxis::SetTriggerInterval(const SlaveLink& link, double interval) {
    if (!hasTrigger(*this))
        return VELA_ERR_WRONG_MODEL;
    return writeInterval(*this, link, interval);
}

// All three writes are attempted even after a failure; nothing is rolled back.
int32_t CAxis::SetTriggerPosition(const SlaveLink& link, double start, double end, double interval) {
    if (!hasTrigger(*this))
        return VELA_ERR_WRONG_MODEL;
    const TriggerVariables& names = triggerNames(*this);
    const int32_t startResult = writeOrFail(link, names.startPosition, start * posScaleInv);
    const int32_t endResult = writeOrFail(link, names.endPosition, end * posScaleInv);
    // An interval of exactly zero means one trigger span from start to end.
    const double span = interval == 0.0 ? std::fabs(start - end) : interval;
    const int32_t intervalResult = writeInterval(*this, link, span);
    if (startResult != VELA_OK || endResult != VELA_OK || intervalResult != VELA_OK)
        return VELA_ERR_VAR_WRITE;
    return VELA_OK;
}

// The trigger is switched on only for a homed axis: its positions mean nothing before.
int32_t CAxis::EnableTrigger(const SlaveLink& link, int32_t polarity, int32_t pulseWidth) {
    if (!hasTrigger(*this))
        return VELA_ERR_WRONG_MODEL;
    const int32_t width = clampedPulseWidth(pulseWidth);
    int32_t homed = 0;
    if (link.getState("X_homed", &homed) != 0 || homed != 1)
        return VELA_ERR_NOT_HOMED;
    const TriggerVariables& names = triggerNames(*this);
    if (names.polarity == nullptr)
        return writeOrFail(link, names.enable, 1.0);
    const int32_t polarityResult = writeOrFail(link, names.polarity, static_cast<double>(polarity));
    const int32_t widthResult = writeOrFail(link, names.pulseWidth, static_cast<double>(width));
    const int32_t statusResult = writeOrFail(link, names.enable, 1.0);
    if (polarityResult != VELA_OK || widthResult != VELA_OK || statusResult != VELA_OK)
        return VELA_ERR_VAR_WRITE;
    return VELA_OK;
}

int32_t CAxis::DisableTrigger(const SlaveLink& link) {
    if (!hasTrigger(*this))
        return VELA_ERR_WRONG_MODEL;
    return writeOrFail(link, triggerNames(*this).enable, 0.0);
}

int32_t CAxis::SetTriggerPositionStartIndex(const SlaveLink& link, int32_t index) {
    if (!hasTriggerTables(*this))
        return VELA_ERR_WRONG_MODEL;
    if (!inTable(index, kPositionTableSize))
        return VELA_ERR_BAD_ARGUMENT;
    return writeOrFail(link, kTableStartIndex, static_cast<double>(index));
}

int32_t CAxis::SetTriggerPositionEndIndex(const SlaveLink& link, int32_t index) {
    if (!hasTriggerTables(*this))
        return VELA_ERR_WRONG_MODEL;
    if (!inTable(index, kPositionTableSize))
        return VELA_ERR_BAD_ARGUMENT;
    return writeOrFail(link, kTableEndIndex, static_cast<double>(index));
}

int32_t CAxis::SetTriggerPositionArray(const SlaveLink& link, int32_t index, double position) {
    if (!hasTriggerTables(*this))
        return VELA_ERR_WRONG_MODEL;
    if (!inTable(index, kPositionTableSize))
        return VELA_ERR_BAD_ARGUMENT;
    return writeTableEntry(*this, link, kPositionTable, index, position * posScaleInv);
}

int32_t CAxis::SetTriggerPositionStateArray(const SlaveLink& link, int32_t index, int32_t state) {
    if (!hasTriggerTables(*this))
        return VELA_ERR_WRONG_MODEL;
    if (!inTable(index, kStateTableSize))
        return VELA_ERR_BAD_ARGUMENT;
    return writeTableEntry(*this, link, kStateTable, index, static_cast<double>(state));
}

}  // namespace vela
