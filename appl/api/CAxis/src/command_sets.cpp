// The two command sets (command_sets.h). Their unit set-ups and parameter
// read-backs are in units.cpp.
//
// The K5-family drives switch the servo and clear errors through digital input
// functions: the drive names the input that carries each function by a state id
// (80 + the input's bit), and the library flips that input's bit in the input
// inversion mask "in_xor" instead of wiring the input.
#include "command_sets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "axis_object.h"
#include "call_lock.h"
#include "drive_values.h"
#include "motion_names.h"
#include "vela/axis_results.h"
#include "vela/platform.h"

namespace vela {
namespace {

constexpr const char* kEnableInputId = "X_StIdenext";
constexpr const char* kClearErrorInputId = "X_StIdClrErr";
constexpr const char* kInputInversion = "in_xor";
// State ids of input functions: 80 + the input's bit; below 80 the function is on no input.
constexpr double kFirstInputStateId = 80.0;
constexpr uint32_t kClearErrorPulseMs = 100;

constexpr const char* kHomingFunction = "X_init_exec";
constexpr size_t kRunFunctionBufferSize = 200;

// Smoothing of the K5 family: steps of 0.5333 ms, 1 to 500 of them.
constexpr double kSmoothingStepMs = 0.5333;
constexpr double kMinSmoothingSteps = 1.0;
constexpr double kMaxSmoothingSteps = 500.0;

// M3 servo on: power-up settling time, then "S_RDY" polled every 100 ms for up to 3 s.
constexpr uint32_t kM3PowerUpMs = 200;
constexpr uint32_t kM3ReadyPollMs = 100;
constexpr uint32_t kM3ReadyTimeoutMs = 3000;
constexpr const char* kM3HomeCommand = "app.home_cmd";
constexpr const char* kM3ClearError = "err.error_clear_flg";
constexpr double kQuarterMsPerMs = 4.0;

int32_t writeResult(int32_t busResult) { return busResult == 0 ? VELA_OK : VELA_ERR_VAR_WRITE; }

// The inversion-mask bit of an input function's state id: id − 80, truncated,
// modulo 32. Nothing for an id below 80 (or not a number): no input carries it.
std::optional<uint32_t> inputBit(double stateId) {
    if (!std::isfinite(stateId) || !(stateId >= kFirstInputStateId))
        return std::nullopt;
    return static_cast<uint32_t>(std::fmod(std::trunc(stateId - kFirstInputStateId), 32.0));
}

double wordValue(uint32_t word) { return static_cast<double>(static_cast<int32_t>(word)); }

// M3 ramp time: the ms to reach `velocity` at `rate`; 0 for a rate of 0.
double rampTimeMs(double velocity, double rate) { return rate == 0.0 ? 0.0 : roundM3(velocity * 1000.0 / rate); }

class K5FamilyCommands final : public CommandSet {
public:
    int32_t servoOn(const CAxis& axis, const SlaveLink& link) const override {
        return switchEnableInput(axis, link, true) == VELA_OK ? VELA_OK : VELA_ERR_VAR_WRITE;
    }
    int32_t servoOff(const CAxis& axis, const SlaveLink& link) const override {
        return switchEnableInput(axis, link, false) == VELA_OK ? VELA_OK : VELA_ERR_VAR_WRITE;
    }
    int32_t startHome(const CAxis&, const SlaveLink& link) const override {
        std::array<char, kRunFunctionBufferSize> buffer{};
        const int32_t task = link.runFunction(kHomingFunction, buffer.data());
        return task == -1 ? VELA_ERR_FUNCTION_FAILED : VELA_OK;
    }
    int32_t clearError(const SlaveLink& link) const override {
        double stateId = 0.0;
        double mask = 0.0;
        if (link.getVar(kClearErrorInputId, &stateId) != 0 || link.getVar(kInputInversion, &mask) != 0)
            return VELA_ERR_VAR_READ;
        const std::optional<uint32_t> bit = inputBit(stateId);
        if (!bit)
            return VELA_ERR_FUNCTION_NOT_MAPPED;
        // A pulse on the clear-error input: the bit set for 100 ms, then cleared,
        // whatever it was before.
        const uint32_t bitMask = 1u << *bit;
        const uint32_t pulsed = driveWord(mask) | bitMask;
        if (link.setVar(kInputInversion, wordValue(pulsed)) != 0)
            return VELA_ERR_VAR_WRITE;
        if (!sleepReleased(kClearErrorPulseMs))
            return VELA_ERR_NOT_CONNECTED;
        return writeResult(link.setVar(kInputInversion, wordValue(pulsed & ~bitMask)));
    }

    int32_t setUpUnits(CAxis& axis, const SlaveLink& link) const override { return setUpUnitsK5Family(axis, link); }
    void loadMotionParams(CAxis& axis, const SlaveLink& link) const override { loadMotionParamsK5Family(axis, link); }

    double velocityValue(const CAxis& axis, double velocity) const override { return velocity * axis.posScaleInv; }
    double rateValue(const CAxis& axis, double, double rate) const override { return rate * axis.posScaleInv; }
    double countsValue(double counts) const override { return counts; }
    double smoothingValue(double milliseconds) const override {
        return std::clamp(std::ceil(milliseconds / kSmoothingStepMs), kMinSmoothingSteps, kMaxSmoothingSteps);
    }
    double userVelocity(const CAxis& axis, double driveVelocity) const override {
        return driveVelocity * axis.posScale;
    }

    int32_t jog(const SlaveLink& link, double, double magnitude, double jogVelocity) const override {
        // The jog runs at most at the drive's maximum velocity; the record keeps the
        // velocity of the moves.
        if (link.setVar(kMaxVelocity, magnitude) != 0)
            return VELA_ERR_VAR_WRITE;
        return writeResult(link.setVar(kJogVelocity, jogVelocity));
    }

    bool rampsFollowVelocity() const override { return false; }
    bool softwareLimits() const override { return true; }
    bool driveReadyState() const override { return false; }

private:
    // Servo on or off through the inversion bit of the enable input.
    static int32_t switchEnableInput(const CAxis& axis, const SlaveLink& link, bool on) {
        double stateId = 0.0;
        double mask = 0.0;
        // Read unchecked: an unreadable id stays 0 and is refused below.
        link.getVar(kEnableInputId, &stateId);
        // The mask is written back whole: from a mask that could not be read, every
        // other input's inversion bit would be lost.
        if (link.getVar(kInputInversion, &mask) != 0)
            return VELA_ERR_VAR_READ;
        const std::optional<uint32_t> bit = inputBit(stateId);
        if (!bit)
            return VELA_ERR_FUNCTION_NOT_MAPPED;
        // An active-low enable input has its servo on with the bit cleared.
        const bool setBit = vela_model_active_low_enable(axis.model) != 0 ? !on : on;
        const uint32_t bitMask = 1u << *bit;
        const uint32_t word = setBit ? driveWord(mask) | bitMask : driveWord(mask) & ~bitMask;
        return writeResult(link.setVar(kInputInversion, wordValue(word)));
    }
};

class M3Commands final : public CommandSet {
public:
    int32_t servoOn(const CAxis&, const SlaveLink& link) const override {
        // Every step is attempted whatever the ones before it gave.
        const bool channelSet = link.setVar("access_channel", 0.0) == 0;
        const bool powerSet = link.setVar("pwron.led_run_fl", 1.0) == 0;
        if (!sleepReleased(kM3PowerUpMs))
            return VELA_ERR_NOT_CONNECTED;
        const int32_t enabled = enableAndWaitReady(link);
        if (enabled == VELA_ERR_NOT_CONNECTED)
            return enabled;
        return channelSet && powerSet && enabled == VELA_OK ? VELA_OK : VELA_ERR_VAR_WRITE;
    }
    int32_t servoOff(const CAxis&, const SlaveLink& link) const override {
        return writeResult(link.setVar("X_en", 0.0));
    }
    int32_t startHome(const CAxis& axis, const SlaveLink& link) const override {
        // M3 homes on command, and only with the servo on.
        const int32_t servo = servoOn(axis, link);
        // The network changed while the servo came up: the link leads nowhere now.
        if (servo == VELA_ERR_NOT_CONNECTED)
            return servo;
        const int32_t home = link.setVar(kM3HomeCommand, 1.0);
        return servo == VELA_OK && home == 0 ? VELA_OK : VELA_ERR_FUNCTION_FAILED;
    }
    int32_t clearError(const SlaveLink& link) const override { return writeResult(link.setVar(kM3ClearError, 1.0)); }

    int32_t setUpUnits(CAxis& axis, const SlaveLink& link) const override { return setUpUnitsM3(axis, link); }
    void loadMotionParams(CAxis& axis, const SlaveLink& link) const override { loadMotionParamsM3(axis, link); }

    double velocityValue(const CAxis& axis, double velocity) const override {
        return roundM3(velocity * axis.velScaleInv);
    }
    double rateValue(const CAxis&, double velocity, double rate) const override { return rampTimeMs(velocity, rate); }
    double countsValue(double counts) const override { return roundM3(counts); }
    double smoothingValue(double milliseconds) const override { return milliseconds * kQuarterMsPerMs; }
    double userVelocity(const CAxis& axis, double driveVelocity) const override {
        return driveVelocity * axis.velScale;
    }

    int32_t jog(const SlaveLink& link, double speed, double, double jogVelocity) const override {
        if (speed == 0.0)
            return writeResult(link.setVar(kStopCommand, 1.0));
        return writeResult(link.setVar(kJogVelocity, jogVelocity));
    }

    bool rampsFollowVelocity() const override { return true; }
    bool softwareLimits() const override { return false; }
    bool driveReadyState() const override { return true; }

private:
    // Enables the drive and waits up to 3000 ms for "S_RDY".
    static int32_t enableAndWaitReady(const SlaveLink& link) {
        // A drive that did not take the enable order stays off whatever "S_RDY"
        // answers next; waiting would only turn an unreadable state into a success.
        if (link.setVar("X_en", 1.0) != 0)
            return VELA_ERR_VAR_WRITE;
        const uint32_t start = platform::tickCountMs();
        for (;;) {
            int32_t ready = 0;
            // An unreadable ready state ends the wait as a success; the status queries
            // that follow show what the servo really does.
            if (link.getState("S_RDY", &ready) != 0 || ready == 1)
                return VELA_OK;
            // Unsigned difference: right across the wrap of the tick count.
            if (platform::tickCountMs() - start >= kM3ReadyTimeoutMs)
                return VELA_ERR_VAR_WRITE;
            if (!sleepReleased(kM3ReadyPollMs))
                return VELA_ERR_NOT_CONNECTED;
        }
    }
};

const K5FamilyCommands kK5Family;
const M3Commands kM3;

}  // namespace

const CommandSet& k5FamilyCommands() { return kK5Family; }
const CommandSet& m3Commands() { return kM3; }

}  // namespace vela
