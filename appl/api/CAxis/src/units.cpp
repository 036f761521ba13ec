// Unit set-up and parameter read-back of an axis, run by connect for every bound axis.
#include <cstdint>

#include <string>

#include "axis_object.h"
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
double readOrZero(const CAxis& axis, const char* name) {
    // Callers cannot tell a failed read from a stored 0, so this suits parameters with a harmless
    // zero, not scales used as divisors.
    double value = 0.0;
    axis.link().getVar(name, &value);
    return value;
}

// A scale variable that cannot be read ends the unit set-up; the log names it.
int32_t readUnitVar(const CAxis& axis, const char* name, double* value) {
    const int32_t result = axis.link().getVar(name, value);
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

}  // namespace

// Sets the position and velocity factors, each with its inverse: the plain one turns drive values
// into user units, the inverse goes back. Zero scales are refused before any division. It has to
// run before LoadMotionParamsM3, which multiplies by these factors.
int32_t CAxis::InitUnitsM3() {
    if (!link().hasNetwork())
        return VELA_ERR_NOT_CONNECTED;
    if (unitType == VELA_UNIT_DEGREE) {
        double countsPerRev = 0.0;
        if (readUnitVar(*this, "X_display_perrev", &countsPerRev) != 0)
            return VELA_ERR_VAR_READ;
        if (countsPerRev == 0.0)
            return VELA_ERR_DISPLAY_UNIT_ZERO;
        if (firmwareVariant == 1)
            countsPerRev = 1.0 / countsPerRev;  // this firmware holds the reciprocal
        // With 36000 counts per revolution, a degree is 100 counts and a count is 0.01 degree.
        posScaleInv = countsPerRev / 360.0;
        posScale = 360.0 / countsPerRev;
        // Matches a drive speed in revolutions per minute: 360 / 60 = 6 degrees per second.
        velScale = 6.0;
        velScaleInv = kOneSixthSingle;
        return VELA_OK;
    }
    if (unitType == VELA_UNIT_MM) {
        double countsPerMm = 0.0;
        if (readUnitVar(*this, "X_display_permm", &countsPerMm) != 0)
            return VELA_ERR_VAR_READ;
        if (countsPerMm == 0.0)
            return VELA_ERR_DISPLAY_UNIT_ZERO;
        if (firmwareVariant == 1)
            countsPerMm = 1.0 / countsPerMm;
        posScaleInv = countsPerMm;
        posScale = 1.0 / countsPerMm;
        // The position factors are already stored here, so an error return in this branch leaves
        // them changed.
        if (IsDualLoop()) {
            double micrometresPerRev = 0.0;
            if (readUnitVar(*this, "X_umperrev_act", &micrometresPerRev) != 0)
                return VELA_ERR_VAR_READ;
            if (micrometresPerRev == 0.0)
                return VELA_ERR_SCALE_ZERO;
            // With 6000 micrometres per revolution, one drive speed unit is 6000 * 0.001 / 60 =
            // 0.1 mm/s, and the inverse is 60000 / 6000 = 10.
            velScale = micrometresPerRev * kMilliSingle / 60.0;
            velScaleInv = 60000.0 / micrometresPerRev;
        } else {
            velScale = 1.0;
            velScaleInv = 1.0;
        }
        return VELA_OK;
    }
    return VELA_ERR_UNIT_TYPE;
}

// Just the low four bits count: 0x21 is dual loop, 0x12 is not. A failed read yields 0 and so
// reports false.
bool CAxis::IsDualLoop() {
    if (!usesM3CommandSet())
        return false;
    return (truncateToInt32(readOrZero(*this, "X_dualloop.all")) & 0xF) == 1;
}

// The counterpart of InitUnitsM3 for the other models. It leaves the velocity factors alone,
// because their velocities are counts per second and convert with the position factors.
int32_t CAxis::InitUnits() {
    if (!link().hasNetwork())
        return VELA_ERR_NOT_CONNECTED;
    double countsPerUnit = 0.0;
    if (readUnitVar(*this, "X_cntperunit", &countsPerUnit) != 0)
        return VELA_ERR_VAR_READ;
    if (countsPerUnit == 0.0)
        return VELA_ERR_SCALE_ZERO;

    if (unitType == VELA_UNIT_DEGREE) {
        // Motor type 0 is linear and has no angle to express in degrees.
        if (motorType == 0)
            return VELA_ERR_MOTOR_TYPE;
        posScale = 360.0 / countsPerUnit;
        posScaleInv = countsPerUnit / 360.0;
        return VELA_OK;
    }
    if (unitType == VELA_UNIT_MM) {
        if (motorType == 0) {
            // The scale counts per 100 mm here: 200000 gives 0.0005 mm per count and 2000 counts
            // per mm.
            posScale = 100.0 / countsPerUnit;
            posScaleInv = countsPerUnit / 100.0;
            return VELA_OK;
        }
        if (motorType == 2) {
            double pitch = 0.0;
            if (readUnitVar(*this, "X_pitchScrew", &pitch) != 0)
                return VELA_ERR_VAR_READ;
            if (pitch == 0.0)
                return VELA_ERR_SCALE_ZERO;
            double gear = 0.0;
            if (readUnitVar(*this, "X_gearRatyio", &gear) != 0)
                return VELA_ERR_VAR_READ;
            if (gear == 0.0)
                return VELA_ERR_SCALE_ZERO;
            // Counts are divided down through the gear, then multiplied by the screw pitch: 10000
            // counts, gear 2 and pitch 5 give 0.00025 mm per count, and 4000 counts per mm the
            // other way.
            posScale = (1.0 / countsPerUnit) / gear * pitch;
            posScaleInv = gear * countsPerUnit / pitch;
            return VELA_OK;
        }
        return VELA_ERR_MOTOR_TYPE;
    }
    return VELA_ERR_UNIT_TYPE;
}

// Fills the record from the drive, so the position factor must be set first. A parameter that
// cannot be read becomes 0 and the result is still VELA_OK.
int32_t CAxis::LoadMotionParams() {
    vel = readOrZero(*this, "X_vel_max") * posScale;
    acc = readOrZero(*this, "X_acc") * posScale;
    dec = readOrZero(*this, "X_dcc") * posScale;
    decKill = readOrZero(*this, "X_dcc_kill") * posScale;
    // The fraction is dropped: 100 steps are 53.33 ms, kept as 53. SetSmoothTime rounds up, so
    // writing 53 back gives 100 steps again.
    smoothTime = truncateToInt32(readOrZero(*this, "X_new_sm_fac") * kSmoothStepMs);
    inPosWidth = readOrZero(*this, "X_tr") * posScale;
    swLimit2Pos = readOrZero(*this, "X_sw2_pos") * posScale;
    swLimit1Pos = readOrZero(*this, "X_sw1_pos") * posScale;
    swLimitEnabled = truncateToInt32(readOrZero(*this, "X_sw_pos_prot_en")) == 1 ? 1 : 0;
    return VELA_OK;
}

int32_t CAxis::LoadMotionParamsM3() {
    // The velocity comes first because the drive keeps accelerations as ramp times relative to it:
    // at 100 units per second, a 50 ms ramp means 100 * 1000 / 50 = 2000. If this read fails, all
    // three accelerations become 0 too.
    vel = readOrZero(*this, velocityName(*this)) * velScale;
    acc = accelerationFromRampTime(vel, readOrZero(*this, "Pt534"));
    dec = accelerationFromRampTime(vel, readOrZero(*this, "Pt537"));
    decKill = accelerationFromRampTime(vel, readOrZero(*this, "Pt538"));
    smoothTime = truncateToInt32(readOrZero(*this, "Pt217") * 0.25);  // quarter milliseconds
    inPosWidth = readOrZero(*this, "X_tr_coin") * posScale;
    // Software limits are not available with this command set, so the record holds neutral values
    // instead of leftovers.
    swLimit2Pos = 0.0;
    swLimit1Pos = 0.0;
    swLimitEnabled = 0;
    return VELA_OK;
}

}  // namespace vela
