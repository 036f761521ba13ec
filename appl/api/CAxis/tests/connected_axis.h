// A connected axis of a given model on a fresh simulated network, for tests of
// the per-axis operations. Each test gets its own root folder and network file;
// connect runs on virtual time (VELA_VIRTUAL_CLOCK=1, set by the test runner).
//
//   class ServoTest : public vela::testing::ConnectedAxisTest {};
//   TEST_F(ServoTest, ...) {
//       ASSERT_TRUE(connect(VELA_MODEL_M3));
//       vela::testing::CallRecorder bus;
//       EXPECT_EQ(VELA_ServoOn(axis()), VELA_OK);
//       ... bus.calls("BusSetVar", "X_en") ...
//   }
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "network_fixture.h"
#include "vela/axis_results.h"

namespace vela::testing {

class ConnectedAxisTest : public NetworkTest {
protected:
    // The slave of the axis: the first of the network.
    static constexpr uint32_t kSlave = 0;

    // One slave named "X" of the model, with extra lines for its table (e.g.
    // "[slave.vars]\nX_rotaryType = 2"); axis "X" of that model and unit, connected.
    // A test may connect again (after VELA_Disconnect or TearDown) with another model.
    // Null (with the reason as a test failure) when the connect does not succeed.
    AxisHandle connect(int32_t model, const std::string& slaveLines = "", int32_t unitType = VELA_UNIT_DEGREE) {
        return connectNetwork(slaveToml("X", vela_model_name(model), slaveLines), "X", model, unitType);
    }

    // Any network file; the axis takes the name of one of its slaves.
    AxisHandle connectNetwork(const std::string& toml, const char* name, int32_t model, int32_t unitType) {
        root_.writeNetwork(toml);
        axis_ = create(name, unitType, model);
        if (axis_ == nullptr) {
            ADD_FAILURE() << "VELA_CreateAxis refused the axis";
            return nullptr;
        }
        const int32_t result = VELA_ConnectLumabus(0);
        if (result != VELA_OK) {
            ADD_FAILURE() << "VELA_ConnectLumabus gave " << result << " (" << velasim_last_load_error() << ")";
            return nullptr;
        }
        return axis_;
    }

    // The axis of the last connect.
    AxisHandle axis() const { return axis_; }

    // What the drive holds now, read through the control interface (not recorded).
    static double driveVar(const char* name) {
        double value = 0.0;
        EXPECT_EQ(velasim_get_var(kSlave, name, &value), 0) << name;
        return value;
    }
    static int32_t driveState(const char* name) {
        int32_t value = 0;
        EXPECT_EQ(velasim_get_state(kSlave, name, &value), 0) << name;
        return value;
    }

private:
    AxisHandle axis_ = nullptr;
};

}  // namespace vela::testing
