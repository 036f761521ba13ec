// The console's main dialog as plain logic: every handler of the dialog,
// written against a DialogHost (the controls) and an AxisLibrary (the
// library functions). A front creates the windows from the layout table,
// forwards its events here and draws; it holds no logic of its own.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pendra/axis_library.h"
#include "pendra/host.h"

namespace pendra {

// The dialog's three window timers.
inline constexpr int kStatusTimerId = 1;    // status lamps, then the servo and limit buttons
inline constexpr int kIoTimerId = 2;        // input and output lamps
inline constexpr int kFeedbackTimerId = 3;  // feedback position and velocity
inline constexpr unsigned kStatusTimerMs = 100;
inline constexpr unsigned kIoTimerMs = 500;
inline constexpr unsigned kFeedbackTimerMs = 500;

struct SetupRow;
struct UnitTexts;

class CPendraDlg {
public:
    CPendraDlg(DialogHost& host, const AxisLibrary& library);
    // A long call still running is stopped and joined, so the program ends cleanly.
    ~CPendraDlg();
    CPendraDlg(const CPendraDlg&) = delete;
    CPendraDlg& operator=(const CPendraDlg&) = delete;

    // Dialog creation: fills the controls, starts the timers. Returns true, so
    // the front puts the focus on the first tab stop.
    bool OnInitDialog();
    // The message map: runs the click handler of control controlId. Returns
    // false for a control without one.
    bool OnCommand(int controlId);
    // Every tick first logs what a long call reported since the last one.
    void OnTimer(int timerId);
    // The close box: stops a long call in progress (both axes stopped, the
    // network closed, the worker joined), disconnects and destroys both axes;
    // the front then ends the dialog. (Esc ends it without coming here.)
    void OnClose();
    // A system-menu command. Returns false for commands other than the about
    // entry, which the front hands to its own framework.
    bool OnSysCommand(unsigned commandId);

    // Connection and axis set-up.
    void OnBnClickedEnableX();
    void OnBnClickedEnableY();
    void OnBnClickedConnect();
    void OnBnClickedControlX();
    void OnBnClickedControlY();
    void OnBnClickedTestSlave();

    // Motion and drive commands on the selected axis.
    void OnBnClickedHome();
    void OnBnClickedMove();
    void OnBnClickedEnable();
    void OnBnClickedDisable();
    void OnBnClickedJogPlus();
    void OnBnClickedJogMinus();
    void OnBnClickedStopMotion();
    void OnBnClickedZero();
    void OnBnClickedReset();
    void OnBnClickedSwLimitEn();
    void OnBnClickedSwLimitDis();

    // Motion parameters of the selected axis.
    void OnBnClickedUpdateParameter();
    void OnBnClickedSetVel();
    void OnBnClickedSetAcc();
    void OnBnClickedSetDec();
    void OnBnClickedSetDecKill();
    void OnBnClickedSetSmoothTime();
    void OnBnClickedSetInPosWidth();

    // Appends one line to the message log: the axis name and "::  " when axis
    // is not null, then message as plain text. Scrolls to the newest line.
    void AppendLog(const std::string& message, AxisHandle axis);
    // Enables "Enable"/"Disable" and "SW Limit EN"/"SW Limit DIS" from the
    // selected axis's servo and software-limit state.
    // Does nothing while a long call runs: its buttons stay disabled.
    void UpdateButtonStates();
    // Waits until the long call in progress (if any) has ended, then logs its
    // outcome and enables the buttons again.
    void FinishLongCall();

private:
    struct Selection {
        AxisHandle axis = nullptr;
        int unitType = 0;
    };
    using DoubleSetter = decltype(AxisLibrary::VELA_SetVel);
    using SingleCommand = decltype(AxisLibrary::VELA_ServoOff);

    // The axis the buttons act on: "Control X" checked gives the first axis,
    // else "Control Y" checked the second, else none.
    std::optional<Selection> selectedAxis() const;
    // The selected axis; without one, logs "Please Choose Dazo".
    std::optional<Selection> requireSelection();
    // Creates the axis of a ticked set-up row; false when its name is empty.
    bool createRowAxis(const SetupRow& row);
    void selectAxis(AxisHandle axis, int unitType);
    void setUnitLabels(int unitType);
    void refreshStatusLamps(bool connected);
    void refreshIoLamps(bool connected);
    void refreshFeedback();
    // A one-call command on the selected axis and its log line (what failed, when
    // it did); false without a selection.
    bool runCommand(SingleCommand command, const char* what, const char* message);
    void setDoubleParameter(int editBox, DoubleSetter setter, const UnitTexts& units, const char* what,
                            const char* messageStart);
    // Logs "<what> failed: <result name> (<number>)" for the axis.
    void logFailure(const char* what, int32_t result, AxisHandle axis);
    // Logs message when result is 0, else the failure line; true when it was 0.
    bool logOutcome(int32_t result, const char* what, const std::string& message, AxisHandle axis);

    // Long calls run body on a worker thread, with every button but "Stop
    // Motion" disabled. The worker touches no control: it reports its log
    // lines, which the user-interface thread logs at its next timer tick.
    void startLongCall(std::function<void()> body);
    // Worker side: queues a log line, a failure line, or the outcome as logOutcome.
    void report(const std::string& message, AxisHandle axis);
    void reportFailure(const char* what, int32_t result, AxisHandle axis);
    bool reportOutcome(int32_t result, const char* what, const std::string& message, AxisHandle axis);
    // Logs the lines reported so far; once the worker is done, joins it and
    // enables the buttons again.
    void deliverReports();
    // Stops both axes and closes the network, so a wait in progress ends at its next poll.
    void interruptLongCall();

    struct ReportedLine {
        std::string message;
        AxisHandle axis;
    };

    DialogHost& host_;
    const AxisLibrary& lib_;
    std::thread worker_;
    std::mutex reportMutex_;
    std::condition_variable workerEnded_;
    std::vector<ReportedLine> reported_;  // guarded by reportMutex_
    bool workerDone_ = false;             // guarded by reportMutex_
    // Set by "Stop Motion": a homing's wait on the worker ends at its next slice.
    std::atomic<bool> homeStopped_{false};
};

}  // namespace pendra
