// Regression tests of what the reliability work found: each test shows one
// fault as it was seen, on the smallest network that shows it.
#include <gtest/gtest.h>

#include <string>

#include "vela/axis.h"
#include "vela/sim.h"
#include "vela/sim_testing.h"

namespace {

constexpr uint32_t kSlave = 0;

class Regression : public ::testing::Test {
protected:
    void TearDown() override {
        velasim_clear_failures();
        VELA_Disconnect();
        VELA_DestroyAxis(axis_);
    }

    AxisHandle connect(const std::string& model, const std::string& slaveLines = "") {
        root_.writeNetwork(vela::testing::slaveToml("X", model, slaveLines));
        static const char* const kModels[] = {"K5", "K6", "K5R", "RUNE", "M3"};
        int32_t code = 0;
        while (model != kModels[code])
            ++code;
        axis_ = VELA_CreateAxis("X", VELA_UNIT_DEGREE, code, 0);
        EXPECT_EQ(VELA_ConnectLumabus(0), VELA_OK) << velasim_last_load_error();
        return axis_;
    }

    static double driveVar(const char* name) {
        double value = 0;
        EXPECT_EQ(velasim_get_var(kSlave, name, &value), 0) << name;
        return value;
    }

    vela::testing::TempRoot root_;
    AxisHandle axis_ = nullptr;
};

// Servo on and off flip one bit of the drive's input inversion mask and write the
// mask back whole. With the mask unreadable, the write went out from a mask of 0
// and cleared the inversion of every other input (here input 5, bit 4).
TEST_F(Regression, ServoSwitchWithUnreadableMaskKeepsTheOtherInversionBits) {
    for (const char* model : {"K5", "K6", "K5R", "RUNE"}) {
        SCOPED_TRACE(model);
        const double mask = std::string(model) == "K5R" ? 0x12 : 0x10;  // K5R: servo off with bit 1 set
        AxisHandle axis = connect(model, "[slave.vars]\nin_xor = " + std::to_string(static_cast<int>(mask)));
        for (const auto& switchServo : {VELA_ServoOn, VELA_ServoOff}) {
            velasim_fail(kSlave, "BusGetVar", "in_xor", 1);
            vela::testing::CallRecorder bus;
            EXPECT_EQ(switchServo(axis), VELA_ERR_VAR_WRITE);
            EXPECT_TRUE(bus.calls("BusSetVar", "in_xor").empty());
            EXPECT_EQ(driveVar("in_xor"), mask);
        }
        EXPECT_EQ(VELA_ServoOn(axis), VELA_OK);
        EXPECT_EQ(static_cast<int>(driveVar("in_xor")) & 0x10, 0x10);
        TearDown();
        axis_ = nullptr;
    }
}

}  // namespace
