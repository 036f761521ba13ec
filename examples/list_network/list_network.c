/*
 * Connects the Lumabus network with two rotary K5 axes named X and Y, the
 * console's defaults, and prints what it found. On Linux the network is the
 * simulated one of $VELA_ROOT (or the default root); set VELA_VIRTUAL_CLOCK=1
 * to skip the 5.5 s a connect waits for the slaves.
 */
#include <stdio.h>

#include "vela/axis.h"

int main(void) {
    const char* names[2] = {"X", "Y"};
    AxisHandle axes[2];
    char version[256];
    int32_t result;
    int32_t slaves = 0;
    int i;

    VELA_GetVersion(version);
    printf("axis library %s\n", version);

    for (i = 0; i < 2; ++i) {
        axes[i] = VELA_CreateAxis(names[i], VELA_UNIT_DEGREE, VELA_MODEL_K5, 0);
        if (axes[i] == NULL) {
            fprintf(stderr, "cannot create axis %s\n", names[i]);
            return 1;
        }
    }

    printf("connecting...\n");
    result = VELA_ConnectLumabus(0);
    if (result != VELA_OK) {
        fprintf(stderr, "connect failed with result %d\n", (int)result);
        VELA_Disconnect();
        for (i = 0; i < 2; ++i)
            VELA_DestroyAxis(axes[i]);
        return 1;
    }

    VELA_GetSlaveAmount(&slaves);
    printf("%d slave(s) on the network\n", (int)slaves);
    for (i = 0; i < 2; ++i) {
        char name[13];
        int32_t slave = -1;
        double vel = 0.0, acc = 0.0, pos = 0.0;
        VELA_GetAxisName(axes[i], name);
        VELA_GetSlaveID(axes[i], &slave);
        VELA_GetVel(axes[i], &vel);
        VELA_GetAcc(axes[i], &acc);
        VELA_GetFeedbackPos(axes[i], &pos);
        printf("axis %-12s slave %d  vel %.3f deg/s  acc %.3f deg/s^2  position %.3f deg\n", name, (int)slave, vel, acc,
               pos);
    }

    VELA_Disconnect();
    for (i = 0; i < 2; ++i)
        VELA_DestroyAxis(axes[i]);
    return 0;
}
