// Axis X of the default network, connected with its servo on, for the
// benchmarks; null when that failed. Connects once, on the real clock (~5.7 s).
#pragma once

#include "vela/axis.h"

inline AxisHandle connectedAxis() {
    static const AxisHandle axis = [] {
        AxisHandle x = VELA_CreateAxis("X", VELA_UNIT_DEGREE, VELA_MODEL_K5, 0);
        if (VELA_ConnectLumabus(0) != VELA_OK || VELA_ServoOn(x) != VELA_OK || VELA_WaitServoReady(x, 1000) != VELA_OK)
            return AxisHandle{nullptr};
        return x;
    }();
    return axis;
}
