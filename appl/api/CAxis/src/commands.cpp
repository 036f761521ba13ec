// Commands that make a drive act: servo, moves, jogs, stop, homing, set zero,
// save to flash, reset and clear error. None of them waits for a motion to end.
// Where the drive families differ, the axis's command set acts (command_sets.h).
#include <algorithm>
#include <cmath>
#include <string_view>
#include <cstdint>
#include <string>

#include "axis_object.h"
#include "call_lock.h"
#include "diagnostics.h"
#include "drive_values.h"
#include "motion_names.h"
#include "process_state.h"
#include "vela/platform.h"

namespace vela {
namespace {

constexpr const char* kLocatePosition = "X_locate_pos";
// Written to the set-zero flag: take "X_locate_pos" as the current position.
constexpr double kSetPositionOrder = 2.0;

// "comclrpage" takes the drive's order to copy its parameters to flash and reads
// 0 again once the copy is done.
constexpr const char* kFlashPage = "comclrpage";
constexpr double kSaveToFlashOrder = 23205.0;
constexpr double kFlashTimeoutMs = 3000.0;

constexpr const char* kBusVoltage = "Vbus";
constexpr int kResetPolls = 500;
constexpr uint32_t kResetPollMs = 10;

int32_t writeResult(int32_t busResult) { return busResult == 0 ? VELA_OK : VELA_ERR_VAR_WRITE; }

// A move's parameters: an argument of exactly 0 takes the stored value. All three
// setters run whatever the others gave; true when all succeeded.
bool applyMoveParameters(CAxis& axis, const SlaveLink& link, double velocity, double acceleration,
                         double deceleration) {
    const bool velocitySet = axis.SetVel(link, velocity == 0.0 ? axis.vel : velocity) == VELA_OK;
    const bool accelerationSet = axis.SetAcc(link, acceleration == 0.0 ? axis.acc : acceleration) == VELA_OK;
    const bool decelerationSet = axis.SetDec(link, deceleration == 0.0 ? axis.dec : deceleration) == VELA_OK;
    return velocitySet && accelerationSet && decelerationSet;
}

// A move whose target the drive cannot hold: the log names the argument and the
// range in the axis's own unit, the caller gets 6.
int32_t refuseTarget(const CAxis& axis, const char* argument, double value, double targetCounts) {
    logEvent([&] {
        const double lowest = kLowestDriveCount * axis.posScale;
        const double highest = kHighestDriveCount * axis.posScale;
        const char* unit = axis.unitType == VELA_UNIT_MM ? " mm" : " deg";
        return "move of axis " + quoted(axis.name) + " refused: " + argument + " " + numberText(value) + unit +
               " gives a target of " + numberText(targetCounts) + " counts, beyond the drive's range of " +
               numberText(kLowestDriveCount) + " to " + numberText(kHighestDriveCount) + " counts (" +
               numberText(std::min(lowest, highest)) + " to " + numberText(std::max(lowest, highest)) + unit + ")";
    });
    return VELA_ERR_BAD_ARGUMENT;
}

// A move or jog whose speed or ramp the drive cannot hold: the log names it, the caller gets 6.
int32_t refuseRate(const CAxis& axis, const char* command, const char* parameter) {
    logEvent([&] {
        return std::string(command) + " of axis " + quoted(axis.name) + " refused: its " + parameter +
               " gives the drive a value beyond its range of " + numberText(kLowestDriveCount) + " to " +
               numberText(kHighestDriveCount);
    });
    return VELA_ERR_BAD_ARGUMENT;
}

// A move or jog whose speed or ramp the drive would hold as 0: it would never end.
// The log names the parameter and the lowest usable value, the caller gets 6.
int32_t refuseHeldAsZero(const CAxis& axis, const char* command, const char* parameter, double lowest) {
    logEvent([&] {
        const char* unit = axis.unitType == VELA_UNIT_MM ? " mm" : " deg";
        const char* perTime = std::string_view(parameter) == "velocity" ? "/s" : "/s2";
        return std::string(command) + " of axis " + quoted(axis.name) + " refused: its " + parameter +
               " is below what the drive holds (it would be 0 and the motion would never end); the lowest usable is " +
               numberText(lowest) + unit + perTime;
    });
    return VELA_ERR_BAD_ARGUMENT;
}

// A move's position or distance in drive counts, and the refusal (6, nothing sent)
// when the drive cannot hold it, or the move's velocity, acceleration or deceleration,
// or would hold one of them as 0.
struct MoveCounts {
    double counts;
    int32_t refused;
};

MoveCounts moveCounts(const CAxis& axis, const char* argument, double value, double velocity, double acceleration,
                      double deceleration) {
    const double counts = axis.commands().countsValue(value * axis.posScaleInv);
    if (!fitsDriveRange(counts))
        return {counts, refuseTarget(axis, argument, value, counts)};
    if (const char* beyond = axis.MoveParameterBeyondDrive(velocity, acceleration, deceleration))
        return {counts, refuseRate(axis, "move", beyond)};
    double lowest = 0.0;
    if (const char* tooSmall = axis.MoveParameterHeldAsZero(velocity, acceleration, deceleration, &lowest))
        return {counts, refuseHeldAsZero(axis, "move", tooSmall, lowest)};
    return {counts, VELA_OK};
}

}  // namespace

int32_t CAxis::ServoOn(const SlaveLink& link) { return commands().servoOn(*this, link); }

int32_t CAxis::ServoOff(const SlaveLink& link) { return commands().servoOff(*this, link); }

int32_t CAxis::MoveAbsolute(const SlaveLink& link, double position, double velocity, double acceleration,
                            double deceleration) {
    const MoveCounts target = moveCounts(*this, "position", position, velocity, acceleration, deceleration);
    if (target.refused != VELA_OK)
        return target.refused;
    // A target means nothing to a drive that does not know where its zero is:
    // without homing, nothing at all is written.
    int32_t homed = 0;
    if (link.getState(kHomedState, &homed) != 0 || homed != 1)
        return VELA_ERR_NOT_HOMED;
    if (!applyMoveParameters(*this, link, velocity, acceleration, deceleration))
        return VELA_ERR_VAR_WRITE;
    return writeResult(link.setVar(kTarget, target.counts));
}

int32_t CAxis::MoveRelative(const SlaveLink& link, double distance, double velocity, double acceleration,
                            double deceleration) {
    const MoveCounts step = moveCounts(*this, "distance", distance, velocity, acceleration, deceleration);
    if (step.refused != VELA_OK)
        return step.refused;
    const bool parametersSet = applyMoveParameters(*this, link, velocity, acceleration, deceleration);
    // Relative to where the drive is commanded to be, not to where the encoder is.
    double reference = 0.0;
    const bool referenceRead = link.getVar(kReferencePosition, &reference) == 0;
    if (!parametersSet || !referenceRead)
        return VELA_ERR_VAR_WRITE;
    const double target = step.counts + reference;
    if (!fitsDriveRange(target))
        return refuseTarget(*this, "distance", distance, target);
    return writeResult(link.setVarLong(kTarget, target));
}

int32_t CAxis::Jog(const SlaveLink& link, double speed, int direction) {
    const double magnitude = std::fabs(speed) * posScaleInv;
    if (!fitsDriveRange(magnitude))
        return refuseRate(*this, "jog", "speed");
    if (magnitude != 0.0 && magnitude < kHalfDriveUnit)
        return refuseHeldAsZero(*this, "jog", "velocity", kHalfDriveUnit * posScale);
    // A jog at 0 writes 0, not a negative zero.
    const double jogVelocity = magnitude == 0.0 ? 0.0 : direction * magnitude;
    return commands().jog(link, speed, magnitude, jogVelocity);
}

int32_t CAxis::StopMotion(const SlaveLink& link) { return writeResult(link.setVar(kStopCommand, 1.0)); }

int32_t CAxis::StartHome(const SlaveLink& link) { return commands().startHome(*this, link); }

int32_t CAxis::SetZero(const SlaveLink& link) {
    const bool locateSet = link.setVar(kLocatePosition, 0.0) == 0;
    const bool flagSet = link.setVar(motionNames(*this).setZeroFlag, kSetPositionOrder) == 0;
    return locateSet && flagSet ? VELA_OK : VELA_ERR_VAR_WRITE;
}

int32_t CAxis::SendRAMtoFlash(const SlaveLink& link) {
    int32_t ready = 0;
    if (link.getState(motionNames(*this).servoReady, &ready) != 0)
        return VELA_ERR_STATE_READ;
    if (ready == 1)
        return VELA_ERR_SERVO_ON;
    // A drive that never got the order would read 0 at once and pass for saved,
    // and its parameters would be gone at the next power cycle.
    if (link.setVar(kFlashPage, kSaveToFlashOrder) != 0)
        return VELA_ERR_VAR_WRITE;
    // The drive does not answer while it writes its flash; poll without pause,
    // the first answer decides.
    const double start = millisecondsNow();
    for (;;) {
        double page = 0.0;
        if (link.getVar(kFlashPage, &page) == 0)
            return page == 0.0 ? VELA_OK : VELA_ERR_FLASH_NOT_CONFIRMED;
        if (millisecondsNow() - start > kFlashTimeoutMs)
            return VELA_ERR_TIMEOUT;
    }
}

int32_t CAxis::ResetDrive(const SlaveLink& link) {
    link.resetDrive();
    // The drive is back when it answers again; about 5 s of 10 ms polls.
    for (int attempt = 1; attempt <= kResetPolls; ++attempt) {
        if (!sleepReleased(kResetPollMs))
            return VELA_ERR_NOT_CONNECTED;
        double voltage = 0.0;
        if (link.getVar(kBusVoltage, &voltage) == 0)
            return attempt == kResetPolls ? VELA_ERR_TIMEOUT : VELA_OK;
    }
    return VELA_ERR_TIMEOUT;
}

int32_t CAxis::ClearError(const SlaveLink& link) { return commands().clearError(link); }

}  // namespace vela
