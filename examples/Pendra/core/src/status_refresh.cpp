// The three window timers: status lamps, I/O lamps and feedback of the
// selected axis. Every tick starts from cleared values and asks the library
// again; a query that fails leaves its cleared value, shown as a dark lamp or
// as 0.000. A tick also hands a long call's log lines to the log.
#include <array>

#include "pendra/layout.h"
#include "pendra/pendra_dlg.h"
#include "pendra/text_numbers.h"

namespace pendra {

void CPendraDlg::OnTimer(int timerId) {
    deliverReports();
    int32_t connection = 0;
    lib_.VELA_GetComSuccess(&connection);
    const bool connected = connection == 1;
    switch (timerId) {
    case kStatusTimerId: refreshStatusLamps(connected); break;
    case kIoTimerId: refreshIoLamps(connected); break;
    case kFeedbackTimerId: refreshFeedback(); break;
    default: break;
    }
}

void CPendraDlg::refreshStatusLamps(bool connected) {
    VelaFlag ready = 0, homed = 0, stopped = 0, moving = 0, error = 0, swLimitEnabled = 0;
    VelaFlag hwNegative = 0, hwPositive = 0, swLower = 0, swUpper = 0;
    // Needs both a connection and a selection. Otherwise the flags keep 0 and the code below still
    // runs, so the lamps go dark instead of holding an old state.
    if (const auto selection = selectedAxis(); connected && selection) {
        const AxisHandle axis = selection->axis;
        lib_.VELA_IsReady(axis, &ready);
        lib_.VELA_IsHomed(axis, &homed);
        lib_.VELA_IsStopped(axis, &stopped);
        lib_.VELA_IsMoving(axis, &moving);
        lib_.VELA_IsError(axis, &error);
        lib_.VELA_IsSwLimitEn(axis, &swLimitEnabled);
        // The negative side comes first here and the lower limit first in the next call, matching
        // the LL and RL lamps in that order.
        lib_.VELA_IsHwLimit(axis, &hwNegative, &hwPositive);
        lib_.VELA_IsSwLimit(axis, &swLower, &swUpper);
    }
    // A lamp is a static text that is enabled when lit; Windows draws a disabled one grey.
    host_.enableWindow(idc::LampReady, ready != 0);
    host_.enableWindow(idc::LampHomed, homed != 0);
    host_.enableWindow(idc::LampStopped, stopped != 0);
    host_.enableWindow(idc::LampMoving, moving != 0);
    host_.enableWindow(idc::LampError, error != 0);
    host_.enableWindow(idc::LampSwLimitEn, swLimitEnabled != 0);
    host_.enableWindow(idc::LampHwLl, hwNegative != 0);
    host_.enableWindow(idc::LampHwRl, hwPositive != 0);
    host_.enableWindow(idc::LampSwLl, swLower != 0);
    host_.enableWindow(idc::LampSwRl, swUpper != 0);
    // Asks the library again by itself, connected or not, so the Enable and limit buttons follow
    // the drive without a click.
    UpdateButtonStates();
}

void CPendraDlg::refreshIoLamps(bool connected) {
    std::array<VelaFlag, kInputLampCount> inputs{};
    std::array<VelaFlag, kOutputLampCount> outputs{};
    if (const auto selection = selectedAxis(); connected && selection) {
        // The library counts points from 1, the arrays from 0: point 3 goes into inputs[2] and
        // lights LampIn01 + 2, the lamp In03.
        for (int point = 1; point <= kInputLampCount; ++point)
            lib_.VELA_GetInputStatus(selection->axis, point, &inputs[static_cast<size_t>(point - 1)]);
        for (int point = 1; point <= kOutputLampCount; ++point)
            lib_.VELA_GetOutputStatus(selection->axis, point, &outputs[static_cast<size_t>(point - 1)]);
    }
    for (int point = 1; point <= kInputLampCount; ++point)
        host_.enableWindow(idc::LampIn01 + point - 1, inputs[static_cast<size_t>(point - 1)] != 0);
    // Outputs use the same shift: point 2 lights LampOut01 + 1, labelled Out02.
    for (int point = 1; point <= kOutputLampCount; ++point)
        host_.enableWindow(idc::LampOut01 + point - 1, outputs[static_cast<size_t>(point - 1)] != 0);
}

void CPendraDlg::refreshFeedback() {
    double position = 0.0;
    double velocity = 0.0;
    // Asked whatever the connection state: the library answers for itself.
    if (const auto selection = selectedAxis()) {
        lib_.VELA_GetFeedbackPos(selection->axis, &position);
        lib_.VELA_GetFeedbackVel(selection->axis, &velocity);
    }
    // Written on every feedback tick, so without a selection both boxes show 0.000, and the 100
    // set by OnInitDialog is gone after the first one.
    host_.setWindowText(idc::FeedbackPos, formatFixed3(position));
    host_.setWindowText(idc::FeedbackVel, formatFixed3(velocity));
}

}  // namespace pendra
