// What the handlers share: the message map, the selection rule, the message
// log, the servo and limit buttons, closing and the system menu.
#include "pendra/pendra_dlg.h"

#include <algorithm>
#include <array>

#include "pendra/globals.h"
#include "pendra/layout.h"
#include "vela/axis_results.h"

namespace pendra {
namespace {

struct CommandEntry {
    int controlId;
    void (CPendraDlg::*handler)();
};

// The root folder buttons and First Setting have no entry: their state is read when Connect runs.
constexpr std::array kMessageMap = {
    CommandEntry{idc::Connect, &CPendraDlg::OnBnClickedConnect},
    CommandEntry{idc::Home, &CPendraDlg::OnBnClickedHome},
    CommandEntry{idc::Move, &CPendraDlg::OnBnClickedMove},
    CommandEntry{idc::ControlX, &CPendraDlg::OnBnClickedControlX},
    CommandEntry{idc::ControlY, &CPendraDlg::OnBnClickedControlY},
    CommandEntry{idc::TestSlave, &CPendraDlg::OnBnClickedTestSlave},
    CommandEntry{idc::UpdateParameter, &CPendraDlg::OnBnClickedUpdateParameter},
    CommandEntry{idc::Enable, &CPendraDlg::OnBnClickedEnable},
    CommandEntry{idc::Disable, &CPendraDlg::OnBnClickedDisable},
    CommandEntry{idc::JogPlus, &CPendraDlg::OnBnClickedJogPlus},
    CommandEntry{idc::JogMinus, &CPendraDlg::OnBnClickedJogMinus},
    CommandEntry{idc::StopMotion, &CPendraDlg::OnBnClickedStopMotion},
    CommandEntry{idc::Zero, &CPendraDlg::OnBnClickedZero},
    CommandEntry{idc::Reset, &CPendraDlg::OnBnClickedReset},
    CommandEntry{idc::SwLimitEn, &CPendraDlg::OnBnClickedSwLimitEn},
    CommandEntry{idc::SwLimitDis, &CPendraDlg::OnBnClickedSwLimitDis},
    CommandEntry{idc::SetVel, &CPendraDlg::OnBnClickedSetVel},
    CommandEntry{idc::SetAcc, &CPendraDlg::OnBnClickedSetAcc},
    CommandEntry{idc::SetDec, &CPendraDlg::OnBnClickedSetDec},
    CommandEntry{idc::SetDecKill, &CPendraDlg::OnBnClickedSetDecKill},
    CommandEntry{idc::SetSmoothTime, &CPendraDlg::OnBnClickedSetSmoothTime},
    CommandEntry{idc::SetInPosWidth, &CPendraDlg::OnBnClickedSetInPosWidth},
    CommandEntry{idc::EnableX, &CPendraDlg::OnBnClickedEnableX},
    CommandEntry{idc::EnableY, &CPendraDlg::OnBnClickedEnableY},
};

// Buttons that must not run beside a long call: every push button but "Stop Motion".
constexpr std::array kLongCallLockedButtons = {
    idc::Connect, idc::Home,       idc::Move,          idc::TestSlave,     idc::UpdateParameter,
    idc::Enable,  idc::Disable,    idc::JogPlus,       idc::JogMinus,      idc::Zero,
    idc::Reset,   idc::SwLimitEn,  idc::SwLimitDis,    idc::SetVel,        idc::SetAcc,
    idc::SetDec,  idc::SetDecKill, idc::SetSmoothTime, idc::SetInPosWidth,
};

std::string failureText(const char* what, int32_t result) {
    return std::string(what) + " failed: " + vela_result_name(result) + " (" + std::to_string(result) + ")";
}

// The library's axis names have at most 12 characters and a terminator.
constexpr size_t kAxisNameBufferSize = 13;

}  // namespace

CPendraDlg::CPendraDlg(DialogHost& host, const AxisLibrary& library) : host_(host), lib_(library) {}

CPendraDlg::~CPendraDlg() {
    if (!worker_.joinable())
        return;
    interruptLongCall();
    worker_.join();
}

bool CPendraDlg::OnCommand(int controlId) {
    const auto entry = std::find_if(kMessageMap.begin(), kMessageMap.end(),
                                    [controlId](const CommandEntry& e) { return e.controlId == controlId; });
    if (entry == kMessageMap.end())
        return false;
    // The buttons locked during a long call are disabled, so only a program
    // presses one then: it waits for the long call to end first, so that no
    // handler runs beside it (Connect destroys the axes whose lines it reports).
    if (std::find(kLongCallLockedButtons.begin(), kLongCallLockedButtons.end(), controlId) !=
        kLongCallLockedButtons.end())
        FinishLongCall();
    (this->*(entry->handler))();
    return true;
}

// X is tested first, so it wins if both buttons are checked. The handle in a selection can be
// null, because createRowAxis returns true even when no axis could be created.
std::optional<CPendraDlg::Selection> CPendraDlg::selectedAxis() const {
    if (host_.isChecked(idc::ControlX))
        return Selection{g_axisX, g_unitTypeX};
    if (host_.isChecked(idc::ControlY))
        return Selection{g_axisY, g_unitTypeY};
    return std::nullopt;
}

// For click handlers, which owe the user an answer. The timers use selectedAxis instead, or each
// tick without a selection would add this line to the log.
std::optional<CPendraDlg::Selection> CPendraDlg::requireSelection() {
    const auto selection = selectedAxis();
    if (!selection)
        AppendLog("Please Choose Dazo", nullptr);
    return selection;
}

void CPendraDlg::AppendLog(const std::string& message, AxisHandle axis) {
    // The edit box itself is the store of the log: each message reads the whole text, adds to it
    // and writes it back. For an axis named X the new line starts with "X::  ".
    std::string text = host_.windowText(idc::Log);
    if (axis != nullptr) {
        // Zero-filled, so a name the library cannot give reads as empty.
        std::array<char, kAxisNameBufferSize> name{};
        lib_.VELA_GetAxisName(axis, name.data());
        // Stops at the first terminator, so the buffer's unused zeros do not end up in the log
        // text.
        text.append(name.begin(), std::find(name.begin(), name.end(), '\0'));
        text += "::  ";
    }
    text += message;
    text += "\r\n";
    host_.setWindowText(idc::Log, text);
    // The line count is at least the distance to the end, so this scroll brings the newest message
    // into view.
    host_.scrollLines(idc::Log, host_.lineCount(idc::Log));
}

void CPendraDlg::logFailure(const char* what, int32_t result, AxisHandle axis) {
    AppendLog(failureText(what, result), axis);
}

// The result tells the caller whether the action succeeded; either way exactly one line is logged.
bool CPendraDlg::logOutcome(int32_t result, const char* what, const std::string& message, AxisHandle axis) {
    if (result != VELA_OK) {
        logFailure(what, result, axis);
        return false;
    }
    AppendLog(message, axis);
    return true;
}

void CPendraDlg::startLongCall(std::function<void()> body) {
    // OnCommand has ended the long call before; a handler called directly waits for it here.
    FinishLongCall();
    for (const int button : kLongCallLockedButtons)
        host_.enableWindow(button, false);
    workerDone_ = false;
    worker_ = std::thread([this, body = std::move(body)] {
        body();
        const std::lock_guard<std::mutex> lock(reportMutex_);
        workerDone_ = true;
        workerEnded_.notify_all();
    });
}

void CPendraDlg::report(const std::string& message, AxisHandle axis) {
    const std::lock_guard<std::mutex> lock(reportMutex_);
    reported_.push_back({message, axis});
}

void CPendraDlg::reportFailure(const char* what, int32_t result, AxisHandle axis) {
    report(failureText(what, result), axis);
}

bool CPendraDlg::reportOutcome(int32_t result, const char* what, const std::string& message, AxisHandle axis) {
    report(result == VELA_OK ? message : failureText(what, result), axis);
    return result == VELA_OK;
}

void CPendraDlg::deliverReports() {
    if (!worker_.joinable())
        return;
    std::vector<ReportedLine> lines;
    bool done = false;
    {
        const std::lock_guard<std::mutex> lock(reportMutex_);
        lines.swap(reported_);
        done = workerDone_;
    }
    for (const ReportedLine& line : lines)
        AppendLog(line.message, line.axis);
    if (!done)
        return;
    worker_.join();
    for (const int button : kLongCallLockedButtons)
        host_.enableWindow(button, true);
    UpdateButtonStates();
}

void CPendraDlg::FinishLongCall() {
    if (!worker_.joinable())
        return;
    {
        std::unique_lock<std::mutex> lock(reportMutex_);
        workerEnded_.wait(lock, [this] { return workerDone_; });
    }
    deliverReports();
}

void CPendraDlg::interruptLongCall() {
    lib_.VELA_StopMotion(g_axisX);
    lib_.VELA_StopMotion(g_axisY);
    lib_.VELA_Disconnect();
}

void CPendraDlg::UpdateButtonStates() {
    if (worker_.joinable())
        return;
    const auto selection = selectedAxis();
    if (!selection)
        return;
    VelaFlag ready = 0;
    VelaFlag limitsOn = 0;
    lib_.VELA_IsReady(selection->axis, &ready);
    lib_.VELA_IsSwLimitEn(selection->axis, &limitsOn);
    host_.enableWindow(idc::Enable, ready != 1);
    host_.enableWindow(idc::Disable, ready == 1);
    host_.enableWindow(idc::SwLimitEn, limitsOn != 1);
    host_.enableWindow(idc::SwLimitDis, limitsOn == 1);
}

void CPendraDlg::OnClose() {
    if (worker_.joinable()) {
        interruptLongCall();
        FinishLongCall();
    }
    lib_.VELA_Disconnect();
    if (g_axisX != nullptr)
        lib_.VELA_DestroyAxis(g_axisX);
    if (g_axisY != nullptr)
        lib_.VELA_DestroyAxis(g_axisY);
    // A timer tick still queued before the window goes must not reach a freed axis.
    g_axisX = nullptr;
    g_axisY = nullptr;
}

// The mask clears the low four bits, so kAboutCommandId + 3 matches as well, as long as
// kAboutCommandId itself ends in four zero bits. False leaves the command to the caller.
bool CPendraDlg::OnSysCommand(unsigned commandId) {
    // The system keeps the low four bits of a menu command for itself.
    if ((commandId & 0xFFF0u) != kAboutCommandId)
        return false;
    host_.runAboutBox();
    return true;
}

}  // namespace pendra
