// Status queries: feedback in user units and the drive's status flags.
//
// Every query reads the drive afresh, except the software-limit switch, which
// the record holds. A flag is set false before its read, so a failed read
// leaves it false; a feedback value is written only on success.
#include <cstdint>

#include "axis_object.h"
#include "drive_values.h"
#include "motion_names.h"

namespace vela {
namespace {

constexpr const char* kEncoderPosition = "X_enc_pos";
constexpr const char* kFeedbackVelocity = "X_vel_fbf";
constexpr const char* kDriveReady = "X_drive_ready";
constexpr const char* kSwLimitLowerReached = "X_sw1_flag";
constexpr const char* kSwLimitUpperReached = "X_sw2_flag";

// One state into a flag preset to false: 0, or 22 when the state cannot be read.
int32_t readFlag(const CAxis& axis, const char* state, VelaFlag* flag) {
    *flag = 0;
    int32_t value = 0;
    if (axis.link().getState(state, &value) != 0)
        return VELA_ERR_STATE_READ;
    *flag = value == 1 ? 1 : 0;
    return VELA_OK;
}

// Two states into two flags, both queried whatever the first gave: 0, or 22
// when either failed (its flag then stays false).
int32_t queryFlagPair(CAxis& axis, const char* first, VelaFlag* firstFlag, const char* second, VelaFlag* secondFlag) {
    *firstFlag = 0;
    const bool firstRead = axis.GetState(first, firstFlag) == VELA_OK;
    *secondFlag = 0;
    const bool secondRead = axis.GetState(second, secondFlag) == VELA_OK;
    return firstRead && secondRead ? VELA_OK : VELA_ERR_STATE_READ;
}

}  // namespace

int32_t CAxis::GetFeedbackPos(double* position) {
    double counts = 0.0;
    if (link().getVar(kEncoderPosition, &counts) != 0)
        return VELA_ERR_VAR_READ;
    *position = counts * posScale;
    return VELA_OK;
}

int32_t CAxis::GetFeedbackVel(double* velocity) {
    double driveVelocity = 0.0;
    if (link().getVar(kFeedbackVelocity, &driveVelocity) != 0)
        return VELA_ERR_VAR_READ;
    // M3 reports its speed unit; the others counts per second.
    *velocity = driveVelocity * (usesM3CommandSet() ? velScale : posScale);
    return VELA_OK;
}

int32_t CAxis::IsReady(VelaFlag* ready) { return readFlag(*this, motionNames(*this).servoReady, ready); }

int32_t CAxis::IsHomed(VelaFlag* homed) { return readFlag(*this, kHomedState, homed); }

int32_t CAxis::IsMoving(VelaFlag* moving) { return readFlag(*this, kRunningState, moving); }

int32_t CAxis::IsDriveReady(VelaFlag* ready) {
    if (!usesM3CommandSet())
        return VELA_ERR_NOT_AVAILABLE;
    *ready = 0;
    return GetState(kDriveReady, ready) == VELA_OK ? VELA_OK : VELA_ERR_STATE_READ;
}

int32_t CAxis::IsStopped(VelaFlag* stopped) {
    const MotionNames& names = motionNames(*this);
    int32_t ready = 0;
    if (link().getState(names.servoReady, &ready) != 0)
        return VELA_ERR_STATE_READ;
    // With the servo off nothing drives the axis: it counts as stopped.
    if (ready != 1) {
        *stopped = 1;
        return VELA_OK;
    }
    *stopped = 0;
    return GetState(names.stopped, stopped) == VELA_OK ? VELA_OK : VELA_ERR_STATE_READ;
}

// The stored switch: no drive access.
int32_t CAxis::IsSwLimitEn(VelaFlag* enabled) const {
    if (usesM3CommandSet())
        return VELA_ERR_NOT_AVAILABLE;
    *enabled = swLimitEnabled;
    return VELA_OK;
}

int32_t CAxis::IsHwLimit(VelaFlag* negative, VelaFlag* positive) {
    const MotionNames& names = motionNames(*this);
    return queryFlagPair(*this, names.hwLimitNegative, negative, names.hwLimitPositive, positive);
}

int32_t CAxis::IsSwLimit(VelaFlag* lower, VelaFlag* upper) {
    if (usesM3CommandSet())
        return VELA_ERR_NOT_AVAILABLE;
    return queryFlagPair(*this, kSwLimitLowerReached, lower, kSwLimitUpperReached, upper);
}

}  // namespace vela
