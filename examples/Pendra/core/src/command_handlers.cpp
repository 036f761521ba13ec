// Motion and drive commands: one short, fixed sequence of library calls on the
// selected axis and one or two log lines. A call the library refuses ends the
// sequence with a line that names the button and the result code, so the log
// never reports a failure as success. Home, Enable and Reset wait on the
// drive, so they run as long calls on a worker.
#include <algorithm>
#include <utility>

#include "pendra/globals.h"
#include "pendra/layout.h"
#include "pendra/pendra_dlg.h"
#include "pendra/text_numbers.h"
#include "busy_cursor.h"
#include "unit_texts.h"

namespace pendra {
namespace {

constexpr uint32_t kHomeWaitMs = 25000;
// The homing wait runs in slices of this length, so that "Stop Motion" ends it
// within one slice: a stopped homing never completes, and the buttons it locks
// are free again within a second, not when its 25 s are up. Each slice's last
// poll comes a little after its end, so the slices add up to about 25.5 s.
constexpr uint32_t kHomeWaitSliceMs = 1000;
constexpr uint32_t kServoReadyWaitMs = 1000;
constexpr unsigned kServoOffPauseMs = 100;
constexpr double kJogSpeed = 1000.0;
// Zero velocity, acceleration and deceleration make the library use the axis's stored ones.
constexpr double kStoredValue = 0.0;

constexpr UnitTexts kMoveUnits{"deg", "mm", ""};

}  // namespace

bool CPendraDlg::runCommand(SingleCommand command, const char* what, const char* message) {
    const auto selection = requireSelection();
    if (!selection)
        return false;
    logOutcome(command(selection->axis), what, message, selection->axis);
    return true;
}

void CPendraDlg::OnBnClickedHome() {
    const auto selection = requireSelection();
    if (!selection)
        return;
    const AxisHandle axis = selection->axis;
    startLongCall([this, axis] {
        // Only a stop after this homing began ends its wait.
        homeStopped_ = false;
        // A homing that did not start is not waited for.
        if (!reportOutcome(lib_.VELA_StartHome(axis), "Home", "Home process is started", axis))
            return;
        for (uint32_t waited = 0;;) {
            const uint32_t slice = std::min(kHomeWaitSliceMs, kHomeWaitMs - waited);
            const int32_t result = lib_.VELA_WaitHomeOver(axis, slice);
            waited += slice;
            if (result != VELA_ERR_TIMEOUT || waited >= kHomeWaitMs) {
                reportOutcome(result, "Home", "Home process is completed", axis);
                return;
            }
            // Stopped: "All axis motion is stopped!" is the homing's last line.
            if (homeStopped_)
                return;
        }
    });
}

void CPendraDlg::OnBnClickedMove() {
    const double value = textToDouble(host_.windowText(idc::MoveDistance));
    const auto selection = requireSelection();
    if (!selection)
        return;
    const AxisHandle axis = selection->axis;
    const std::string unit = kMoveUnits.forUnitType(selection->unitType);
    VelaFlag homed = 0;
    // Without the homed state the typed value could be a target or a distance: no move.
    if (const int32_t asked = lib_.VELA_IsHomed(axis, &homed); asked != VELA_OK) {
        logFailure("Move", asked, axis);
        return;
    }
    // The same value is the target of an absolute move and the distance of a relative one.
    if (homed == 1)
        logOutcome(lib_.VELA_MoveAbsolute(axis, value, kStoredValue, kStoredValue, kStoredValue), "Move",
                   "Absolute moving to " + formatFixed3(value) + " " + unit + "...", axis);
    else
        logOutcome(lib_.VELA_MoveRelative(axis, value, kStoredValue, kStoredValue, kStoredValue), "Move",
                   "Relative moving " + formatFixed3(value) + " " + unit + "...", axis);
}

void CPendraDlg::OnBnClickedEnable() {
    const auto selection = requireSelection();
    if (!selection)
        return;
    const AxisHandle axis = selection->axis;
    // The servo and limit buttons follow the axis once the call has ended.
    startLongCall([this, axis] {
        if (const int32_t switched = lib_.VELA_ServoOn(axis); switched != VELA_OK)
            reportFailure("Enable", switched, axis);
        else
            reportOutcome(lib_.VELA_WaitServoReady(axis, kServoReadyWaitMs), "Enable", "Servo ready", axis);
    });
}

void CPendraDlg::OnBnClickedDisable() {
    const auto selection = requireSelection();
    if (!selection)
        return;
    const AxisHandle axis = selection->axis;
    const BusyCursor busy(host_);
    if (const int32_t switched = lib_.VELA_ServoOff(axis); switched != VELA_OK) {
        logFailure("Disable", switched, axis);
    } else {
        host_.pause(kServoOffPauseMs);
        AppendLog("Servo off", axis);
    }
    UpdateButtonStates();
}

void CPendraDlg::OnBnClickedJogPlus() {
    const auto selection = requireSelection();
    if (!selection)
        return;
    logOutcome(lib_.VELA_JogPositive(selection->axis, kJogSpeed), "Jog +", "Jog moving in the positive direction...",
               selection->axis);
}

void CPendraDlg::OnBnClickedJogMinus() {
    const auto selection = requireSelection();
    if (!selection)
        return;
    logOutcome(lib_.VELA_JogNegative(selection->axis, kJogSpeed), "Jog -", "Jog moving in the negative direction...",
               selection->axis);
}

void CPendraDlg::OnBnClickedStopMotion() {
    // Both slots, whatever is selected, and both before any line is logged. An empty
    // slot gets the library's null-handle code, which is no failure to report.
    const int32_t stoppedX = lib_.VELA_StopMotion(g_axisX);
    const int32_t stoppedY = lib_.VELA_StopMotion(g_axisY);
    homeStopped_ = true;
    bool allStopped = true;
    for (const auto& [axis, result] : {std::pair{g_axisX, stoppedX}, std::pair{g_axisY, stoppedY}}) {
        if (axis != nullptr && result != VELA_OK) {
            logFailure("Stop Motion", result, axis);
            allStopped = false;
        }
    }
    if (allStopped)
        AppendLog("All axis motion is stopped!", nullptr);
}

void CPendraDlg::OnBnClickedZero() { runCommand(lib_.VELA_SetZero, "Zero", "Current point is set as zero"); }

void CPendraDlg::OnBnClickedReset() {
    const auto selection = requireSelection();
    if (!selection)
        return;
    // The drive takes seconds to answer again after a reset.
    const AxisHandle axis = selection->axis;
    startLongCall([this, axis] { reportOutcome(lib_.VELA_ResetDrive(axis), "Reset", "Reset drive...", axis); });
}

void CPendraDlg::OnBnClickedSwLimitEn() {
    if (runCommand(lib_.VELA_EnableSwLimit, "SW Limit EN", "Software limit protection is enabled."))
        UpdateButtonStates();
}

void CPendraDlg::OnBnClickedSwLimitDis() {
    if (runCommand(lib_.VELA_DisableSwLimit, "SW Limit DIS", "Software limit protection is disabled."))
        UpdateButtonStates();
}

}  // namespace pendra
