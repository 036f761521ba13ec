// Motion and drive commands: one short, fixed sequence of library calls on the
// selected axis and one or two log lines. Result codes are not looked at: a
// command the library refuses is logged as one it carried out.
#include "pendra/globals.h"
#include "pendra/layout.h"
#include "pendra/pendra_dlg.h"
#include "pendra/text_numbers.h"
#include "unit_texts.h"

namespace pendra {
namespace {

constexpr uint32_t kHomeWaitMs = 25000;
constexpr uint32_t kServoReadyWaitMs = 1000;
constexpr unsigned kServoOffPauseMs = 100;
constexpr double kJogSpeed = 1000.0;
// Zero velocity, acceleration and deceleration make the library use the axis's stored ones.
constexpr double kStoredValue = 0.0;

constexpr UnitTexts kMoveUnits{"deg", "mm", ""};

}  // namespace

bool CPendraDlg::runCommand(SingleCommand command, const char* message) {
    const auto selection = requireSelection();
    if (!selection)
        return false;
    command(selection->axis);
    AppendLog(message, selection->axis);
    return true;
}

void CPendraDlg::OnBnClickedHome() {
    const auto selection = requireSelection();
    if (!selection)
        return;
    lib_.VELA_StartHome(selection->axis);
    AppendLog("Home process is started", selection->axis);
    lib_.VELA_WaitHomeOver(selection->axis, kHomeWaitMs);
    AppendLog("Home process is completed", selection->axis);
}

void CPendraDlg::OnBnClickedMove() {
    const double value = textToDouble(host_.windowText(idc::MoveDistance));
    const auto selection = requireSelection();
    if (!selection)
        return;
    const std::string unit = kMoveUnits.forUnitType(selection->unitType);
    VelaFlag homed = 0;
    lib_.VELA_IsHomed(selection->axis, &homed);
    // The same value is the target of an absolute move and the distance of a relative one.
    if (homed == 1) {
        lib_.VELA_MoveAbsolute(selection->axis, value, kStoredValue, kStoredValue, kStoredValue);
        AppendLog("Absolute moving to " + formatFixed3(value) + " " + unit + "...", selection->axis);
    } else {
        lib_.VELA_MoveRelative(selection->axis, value, kStoredValue, kStoredValue, kStoredValue);
        AppendLog("Relative moving " + formatFixed3(value) + " " + unit + "...", selection->axis);
    }
}

void CPendraDlg::OnBnClickedEnable() {
    const auto selection = requireSelection();
    if (!selection)
        return;
    lib_.VELA_ServoOn(selection->axis);
    lib_.VELA_WaitServoReady(selection->axis, kServoReadyWaitMs);
    AppendLog("Servo ready", selection->axis);
    UpdateButtonStates();
}

void CPendraDlg::OnBnClickedDisable() {
    const auto selection = requireSelection();
    if (!selection)
        return;
    lib_.VELA_ServoOff(selection->axis);
    host_.pause(kServoOffPauseMs);
    AppendLog("Servo off", selection->axis);
    UpdateButtonStates();
}

void CPendraDlg::OnBnClickedJogPlus() {
    const auto selection = requireSelection();
    if (!selection)
        return;
    lib_.VELA_JogPositive(selection->axis, kJogSpeed);
    AppendLog("Jog moving in the positive direction...", selection->axis);
}

void CPendraDlg::OnBnClickedJogMinus() {
    const auto selection = requireSelection();
    if (!selection)
        return;
    lib_.VELA_JogNegative(selection->axis, kJogSpeed);
    AppendLog("Jog moving in the negative direction...", selection->axis);
}

void CPendraDlg::OnBnClickedStopMotion() {
    // Both slots, whatever is selected; a null handle just gets the library's null-handle code.
    lib_.VELA_StopMotion(g_axisX);
    lib_.VELA_StopMotion(g_axisY);
    AppendLog("All axis motion is stopped!", nullptr);
}

void CPendraDlg::OnBnClickedZero() { runCommand(lib_.VELA_SetZero, "Current point is set as zero"); }

void CPendraDlg::OnBnClickedReset() { runCommand(lib_.VELA_ResetDrive, "Reset drive..."); }

void CPendraDlg::OnBnClickedSwLimitEn() {
    if (runCommand(lib_.VELA_EnableSwLimit, "Software limit protection is enabled."))
        UpdateButtonStates();
}

void CPendraDlg::OnBnClickedSwLimitDis() {
    if (runCommand(lib_.VELA_DisableSwLimit, "Software limit protection is disabled."))
        UpdateButtonStates();
}

}  // namespace pendra
