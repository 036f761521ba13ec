// The fixture of the simulator's tests: a fresh root with a network file, opened
// as the bus library's caller would, and the drive tests' reads and writes of a
// slave. Reads come two ways. Through the control interface the drive is brought
// up to the current time and the clock stays where it is; over the bus each read
// is a caller's call, which costs its bus time and goes into the record.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "vela/bus.h"
#include "vela/sim.h"
#include "vela/sim_testing.h"

namespace vela::testing {

class SimTest : public ::testing::Test {
protected:
    void TearDown() override;

    // Writes the network file and opens it; the handle is kept for the test.
    BusHandle open(const std::string& toml);
    // A network of one drive "X" of the model, with extra lines for its table
    // (e.g. "[slave.vars]\nX_acc = 5"); a test failure when it does not open.
    void start(const std::string& model, const std::string& lines = "");

    // A state or variable of the slave through the control interface; a test failure
    // (and -1 or NaN) when the slave lacks it.
    static int32_t state(const char* name, uint32_t slave = 0);
    static double var(const char* name, uint32_t slave = 0);

    // A state as BusGetState answers it: its value, or minus the call's result
    // (-BUS_STATE_UNKNOWN for a state the slave lacks, which tests ask for).
    int32_t busState(const char* name, uint32_t slave = 0) const;
    // The first value of a variable as BusGetVar reads it; a test failure (and 0) when it fails.
    double busVar(const char* name, uint32_t slave = 0) const;
    // Writes a variable with BusSetVar; a test failure when the write fails.
    void set(const char* name, double value, uint32_t slave = 0) const;

    TempRoot root_;
    BusHandle handle_ = 0;
};

// A SimTest whose bus calls are traced (VELA_TRACE) to path_ in its root, for readTrace.
class TracedSimTest : public SimTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string path_;
};

}  // namespace vela::testing
