/*
 * A small piece of machine code: move an axis to a station, or say why it did
 * not get there. station_test.cpp tests it against the simulated network.
 */
#ifndef STATION_H
#define STATION_H

#include <stdint.h>

#include "vela/axis.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum StationOutcome {
    STATION_REACHED = 0, /* the axis stands at the station */
    STATION_ALARM,       /* the drive reports a fault; its text is in alarm */
    STATION_MISSED,      /* the axis stopped elsewhere without a fault */
    STATION_CALL_FAILED  /* a library call failed; its result is in result */
} StationOutcome;

typedef struct StationReport {
    StationOutcome outcome;
    int32_t result;  /* result of the call that failed, VELA_OK when none did */
    double position; /* where the axis stands, in user units (0 when unknown) */
    char alarm[256]; /* the drive's fault text for STATION_ALARM, else "" */
} StationReport;

/* Moves a homed axis to station at its stored velocity and waits up to
 * timeout_ms for it to stand; within tolerance of the station counts as there. */
StationReport move_to_station(AxisHandle axis, double station, double tolerance, uint32_t timeout_ms);

#ifdef __cplusplus
}
#endif

#endif /* STATION_H */
