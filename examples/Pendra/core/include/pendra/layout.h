// The console's dialogs as data: control ids, kinds, captions, places in dialog
// units and styles, in template order (which is also the tab order). Every
// front builds its windows from these tables and from nothing else, so a
// control's place is written down exactly once.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace pendra {

// Control ids of the main dialog. Group boxes and fixed labels carry kStaticId.
namespace idc {
enum : int {
    Connect = 1000,
    Home = 1001,
    Move = 1002,
    ControlX = 1003,
    ControlY = 1004,
    TestSlave = 1005,
    FeedbackPos = 1006,
    FeedbackVel = 1007,
    MoveDistance = 1008,
    UpdateParameter = 1009,
    Enable = 1010,
    Disable = 1011,
    Log = 1012,
    JogPlus = 1013,
    JogMinus = 1014,
    StopMotion = 1015,
    Zero = 1016,
    Reset = 1017,
    SwLimitEn = 1018,
    SwLimitDis = 1019,
    FeedbackPosUnit = 1020,
    FeedbackVelUnit = 1021,
    MoveDistanceUnit = 1022,
    LampReady = 1023,
    LampHomed = 1024,
    LampStopped = 1025,
    LampMoving = 1026,
    LampError = 1027,
    LampSwLimitEn = 1028,
    LampIn01 = 1029,   // input lamps In01 to In12 are 1029 to 1040
    LampOut01 = 1041,  // output lamps Out01 to Out05 are 1041 to 1045
    ParamVel = 1046,
    ParamAcc = 1047,
    ParamDec = 1048,
    ParamDecKill = 1049,
    ParamSmoothTime = 1050,
    ParamInPosWidth = 1051,
    ParamVelUnit = 1052,
    ParamAccUnit = 1053,
    ParamDecUnit = 1054,
    ParamDecKillUnit = 1055,
    ParamSmoothTimeUnit = 1056,
    ParamInPosWidthUnit = 1057,
    SetVel = 1058,
    SetAcc = 1059,
    SetDec = 1060,
    SetDecKill = 1061,
    SetSmoothTime = 1062,
    SetInPosWidth = 1063,
    LampHwLl = 1064,
    LampHwRl = 1065,
    LampSwLl = 1066,
    LampSwRl = 1067,
    Version = 1068,
    FirstSetting = 1069,
    EnableX = 1070,
    EnableY = 1071,
    NameX = 1072,
    NameY = 1073,
    ModelX = 1080,
    ModelY = 1081,
    UnitX = 1082,
    UnitY = 1083,
    RootArven = 1084,
    RootVorlin = 1085,
};
}  // namespace idc

inline constexpr int kStaticId = -1;
inline constexpr int kInputLampCount = 12;
inline constexpr int kOutputLampCount = 5;

// Resource ids shared by the fronts.
inline constexpr int kAboutDialogId = 100;
inline constexpr int kMainDialogId = 102;
inline constexpr int kIconId = 128;
inline constexpr int kAboutOkId = 1;
// The system-menu command that opens the about box; the low four bits are the system's own.
inline constexpr unsigned kAboutCommandId = 0x0010;
// String resource 101: the text of that menu entry.
inline constexpr int kAboutMenuStringId = 101;
inline constexpr std::string_view kAboutMenuText = "關於 Pendra(&A)...";

enum class ControlKind {
    PushButton,
    AutoRadioButton,
    AutoCheckBox,
    GroupBox,
    StaticText,  // left-aligned text
    EditBox,
    ComboBox,  // drop-down list with an editable field, unsorted
    Icon,      // the program icon (kIconId)
};

// Control styles. Each front maps them onto its own toolkit.
enum ControlStyle : uint32_t {
    TabStop = 1u << 0,
    GroupStart = 1u << 1,  // first control of a group (radio buttons: one exclusive group)
    MultiLine = 1u << 2,   // button: caption wraps; edit box: several lines
    ReadOnly = 1u << 3,
    VScroll = 1u << 4,  // vertical scroll bar
    AutoVScroll = 1u << 5,
    AutoHScroll = 1u << 6,  // text scrolls sideways instead of wrapping
    StaticEdge = 1u << 7,
    DefaultButton = 1u << 8,
    NoPrefix = 1u << 9,  // an ampersand in the caption is shown, not a mnemonic
};

enum DialogStyle : uint32_t {
    Popup = 1u << 0,
    Visible = 1u << 1,
    Caption = 1u << 2,
    SystemMenu = 1u << 3,
    ResizableFrame = 1u << 4,  // resizing moves and resizes no control
    ModalFrame = 1u << 5,
    AppWindow = 1u << 6,  // a task-bar button of its own
};

// A rectangle in dialog units: x, y of the top-left corner, width, height.
// For a combo box the height is that of the dropped-down list.
struct DluRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct ControlLayout {
    int id = kStaticId;
    ControlKind kind = ControlKind::StaticText;
    std::string_view caption;
    DluRect rect;
    uint32_t style = 0;
};

struct DialogLayout {
    int templateId = 0;
    std::string_view caption;
    int width = 0;  // client area, dialog units
    int height = 0;
    std::string_view fontFace;
    int fontPointSize = 0;
    uint32_t style = 0;
    std::span<const ControlLayout> controls;
};

const DialogLayout& mainDialog();
const DialogLayout& aboutDialog();
// The entry of a control id in a dialog, or nullptr.
const ControlLayout* findControl(const DialogLayout& dialog, int id);

// Texts of the program's version information.
struct ProgramInfo {
    std::string_view fileVersion;  // "1.0.0.1", the numeric version
    std::string_view versionText;  // FileVersion and ProductVersion strings
    std::string_view fileDescription;
    std::string_view productName;
};
const ProgramInfo& programInfo();

}  // namespace pendra
