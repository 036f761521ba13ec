// Servo enable and readiness. The servo is enabled by what the library writes:
// the inversion bit of the enable input on the K5 family (cleared, not set, on
// the active-low K5R), "X_en" on M3. The ready states follow an enable after
// the ready delay and drop at once on a disable, a reset or an active fault or
// alarm; once the fault is cleared, a still-enabled servo is ready again after
// the delay. While the drive restarts after a reset nothing is ready.
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "drive/drive_behaviours.h"
#include "drive/drive_faults.h"
#include "drive/drive_inputs.h"
#include "drive/drive_timing.h"
#include "drive/drive_word.h"
#include "drive/model_profiles.h"
#include "drive/slave.h"

namespace vela::sim {
namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();
// The drive looks for faults once a millisecond (and at each enable): the scan of
// the fault states is the costliest part of a bus call, and a drive reacts within
// its cycle anyway.
constexpr double kFaultScanPeriodMs = 1.0;
constexpr std::string_view kM3Enable = "X_en";
constexpr std::string_view kM3AlarmSummary = "ALM";

class Servo final : public DriveBehaviour {
public:
    explicit Servo(const Slave& slave)
        : m3_(familyOf(slave) == DriveFamily::M3),
          activeLow_(modelOf(slave) != nullptr && modelOf(slave)->activeLowEnable),
          readyStates_(m3_ ? std::vector<std::string_view>{"S_RDY", "X_servo_ready"}
                           : std::vector<std::string_view>{"X_ready"}) {
        const ModelInfo* info = findModel(slave.model);
        for (const DriveFault& fault : driveFaults())
            if (info != nullptr && (fault.models & info->bit) != 0)
                faultStates_.push_back(fault.state);
        requested_ = enableRequested(slave);
        // Enabled by the network file: ready from the start.
        readyFrom_ = requested_ ? -kNever : kNever;
        ready_ = slave.state(readyStates_.front());
        driveReady_ = slave.state("X_drive_ready");
    }

    void update(Slave& slave, double nowMs) override {
        // Only an enabled servo can be dropped by a fault, so only then is it looked
        // for (M3 also shows it in its drive-ready state).
        if ((requested_ || m3_) && nowMs >= nextFaultScanMs_) {
            const bool faulted = faultActive(slave);
            if (faulted_ && !faulted && requested_)
                readyFrom_ = nowMs + kServoReadyDelayMs;
            faulted_ = faulted;
            nextFaultScanMs_ = nowMs + kFaultScanPeriodMs;
        }
        publish(slave, nowMs);
    }

    void varWritten(Slave& slave, std::string_view name, double nowMs) override {
        const bool enableWritten = m3_ ? name == kM3Enable : name == kInputInversion || name == kEnableInputId;
        if (!enableWritten)
            return;
        const bool requested = enableRequested(slave);
        if (requested && !requested_) {
            readyFrom_ = nowMs + kServoReadyDelayMs;
            faulted_ = faultActive(slave);
            nextFaultScanMs_ = nowMs + kFaultScanPeriodMs;
        }
        requested_ = requested;
        publish(slave, nowMs);
    }

    void faultsCleared(Slave& slave, double nowMs) override {
        if (faulted_ && requested_)
            readyFrom_ = nowMs + kServoReadyDelayMs;
        faulted_ = false;
        publish(slave, nowMs);
    }

    void statesChanged(Slave& slave, double nowMs) override {
        nextFaultScanMs_ = -kNever;
        update(slave, nowMs);
    }

    // The drive restarts with its servo off: the enable goes back to its off sense.
    void reset(Slave& slave, double nowMs) override {
        requested_ = false;
        restartEndMs_ = nowMs + kRestartMs;
        if (m3_) {
            slave.setVar(kM3Enable, 0.0);
        } else if (const auto bit = inputBit(slave.var(kEnableInputId))) {
            const uint32_t mask = 1u << *bit;
            const uint32_t word = driveWord(slave.var(kInputInversion));
            const uint32_t off = activeLow_ ? word | mask : word & ~mask;
            slave.setVar(kInputInversion, static_cast<double>(static_cast<int32_t>(off)));
        }
        publish(slave, nowMs);
    }

private:
    bool enableRequested(const Slave& slave) const {
        if (m3_)
            return slave.var(kM3Enable) != 0.0;
        if (!inputBit(slave.var(kEnableInputId)))
            return false;
        return inversionBitSet(slave, kEnableInputId) != activeLow_;
    }

    bool faultActive(const Slave& slave) const {
        if (m3_)
            return slave.state(kM3AlarmSummary) == 1;
        for (std::string_view state : faultStates_)
            if (slave.state(state) == 1)
                return true;
        return false;
    }

    // Writes the ready states when they change, so a value set from outside holds
    // until the drive's own value moves.
    void publish(Slave& slave, double nowMs) {
        const bool running = nowMs >= restartEndMs_;
        const int32_t ready = requested_ && !faulted_ && running && nowMs >= readyFrom_ ? 1 : 0;
        if (ready != ready_) {
            ready_ = ready;
            for (std::string_view state : readyStates_)
                slave.setState(state, ready);
        }
        if (m3_) {
            const int32_t driveReady = !faulted_ && running ? 1 : 0;
            if (driveReady != driveReady_) {
                driveReady_ = driveReady;
                slave.setState("X_drive_ready", driveReady);
            }
        }
    }

    bool m3_;
    bool activeLow_;
    std::vector<std::string_view> readyStates_;
    std::vector<std::string_view> faultStates_;
    bool requested_ = false;
    bool faulted_ = false;
    double readyFrom_ = kNever;
    double restartEndMs_ = -kNever;
    double nextFaultScanMs_ = -kNever;
    int32_t ready_ = 0;
    int32_t driveReady_ = 0;
};

}  // namespace

std::unique_ptr<DriveBehaviour> makeServo(const Slave& slave, const DriveContext&) {
    const ModelInfo* info = modelOf(slave);
    if (info == nullptr || !info->axis)
        return nullptr;  // an I/O module has no servo
    return std::make_unique<Servo>(slave);
}

}  // namespace vela::sim
