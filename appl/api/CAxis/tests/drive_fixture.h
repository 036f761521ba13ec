// One drive of a given model named "X" on a fresh simulated network, and an axis
// connected to it (slave 0).
#pragma once

#include <string>

#include "network_fixture.h"

class DriveTest : public NetworkTest {
protected:
    static std::string modelName(int32_t model) {
        static const char* const names[] = {"K5", "K6", "K5R", "RUNE", "M3"};
        return names[model];
    }

    // `extra` adds lines to the slave's table of the network file, e.g. "[slave.states]\nX_pe = 1".
    AxisHandle connect(int32_t model, const std::string& extra = "") {
        root_.writeNetwork(vela::testing::slaveToml("X", modelName(model), extra));
        AxisHandle axis = create("X", VELA_UNIT_DEGREE, model);
        EXPECT_EQ(VELA_ConnectLumabus(0), VELA_OK);
        return axis;
    }
};
