// The bus operations on the store: variables, arrays, words and states.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "vela/sim_fixture.h"

namespace vela::simtest {
namespace {

using vela::testing::SimTest;
using vela::testing::slaveToml;

class BusOps : public SimTest {
protected:
    // Gives each test one K5 slave at index 0, with X_acc = 5, a three-value list and state I3 on.
    // A failed assertion here keeps the test body from running, so the tests can rely on handle_.
    void SetUp() override {
        ASSERT_NE(open(slaveToml("X", "K5",
                                 "[slave.vars]\nX_acc = 5\nlist = [1.5, -2.5, 3]\n"
                                 "[slave.states]\nI3 = 1\n")),
                  0u);
    }
};

TEST_F(BusOps, GetVarReadsTheFirstValue) {
    double value = 0;
    EXPECT_EQ(BusGetVar("X_acc", &value, 0, handle_), 0);
    EXPECT_EQ(value, 5.0);
    EXPECT_EQ(BusGetVar("list", &value, 0, handle_), 0);
    EXPECT_EQ(value, 1.5);
}

TEST_F(BusOps, ReadingAnUnknownVariableFailsAndLeavesTheValue) {
    // The 7 is a marker: a failing read must not touch the caller's variable, not even to zero it.
    double value = 7;
    EXPECT_NE(BusGetVar("no_such_var", &value, 0, handle_), 0);
    EXPECT_EQ(value, 7.0);
}

TEST_F(BusOps, SetVarWritesTheFirstValueAndKeepsTheRest) {
    EXPECT_EQ(BusSetVar("list", 9, 0, handle_), 0);
    // This number needs more than 32 bits but is exact in a double, so any narrowing on the way
    // would show in the value read back below.
    EXPECT_EQ(BusSetVarLong("X_acc", 123456789012.0, 0, handle_), 0);
    double values[3] = {};
    EXPECT_EQ(BusGetVarArray("list", values, 3, 0, handle_), 0);
    EXPECT_EQ(values[0], 9.0);
    EXPECT_EQ(values[1], -2.5);
    double acc = 0;
    // Reads through the control interface instead of the bus, which shows that both work on the
    // same store.
    EXPECT_EQ(velasim_get_var(0, "X_acc", &acc), 0);
    EXPECT_EQ(acc, 123456789012.0);
}

TEST_F(BusOps, WritingANewVariableCreatesIt) {
    EXPECT_EQ(BusSetVar("X_new", 4, 0, handle_), 0);
    double value = 0;
    EXPECT_EQ(BusGetVar("X_new", &value, 0, handle_), 0);
    EXPECT_EQ(value, 4.0);
}

TEST_F(BusOps, ArrayReadsFillMissingTailValuesWithZero) {
    // Filled with 9 so that the zeros at the end must have been written by the call. The list has
    // three values, so indexes 3 and 4 are past its end.
    double values[5] = {9, 9, 9, 9, 9};
    EXPECT_EQ(BusGetVarArray("list", values, 5, 0, handle_), 0);
    EXPECT_EQ(values[2], 3.0);
    EXPECT_EQ(values[3], 0.0);
    EXPECT_EQ(values[4], 0.0);
}

TEST_F(BusOps, ArrayWritesStartAtTheFirstValue) {
    const double written[2] = {10, 20};
    EXPECT_EQ(BusSetVarArray("list", written, 2, 0, handle_), 0);
    double values[3] = {};
    // The return value is the stored length. It is still 3 after a write of two values, so a
    // shorter write does not cut the array.
    ASSERT_EQ(velasim_get_var_array(0, "list", values, 3), 3);
    EXPECT_EQ(values[0], 10.0);
    EXPECT_EQ(values[1], 20.0);
    EXPECT_EQ(values[2], 3.0);
    const double longer[4] = {1, 2, 3, 4};
    EXPECT_EQ(BusSetVarArray("list", longer, 4, 0, handle_), 0);
    // A null buffer with room for 0 values asks for the length alone. The write of four values has
    // grown the list from 3 to 4.
    EXPECT_EQ(velasim_get_var_array(0, "list", nullptr, 0), 4);
}

TEST_F(BusOps, WordArraysTruncateTowardZero) {
    // The fractions show rounding toward zero: 1.9 gives 1 and -1.9 gives -1, where rounding down
    // would give -2. 4294967295 is 0xFFFFFFFF, which reads as -1 in a signed word.
    const double written[5] = {1.9, -1.9, 4294967295.0, -2147483648.0, 2147483647.0};
    ASSERT_EQ(velasim_set_var_array(0, "words", written, 5), 0);
    // One element more than is stored, so the sixth must change from 7 to 0 as in the double
    // arrays.
    int32_t words[6] = {7, 7, 7, 7, 7, 7};
    EXPECT_EQ(BusGetWordArray("words", words, 6, 0, handle_), 0);
    EXPECT_EQ(words[0], 1);
    EXPECT_EQ(words[1], -1);
    EXPECT_EQ(words[2], -1);  // the low 32 bits of the word
    EXPECT_EQ(words[3], INT32_MIN);
    EXPECT_EQ(words[4], INT32_MAX);
    EXPECT_EQ(words[5], 0);
}

// Any value reads as its integer part's low 32 bits; what is not a number reads 0.
TEST_F(BusOps, WordArraysKeepTheLow32BitsOfAnyValue) {
    struct Case {
        double value;
        int32_t word;
    };
    // The cases sit around the limits of 32 and 64 bits. -2147483649 is one below INT32_MIN, and
    // its low bits 0x7FFFFFFF read as INT32_MAX. 9.2e18 still fits int64_t, but 2^63 and 1e19 do
    // not, and casting those directly would be undefined behaviour. A double as large as 1e300 is
    // a multiple of 2^32, so its low 32 bits are 0.
    const Case cases[] = {
        {2147483648.0, INT32_MIN},  // 2^31
        {-2147483648.0, INT32_MIN},
        {-2147483649.0, INT32_MAX},
        {4294967296.0, 0},  // 2^32
        {-4294967296.0, 0},
        {4294967301.9, 5},  // 2^32 + 5, its fraction dropped
        {-4294967301.9, -5},
        {9.2e18, -1650982912},       // 0x9D980000
        {1e19, -1981284352},         // 0x89E80000
        {-1e19, 1981284352},         // 0x76180000
        {9223372036854775808.0, 0},  // 2^63
        {1e300, 0},
        {std::nan(""), 0},
        {INFINITY, 0},
        {-INFINITY, 0},
    };
    std::vector<double> values;
    for (const Case& c : cases)
        values.push_back(c.value);
    const auto count = static_cast<int32_t>(values.size());
    ASSERT_EQ(BusSetVarArray("words", values.data(), count, 0, handle_), 0);
    // Filled with 7 so that an expected 0 proves the element was written.
    std::vector<int32_t> words(values.size(), 7);
    vela::testing::CallRecorder recorder;
    ASSERT_EQ(BusGetWordArray("words", words.data(), count, 0, handle_), 0);
    const auto recorded = recorder.calls("BusGetWordArray");
    ASSERT_EQ(recorded.size(), 1u);
    ASSERT_EQ(recorded[0].values.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(words[i], cases[i].word) << "value " << cases[i].value;
        // The trace holds the converted words, not the doubles in the store, so it shows what the
        // caller received.
        EXPECT_EQ(recorded[0].values[i], cases[i].word) << "recorded for " << cases[i].value;
    }
}

TEST_F(BusOps, StatesReadAndWrite) {
    int32_t value = 0;
    EXPECT_EQ(BusGetState(0, "I3", &value, handle_), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(BusSetState(0, "I3", 0, handle_), 0);
    EXPECT_EQ(BusGetState(0, "I3", &value, handle_), 0);
    EXPECT_EQ(value, 0);
}

TEST_F(BusOps, UnknownStateAnswers601AndCannotBeWritten) {
    int32_t value = 5;
    // A missing state has its own result code, and the caller's 5 stays as it was.
    EXPECT_EQ(BusGetState(0, "NoSuchState", &value, handle_), BUS_STATE_UNKNOWN);
    EXPECT_EQ(value, 5);
    // Unlike BusSetVar, which creates a new variable, writing an unknown state is refused. The
    // read after it confirms that nothing was created.
    EXPECT_NE(BusSetState(0, "NoSuchState", 1, handle_), 0);
    EXPECT_EQ(velasim_get_state(0, "NoSuchState", &value), -1);
}

TEST_F(BusOps, RemovedStateAnswers601) {
    // The file in SetUp does not name X_homed, so the removal succeeds only because the slave has
    // that state by itself.
    ASSERT_EQ(velasim_remove_state(0, "X_homed"), 0);
    int32_t value = 0;
    EXPECT_EQ(BusGetState(0, "X_homed", &value, handle_), BUS_STATE_UNKNOWN);
    ASSERT_EQ(velasim_remove_var(0, "X_acc"), 0);
    double acc = 0;
    EXPECT_NE(BusGetVar("X_acc", &acc, 0, handle_), 0);
}

TEST_F(BusOps, SlaveBeyondTheNetworkFails) {
    double value = 0;
    int32_t state = 0;
    EXPECT_NE(BusGetVar("X_acc", &value, 1, handle_), 0);
    EXPECT_NE(BusSetVar("X_acc", 1, 1, handle_), 0);
    EXPECT_NE(BusGetState(1, "I3", &state, handle_), 0);
    // A missing slave must not look like a missing state: a caller that takes BUS_STATE_UNKNOWN to
    // mean the drive lacks the state would draw the wrong conclusion.
    EXPECT_NE(BusGetState(1, "I3", &state, handle_), BUS_STATE_UNKNOWN);
}

TEST_F(BusOps, WrongOrClosedHandleFails) {
    double value = 0;
    EXPECT_NE(BusGetVar("X_acc", &value, 0, handle_ + 1), 0);
    // 0 is what a failed open returns, so it must not work as a handle.
    EXPECT_NE(BusGetVar("X_acc", &value, 0, 0), 0);
    EXPECT_EQ(BusCheckLink(handle_), 0);
    EXPECT_NE(BusCheckLink(handle_ + 1), 0);
    EXPECT_EQ(BusCloseNetwork(handle_, 0), 0);
    EXPECT_NE(BusGetVar("X_acc", &value, 0, handle_), 0);
    EXPECT_NE(BusCheckLink(handle_), 0);
    // Closing is not repeatable: the first close ends the handle, and the second fails like any
    // other use of it.
    EXPECT_NE(BusCloseNetwork(handle_, 0), 0);
    EXPECT_EQ(velasim_slave_count(), 0);
    // The handle is already closed, so the fixture is left with 0 instead of a dead handle.
    handle_ = 0;
}

TEST_F(BusOps, NullPointersFail) {
    double value = 0;
    int32_t word = 0;
    char buffer[256] = {};
    EXPECT_NE(BusGetVar(nullptr, &value, 0, handle_), 0);
    EXPECT_NE(BusGetVar("X_acc", nullptr, 0, handle_), 0);
    EXPECT_NE(BusSetVar(nullptr, 1, 0, handle_), 0);
    EXPECT_NE(BusSetVarArray("list", nullptr, 2, 0, handle_), 0);
    EXPECT_NE(BusGetVarArray("list", nullptr, 2, 0, handle_), 0);
    EXPECT_NE(BusGetWordArray("list", nullptr, 2, 0, handle_), 0);
    // Here the pointer is valid and the count is 0, which the word read refuses too.
    EXPECT_NE(BusGetWordArray("list", &word, 0, 0, handle_), 0);
    EXPECT_NE(BusGetState(0, nullptr, &word, handle_), 0);
    EXPECT_NE(BusGetState(0, "I3", nullptr, handle_), 0);
    EXPECT_NE(BusSetState(0, nullptr, 1, handle_), 0);
    // How a failure shows depends on the function: -1 from BusRunFunction, code 0 from
    // BusGetErrorCode, handle 0 from BusOpenNetwork, and a nonzero result from the others here.
    EXPECT_EQ(BusRunFunction(nullptr, buffer, 0, handle_), -1);
    EXPECT_EQ(BusRunFunction("X_init_exec", nullptr, 0, handle_), -1);
    EXPECT_EQ(BusGetErrorCode(0, nullptr, handle_), 0u);
    EXPECT_NE(BusGetErrorText(0, 1, nullptr, handle_), 0);
    EXPECT_NE(BusGetAlarmLogText(0, 1, nullptr, handle_), 0);
    EXPECT_EQ(BusOpenNetwork(nullptr, "ethercat.dce"), 0u);
    EXPECT_EQ(BusOpenNetwork("C:\\ARVEN\\dce", nullptr), 0u);
    EXPECT_NE(BusSelectAdapter(nullptr, handle_), 0);
    EXPECT_NE(BusGetAdapterCount(nullptr, buffer), 0);
}

TEST_F(BusOps, NetworkCallsSucceedOnTheOpenNetwork) {
    EXPECT_EQ(BusInitialise(), 0);
    EXPECT_EQ(BusPrepare(1), 0);
    EXPECT_EQ(BusStartNetwork(0, 0, 4, 0, 0, 0, 0, 0, 1, 2, 3, handle_), 0);
    EXPECT_EQ(BusConnectOption(handle_), 0);
    EXPECT_EQ(BusReconnect(handle_), 0);
    EXPECT_EQ(BusCheckLink(handle_), 0);
    EXPECT_EQ(BusSetCallbackStates(-1, handle_), 0);
    // The same arguments succeeded above, so only the handle can be the reason for this failure.
    EXPECT_NE(BusStartNetwork(0, 0, 4, 0, 0, 0, 0, 0, 1, 2, 3, handle_ + 1), 0);
}

TEST_F(BusOps, BrokenLinkFailsEveryAccessUntilRestored) {
    ASSERT_EQ(velasim_set_link(0), 0);
    double value = 0;
    EXPECT_NE(BusCheckLink(handle_), 0);
    // Reconnecting does not repair the link. It fails while the link is down and succeeds once
    // velasim_set_link has restored it.
    EXPECT_NE(BusReconnect(handle_), 0);
    EXPECT_NE(BusGetVar("X_acc", &value, 0, handle_), 0);
    ASSERT_EQ(velasim_set_link(1), 0);
    EXPECT_EQ(BusReconnect(handle_), 0);
    EXPECT_EQ(BusCheckLink(handle_), 0);
    EXPECT_EQ(BusGetVar("X_acc", &value, 0, handle_), 0);
}

TEST_F(BusOps, EveryCallCostsATenthOfAMillisecond) {
    const double before = velasim_now_ms();
    double value = 0;
    for (int i = 0; i < 10; ++i)
        BusGetVar("X_acc", &value, 0, handle_);
    // Ten calls at 0.1 ms make 1.0 ms of virtual time. The tolerance is there because 0.1 has no
    // exact binary form, so the sum may be slightly off.
    EXPECT_NEAR(velasim_now_ms() - before, 1.0, 1e-6);
}

TEST_F(BusOps, VirtualTimeOnlyGoesForwardByFiniteAmounts) {
    // Not a number, both infinities and negative amounts are refused, down to -1e-9, and a refused
    // call must leave the clock exactly where it was. Zero is accepted.
    for (const double refused : {std::nan(""), HUGE_VAL, -HUGE_VAL, -1.0, -1e-9}) {
        const double before = velasim_now_ms();
        EXPECT_EQ(velasim_advance_ms(refused), -1) << refused;
        EXPECT_EQ(velasim_now_ms(), before) << refused;
    }
    const double before = velasim_now_ms();
    EXPECT_EQ(velasim_advance_ms(0.0), 0);
    EXPECT_EQ(velasim_advance_ms(2.5), 0);
    EXPECT_EQ(velasim_now_ms(), before + 2.5);
}

// Two threads sharing the clock: each wakes at its own time, whatever the order
// the threads happen to run in (unshared, each sleep would move the clock alone).
TEST_F(BusOps, ThreadsSharingTheClockWakeAtTheirOwnTimes) {
    const double start = velasim_now_ms();
    ASSERT_EQ(velasim_share_clock(2), 0);
    double longWake = 0;
    std::vector<double> shortWakes;
    std::thread longSleeper([&] {
        velasim_sleep_ms(30);
        longWake = velasim_now_ms() - start;
        velasim_leave_clock();
    });
    std::thread shortSleeper([&] {
        for (int i = 0; i < 3; ++i) {
            velasim_sleep_ms(10);
            shortWakes.push_back(velasim_now_ms() - start);
        }
        velasim_leave_clock();
    });
    longSleeper.join();
    shortSleeper.join();
    EXPECT_EQ(longWake, 30.0);
    EXPECT_EQ(shortWakes, (std::vector<double>{10.0, 20.0, 30.0}));
}

TEST(VirtualClock, SharingRefusesNoThreadsAndALeaveWithoutAShare) {
    EXPECT_EQ(velasim_share_clock(0), -1);
    EXPECT_EQ(velasim_share_clock(-2), -1);
    EXPECT_EQ(velasim_leave_clock(), -1);
    ASSERT_EQ(velasim_share_clock(1), 0);
    EXPECT_EQ(velasim_leave_clock(), 0);
    EXPECT_EQ(velasim_leave_clock(), -1);
}

TEST_F(BusOps, ReopeningTheUnchangedFileKeepsTheDrivesAsTheyAre) {
    ASSERT_EQ(BusSetVar("X_acc", 99, 0, handle_), 0);
    const BusHandle first = handle_;
    ASSERT_EQ(BusCloseNetwork(first, 0), 0);
    // Opens directly instead of through open(), so the test does not supply the network text
    // again.
    const BusHandle second = BusOpenNetwork("C:\\ARVEN\\dce", "ethercat.dce");
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    handle_ = second;
    double value = 0;
    // The old handle stays dead although the devices behind the new one are the same.
    EXPECT_NE(BusGetVar("X_acc", &value, 0, first), 0);
    EXPECT_EQ(BusGetVar("X_acc", &value, 0, second), 0);
    EXPECT_EQ(value, 99.0);
}

TEST_F(BusOps, ReopeningAChangedFileBuildsTheDrivesAnew) {
    ASSERT_EQ(BusSetVar("X_acc", 99, 0, handle_), 0);
    // The new file says 6, which differs from both the first file's 5 and the written 99, so the
    // value read back tells which source it came from.
    ASSERT_NE(open(slaveToml("X", "K5", "[slave.vars]\nX_acc = 6\n")), 0u);
    double value = 0;
    EXPECT_EQ(BusGetVar("X_acc", &value, 0, handle_), 0);
    EXPECT_EQ(value, 6.0);
}

TEST_F(BusOps, AfterForgettingTheDevicesTheUnchangedFileBuildsThemAnew) {
    ASSERT_EQ(BusSetVar("X_acc", 99, 0, handle_), 0);
    ASSERT_EQ(velasim_set_link(0), 0);
    // The close has to come before the forgetting, because an open network keeps its devices
    // through velasim_forget_devices.
    ASSERT_EQ(BusCloseNetwork(handle_, 0), 0);
    velasim_forget_devices();
    handle_ = BusOpenNetwork("C:\\ARVEN\\dce", "ethercat.dce");
    ASSERT_NE(handle_, 0u);
    double value = 0;
    // The broken link went with the forgotten devices, so the rebuilt network starts with it up.
    EXPECT_EQ(BusCheckLink(handle_), 0);
    EXPECT_EQ(BusGetVar("X_acc", &value, 0, handle_), 0);
    EXPECT_EQ(value, 5.0);
}

TEST_F(BusOps, AnOpenNetworkKeepsItsDevicesWhenTheyAreForgotten) {
    ASSERT_EQ(BusSetVar("X_acc", 99, 0, handle_), 0);
    // A lasting failure is planted on the slave to show where failures live: it survives the
    // forgetting along with the open devices.
    ASSERT_EQ(velasim_fail(0, "BusGetState", nullptr, -1), 0);
    velasim_forget_devices();
    double value = 0;
    EXPECT_EQ(BusGetVar("X_acc", &value, 0, handle_), 0);
    EXPECT_EQ(value, 99.0);
    // Clearing the failures reaches the open devices, no longer the last ones kept.
    int32_t state = 0;
    EXPECT_NE(BusGetState(0, "I3", &state, handle_), 0);
    velasim_clear_failures();
    EXPECT_EQ(BusGetState(0, "I3", &state, handle_), 0);
    EXPECT_EQ(state, 1);
}

// Each test root starts from the devices of its own file, also where an earlier
// root left devices from the same text at the same path (on Windows every root
// writes the real C:\ARVEN\dce).
TEST_F(BusOps, ANewRootBuildsTheDrivesAnewFromTheSameText) {
    const std::string text = slaveToml("X", "K5", "[slave.vars]\nX_acc = 5\n");
    ASSERT_NE(open(text), 0u);
    ASSERT_EQ(BusSetVar("X_acc", 99, 0, handle_), 0);
    ASSERT_EQ(velasim_set_link(0), 0);
    ASSERT_EQ(BusCloseNetwork(handle_, 0), 0);
    handle_ = 0;
    // The second root begins while the first still exists, and it gets identical text, so only the
    // new root can account for fresh devices.
    vela::testing::TempRoot next;
    next.writeNetwork(text);
    handle_ = BusOpenNetwork("C:\\ARVEN\\dce", "ethercat.dce");
    ASSERT_NE(handle_, 0u);
    double value = 0;
    EXPECT_EQ(BusCheckLink(handle_), 0);
    EXPECT_EQ(BusGetVar("X_acc", &value, 0, handle_), 0);
    // 5 is the file's value. A 99 here would mean that the first root's devices had been taken
    // over.
    EXPECT_EQ(value, 5.0);
}

}  // namespace
}  // namespace vela::simtest
