// A fresh simulated network per test, and the library returned to its unloaded
// state afterwards: disconnected, no registered axes, default parameters. A test
// may call TearDown itself to start over within one test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vela/axis.h"
#include "vela/sim.h"
#include "vela/sim_testing.h"

class NetworkTest : public ::testing::Test {
protected:
    void TearDown() override {
        VELA_Disconnect();
        for (AxisHandle axis : axes_)
            VELA_DestroyAxis(axis);
        axes_.clear();
        VELA_SetComunicationPar(200, 200, 6);
    }

    // Creates an axis that the test owns; destroyed at the end of the test.
    AxisHandle create(const char* name, int32_t unitType = VELA_UNIT_DEGREE, int32_t model = VELA_MODEL_K5,
                      int32_t rootFolder = 0) {
        AxisHandle axis = VELA_CreateAxis(name, unitType, model, rootFolder);
        if (axis != nullptr)
            axes_.push_back(axis);
        return axis;
    }

    void destroy(AxisHandle axis) {
        VELA_DestroyAxis(axis);
        std::erase(axes_, axis);
    }

    static int32_t connectionState() {
        int32_t state = -1;
        return VELA_GetComSuccess(&state);
    }

    vela::testing::TempRoot root_;

private:
    std::vector<AxisHandle> axes_;
};
