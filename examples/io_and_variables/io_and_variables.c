/*
 * Reads and writes the digital inputs and outputs and the variables and states
 * of a drive: a rotary K5 axis named X. Drive variables are addressed by the
 * names the drive gives them ("X_acc", "X_name", "X_homed"); their values are
 * in the drive's own units (counts), not in degrees.
 *
 * On Linux it drives the simulated network of $VELA_ROOT, or of the default
 * root when that is unset (inputs are set in its network file, e.g. I3 = 1
 * under [slave.states]); VELA_VIRTUAL_CLOCK=1 runs it without waiting.
 * Built outside this tree with CMake: find_package(vela CONFIG REQUIRED) and
 * target_link_libraries(io_and_variables PRIVATE vela::axis) (examples/README.md).
 */
#include <stdio.h>

#include "vela/axis.h"
#include "vela/axis_results.h"

/* True for VELA_OK; otherwise prints the step and the result by name and text. */
static int ok(const char* step, int32_t result) {
    if (result != VELA_OK)
        printf("%s: %s (%d): %s\n", step, vela_result_name(result), (int)result, vela_result_text(result));
    return result == VELA_OK;
}

static int show_inputs(AxisHandle x) {
    int input;
    printf("inputs  ");
    for (input = 1; input <= 12; ++input) {
        VelaFlag on = 0;
        if (!ok("input", VELA_GetInputStatus(x, input, &on)))
            return 0;
        printf(" I%d=%d", input, on);
    }
    printf("\n");
    return 1;
}

static int show_outputs(AxisHandle x, const char* when) {
    int output;
    printf("outputs %-14s", when);
    for (output = 1; output <= 5; ++output) {
        VelaFlag on = 0;
        if (!ok("output", VELA_GetOutputStatus(x, output, &on)))
            return 0;
        printf(" O%d=%d", output, on);
    }
    printf("\n");
    return 1;
}

static int inputs_and_outputs(AxisHandle x) {
    return show_inputs(x) && show_outputs(x, "at start") && ok("set output 1", VELA_SetOutput(x, 1)) &&
           ok("set output 3", VELA_SetOutput(x, 3)) && show_outputs(x, "1 and 3 set") &&
           ok("toggle output 3", VELA_ToggleOutput(x, 3)) && ok("clear output 1", VELA_ClearOutput(x, 1)) &&
           show_outputs(x, "all off again");
}

static int variables_and_states(AxisHandle x) {
    double acceleration = 0.0, written = 0.0;
    double name[3] = {0.0, 0.0, 0.0};
    VelaFlag homed = 1;

    if (!ok("read X_acc", VELA_GetVar(x, "X_acc", &acceleration)))
        return 0;
    printf("X_acc %.0f counts/s^2\n", acceleration);
    /* A drive variable written and read back: the drive holds what it was given. */
    if (!ok("write X_acc", VELA_SetVar(x, "X_acc", acceleration * 2.0)) ||
        !ok("read X_acc", VELA_GetVar(x, "X_acc", &written)))
        return 0;
    printf("X_acc %.0f counts/s^2 after writing twice the value\n", written);
    if (!ok("restore X_acc", VELA_SetVar(x, "X_acc", acceleration)))
        return 0;

    /* The name stored in the drive: three numbers of four characters each. */
    if (!ok("read X_name", VELA_GetVarArray(x, "X_name", name, 3)))
        return 0;
    printf("X_name %.0f %.0f %.0f\n", name[0], name[1], name[2]);

    if (!ok("read X_homed", VELA_GetState(x, "X_homed", &homed)))
        return 0;
    printf("X_homed %d\n", homed);

    /* A state the drive does not have is refused by name. */
    ok("read no_such_state", VELA_GetState(x, "no_such_state", &homed));
    return 1;
}

int main(void) {
    AxisHandle x = VELA_CreateAxis("X", VELA_UNIT_DEGREE, VELA_MODEL_K5, 0);
    int done;
    if (x == NULL) {
        fprintf(stderr, "cannot create axis X\n");
        return 1;
    }
    done = ok("connect", VELA_ConnectLumabus(0)) && inputs_and_outputs(x) && variables_and_states(x);
    VELA_Disconnect();
    VELA_DestroyAxis(x);
    printf("%s\n", done ? "done" : "stopped at the first failure");
    return done ? 0 : 1;
}
