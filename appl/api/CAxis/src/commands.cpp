// Commands that make a drive act: servo, moves, jogs, stop, homing, set zero,
// save to flash, reset and clear error. None of them waits for a motion to end.
//
// The K5-family drives switch the servo and clear errors through digital input
// functions: the drive names the input that carries each function by a state id
// (80 + the input's bit), and the library flips that input's bit in the input
// inversion mask "in_xor" instead of wiring the input.
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <cstdint>
#include <optional>
#include <string>

#include "axis_object.h"
#include "diagnostics.h"
#include "drive_values.h"
#include "process_state.h"
#include "motion_names.h"
#include "vela/platform.h"

namespace vela {
namespace {

constexpr const char* kEnableInputId = "X_StIdenext";
constexpr const char* kClearErrorInputId = "X_StIdClrErr";
constexpr const char* kInputInversion = "in_xor";
// State ids of input functions: 80 + the input's bit; below 80 the function is on no input.
constexpr double kFirstInputStateId = 80.0;

// M3 servo on: power-up settling time, then "S_RDY" polled every 100 ms for up to 3 s.
constexpr uint32_t kM3PowerUpMs = 200;
constexpr uint32_t kM3ReadyPollMs = 100;
constexpr uint32_t kM3ReadyTimeoutMs = 3000;

constexpr const char* kHomingFunction = "X_init_exec";
constexpr const char* kM3HomeCommand = "app.home_cmd";
constexpr size_t kRunFunctionBufferSize = 200;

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

constexpr const char* kM3ClearError = "err.error_clear_flg";
constexpr uint32_t kClearErrorPulseMs = 100;

int32_t writeResult(int32_t busResult) { return busResult == 0 ? VELA_OK : VELA_ERR_VAR_WRITE; }

// The inversion-mask bit of an input function's state id: id − 80, truncated,
// modulo 32. Nothing for an id below 80 (or not a number): no input carries it.
std::optional<uint32_t> inputBit(double stateId) {
    if (!std::isfinite(stateId) || !(stateId >= kFirstInputStateId))
        return std::nullopt;
    return static_cast<uint32_t>(std::fmod(std::trunc(stateId - kFirstInputStateId), 32.0));
}

double wordValue(uint32_t word) { return static_cast<double>(static_cast<int32_t>(word)); }

// A move's parameters: an argument of exactly 0 takes the stored value. All three
// setters run whatever the others gave; true when all succeeded.
bool applyMoveParameters(CAxis& axis, double velocity, double acceleration, double deceleration) {
    const bool velocitySet = axis.SetVel(velocity == 0.0 ? axis.vel : velocity) == VELA_OK;
    const bool accelerationSet = axis.SetAcc(acceleration == 0.0 ? axis.acc : acceleration) == VELA_OK;
    const bool decelerationSet = axis.SetDec(deceleration == 0.0 ? axis.dec : deceleration) == VELA_OK;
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

}  // namespace

int32_t CAxis::SwitchEnableInput(bool on) {
    double stateId = 0.0;
    double mask = 0.0;
    // Read unchecked: an unreadable id stays 0 and is refused below.
    link().getVar(kEnableInputId, &stateId);
    // The mask is written back whole: from a mask that could not be read, every
    // other input's inversion bit would be lost.
    if (link().getVar(kInputInversion, &mask) != 0)
        return VELA_ERR_VAR_READ;
    const std::optional<uint32_t> bit = inputBit(stateId);
    if (!bit)
        return VELA_ERR_FUNCTION_NOT_MAPPED;
    // An active-low enable input has its servo on with the bit cleared.
    const bool setBit = row().activeLowEnable ? !on : on;
    const uint32_t bitMask = 1u << *bit;
    const uint32_t word = setBit ? driveWord(mask) | bitMask : driveWord(mask) & ~bitMask;
    return writeResult(link().setVar(kInputInversion, wordValue(word)));
}

int32_t CAxis::ServoOn() {
    if (!usesM3CommandSet())
        return SwitchEnableInput(true) == VELA_OK ? VELA_OK : VELA_ERR_VAR_WRITE;
    // Every step is attempted whatever the ones before it gave.
    const bool channelSet = link().setVar("access_channel", 0.0) == 0;
    const bool powerSet = link().setVar("pwron.led_run_fl", 1.0) == 0;
    platform::sleepMs(kM3PowerUpMs);
    const bool enabled = EnableAndWaitReadyM3() == VELA_OK;
    return channelSet && powerSet && enabled ? VELA_OK : VELA_ERR_VAR_WRITE;
}

int32_t CAxis::EnableAndWaitReadyM3() {
    // A drive that did not take the enable order stays off whatever "S_RDY"
    // answers next; waiting would only turn an unreadable state into a success.
    if (link().setVar("X_en", 1.0) != 0)
        return VELA_ERR_VAR_WRITE;
    const uint32_t start = platform::tickCountMs();
    for (;;) {
        int32_t ready = 0;
        // An unreadable ready state ends the wait as a success; the status queries
        // that follow show what the servo really does.
        if (link().getState("S_RDY", &ready) != 0 || ready == 1)
            return VELA_OK;
        // Unsigned difference: right across the wrap of the tick count.
        if (platform::tickCountMs() - start >= kM3ReadyTimeoutMs)
            return VELA_ERR_VAR_WRITE;
        platform::sleepMs(kM3ReadyPollMs);
    }
}

int32_t CAxis::ServoOff() {
    if (usesM3CommandSet())
        return writeResult(link().setVar("X_en", 0.0));
    return SwitchEnableInput(false) == VELA_OK ? VELA_OK : VELA_ERR_VAR_WRITE;
}

int32_t CAxis::MoveAbsolute(double position, double velocity, double acceleration, double deceleration) {
    const double counts = position * posScaleInv;
    const double target = usesM3CommandSet() ? roundM3(counts) : counts;
    if (!fitsDriveRange(target))
        return refuseTarget(*this, "position", position, target);
    if (const char* beyond = MoveParameterBeyondDrive(velocity, acceleration, deceleration))
        return refuseRate(*this, "move", beyond);
    double lowest = 0.0;
    if (const char* tooSmall = MoveParameterHeldAsZero(velocity, acceleration, deceleration, &lowest))
        return refuseHeldAsZero(*this, "move", tooSmall, lowest);
    // A target means nothing to a drive that does not know where its zero is:
    // without homing, nothing at all is written.
    int32_t homed = 0;
    if (link().getState(kHomedState, &homed) != 0 || homed != 1)
        return VELA_ERR_NOT_HOMED;
    if (!applyMoveParameters(*this, velocity, acceleration, deceleration))
        return VELA_ERR_VAR_WRITE;
    return writeResult(link().setVar(kTarget, target));
}

int32_t CAxis::MoveRelative(double distance, double velocity, double acceleration, double deceleration) {
    const double counts = distance * posScaleInv;
    const double step = usesM3CommandSet() ? roundM3(counts) : counts;
    // A distance beyond the drive's range is refused before anything is sent.
    if (!fitsDriveRange(step))
        return refuseTarget(*this, "distance", distance, step);
    if (const char* beyond = MoveParameterBeyondDrive(velocity, acceleration, deceleration))
        return refuseRate(*this, "move", beyond);
    double lowest = 0.0;
    if (const char* tooSmall = MoveParameterHeldAsZero(velocity, acceleration, deceleration, &lowest))
        return refuseHeldAsZero(*this, "move", tooSmall, lowest);
    const bool parametersSet = applyMoveParameters(*this, velocity, acceleration, deceleration);
    // Relative to where the drive is commanded to be, not to where the encoder is.
    double reference = 0.0;
    const bool referenceRead = link().getVar(kReferencePosition, &reference) == 0;
    if (!parametersSet || !referenceRead)
        return VELA_ERR_VAR_WRITE;
    const double target = step + reference;
    if (!fitsDriveRange(target))
        return refuseTarget(*this, "distance", distance, target);
    return writeResult(link().setVarLong(kTarget, target));
}

int32_t CAxis::Jog(double speed, int direction) {
    const double magnitude = std::fabs(speed) * posScaleInv;
    if (!fitsDriveRange(magnitude))
        return refuseRate(*this, "jog", "speed");
    if (magnitude != 0.0 && magnitude < kHalfDriveUnit)
        return refuseHeldAsZero(*this, "jog", "velocity", kHalfDriveUnit * posScale);
    // A jog at 0 writes 0, not a negative zero.
    const double jogVelocity = magnitude == 0.0 ? 0.0 : direction * magnitude;
    if (usesM3CommandSet()) {
        if (speed == 0.0)
            return writeResult(link().setVar(kStopCommand, 1.0));
        return writeResult(link().setVar(kJogVelocity, jogVelocity));
    }
    // The jog runs at most at the drive's maximum velocity; the record keeps the
    // velocity of the moves.
    if (link().setVar(kMaxVelocity, magnitude) != 0)
        return VELA_ERR_VAR_WRITE;
    return writeResult(link().setVar(kJogVelocity, jogVelocity));
}

int32_t CAxis::StopMotion() { return writeResult(link().setVar(kStopCommand, 1.0)); }

int32_t CAxis::StartHome() {
    if (usesM3CommandSet()) {
        // M3 homes on command, and only with the servo on.
        const int32_t servo = ServoOn();
        const int32_t home = link().setVar(kM3HomeCommand, 1.0);
        return servo == VELA_OK && home == 0 ? VELA_OK : VELA_ERR_FUNCTION_FAILED;
    }
    std::array<char, kRunFunctionBufferSize> buffer{};
    const int32_t task = link().runFunction(kHomingFunction, buffer.data());
    return task == -1 ? VELA_ERR_FUNCTION_FAILED : VELA_OK;
}

int32_t CAxis::SetZero() {
    const bool locateSet = link().setVar(kLocatePosition, 0.0) == 0;
    const bool flagSet = link().setVar(motionNames(*this).setZeroFlag, kSetPositionOrder) == 0;
    return locateSet && flagSet ? VELA_OK : VELA_ERR_VAR_WRITE;
}

int32_t CAxis::SendRAMtoFlash() {
    int32_t ready = 0;
    if (link().getState(motionNames(*this).servoReady, &ready) != 0)
        return VELA_ERR_STATE_READ;
    if (ready == 1)
        return VELA_ERR_SERVO_ON;
    // A drive that never got the order would read 0 at once and pass for saved,
    // and its parameters would be gone at the next power cycle.
    if (link().setVar(kFlashPage, kSaveToFlashOrder) != 0)
        return VELA_ERR_VAR_WRITE;
    // The drive does not answer while it writes its flash; poll without pause,
    // the first answer decides.
    const double start = millisecondsNow();
    for (;;) {
        double page = 0.0;
        if (link().getVar(kFlashPage, &page) == 0)
            return page == 0.0 ? VELA_OK : VELA_ERR_FLASH_NOT_CONFIRMED;
        if (millisecondsNow() - start > kFlashTimeoutMs)
            return VELA_ERR_TIMEOUT;
    }
}

int32_t CAxis::ResetDrive() {
    link().resetDrive();
    // The drive is back when it answers again; about 5 s of 10 ms polls.
    for (int attempt = 1; attempt <= kResetPolls; ++attempt) {
        platform::sleepMs(kResetPollMs);
        double voltage = 0.0;
        if (link().getVar(kBusVoltage, &voltage) == 0)
            return attempt == kResetPolls ? VELA_ERR_TIMEOUT : VELA_OK;
    }
    return VELA_ERR_TIMEOUT;
}

int32_t CAxis::ClearError() {
    if (usesM3CommandSet())
        return writeResult(link().setVar(kM3ClearError, 1.0));
    double stateId = 0.0;
    double mask = 0.0;
    if (link().getVar(kClearErrorInputId, &stateId) != 0 || link().getVar(kInputInversion, &mask) != 0)
        return VELA_ERR_VAR_READ;
    const std::optional<uint32_t> bit = inputBit(stateId);
    if (!bit)
        return VELA_ERR_FUNCTION_NOT_MAPPED;
    // A pulse on the clear-error input: the bit set for 100 ms, then cleared,
    // whatever it was before.
    const uint32_t bitMask = 1u << *bit;
    const uint32_t pulsed = driveWord(mask) | bitMask;
    if (link().setVar(kInputInversion, wordValue(pulsed)) != 0)
        return VELA_ERR_VAR_WRITE;
    platform::sleepMs(kClearErrorPulseMs);
    return writeResult(link().setVar(kInputInversion, wordValue(pulsed & ~bitMask)));
}

}  // namespace vela
