// The two dialog templates of the console and the program's version texts.
#include "pendra/layout.h"

#include <algorithm>
#include <array>

namespace pendra {
namespace {

using K = ControlKind;

// Shared by the push buttons and the check boxes. The radio buttons in the table leave TabStop
// out, and the first of each radio group carries GroupStart instead.
constexpr uint32_t kButton = TabStop;
// AutoHScroll lets the user type past the right edge of these narrow boxes; without it a Windows
// edit box takes no more characters once the text fills it.
constexpr uint32_t kEdit = TabStop | AutoHScroll;
// ReadOnly blocks typing, not setWindowText, so the feedback timer can still write here. TabStop
// stays on, so the user can reach the box and copy its text.
constexpr uint32_t kReadOnlyEdit = TabStop | AutoHScroll | ReadOnly;
// VScroll gives the dropped list a scroll bar when its entries do not fit the height set in the
// table.
constexpr uint32_t kCombo = TabStop | VScroll;
// AppendLog ends each message with a line break, and only a MultiLine box shows it as one. With
// AutoHScroll such a box does not wrap, so a long message runs on to the right; VScroll lets the
// user go back to older ones.
constexpr uint32_t kLogEdit = TabStop | MultiLine | ReadOnly | VScroll | AutoVScroll | AutoHScroll | StaticEdge;

// Each rectangle is left, top, width, height: the log starts at 329 and is 67 high, so it ends at
// 396, inside the dialog's 413. In a Windows template a combo box's height covers its dropped
// list, so ModelX at 17 with height 41 runs to 58, past UnitX at 44. The lamp ids must stay
// consecutive, because refreshIoLamps computes them: input 9 is LampIn01 + 8, labelled In09.
// Template order is also tab order, so moving an entry changes the keyboard path and can split a
// radio group.
constexpr std::array kMainControls = {
    ControlLayout{idc::Connect, K::PushButton, "Connect and  Initial Drives", {15, 86, 52, 40}, kButton | MultiLine},
    ControlLayout{idc::Home, K::PushButton, "Home", {25, 184, 50, 14}, kButton},
    ControlLayout{idc::Move, K::PushButton, "Move", {25, 222, 50, 14}, kButton},
    ControlLayout{idc::ControlX, K::AutoRadioButton, "Control X", {84, 23, 47, 10}, GroupStart},
    ControlLayout{idc::ControlY, K::AutoRadioButton, "Control Y", {84, 39, 47, 10}, 0},
    // Starts a new group, so the radio group above ends with "Control Y".
    ControlLayout{kStaticId, K::GroupBox, "Dazo Motion", {22, 128, 219, 144}, GroupStart},
    ControlLayout{idc::TestSlave, K::PushButton, "Test Slave", {76, 108, 52, 20}, kButton},
    ControlLayout{kStaticId, K::GroupBox, "Dazo Status", {75, 59, 227, 45}, 0},
    ControlLayout{idc::FeedbackPos, K::EditBox, "", {331, 54, 40, 14}, kReadOnlyEdit},
    ControlLayout{idc::FeedbackVel, K::EditBox, "", {331, 73, 40, 14}, kReadOnlyEdit},
    ControlLayout{kStaticId, K::StaticText, "Pos", {315, 58, 12, 8}, 0},
    ControlLayout{kStaticId, K::StaticText, "Vel", {315, 73, 12, 8}, 0},
    ControlLayout{idc::MoveDistance, K::EditBox, "", {83, 221, 50, 14}, kEdit},
    ControlLayout{idc::UpdateParameter, K::PushButton, "Update Parameter", {251, 140, 73, 19}, kButton},
    ControlLayout{idc::Enable, K::PushButton, "Enable", {25, 140, 50, 14}, kButton},
    ControlLayout{idc::Disable, K::PushButton, "Disable", {84, 140, 50, 14}, kButton},
    ControlLayout{idc::Log, K::EditBox, "", {21, 329, 385, 67}, kLogEdit},
    ControlLayout{idc::JogPlus, K::PushButton, "Jog +", {25, 241, 50, 14}, kButton},
    ControlLayout{idc::JogMinus, K::PushButton, "Jog -", {84, 241, 50, 14}, kButton},
    ControlLayout{idc::StopMotion, K::PushButton, "Stop Motion", {153, 217, 71, 36}, kButton},
    ControlLayout{idc::Zero, K::PushButton, "Zero", {25, 203, 50, 14}, kButton},
    ControlLayout{idc::Reset, K::PushButton, "Reset", {153, 158, 50, 14}, kButton},
    ControlLayout{idc::SwLimitEn, K::PushButton, "SW Limit EN", {25, 158, 50, 14}, kButton},
    ControlLayout{idc::SwLimitDis, K::PushButton, "SW Limit DIS", {84, 158, 50, 14}, kButton},
    ControlLayout{idc::FeedbackPosUnit, K::StaticText, "mm", {375, 58, 13, 8}, 0},
    ControlLayout{idc::FeedbackVelUnit, K::StaticText, "mm/sec", {374, 76, 24, 8}, 0},
    ControlLayout{idc::MoveDistanceUnit, K::StaticText, "mm", {135, 224, 13, 8}, 0},
    ControlLayout{idc::LampReady, K::StaticText, "READY", {99, 73, 27, 8}, 0},
    ControlLayout{idc::LampHomed, K::StaticText, "HOMED", {145, 73, 28, 8}, 0},
    ControlLayout{idc::LampStopped, K::StaticText, "STOPPED", {183, 73, 33, 8}, 0},
    ControlLayout{idc::LampMoving, K::StaticText, "MOVING", {223, 73, 32, 8}, 0},
    ControlLayout{idc::LampError, K::StaticText, "ERROR", {263, 73, 27, 8}, 0},
    ControlLayout{idc::LampSwLimitEn, K::StaticText, "SW_LIMIT_EN", {85, 89, 52, 8}, 0},
    ControlLayout{kStaticId, K::GroupBox, "Dazo Selection", {76, 11, 226, 47}, 0},
    ControlLayout{idc::LampIn01 + 0, K::StaticText, "In01", {33, 290, 16, 8}, 0},
    ControlLayout{idc::LampIn01 + 1, K::StaticText, "In02", {57, 290, 16, 8}, 0},
    ControlLayout{idc::LampIn01 + 2, K::StaticText, "In03", {80, 290, 16, 8}, 0},
    ControlLayout{idc::LampIn01 + 3, K::StaticText, "In04", {104, 290, 16, 8}, 0},
    ControlLayout{idc::LampIn01 + 4, K::StaticText, "In05", {127, 290, 16, 8}, 0},
    ControlLayout{idc::LampIn01 + 5, K::StaticText, "In06", {151, 290, 16, 8}, 0},
    ControlLayout{idc::LampIn01 + 6, K::StaticText, "In07", {174, 290, 16, 8}, 0},
    ControlLayout{idc::LampIn01 + 7, K::StaticText, "In08", {198, 290, 16, 8}, 0},
    ControlLayout{idc::LampIn01 + 8, K::StaticText, "In09", {222, 290, 16, 8}, 0},
    ControlLayout{idc::LampIn01 + 9, K::StaticText, "In10", {245, 290, 16, 8}, 0},
    ControlLayout{idc::LampIn01 + 10, K::StaticText, "In11", {269, 290, 16, 8}, 0},
    ControlLayout{idc::LampIn01 + 11, K::StaticText, "In12", {293, 290, 16, 8}, 0},
    ControlLayout{idc::LampOut01 + 0, K::StaticText, "Out01", {32, 308, 20, 8}, 0},
    ControlLayout{idc::LampOut01 + 1, K::StaticText, "Out02", {56, 308, 20, 8}, 0},
    ControlLayout{idc::LampOut01 + 2, K::StaticText, "Out03", {80, 308, 20, 8}, 0},
    ControlLayout{idc::LampOut01 + 3, K::StaticText, "Out04", {104, 308, 20, 8}, 0},
    ControlLayout{idc::LampOut01 + 4, K::StaticText, "Out05", {128, 308, 20, 8}, 0},
    ControlLayout{kStaticId, K::GroupBox, "I/O Status", {22, 276, 385, 47}, 0},
    ControlLayout{idc::ParamVel, K::EditBox, "", {317, 164, 56, 14}, kEdit},
    ControlLayout{idc::ParamAcc, K::EditBox, "", {317, 182, 56, 14}, kEdit},
    ControlLayout{idc::ParamDec, K::EditBox, "", {317, 200, 56, 14}, kEdit},
    ControlLayout{idc::ParamDecKill, K::EditBox, "", {317, 218, 56, 14}, kEdit},
    ControlLayout{idc::ParamSmoothTime, K::EditBox, "", {317, 235, 56, 14}, kEdit},
    ControlLayout{idc::ParamInPosWidth, K::EditBox, "", {317, 251, 56, 14}, kEdit},
    ControlLayout{idc::ParamVelUnit, K::StaticText, "mm/sec", {377, 169, 24, 8}, 0},
    ControlLayout{idc::ParamAccUnit, K::StaticText, "mm/sec2", {377, 187, 28, 8}, 0},
    ControlLayout{idc::ParamDecUnit, K::StaticText, "mm/sec2", {377, 206, 28, 8}, 0},
    ControlLayout{idc::ParamDecKillUnit, K::StaticText, "mm/sec2", {377, 223, 28, 8}, 0},
    ControlLayout{idc::ParamSmoothTimeUnit, K::StaticText, "ms", {377, 241, 10, 8}, 0},
    ControlLayout{idc::ParamInPosWidthUnit, K::StaticText, "mm", {377, 256, 13, 8}, 0},
    ControlLayout{idc::SetVel, K::PushButton, "SetVel", {251, 165, 61, 14}, kButton},
    ControlLayout{idc::SetAcc, K::PushButton, "SetAcc", {251, 182, 61, 14}, kButton},
    ControlLayout{idc::SetDec, K::PushButton, "SetDec", {251, 200, 61, 14}, kButton},
    ControlLayout{idc::SetDecKill, K::PushButton, "SetDecKill", {251, 218, 61, 14}, kButton},
    ControlLayout{idc::SetSmoothTime, K::PushButton, "SetSmoothTime", {251, 236, 61, 14}, kButton},
    ControlLayout{idc::SetInPosWidth, K::PushButton, "SetInPosWidth", {251, 252, 61, 14}, kButton},
    ControlLayout{kStaticId, K::GroupBox, "Dazo Parameter", {244, 128, 164, 145}, 0},
    ControlLayout{idc::LampHwLl, K::StaticText, "HW_LL", {225, 89, 27, 8}, 0},
    ControlLayout{idc::LampHwRl, K::StaticText, "HW_RL", {263, 89, 28, 8}, 0},
    ControlLayout{idc::LampSwLl, K::StaticText, "SW_LL", {147, 89, 26, 8}, 0},
    ControlLayout{idc::LampSwRl, K::StaticText, "SW_RL", {185, 89, 26, 8}, 0},
    ControlLayout{kStaticId, K::StaticText, "DLL Ver", {315, 23, 29, 8}, 0},
    ControlLayout{idc::Version, K::EditBox, "", {348, 21, 40, 14}, kReadOnlyEdit},
    ControlLayout{kStaticId, K::GroupBox, "Feedback", {308, 43, 99, 51}, 0},
    ControlLayout{idc::FirstSetting, K::AutoCheckBox, "First Setting", {14, 69, 53, 10}, kButton},
    ControlLayout{idc::EnableX, K::AutoCheckBox, "", {144, 35, 16, 10}, kButton},
    ControlLayout{idc::EnableY, K::AutoCheckBox, "", {229, 35, 16, 10}, kButton},
    ControlLayout{idc::NameX, K::EditBox, "", {169, 31, 40, 14}, kEdit},
    ControlLayout{idc::NameY, K::EditBox, "", {250, 32, 39, 14}, kEdit},
    ControlLayout{idc::ModelX, K::ComboBox, "", {169, 17, 40, 41}, kCombo},
    ControlLayout{idc::ModelY, K::ComboBox, "", {250, 18, 40, 51}, kCombo},
    ControlLayout{idc::UnitX, K::ComboBox, "", {169, 44, 39, 41}, kCombo},
    ControlLayout{idc::UnitY, K::ComboBox, "", {250, 46, 39, 51}, kCombo},
    ControlLayout{kStaticId, K::StaticText, "Enable Y", {219, 24, 30, 8}, 0},
    ControlLayout{kStaticId, K::StaticText, "Enable X", {135, 24, 30, 8}, 0},
    ControlLayout{kStaticId, K::GroupBox, "Root folder", {14, 11, 56, 50}, 0},
    ControlLayout{idc::RootArven, K::AutoRadioButton, "C:\\ARVEN", {17, 25, 47, 10}, GroupStart},
    ControlLayout{idc::RootVorlin, K::AutoRadioButton, "C:\\Vorlin", {17, 43, 48, 10}, 0},
};

// NoPrefix makes Windows show an ampersand as it is instead of underlining the next letter.
// DefaultButton lets Enter press the button, which ends at 113 + 50 = 163 across and 41 + 14 = 55
// down, inside the 170 by 62 dialog.
constexpr std::array kAboutControls = {
    ControlLayout{kStaticId, K::Icon, "", {14, 14, 21, 20}, 0},
    ControlLayout{kStaticId, K::StaticText, "Pendra, 1.0 版", {42, 14, 114, 8}, NoPrefix},
    ControlLayout{kAboutOkId, K::PushButton, "確定", {113, 41, 50, 14}, GroupStart | TabStop | DefaultButton},
};

// Both dialogs use this font at size 9. Windows measures template rectangles in units derived from
// the dialog font, so another font or size rescales the whole layout.
constexpr std::string_view kDialogFont = "新細明體";

}  // namespace

// Hands out one constant layout, built on the first call and kept until the program ends, so a
// caller may hold on to the reference. C++ runs this construction once even when several threads
// call together.
const DialogLayout& mainDialog() {
    // Width comes before height, and swapping 421 and 413 would still compile. SystemMenu is
    // needed because OnInitDialog adds the about entry to that menu.
    static const DialogLayout dialog{kMainDialogId,
                                     "Duvudoz Ozazivo daz Ozad.dll 1.3",
                                     421,
                                     413,
                                     kDialogFont,
                                     9,
                                     Popup | Visible | Caption | SystemMenu | ResizableFrame | AppWindow,
                                     kMainControls};
    return dialog;
}

// Uses the same once-built static as mainDialog. This box has a fixed ModalFrame where the main
// dialog can be resized.
const DialogLayout& aboutDialog() {
    static const DialogLayout dialog{
        kAboutDialogId, "關於 Pendra", 170, 62, kDialogFont, 9, ModalFrame | Popup | Caption | SystemMenu,
        kAboutControls};
    return dialog;
}

// Walks the table in order and gives the first control with this id, or null when there is none,
// so the caller must test the result. Many entries share kStaticId, which makes it a poor key: in
// the main dialog it finds the Dazo Motion group box, in the about box the icon.
const ControlLayout* findControl(const DialogLayout& dialog, int id) {
    const auto found = std::find_if(dialog.controls.begin(), dialog.controls.end(),
                                    [id](const ControlLayout& control) { return control.id == id; });
    // The end iterator refers to no element, so it becomes null before anything is dereferenced;
    // otherwise the iterator is turned into a plain pointer to the entry.
    return found == dialog.controls.end() ? nullptr : &*found;
}

// These texts are literals of their own: the 1.3 in the main title and the 1.0 in the about box
// are not derived from this record and do not change with it.
const ProgramInfo& programInfo() {
    static const ProgramInfo info{"1.0.0.1", "1.1", "Pendra", "Duvudoz Ozazivo daz Ozad.dll"};
    return info;
}

}  // namespace pendra
