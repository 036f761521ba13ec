/*
 * Homes, moves and jogs one rotary K5 axis named X, and prints every result
 * that is not VELA_OK by its name and meaning (vela/axis_results.h), also the
 * ones it expects: a move before homing is refused, and a wait on a jog ends
 * by its time-out because a jog runs until it is stopped.
 *
 * On Linux it drives the simulated network of $VELA_ROOT, or of the default
 * root when that is unset; VELA_VIRTUAL_CLOCK=1 runs it without waiting.
 * Built outside this tree with CMake: find_package(vela CONFIG REQUIRED) and
 * target_link_libraries(home_move_jog PRIVATE vela::axis) (examples/README.md).
 */
#include <stdio.h>

#include "vela/axis.h"
#include "vela/axis_results.h"

/* Prints a result other than VELA_OK by name and text; returns the result. */
static int32_t report(const char* step, int32_t result) {
    if (result != VELA_OK)
        printf("%-22s %s (%d): %s\n", step, vela_result_name(result), (int)result, vela_result_text(result));
    return result;
}

static void show_position(AxisHandle axis, const char* when) {
    double position = 0.0;
    if (report("feedback position", VELA_GetFeedbackPos(axis, &position)) == VELA_OK)
        printf("%-22s %.3f deg\n", when, position);
}

/* The steps that must succeed: a failing one ends the run. */
static int run(AxisHandle x) {
    if (report("connect", VELA_ConnectLumabus(0)) != VELA_OK)
        return 0;

    /* Refused: the drive has not been homed since it was switched on. */
    report("move before homing", VELA_MoveAbsolute(x, 10.0, 0, 0, 0));

    if (report("servo on", VELA_ServoOn(x)) != VELA_OK ||
        report("wait servo ready", VELA_WaitServoReady(x, 1000)) != VELA_OK ||
        report("start homing", VELA_StartHome(x)) != VELA_OK ||
        report("wait homing", VELA_WaitHomeOver(x, 30000)) != VELA_OK)
        return 0;
    show_position(x, "homed at");

    if (report("move to 90", VELA_MoveAbsolute(x, 90.0, 0, 0, 0)) != VELA_OK ||
        report("wait move", VELA_WaitMoveOver(x, 10000)) != VELA_OK)
        return 0;
    show_position(x, "moved to");

    if (report("move by -45", VELA_MoveRelative(x, -45.0, 0, 0, 0)) != VELA_OK ||
        report("wait move", VELA_WaitMoveOver(x, 10000)) != VELA_OK)
        return 0;
    show_position(x, "moved by -45 to");

    /* 20 deg/s for one second: the wait ends by its time-out, as a jog never ends. */
    if (report("jog positive", VELA_JogPositive(x, 20.0)) != VELA_OK)
        return 0;
    if (report("wait while jogging", VELA_WaitMoveOver(x, 1000)) != VELA_ERR_TIMEOUT)
        return 0;
    if (report("stop", VELA_StopMotion(x)) != VELA_OK || report("wait stop", VELA_WaitMoveOver(x, 5000)) != VELA_OK)
        return 0;
    show_position(x, "jog stopped at");
    return report("servo off", VELA_ServoOff(x)) == VELA_OK;
}

int main(void) {
    AxisHandle x = VELA_CreateAxis("X", VELA_UNIT_DEGREE, VELA_MODEL_K5, 0);
    int done;
    if (x == NULL) {
        fprintf(stderr, "cannot create axis X\n");
        return 1;
    }
    done = run(x);
    VELA_Disconnect();
    VELA_DestroyAxis(x);
    printf("%s\n", done ? "done" : "stopped at the first failure");
    return done ? 0 : 1;
}
