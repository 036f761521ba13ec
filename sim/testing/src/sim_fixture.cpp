/*
 * Joins a test's root folder to the bus library and the simulator's control interface. A call to
 * open or start comes first and leaves the handle in handle_, which the bus-side helpers pass on.
 * gtest runs TearDown before root_ is destroyed, so the network closes while its folder still
 * exists.
 */
#include "vela/sim_fixture.h"

#include "vela/test_environment.h"

#include <cmath>

namespace vela::testing {

void SimTest::TearDown() {
    velasim_clear_failures();
    velasim_reset_adapters();
    if (handle_ != 0)
        BusCloseNetwork(handle_, 0);
}

BusHandle SimTest::open(const std::string& toml) {
    root_.writeNetwork(toml);
    handle_ = BusOpenNetwork("C:\\ARVEN\\dce", "ethercat.dce");
    return handle_;
}

void SimTest::start(const std::string& model, const std::string& lines) {
    // ASSERT_NE returns from start alone, so a test that must not go on after a failed open has to
    // check HasFatalFailure itself.
    ASSERT_NE(open(slaveToml("X", model, lines)), 0u) << "a network of one " << model;
}

int32_t SimTest::state(const char* name, uint32_t slave) {
    int32_t value = -1;
    EXPECT_EQ(velasim_get_state(slave, name, &value), 0) << name;
    return value;
}

double SimTest::var(const char* name, uint32_t slave) {
    double value = NAN;
    EXPECT_EQ(velasim_get_var(slave, name, &value), 0) << name;
    return value;
}

int32_t SimTest::busState(const char* name, uint32_t slave) const {
    int32_t value = -1;
    const int32_t result = BusGetState(slave, name, &value, handle_);
    // A call result of 5, for instance, comes back as -5.
    return result == 0 ? value : -result;
}

double SimTest::busVar(const char* name, uint32_t slave) const {
    double value = 0;
    EXPECT_EQ(BusGetVar(name, &value, slave, handle_), 0) << name;
    return value;
}

void SimTest::set(const char* name, double value, uint32_t slave) const {
    EXPECT_EQ(BusSetVar(name, value, slave, handle_), 0) << name;
}

void TracedSimTest::SetUp() {
    path_ = root_.path() + "/trace.jsonl";
    setenv("VELA_TRACE", path_.c_str(), 1);
}

void TracedSimTest::TearDown() {
    unsetenv("VELA_TRACE");
    SimTest::TearDown();
}

}  // namespace vela::testing
