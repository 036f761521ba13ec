// Failure injection: rules of the network file and of the control interface,
// the armed call number, slaves that do not answer and slow slaves.
#include <gtest/gtest.h>

#include <string>

#include "vela/sim_fixture.h"

namespace vela::simtest {
namespace {

using vela::testing::SimTest;
using vela::testing::slaveToml;

// Every case opens its own network with K5 slaves and then checks return codes: 0 is success,
// nonzero a failure, except for BusOpenNetwork, which returns a handle and so fails with 0.
class Failures : public SimTest {
protected:
    // Gives back the result code of the call and drops the value, so callers can count failures in
    // one expression. The slave defaults to position 0.
    int32_t read(const char* name, uint32_t slave = 0) {
        double value = 0;
        return BusGetVar(name, &value, slave, handle_);
    }
};

// The first two calls miss the rule by name or by operation and must not use up its count. The
// next two take it from 2 to 0, so the write of 4 succeeds.
TEST_F(Failures, FileRuleWithNameAndCountFailsOnlyThoseCalls) {
    ASSERT_NE(open(slaveToml("X", "K5", "[[slave.fail]]\nop = \"BusSetVar\"\nname = \"X_acc\"\ncount = 2\n")), 0u);
    EXPECT_EQ(BusSetVar("X_dcc", 1, 0, handle_), 0);      // other name
    EXPECT_EQ(BusSetVarLong("X_acc", 1, 0, handle_), 0);  // other operation
    EXPECT_NE(BusSetVar("X_acc", 2, 0, handle_), 0);
    EXPECT_NE(BusSetVar("X_acc", 3, 0, handle_), 0);
    EXPECT_EQ(BusSetVar("X_acc", 4, 0, handle_), 0);
    double value = 0;
    ASSERT_EQ(velasim_get_var(0, "X_acc", &value), 0);
    EXPECT_EQ(value, 4.0);  // failed writes stored nothing
}

TEST_F(Failures, FileRuleWithoutNameOrCountFailsEveryCallOfTheOp) {
    ASSERT_NE(open(slaveToml("X", "K5", "[[slave.fail]]\nop = \"BusGetState\"\n")), 0u);
    int32_t state = 0;
    for (int i = 0; i < 5; ++i) {
        const int32_t result = BusGetState(0, "X_homed", &state, handle_);
        EXPECT_NE(result, 0);
        // A caller can tell an injected failure from a state name the drive does not know, because
        // the two must have different codes.
        EXPECT_NE(result, BUS_STATE_UNKNOWN);
    }
    EXPECT_EQ(read("X_acc"), 0);
}

// A count of 1 fails one matching call and is then spent. A count of -1 with a null name fails all
// BusGetVar calls of slave 0 until the rules are cleared.
TEST_F(Failures, ControlRulesActLikeFileRules) {
    ASSERT_NE(open(slaveToml("X", "K5") + slaveToml("Y", "K5")), 0u);
    ASSERT_EQ(velasim_fail(1, "BusGetVar", "ver_mdp", 1), 0);
    EXPECT_EQ(read("ver_mdp", 0), 0);  // other slave
    EXPECT_NE(read("ver_mdp", 1), 0);
    EXPECT_EQ(read("ver_mdp", 1), 0);
    ASSERT_EQ(velasim_fail(0, "BusGetVar", nullptr, -1), 0);
    EXPECT_NE(read("ver_mdp", 0), 0);
    EXPECT_NE(read("X_acc", 0), 0);
    velasim_clear_failures();
    EXPECT_EQ(read("X_acc", 0), 0);
}

// Each refusal has one cause: an unknown operation, an operation without a slave, a count of 0, a
// count below -1, a slave past the network, a null operation, and a slave operation given to the
// network-wide function. The closing read shows that no refused rule stayed active.
TEST_F(Failures, ControlRejectsBadRules) {
    ASSERT_NE(open(slaveToml("X", "K5")), 0u);
    EXPECT_EQ(velasim_fail(0, "BusFly", nullptr, 1), -1);
    EXPECT_EQ(velasim_fail(0, "BusCheckLink", nullptr, 1), -1);
    EXPECT_EQ(velasim_fail(0, "BusGetVar", nullptr, 0), -1);
    EXPECT_EQ(velasim_fail(0, "BusGetVar", nullptr, -2), -1);
    EXPECT_EQ(velasim_fail(1, "BusGetVar", nullptr, 1), -1);
    EXPECT_EQ(velasim_fail(0, nullptr, nullptr, 1), -1);
    EXPECT_EQ(velasim_fail_operation("BusGetVar", 1), -1);
    EXPECT_EQ(read("X_acc"), 0);
}

TEST_F(Failures, OperationRulesFailCallsWithoutASlave) {
    ASSERT_NE(open(slaveToml("X", "K5")), 0u);
    ASSERT_EQ(velasim_fail_operation("BusCheckLink", 1), 0);
    EXPECT_NE(BusCheckLink(handle_), 0);
    EXPECT_EQ(BusCheckLink(handle_), 0);
    ASSERT_EQ(velasim_fail_operation("BusOpenNetwork", 1), 0);
    EXPECT_EQ(BusOpenNetwork("C:\\ARVEN\\dce", "ethercat.dce"), 0u);
    EXPECT_EQ(velasim_network_handle(), handle_);  // the open network stays
}

// The count runs over bus calls of different operations: the read is call 1, the link check call
// 2, and the second read call 3, which fails. Call 4 succeeds because the number is spent once it
// has been met.
TEST_F(Failures, ArmedCallNumberFailsExactlyThatCall) {
    ASSERT_NE(open(slaveToml("X", "K5")), 0u);
    velasim_fail_call_number(3);
    EXPECT_EQ(read("X_acc"), 0);
    EXPECT_EQ(BusCheckLink(handle_), 0);
    EXPECT_NE(read("X_acc"), 0);
    EXPECT_EQ(read("X_acc"), 0);
    velasim_fail_call_number(1);
    // Zero replaces the pending 1, so the very next call succeeds.
    velasim_fail_call_number(0);  // disarmed
    EXPECT_EQ(read("X_acc"), 0);
}

TEST_F(Failures, SlaveThatDoesNotAnswerFailsEveryAccess) {
    ASSERT_NE(open(slaveToml("X", "K5")), 0u);
    ASSERT_EQ(velasim_set_answers(0, 0), 0);
    char buffer[256] = {};
    int32_t state = 0;
    EXPECT_NE(read("X_acc"), 0);
    EXPECT_NE(BusSetVar("X_acc", 1, 0, handle_), 0);
    EXPECT_NE(BusGetState(0, "X_homed", &state, handle_), 0);
    EXPECT_NE(BusGetState(0, "X_homed", &state, handle_), BUS_STATE_UNKNOWN);
    EXPECT_NE(BusResetDrive(0, handle_), 0);
    EXPECT_EQ(BusRunFunction("X_init_exec", buffer, 0, handle_), -1);
    ASSERT_EQ(velasim_set_answers(0, 1), 0);
    EXPECT_EQ(read("X_acc"), 0);
    EXPECT_EQ(velasim_set_answers(1, 0), -1);
}

// Reads of different operations share one counter: BusGetVar, BusGetState and BusGetVarArray take
// it from 3 to 0, and BusGetWordArray is the first to succeed.
TEST_F(Failures, SlowSlaveFailsItsFirstReadsOnly) {
    ASSERT_NE(open(slaveToml("X", "K5", "fail_first_reads = 3\n")), 0u);
    int32_t state = 0;
    double values[3] = {};
    int32_t words[2] = {};
    EXPECT_EQ(BusSetVar("X_acc", 1, 0, handle_), 0);  // writes do not count
    EXPECT_NE(read("ver_mdp"), 0);
    EXPECT_NE(BusGetState(0, "X_homed", &state, handle_), 0);
    EXPECT_NE(BusGetVarArray("X_name", values, 3, 0, handle_), 0);
    EXPECT_EQ(BusGetWordArray("page6[16262]", words, 2, 0, handle_), 0);
    EXPECT_EQ(read("ver_mdp"), 0);
}

// Checks run in a fixed order, arguments, then rules, then slow first reads, and a call stops at
// the first that fails. With one rule and one slow read, exactly two valid reads therefore fail
// before the third succeeds.
TEST_F(Failures, FirstFailingCauseUsesUpNothingElse) {
    ASSERT_NE(open(slaveToml("X", "K5", "fail_first_reads = 1\n[[slave.fail]]\nop = \"BusGetVar\"\ncount = 1\n")), 0u);
    double value = 0;
    EXPECT_NE(BusGetVar("X_acc", nullptr, 0, handle_), 0);  // bad argument: nothing used up
    EXPECT_NE(read("X_acc"), 0);                            // the rule
    EXPECT_NE(read("X_acc"), 0);                            // the slow first read
    EXPECT_EQ(BusGetVar("X_acc", &value, 0, handle_), 0);
}

}  // namespace
}  // namespace vela::simtest
