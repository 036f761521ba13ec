// The position trigger. K5R pulses at start, start + interval, ... up to the end
// position ("PT." variables). M3 does the same with "Pt230" (start), "Pt231"
// (interval) and "Pt232" (end) while "Pt233" is 0; any other "Pt233" makes it
// pulse at the entries "Pt235" to "Pt236" of its position table instead. The
// tables are written one entry at a time by the drive functions
// "Write_PosTrigArray" and "Write_PosTrigState".
#include "drive/drive_trigger.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>

#include "drive/drive_behaviours.h"
#include "drive/slave.h"

namespace vela::sim {
namespace {

using namespace model;

constexpr std::string_view kPosition = "X_enc_pos";

struct TriggerVariables {
    std::string_view start;
    std::string_view end;
    std::string_view interval;
    std::string_view enable;
    std::string_view pulseCount;
};

constexpr TriggerVariables kK5RTrigger{"PT.StartPosition", "PT.EndPosition", "PT.Interval", "PT.Status",
                                       "PT.PulseCount"};
constexpr TriggerVariables kM3Trigger{"Pt230", "Pt232", "Pt231", "X_PT_Enable", "X_PT_PulseCount"};

// M3 only.
constexpr std::string_view kM3Mode = "Pt233";  // 0: start, interval, end; otherwise the table
constexpr std::string_view kM3PulseWidth = "Pt234";
constexpr std::string_view kM3FirstEntry = "Pt235";
constexpr std::string_view kM3LastEntry = "Pt236";

struct DriveTable {
    std::string_view function;  // the drive function that stores one entry
    std::string_view indexVar;
    std::string_view dataVar;
    std::string_view table;  // the table itself, readable as a variable array
    size_t size;
};

constexpr DriveTable kPositionTable{"Write_PosTrigArray", "PT_Array_Index", "PT_Array_Data", "PT_Pos_Table", 256};
constexpr DriveTable kStateTable{"Write_PosTrigState", "PT_State_Index", "PT_State_Data", "PT_State_Table", 8};

// 1 when moving from `from` to `to` passes p: moving up, p in (from, to]; moving down,
// p in [to, from). A pass ends on the point, and leaving it again is no new pass.
double passesOfPoint(double p, double from, double to) {
    if (to > from)
        return from < p && p <= to ? 1.0 : 0.0;
    if (to < from)
        return to <= p && p < from ? 1.0 : 0.0;
    return 0.0;
}

// Passes of the points start, start ± |interval|, ... that lie between start and end,
// counted in closed form so that a fine grid costs nothing. An interval of 0 is the
// start point alone.
double passesOfGrid(double start, double end, double interval, double from, double to) {
    if (!std::isfinite(start) || !std::isfinite(end) || !std::isfinite(interval) || from == to)
        return 0.0;
    const double step = std::fabs(interval);
    if (step == 0.0)
        return passesOfPoint(start, from, to);
    const double lastIndex = std::floor(std::fabs(end - start) / step);
    const double lowest = start <= end ? start : start - lastIndex * step;
    double first = 0.0;
    double last = 0.0;
    if (to > from) {
        first = std::floor((from - lowest) / step) + 1.0;
        last = std::floor((to - lowest) / step);
    } else {
        first = std::ceil((to - lowest) / step);
        last = std::ceil((from - lowest) / step) - 1.0;
    }
    first = std::max(first, 0.0);
    last = std::min(last, lastIndex);
    return std::max(0.0, last - first + 1.0);
}

// An index held in a variable, or -1 when it is no index of a table of `size`.
long indexIn(double value, size_t size) {
    if (!std::isfinite(value) || value < 0 || value >= static_cast<double>(size))
        return -1;
    return static_cast<long>(value);
}

std::vector<double>& tableOf(Slave& slave, const DriveTable& table) {
    std::vector<double>& values = slave.vars[std::string(table.table)];
    values.resize(table.size, 0.0);
    return values;
}

class PositionTrigger final : public DriveBehaviour {
public:
    PositionTrigger(const Slave& slave, bool tables)
        : tables_(tables),
          names_(tables ? kM3Trigger : kK5RTrigger),
          enabled_(slave.var(names_.enable) != 0.0),
          lastPosition_(slave.var(kPosition)) {}

    // Runs after the motion has brought the position up to date.
    void update(Slave& slave, double) override {
        const double position = slave.var(kPosition);
        if (enabled_) {
            const double passes = passesBetween(slave, lastPosition_, position);
            if (passes > 0)
                slave.setVar(names_.pulseCount, slave.var(names_.pulseCount) + passes);
        }
        lastPosition_ = position;
    }

    void varWritten(Slave& slave, std::string_view name, double) override {
        if (name == names_.enable) {
            const bool on = slave.var(names_.enable) != 0.0;
            if (on && !enabled_)
                slave.setVar(names_.pulseCount, 0.0);
            enabled_ = on;
        }
        // A written value may set the position (set-zero): that is no pass.
        lastPosition_ = slave.var(kPosition);
    }

    void stateWritten(Slave& slave, std::string_view, double) override { lastPosition_ = slave.var(kPosition); }

    void reset(Slave& slave, double) override { lastPosition_ = slave.var(kPosition); }

    void functionStarted(Slave& slave, std::string_view name, double) override {
        if (!tables_)
            return;
        for (const DriveTable* table : {&kPositionTable, &kStateTable}) {
            if (name != table->function)
                continue;
            const long index = indexIn(slave.var(table->indexVar), table->size);
            if (index >= 0)
                tableOf(slave, *table)[static_cast<size_t>(index)] = slave.var(table->dataVar);
        }
    }

private:
    double passesBetween(Slave& slave, double from, double to) const {
        if (!tables_ || slave.var(kM3Mode) == 0.0)
            return passesOfGrid(slave.var(names_.start), slave.var(names_.end), slave.var(names_.interval), from, to);
        const long first = indexIn(slave.var(kM3FirstEntry), kPositionTable.size);
        const long last = indexIn(slave.var(kM3LastEntry), kPositionTable.size);
        if (first < 0 || last < 0)
            return 0.0;
        const std::vector<double>& table = tableOf(slave, kPositionTable);
        double passes = 0.0;
        for (long entry = std::min(first, last); entry <= std::max(first, last); ++entry)
            passes += passesOfPoint(table[static_cast<size_t>(entry)], from, to);
        return passes;
    }

    bool tables_;
    TriggerVariables names_;
    bool enabled_;
    double lastPosition_;
};

}  // namespace

std::unique_ptr<DriveBehaviour> makePositionTrigger(const Slave& slave, const DriveContext&) {
    const ModelInfo* info = modelOf(slave);
    if (info == nullptr || info->trigger == TriggerKind::None)
        return nullptr;
    return std::make_unique<PositionTrigger>(slave, info->trigger == TriggerKind::GridAndTables);
}

std::vector<DefaultVariable> triggerDefaultVariables() {
    return {
        {K5R, kK5RTrigger.start, {0}},
        {K5R, kK5RTrigger.end, {0}},
        {K5R, kK5RTrigger.interval, {0}},
        {K5R, "PT.Polarity", {0}},
        {K5R, "PT.PulseWidth", {4095}},
        {K5R, kK5RTrigger.enable, {0}},
        {K5R, kK5RTrigger.pulseCount, {0}},
        {M3, kM3Trigger.start, {0}},
        {M3, kM3Trigger.interval, {0}},
        {M3, kM3Trigger.end, {0}},
        {M3, kM3Mode, {0}},
        {M3, kM3PulseWidth, {4095}},
        {M3, kM3FirstEntry, {0}},
        {M3, kM3LastEntry, {0}},
        {M3, kM3Trigger.enable, {0}},
        {M3, kM3Trigger.pulseCount, {0}},
        {M3, kPositionTable.indexVar, {0}},
        {M3, kPositionTable.dataVar, {0}},
        {M3, kPositionTable.table, std::vector<double>(kPositionTable.size, 0.0)},
        {M3, kStateTable.indexVar, {0}},
        {M3, kStateTable.dataVar, {0}},
        {M3, kStateTable.table, std::vector<double>(kStateTable.size, 0.0)},
    };
}

}  // namespace vela::sim
