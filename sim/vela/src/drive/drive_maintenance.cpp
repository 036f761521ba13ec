// Saving to flash, reset and clearing errors of the simulated drives.
//
// Save: the order written to "comclrpage" keeps the drive busy for the flash
// time, during which "comclrpage" does not answer; then it reads the result of
// the save, 0 unless "sim_flash_result" says otherwise. Any other value written
// there is no order and just stays. Reset (BusResetDrive): the drive answers
// nothing for the restart time and comes back without faults. Clear error: a
// rising clear-error input (its inversion bit set, K5 family) or a non-zero
// "err.error_clear_flg" (M3, which the drive then sets back to 0).
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

#include "drive/drive_behaviours.h"
#include "drive/drive_inputs.h"
#include "drive/drive_timing.h"
#include "drive/model_profiles.h"
#include "drive/slave.h"

namespace vela::sim {
namespace {

constexpr std::string_view kFlashPage = "comclrpage";
constexpr std::string_view kFlashResult = "sim_flash_result";
// How long a save keeps the drive busy, when a test wants another time than the drive's own.
constexpr std::string_view kFlashTime = "sim_flash_ms";
constexpr std::string_view kM3ClearError = "err.error_clear_flg";

class Maintenance final : public DriveBehaviour {
public:
    explicit Maintenance(const Slave& slave)
        : m3_(familyOf(slave) == DriveFamily::M3), clearInputActive_(inversionBitSet(slave, kClearErrorInputId)) {}

    void update(Slave& slave, double nowMs) override {
        if (flashBusyUntilMs_ && nowMs >= *flashBusyUntilMs_) {
            flashBusyUntilMs_.reset();
            slave.setVar(kFlashPage, slave.var(kFlashResult));
        }
    }

    bool unavailable(const Slave&, std::string_view name, double nowMs) const override {
        if (nowMs < restartEndMs_)
            return true;
        return flashBusyUntilMs_ && nowMs < *flashBusyUntilMs_ && name == kFlashPage;
    }

    void varWritten(Slave& slave, std::string_view name, double nowMs) override {
        if (name == kFlashPage) {
            if (slave.var(kFlashPage) == kSaveToFlashOrder)
                flashBusyUntilMs_ = nowMs + slave.var(kFlashTime, kFlashSaveMs);
        } else if (m3_ && name == kM3ClearError) {
            if (slave.var(kM3ClearError) != 0.0) {
                slave.setVar(kM3ClearError, 0.0);
                clearFaults(slave, nowMs);
            }
        } else if (!m3_ && (name == kInputInversion || name == kClearErrorInputId)) {
            const bool active = inversionBitSet(slave, kClearErrorInputId);
            const bool rising = active && !clearInputActive_;
            clearInputActive_ = active;
            if (rising)
                clearFaults(slave, nowMs);
        }
    }

    void reset(Slave& slave, double nowMs) override {
        restartEndMs_ = nowMs + kRestartMs;
        // A save cut short by the restart never confirms.
        flashBusyUntilMs_.reset();
        clearFaults(slave, nowMs);
    }

private:
    static void clearFaults(Slave& slave, double nowMs) {
        for (auto& behaviour : slave.behaviours)
            behaviour->faultsCleared(slave, nowMs);
    }

    bool m3_;
    bool clearInputActive_;
    std::optional<double> flashBusyUntilMs_;
    double restartEndMs_ = -std::numeric_limits<double>::infinity();
};

}  // namespace

std::unique_ptr<DriveBehaviour> makeMaintenance(const Slave& slave, const DriveContext&) {
    return std::make_unique<Maintenance>(slave);
}

}  // namespace vela::sim
