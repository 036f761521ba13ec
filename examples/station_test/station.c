/* Moving to a station: the application code that station_test.cpp tests. */
#include "station.h"

#include <string.h>

StationReport move_to_station(AxisHandle axis, double station, double tolerance, uint32_t timeout_ms) {
    StationReport report;
    VelaFlag fault = 0;
    double miss;

    memset(&report, 0, sizeof report);
    report.result = VELA_MoveAbsolute(axis, station, 0.0, 0.0, 0.0);
    if (report.result == VELA_OK)
        report.result = VELA_WaitMoveOver(axis, timeout_ms);

    /* A drive fault says more about a move that went wrong than the call's result. */
    if (VELA_IsError(axis, &fault) == VELA_OK && fault) {
        report.outcome = STATION_ALARM;
        if (VELA_GetErrorMessage(axis, report.alarm) != VELA_OK)
            report.alarm[0] = '\0';
        if (VELA_GetFeedbackPos(axis, &report.position) != VELA_OK)
            report.position = 0.0;
        return report;
    }
    if (report.result == VELA_OK)
        report.result = VELA_GetFeedbackPos(axis, &report.position);
    if (report.result != VELA_OK) {
        report.outcome = STATION_CALL_FAILED;
        return report;
    }
    miss = report.position > station ? report.position - station : station - report.position;
    report.outcome = miss <= tolerance ? STATION_REACHED : STATION_MISSED;
    return report;
}
