// Motion parameters: the record keeps them in user units, the drive in its own.
//
// A setter stores the magnitude of its argument before it writes the drive, so a
// failed write still leaves the new value in the record. M3 drives keep the
// velocity in their speed unit, accelerations as ramp times in ms and the
// smoothing in quarter milliseconds; the other models take counts per second,
// counts per second squared and smoothing steps of 0.5333 ms.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "axis_object.h"
#include "drive_values.h"
#include "motion_names.h"

namespace vela {
namespace {

constexpr const char* kSwLimitEnable = "X_sw_pos_prot_en";
constexpr const char* kSwLimitLower = "X_sw1_pos";
constexpr const char* kSwLimitUpper = "X_sw2_pos";

int32_t writeResult(int32_t busResult) { return busResult == 0 ? VELA_OK : VELA_ERR_VAR_WRITE; }

double velocityValue(const CAxis& axis, double velocity) { return axis.commands().velocityValue(axis, velocity); }

double rateValue(const CAxis& axis, double velocity, double rate) {
    return axis.commands().rateValue(axis, velocity, rate);
}

// Writes one acceleration-like parameter, as a ramp time from the stored velocity
// where the command set keeps ramps so.
int32_t writeRate(const CAxis& axis, const SlaveLink& link, const char* name, double rate) {
    return writeResult(link.setVar(name, rateValue(axis, axis.vel, rate)));
}

}  // namespace

int32_t CAxis::SetVel(const SlaveLink& link, double velocity) {
    vel = std::fabs(velocity);
    if (!commands().rampsFollowVelocity())
        return writeResult(link.setVar(velocityName(*this), velocityValue(*this, vel)));
    // The ramp times are relative to the velocity, so they change with it; the
    // speed is written even when they could not be.
    const int32_t ramps = PushRampTimes(link);
    const int32_t speed = link.setVar(velocityName(*this), velocityValue(*this, vel));
    return ramps == VELA_OK && speed == 0 ? VELA_OK : VELA_ERR_VAR_WRITE;
}

const char* CAxis::MoveParameterBeyondDrive(double velocity, double acceleration, double deceleration) const {
    const double newVel = velocity == 0.0 ? vel : std::fabs(velocity);
    const double newAcc = acceleration == 0.0 ? acc : std::fabs(acceleration);
    const double newDec = deceleration == 0.0 ? dec : std::fabs(deceleration);
    // Where ramps follow the velocity, the new velocity first rewrites the ramps of
    // the stored accelerations.
    const bool rampsFit = !commands().rampsFollowVelocity() || (fitsDriveRange(rateValue(*this, newVel, acc)) &&
                                                                fitsDriveRange(rateValue(*this, newVel, dec)) &&
                                                                fitsDriveRange(rateValue(*this, newVel, decKill)));
    if (!rampsFit || !fitsDriveRange(velocityValue(*this, newVel)))
        return "velocity";
    if (!fitsDriveRange(rateValue(*this, newVel, newAcc)))
        return "acceleration";
    if (!fitsDriveRange(rateValue(*this, newVel, newDec)))
        return "deceleration";
    return nullptr;
}

const char* CAxis::MoveParameterHeldAsZero(double velocity, double acceleration, double deceleration,
                                           double* lowest) const {
    const double newVel = velocity == 0.0 ? vel : std::fabs(velocity);
    if (std::fabs(velocityValue(*this, newVel)) < kHalfDriveUnit) {
        *lowest = commands().userVelocity(*this, kHalfDriveUnit);
        return "velocity";
    }
    // Ramps held as times: a small rate is a long ramp, which the range check covers.
    if (commands().rampsFollowVelocity())
        return nullptr;
    *lowest = kHalfDriveUnit * posScale;
    if (rateValue(*this, newVel, acceleration == 0.0 ? acc : std::fabs(acceleration)) < kHalfDriveUnit)
        return "acceleration";
    if (rateValue(*this, newVel, deceleration == 0.0 ? dec : std::fabs(deceleration)) < kHalfDriveUnit)
        return "deceleration";
    return nullptr;
}

int32_t CAxis::PushRampTimes(const SlaveLink& link) {
    const MotionNames& names = motionNames(*this);
    const int32_t accResult = writeRate(*this, link, names.acceleration, acc);
    const int32_t decResult = writeRate(*this, link, names.deceleration, dec);
    const int32_t killResult = writeRate(*this, link, names.decKill, decKill);
    return accResult == VELA_OK && decResult == VELA_OK && killResult == VELA_OK ? VELA_OK : VELA_ERR_VAR_WRITE;
}

int32_t CAxis::SetAcc(const SlaveLink& link, double acceleration) {
    acc = std::fabs(acceleration);
    return writeRate(*this, link, motionNames(*this).acceleration, acc);
}

int32_t CAxis::SetDec(const SlaveLink& link, double deceleration) {
    dec = std::fabs(deceleration);
    return writeRate(*this, link, motionNames(*this).deceleration, dec);
}

int32_t CAxis::SetDecKill(const SlaveLink& link, double killDeceleration) {
    decKill = std::fabs(killDeceleration);
    return writeRate(*this, link, motionNames(*this).decKill, decKill);
}

int32_t CAxis::SetSmoothTime(const SlaveLink& link, int32_t milliseconds) {
    // The magnitude of the lowest int32 does not fit an int32: the record keeps the highest.
    const int64_t magnitude = std::llabs(static_cast<int64_t>(milliseconds));
    smoothTime = static_cast<int32_t>(std::min<int64_t>(magnitude, std::numeric_limits<int32_t>::max()));
    const double ms = static_cast<double>(magnitude);
    return writeResult(link.setVar(motionNames(*this).smoothing, commands().smoothingValue(ms)));
}

int32_t CAxis::SetInPosWidth(const SlaveLink& link, double width) {
    inPosWidth = std::fabs(width);
    const double counts = inPosWidth * posScaleInv;
    return writeResult(link.setVar(motionNames(*this).inPosWidth, commands().countsValue(counts)));
}

int32_t CAxis::SetSwLimitPos(const SlaveLink& link, double upper, double lower) {
    if (!commands().softwareLimits())
        return VELA_ERR_NOT_AVAILABLE;
    // Also refuses NaN limits: they compare false.
    if (!(upper > lower))
        return VELA_ERR_VAR_WRITE;
    swLimit2Pos = upper;
    swLimit1Pos = lower;
    // A neutral pair first, then the new one; each write attempted whatever the others gave.
    const int32_t results[] = {
        link.setVar(kSwLimitLower, 0.0),
        link.setVar(kSwLimitUpper, 1.0),
        link.setVar(kSwLimitLower, lower * posScaleInv),
        link.setVar(kSwLimitUpper, upper * posScaleInv),
    };
    return std::all_of(std::begin(results), std::end(results), [](int32_t r) { return r == 0; }) ? VELA_OK
                                                                                                 : VELA_ERR_VAR_WRITE;
}

// Unlike the setters, the record changes
// only once the drive has taken the new setting.
int32_t CAxis::SetSwLimitEnabled(const SlaveLink& link, bool enabled) {
    if (!commands().softwareLimits())
        return VELA_ERR_NOT_AVAILABLE;
    if (link.setVar(kSwLimitEnable, enabled ? 1.0 : 0.0) != 0)
        return VELA_ERR_VAR_WRITE;
    swLimitEnabled = enabled ? 1 : 0;
    return VELA_OK;
}

int32_t CAxis::InitialAxis(const SlaveLink& link, double velocity, double acceleration, double deceleration,
                           double killDeceleration, int32_t smoothing, double width, double swLimitUpper,
                           double swLimitLower) {
    // Every step is attempted whatever the ones before it gave.
    bool allDone = SetVel(link, velocity) == VELA_OK;
    allDone = SetAcc(link, acceleration) == VELA_OK && allDone;
    allDone = SetDec(link, deceleration) == VELA_OK && allDone;
    allDone = SetDecKill(link, killDeceleration) == VELA_OK && allDone;
    allDone = SetSmoothTime(link, smoothing) == VELA_OK && allDone;
    allDone = SetInPosWidth(link, width) == VELA_OK && allDone;
    // Without software limits (M3) the two limit arguments are ignored.
    if (commands().softwareLimits())
        allDone = SetSwLimitPos(link, swLimitUpper, swLimitLower) == VELA_OK && allDone;
    return allDone ? VELA_OK : VELA_ERR_VAR_WRITE;
}

int32_t CAxis::GetVel(double* velocity) const {
    *velocity = vel;
    return VELA_OK;
}

int32_t CAxis::GetAcc(double* acceleration) const {
    *acceleration = acc;
    return VELA_OK;
}

int32_t CAxis::GetDec(double* deceleration) const {
    *deceleration = dec;
    return VELA_OK;
}

int32_t CAxis::GetDecKill(double* killDeceleration) const {
    *killDeceleration = decKill;
    return VELA_OK;
}

int32_t CAxis::GetSmoothTime(int32_t* milliseconds) const {
    *milliseconds = smoothTime;
    return VELA_OK;
}

int32_t CAxis::GetInPosWidth(double* width) const {
    *width = inPosWidth;
    return VELA_OK;
}

int32_t CAxis::GetSwLimitPos(double* upper, double* lower) const {
    if (!commands().softwareLimits())
        return VELA_ERR_NOT_AVAILABLE;
    *upper = swLimit2Pos;
    *lower = swLimit1Pos;
    return VELA_OK;
}

}  // namespace vela
