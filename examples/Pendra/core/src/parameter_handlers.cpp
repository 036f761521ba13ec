// The six motion parameters of the selected axis: read all of them back into
// their edit boxes, or send one edit box to the library and log the text as
// the user typed it (or, when the library refused it, the button and the code).
#include <string>

#include "pendra/layout.h"
#include "pendra/pendra_dlg.h"
#include "pendra/text_numbers.h"
#include "unit_texts.h"

namespace pendra {
namespace {

constexpr UnitTexts kVelocityUnits{" deg/sec", " mm/sec", ""};
constexpr UnitTexts kAccelerationUnits{" deg/sec2", " mm/sec2", ""};
constexpr UnitTexts kWidthUnits{" deg", " mm", ""};

}  // namespace

void CPendraDlg::OnBnClickedUpdateParameter() {
    double vel = 0.0;
    double acc = 0.0;
    double dec = 0.0;
    double decKill = 0.0;
    int32_t smoothTime = 0;
    double inPosWidth = 0.0;
    // The one per-axis handler that goes on without a selection: the boxes then show the presets.
    if (const auto selection = requireSelection()) {
        lib_.VELA_GetVel(selection->axis, &vel);
        lib_.VELA_GetAcc(selection->axis, &acc);
        lib_.VELA_GetDec(selection->axis, &dec);
        lib_.VELA_GetDecKill(selection->axis, &decKill);
        lib_.VELA_GetSmoothTime(selection->axis, &smoothTime);
        lib_.VELA_GetInPosWidth(selection->axis, &inPosWidth);
    }
    host_.setWindowText(idc::ParamVel, formatFixed3(vel));
    host_.setWindowText(idc::ParamAcc, formatFixed3(acc));
    host_.setWindowText(idc::ParamDec, formatFixed3(dec));
    host_.setWindowText(idc::ParamDecKill, formatFixed3(decKill));
    host_.setWindowText(idc::ParamSmoothTime, std::to_string(smoothTime));
    host_.setWindowText(idc::ParamInPosWidth, formatFixed3(inPosWidth));
}

void CPendraDlg::setDoubleParameter(int editBox, DoubleSetter setter, const UnitTexts& units, const char* what,
                                    const char* messageStart) {
    const std::string typed = host_.windowText(editBox);
    const double value = textToDouble(typed);
    const auto selection = requireSelection();
    if (!selection)
        return;
    const char* unit = units.forUnitType(selection->unitType);
    // The typed text, not the number sent, and never used as a format.
    logOutcome(setter(selection->axis, value), what, messageStart + typed + unit, selection->axis);
}

void CPendraDlg::OnBnClickedSetVel() {
    setDoubleParameter(idc::ParamVel, lib_.VELA_SetVel, kVelocityUnits, "SetVel", "Velocity is set as ");
}

void CPendraDlg::OnBnClickedSetAcc() {
    setDoubleParameter(idc::ParamAcc, lib_.VELA_SetAcc, kAccelerationUnits, "SetAcc", "Acceleration is set as ");
}

void CPendraDlg::OnBnClickedSetDec() {
    setDoubleParameter(idc::ParamDec, lib_.VELA_SetDec, kAccelerationUnits, "SetDec", "Deceleration is set as ");
}

void CPendraDlg::OnBnClickedSetDecKill() {
    setDoubleParameter(idc::ParamDecKill, lib_.VELA_SetDecKill, kAccelerationUnits, "SetDecKill",
                       "Emergency deceleration is set as ");
}

void CPendraDlg::OnBnClickedSetInPosWidth() {
    setDoubleParameter(idc::ParamInPosWidth, lib_.VELA_SetInPosWidth, kWidthUnits, "SetInPosWidth",
                       "In-position width is set as ");
}

void CPendraDlg::OnBnClickedSetSmoothTime() {
    const std::string typed = host_.windowText(idc::ParamSmoothTime);
    const int32_t value = textToInt(typed);
    const auto selection = requireSelection();
    if (!selection)
        return;
    logOutcome(lib_.VELA_SetSmoothTime(selection->axis, value), "SetSmoothTime",
               "Smooth time is set as " + typed + " msec", selection->axis);
}

}  // namespace pendra
