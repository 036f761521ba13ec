/* A program built outside the source tree against an installed library: it
 * connects the default network of the installed default root, switches the
 * servo of axis X on, homes it, moves it to 90 degrees and reads the position
 * back. Any step that fails is named with its result code and ends the program.
 * Built with WITH_SIM_CONTROL (linked with the simulator's control interface too),
 * it also checks from the simulator's side that both drives of the network answered. */
#include <math.h>
#include <stdio.h>

#include "vela/axis.h"
#include "vela/version.h"
#ifdef WITH_SIM_CONTROL
#  include "vela/sim.h"
#endif

static int failed(const char* step, int32_t result) {
    if (result == VELA_OK)
        return 0;
    fprintf(stderr, "move_axis: %s gave %d\n", step, (int)result);
    return 1;
}

int main(void) {
    const double target = 90.0;
    double position = 0.0;
    int status = 1;
    AxisHandle x = VELA_CreateAxis("X", VELA_UNIT_DEGREE, VELA_MODEL_K5, 0);
    if (x == NULL) {
        fprintf(stderr, "move_axis: VELA_CreateAxis gave no axis\n");
        return 1;
    }
    if (!failed("VELA_ConnectLumabus", VELA_ConnectLumabus(0)) && !failed("VELA_ServoOn", VELA_ServoOn(x)) &&
        !failed("VELA_WaitServoReady", VELA_WaitServoReady(x, 5000)) && !failed("VELA_StartHome", VELA_StartHome(x)) &&
        !failed("VELA_WaitHomeOver", VELA_WaitHomeOver(x, 30000)) &&
        !failed("VELA_MoveAbsolute", VELA_MoveAbsolute(x, target, 0, 0, 0)) &&
        !failed("VELA_WaitMoveOver", VELA_WaitMoveOver(x, 10000)) &&
        !failed("VELA_GetFeedbackPos", VELA_GetFeedbackPos(x, &position))) {
        printf("version %s position %.3f\n", VELA_VERSION_STRING, position);
        status = fabs(position - target) < 0.01 ? 0 : 1;
#ifdef WITH_SIM_CONTROL
        printf("simulated slaves %d\n", (int)velasim_slave_count());
        if (velasim_slave_count() != 2)
            status = 1;
#endif
    }
    VELA_Disconnect();
    VELA_DestroyAxis(x);
    return status;
}
