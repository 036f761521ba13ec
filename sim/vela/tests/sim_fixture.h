// A fresh root with a network file, opened as the bus library's caller would.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "vela/bus.h"
#include "vela/sim.h"
#include "vela/sim_testing.h"

namespace vela::simtest {

class SimTest : public ::testing::Test {
protected:
    void TearDown() override {
        velasim_clear_failures();
        velasim_reset_adapters();
        if (handle_ != 0)
            BusCloseNetwork(handle_, 0);
    }

    // Writes the network file and opens it; the handle is kept for the test.
    BusHandle open(const std::string& toml) {
        root_.writeNetwork(toml);
        handle_ = BusOpenNetwork("C:\\ARVEN\\dce", "ethercat.dce");
        return handle_;
    }

    vela::testing::TempRoot root_;
    BusHandle handle_ = 0;
};

}  // namespace vela::simtest
