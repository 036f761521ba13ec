// From the dialog's first appearance to up to two connected axes: the initial
// control state, the two set-up rows, connecting, axis selection and the
// slave test.
#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "pendra/globals.h"
#include "pendra/layout.h"
#include "pendra/pendra_dlg.h"
#include "pendra/text_numbers.h"
#include "vela/axis_results.h"

namespace pendra {

// The controls and globals of one set-up row.
struct SetupRow {
    int nameBox;
    int modelBox;
    int unitBox;
    const char* ordinal;  // starts the row's log lines: "First axis ..."
    // This and the next two point at globals, so createRowAxis writes its results where the other
    // handlers read them.
    AxisHandle* axis;
    int* model;
    int* unitType;
};

namespace {

// List order is value order: the selection index is the model code or unit type.
constexpr std::array<const char*, 2> kUnitNames = {"Rotary", "Linear"};

// Arguments of VELA_InitialAxis after the handle, in call order.
struct InitialParameters {
    // The two sets below are filled by position, so a new or moved field must be matched there.
    double vel;
    double acc;
    double dec;
    double decKill;
    // A time in milliseconds, not a distance, so it is 100 in both sets.
    int32_t smoothTime;
    double inPosWidth;
    double swLimitUpper;
    double swLimitLower;
};
// At 1000 mm/sec2 an axis reaches 100 mm/sec in 100 / 1000 = 0.1 s; the rotary set gives the same
// 360 / 3600 = 0.1 s.
constexpr InitialParameters kLinearParameters{100.0, 1000.0, 1000.0, 2000.0, 100, 1.0, 1000000.0, -1000000.0};
// The linear values times 3.6, for every unit type other than linear.
constexpr InitialParameters kRotaryParameters{360.0, 3600.0, 3600.0, 7200.0, 100, 3.6, 3600000.0, -3600000.0};

constexpr size_t kVersionBufferSize = 256;

const SetupRow kFirstRow{idc::NameX, idc::ModelX, idc::UnitX, "First", &g_axisX, &g_modelX, &g_unitTypeX};
const SetupRow kSecondRow{idc::NameY, idc::ModelY, idc::UnitY, "Second", &g_axisY, &g_modelY, &g_unitTypeY};

}  // namespace

bool CPendraDlg::OnInitDialog() {
    host_.appendSystemMenuEntry(kAboutCommandId, std::string(kAboutMenuText));
    host_.setIcon(kIconId);

    // Feedback ticks overwrite the first two; the move distance stays at 100 until the user
    // changes it.
    for (const int box : {idc::FeedbackPos, idc::FeedbackVel, idc::MoveDistance})
        host_.setWindowText(box, "100");
    // Relies on the parameter boxes having consecutive ids from ParamVel to ParamInPosWidth; an id
    // placed between them would get a 0 too.
    for (int box = idc::ParamVel; box <= idc::ParamInPosWidth; ++box)
        host_.setWindowText(box, "0");

    host_.startTimer(kStatusTimerId, kStatusTimerMs);
    host_.startTimer(kIoTimerId, kIoTimerMs);
    host_.startTimer(kFeedbackTimerId, kFeedbackTimerMs);

    host_.setChecked(idc::FirstSetting, true);

    std::array<char, kVersionBufferSize> version{};
    lib_.VELA_GetVersion(version.data());
    host_.setWindowText(idc::Version, std::string(version.begin(), std::find(version.begin(), version.end(), '\0')));

    for (const int box : {idc::ModelX, idc::ModelY}) {
        // A null name marks the end of the model codes and stops the loop. Adding from 0 upwards
        // makes the list index equal the model code, which createRowAxis depends on.
        for (int32_t model = 0; vela_model_name(model) != nullptr; ++model)
            host_.addComboItem(box, vela_model_name(model));
        host_.setComboSelection(box, 0);
    }
    for (const int box : {idc::UnitX, idc::UnitY}) {
        for (const char* unit : kUnitNames)
            host_.addComboItem(box, unit);
        host_.setComboSelection(box, 0);
    }

    host_.setWindowText(idc::NameX, "X");
    host_.setWindowText(idc::NameY, "Y");

    // The row fields wait for their enable box, the two axis buttons for a Connect that handles
    // their row.
    for (const int control :
         {idc::NameX, idc::ModelX, idc::UnitX, idc::NameY, idc::ModelY, idc::UnitY, idc::ControlX, idc::ControlY})
        host_.enableWindow(control, false);

    host_.setChecked(idc::ControlX, false);
    host_.setChecked(idc::ControlY, false);
    host_.setChecked(idc::RootArven, true);
    host_.setChecked(idc::RootVorlin, false);
    return true;
}

// Only greys or frees the row's fields. An axis already created stays until the next Connect,
// which reads the box again.
void CPendraDlg::OnBnClickedEnableX() {
    const bool enabled = host_.isChecked(idc::EnableX);
    for (const int control : {idc::NameX, idc::ModelX, idc::UnitX})
        host_.enableWindow(control, enabled);
}

void CPendraDlg::OnBnClickedEnableY() {
    const bool enabled = host_.isChecked(idc::EnableY);
    for (const int control : {idc::NameY, idc::ModelY, idc::UnitY})
        host_.enableWindow(control, enabled);
}

// Returns false only for an empty name, and then changes no global, so the handle stays null as
// Connect left it. True means the creation was tried, not that a handle came back.
bool CPendraDlg::createRowAxis(const SetupRow& row) {
    const std::string name = host_.windowText(row.nameBox);
    const std::string ordinal = row.ordinal;
    if (name.empty()) {
        AppendLog(ordinal + " axis name is empty", nullptr);
        return false;
    }
    *row.model = host_.comboSelection(row.modelBox);
    *row.unitType = host_.comboSelection(row.unitBox);
    if (const char* modelName = vela_model_name(*row.model))
        AppendLog(ordinal + " axis is " + modelName, nullptr);
    if (*row.unitType == VELA_UNIT_DEGREE)
        AppendLog(ordinal + " axis is rotary", nullptr);
    else if (*row.unitType == VELA_UNIT_MM)
        AppendLog(ordinal + " axis is linear", nullptr);
    g_rootFolder = host_.isChecked(idc::RootArven) ? 0 : 1;
    // A null handle (unknown model, bad name) is kept: later calls then get the library's null-handle code.
    *row.axis = lib_.VELA_CreateAxis(name.c_str(), *row.unitType, *row.model, g_rootFolder);
    return true;
}

void CPendraDlg::OnBnClickedConnect() {
    lib_.VELA_DestroyAxis(g_axisX);
    lib_.VELA_DestroyAxis(g_axisY);
    lib_.VELA_Disconnect();
    g_axisX = nullptr;
    g_axisY = nullptr;
    host_.enableWindow(idc::ControlX, false);
    host_.enableWindow(idc::ControlY, false);
    host_.setChecked(idc::ControlX, false);
    host_.setChecked(idc::ControlY, false);

    if (host_.isChecked(idc::EnableX) && createRowAxis(kFirstRow)) {
        host_.enableWindow(idc::ControlX, true);
        host_.setChecked(idc::ControlX, true);
    }
    if (host_.isChecked(idc::EnableY) && createRowAxis(kSecondRow)) {
        host_.enableWindow(idc::ControlY, true);
        if (!host_.isChecked(idc::ControlX))
            host_.setChecked(idc::ControlY, true);
    }

    // A connect waits for its slaves for seconds: the connect and the initial
    // parameters run as a long call, on the axes just created.
    const VelaFlag firstSetting = host_.isChecked(idc::FirstSetting) ? 1 : 0;
    const std::array rows{std::pair{g_axisX, g_unitTypeX}, std::pair{g_axisY, g_unitTypeY}};
    startLongCall([this, firstSetting, rows] {
        if (lib_.VELA_ConnectLumabus(firstSetting) != VELA_OK) {
            report("Fail Communication!!!", nullptr);
            return;
        }
        report("Success Communication...", nullptr);
        for (const auto& [axis, unitType] : rows) {
            if (axis == nullptr)
                continue;
            const InitialParameters& p = unitType == VELA_UNIT_MM ? kLinearParameters : kRotaryParameters;
            const int32_t written = lib_.VELA_InitialAxis(axis, p.vel, p.acc, p.dec, p.decKill, p.smoothTime,
                                                          p.inPosWidth, p.swLimitUpper, p.swLimitLower);
            // Silent on success; a drive left without its initial parameters is said so.
            if (written != VELA_OK)
                reportFailure("Initial parameters", written, axis);
        }
    });
}

// A type other than VELA_UNIT_DEGREE reads as mm. The smooth time label is left out because it is
// ms either way.
void CPendraDlg::setUnitLabels(int unitType) {
    const bool degrees = unitType == VELA_UNIT_DEGREE;
    host_.setWindowText(idc::FeedbackPosUnit, degrees ? "deg" : "mm");
    host_.setWindowText(idc::FeedbackVelUnit, degrees ? "deg/sec" : "mm/sec");
    host_.setWindowText(idc::MoveDistanceUnit, degrees ? "deg" : "mm");
    host_.setWindowText(idc::ParamVelUnit, degrees ? "deg/sec" : "mm/sec");
    for (const int label : {idc::ParamAccUnit, idc::ParamDecUnit, idc::ParamDecKillUnit})
        host_.setWindowText(label, degrees ? "deg/sec2" : "mm/sec2");
    host_.setWindowText(idc::ParamInPosWidthUnit, degrees ? "deg" : "mm");
}

// The radio button must already be checked: UpdateButtonStates and OnBnClickedUpdateParameter look
// up the selection again instead of using these arguments. Labels change first, so the values
// filled in last appear beside the right units.
void CPendraDlg::selectAxis(AxisHandle axis, int unitType) {
    setUnitLabels(unitType);
    UpdateButtonStates();
    AppendLog("Dazo is selected.", axis);
    OnBnClickedUpdateParameter();
}

void CPendraDlg::OnBnClickedControlX() { selectAxis(g_axisX, g_unitTypeX); }

void CPendraDlg::OnBnClickedControlY() { selectAxis(g_axisY, g_unitTypeY); }

void CPendraDlg::OnBnClickedTestSlave() {
    int32_t slaveCount = 0;
    lib_.VELA_GetSlaveAmount(&slaveCount);
    AppendLog("Amount of slave is " + std::to_string(slaveCount), nullptr);

    // One value serves both axes: a query that fails leaves the line before's value.
    int32_t slaveId = 0;
    // If X answers 3 and the query for Y fails, the line for Y also says 3. A row without an axis
    // has a null handle, and its line carries no name.
    for (const AxisHandle axis : {g_axisX, g_axisY}) {
        lib_.VELA_GetSlaveID(axis, &slaveId);
        AppendLog("Slave ID is " + std::to_string(slaveId), axis);
    }
    double mdp = 0.0;
    // mdp is shared in the same way, so a failed read for Y repeats the value of X.
    for (const AxisHandle axis : {g_axisX, g_axisY}) {
        lib_.VELA_GetVar(axis, "ver_mdp", &mdp);
        AppendLog("Drive MDP is " + formatFixed3(mdp), axis);
    }
}

}  // namespace pendra
