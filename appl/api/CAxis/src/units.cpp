// Unit set-up and parameter read-back of an axis, run by connect for every bound
// axis: one of each per command set (command_sets.h).
#include <cstdint>

#include <string>

#include "axis_object.h"
#include "command_sets.h"
#include "drive_values.h"
#include "diagnostics.h"
#include "motion_names.h"
#include "process_state.h"

namespace vela {
namespace {

// The drive works in single precision: these factors are the float values widened.
constexpr double kOneSixthSingle = 0.1666666716337204;
constexpr double kMilliSingle = 0.0010000000474974513;
// One smoothing step of models other than M3, in ms.
constexpr double kSmoothStepMs = 0.5333;

// Reads a variable into a value preset to 0; a failed read leaves 0.
double readOrZero(const SlaveLink& link, const char* name) {
    double value = 0.0;
    link.getVar(name, &value);
    return value;
}

// A scale variable that cannot be read ends the unit set-up; the log names it.
int32_t readUnitVar(const CAxis& axis, const SlaveLink& link, const char* name, double* value) {
    const int32_t result = link.getVar(name, value);
    if (result != 0) {
        logEvent([&] {
            return "connect: unit set-up of axis " + quoted(axis.name) + " on slave " + decimal(axis.slaveIndex) +
                   " could not read " + quoted(name) + " (bus result " + decimal(result) + ")";
        });
    }
    return result;
}

// A ramp time in ms converted to an acceleration reaching `vel`; 0 for a zero time.
double accelerationFromRampTime(double vel, double rampMs) { return rampMs == 0.0 ? 0.0 : vel * 1000.0 / rampMs; }

// An M3 drive with a second encoder on the load, which changes its linear speed unit.
bool isDualLoop(const SlaveLink& link) { return (truncateToInt32(readOrZero(link, "X_dualloop.all")) & 0xF) == 1; }

}  // namespace

int32_t setUpUnitsM3(CAxis& axis, const SlaveLink& link) {
    if (!link.hasNetwork())
        return VELA_ERR_NOT_CONNECTED;
    if (axis.unitType == VELA_UNIT_DEGREE) {
        double countsPerRev = 0.0;
        if (readUnitVar(axis, link, "X_display_perrev", &countsPerRev) != 0)
            return VELA_ERR_VAR_READ;
        if (countsPerRev == 0.0)
            return VELA_ERR_DISPLAY_UNIT_ZERO;
        if (axis.firmwareVariant == 1)
            countsPerRev = 1.0 / countsPerRev;  // this firmware holds the reciprocal
        axis.posScaleInv = countsPerRev / 360.0;
        axis.posScale = 360.0 / countsPerRev;
        axis.velScale = 6.0;
        axis.velScaleInv = kOneSixthSingle;
        return VELA_OK;
    }
    if (axis.unitType == VELA_UNIT_MM) {
        double countsPerMm = 0.0;
        if (readUnitVar(axis, link, "X_display_permm", &countsPerMm) != 0)
            return VELA_ERR_VAR_READ;
        if (countsPerMm == 0.0)
            return VELA_ERR_DISPLAY_UNIT_ZERO;
        if (axis.firmwareVariant == 1)
            countsPerMm = 1.0 / countsPerMm;
        axis.posScaleInv = countsPerMm;
        axis.posScale = 1.0 / countsPerMm;
        if (isDualLoop(link)) {
            double micrometresPerRev = 0.0;
            if (readUnitVar(axis, link, "X_umperrev_act", &micrometresPerRev) != 0)
                return VELA_ERR_VAR_READ;
            if (micrometresPerRev == 0.0)
                return VELA_ERR_SCALE_ZERO;
            axis.velScale = micrometresPerRev * kMilliSingle / 60.0;
            axis.velScaleInv = 60000.0 / micrometresPerRev;
        } else {
            axis.velScale = 1.0;
            axis.velScaleInv = 1.0;
        }
        return VELA_OK;
    }
    return VELA_ERR_UNIT_TYPE;
}

int32_t setUpUnitsK5Family(CAxis& axis, const SlaveLink& link) {
    if (!link.hasNetwork())
        return VELA_ERR_NOT_CONNECTED;
    double countsPerUnit = 0.0;
    if (readUnitVar(axis, link, "X_cntperunit", &countsPerUnit) != 0)
        return VELA_ERR_VAR_READ;
    if (countsPerUnit == 0.0)
        return VELA_ERR_SCALE_ZERO;

    if (axis.unitType == VELA_UNIT_DEGREE) {
        if (axis.motorType == 0)
            return VELA_ERR_MOTOR_TYPE;
        axis.posScale = 360.0 / countsPerUnit;
        axis.posScaleInv = countsPerUnit / 360.0;
        return VELA_OK;
    }
    if (axis.unitType == VELA_UNIT_MM) {
        if (axis.motorType == 0) {
            axis.posScale = 100.0 / countsPerUnit;
            axis.posScaleInv = countsPerUnit / 100.0;
            return VELA_OK;
        }
        if (axis.motorType == 2) {
            double pitch = 0.0;
            if (readUnitVar(axis, link, "X_pitchScrew", &pitch) != 0)
                return VELA_ERR_VAR_READ;
            if (pitch == 0.0)
                return VELA_ERR_SCALE_ZERO;
            double gear = 0.0;
            if (readUnitVar(axis, link, "X_gearRatyio", &gear) != 0)
                return VELA_ERR_VAR_READ;
            if (gear == 0.0)
                return VELA_ERR_SCALE_ZERO;
            axis.posScale = (1.0 / countsPerUnit) / gear * pitch;
            axis.posScaleInv = gear * countsPerUnit / pitch;
            return VELA_OK;
        }
        return VELA_ERR_MOTOR_TYPE;
    }
    return VELA_ERR_UNIT_TYPE;
}

void loadMotionParamsK5Family(CAxis& axis, const SlaveLink& link) {
    axis.vel = readOrZero(link, "X_vel_max") * axis.posScale;
    axis.acc = readOrZero(link, "X_acc") * axis.posScale;
    axis.dec = readOrZero(link, "X_dcc") * axis.posScale;
    axis.decKill = readOrZero(link, "X_dcc_kill") * axis.posScale;
    axis.smoothTime = truncateToInt32(readOrZero(link, "X_new_sm_fac") * kSmoothStepMs);
    axis.inPosWidth = readOrZero(link, "X_tr") * axis.posScale;
    axis.swLimit2Pos = readOrZero(link, "X_sw2_pos") * axis.posScale;
    axis.swLimit1Pos = readOrZero(link, "X_sw1_pos") * axis.posScale;
    axis.swLimitEnabled = truncateToInt32(readOrZero(link, "X_sw_pos_prot_en")) == 1 ? 1 : 0;
}

void loadMotionParamsM3(CAxis& axis, const SlaveLink& link) {
    axis.vel = readOrZero(link, velocityName(axis)) * axis.velScale;
    axis.acc = accelerationFromRampTime(axis.vel, readOrZero(link, "Pt534"));
    axis.dec = accelerationFromRampTime(axis.vel, readOrZero(link, "Pt537"));
    axis.decKill = accelerationFromRampTime(axis.vel, readOrZero(link, "Pt538"));
    axis.smoothTime = truncateToInt32(readOrZero(link, "Pt217") * 0.25);  // quarter milliseconds
    axis.inPosWidth = readOrZero(link, "X_tr_coin") * axis.posScale;
    axis.swLimit2Pos = 0.0;
    axis.swLimit1Pos = 0.0;
    axis.swLimitEnabled = 0;
}

}  // namespace vela
