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
int32_t readFlag(const SlaveLink& link, const char* state, VelaFlag* flag) {
    *flag = 0;
    int32_t value = 0;
    if (link.getState(state, &value) != 0)
        return VELA_ERR_STATE_READ;
    *flag = value == 1 ? 1 : 0;
    return VELA_OK;
}

// Two states into two flags, both queried whatever the first gave: 0, or 22
// when either failed (its flag then stays false).
int32_t queryFlagPair(CAxis& axis, const SlaveLink& link, const char* first, VelaFlag* firstFlag, const char* second,
                      VelaFlag* secondFlag) {
    *firstFlag = 0;
    const bool firstRead = axis.GetState(link, first, firstFlag) == VELA_OK;
    *secondFlag = 0;
    const bool secondRead = axis.GetState(link, second, secondFlag) == VELA_OK;
    return firstRead && secondRead ? VELA_OK : VELA_ERR_STATE_READ;
}

}  // namespace

int32_t CAxis::GetFeedbackPos(const SlaveLink& link, double* position) {
    double counts = 0.0;
    if (link.getVar(kEncoderPosition, &counts) != 0)
        return VELA_ERR_VAR_READ;
    *position = counts * posScale;
    return VELA_OK;
}

int32_t CAxis::GetFeedbackVel(const SlaveLink& link, double* velocity) {
    double driveVelocity = 0.0;
    if (link.getVar(kFeedbackVelocity, &driveVelocity) != 0)
        return VELA_ERR_VAR_READ;
    // In the command set's speed unit: counts per second, or M3's own.
    *velocity = commands().userVelocity(*this, driveVelocity);
    return VELA_OK;
}

int32_t CAxis::IsReady(const SlaveLink& link, VelaFlag* ready) {
    return readFlag(link, motionNames(*this).servoReady, ready);
}

int32_t CAxis::IsHomed(const SlaveLink& link, VelaFlag* homed) { return readFlag(link, kHomedState, homed); }

int32_t CAxis::IsMoving(const SlaveLink& link, VelaFlag* moving) { return readFlag(link, kRunningState, moving); }

int32_t CAxis::IsDriveReady(const SlaveLink& link, VelaFlag* ready) {
    if (!commands().driveReadyState())
        return VELA_ERR_NOT_AVAILABLE;
    *ready = 0;
    return GetState(link, kDriveReady, ready) == VELA_OK ? VELA_OK : VELA_ERR_STATE_READ;
}

int32_t CAxis::IsStopped(const SlaveLink& link, VelaFlag* stopped) {
    const MotionNames& names = motionNames(*this);
    int32_t ready = 0;
    if (link.getState(names.servoReady, &ready) != 0)
        return VELA_ERR_STATE_READ;
    // With the servo off nothing drives the axis: it counts as stopped.
    if (ready != 1) {
        *stopped = 1;
        return VELA_OK;
    }
    *stopped = 0;
    return GetState(link, names.stopped, stopped) == VELA_OK ? VELA_OK : VELA_ERR_STATE_READ;
}

// The stored switch: no drive access.
int32_t CAxis::IsSwLimitEn(VelaFlag* enabled) const {
    if (!commands().softwareLimits())
        return VELA_ERR_NOT_AVAILABLE;
    *enabled = swLimitEnabled;
    return VELA_OK;
}

int32_t CAxis::IsHwLimit(const SlaveLink& link, VelaFlag* negative, VelaFlag* positive) {
    const MotionNames& names = motionNames(*this);
    return queryFlagPair(*this, link, names.hwLimitNegative, negative, names.hwLimitPositive, positive);
}

int32_t CAxis::IsSwLimit(const SlaveLink& link, VelaFlag* lower, VelaFlag* upper) {
    if (!commands().softwareLimits())
        return VELA_ERR_NOT_AVAILABLE;
    return queryFlagPair(*this, link, kSwLimitLowerReached, lower, kSwLimitUpperReached, upper);
}

}  // namespace vela
