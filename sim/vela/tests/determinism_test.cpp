// The network is deterministic: the same file and the same calls give the same
// results, values and timings, whatever ran before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vela/sim_fixture.h"

namespace vela::simtest {
namespace {

using vela::testing::Call;
using vela::testing::SimTest;
using vela::testing::slaveToml;

class Determinism : public SimTest {
protected:
    // A fixed script of calls on a fresh network; returns what went over the bus.
    std::vector<Call> runScript(vela::testing::TempRoot& root) {
        root.writeNetwork(
            slaveToml("X", "K5", "fail_first_reads = 2\n[[slave.fail]]\nop = \"BusSetVar\"\ncount = 1\n") +
            slaveToml("Y", "M3"));
        handle_ = BusOpenNetwork("C:\\ARVEN\\dce", "ethercat.dce");
        vela::testing::CallRecorder recorder;
        double value = 0;
        int32_t state = 0;
        int32_t words[3] = {};
        char buffer[200] = {};
        for (uint32_t slave = 0; slave < 3; ++slave)
            BusGetVar("ver_mdp", &value, slave, handle_);
        BusGetVar("ver_mdp", &value, 0, handle_);
        BusSetVar("X_trg", 1000, 0, handle_);
        BusSetVar("X_trg", 1000, 0, handle_);
        BusGetWordArray("ver_mdp_new", words, 3, 1, handle_);
        BusGetState(1, "S_RDY", &state, handle_);
        BusRunFunction("X_init_exec", buffer, 0, handle_);
        velasim_advance_ms(250);
        BusGetVar("X_enc_pos", &value, 0, handle_);
        BusGetState(0, "X_run", &state, handle_);
        return recorder.calls();
    }
};

TEST_F(Determinism, SameScriptSameBus) {
    const std::vector<Call> first = runScript(root_);
    double value = 0;
    BusGetVar("X_acc", &value, 1, handle_);  // something in between
    // The same file in another root: devices built anew, not the ones the first run used.
    vela::testing::TempRoot otherRoot;
    const std::vector<Call> second = runScript(otherRoot);
    ASSERT_EQ(first.size(), second.size());
    ASSERT_FALSE(first.empty());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].op, second[i].op) << i;
        EXPECT_EQ(first[i].name, second[i].name) << i;
        EXPECT_EQ(first[i].value, second[i].value) << i;
        EXPECT_EQ(first[i].values, second[i].values) << i;
        EXPECT_EQ(first[i].state, second[i].state) << i;
        EXPECT_EQ(first[i].result, second[i].result) << i;
        EXPECT_NEAR(first[i].tMs - first[0].tMs, second[i].tMs - second[0].tMs, 1e-9) << i;
    }
    // The slow first reads and the one failing write show in the same places.
    const std::vector<int64_t> failed{first[0].result != 0, first[1].result != 0, first[2].result != 0,
                                      first[3].result != 0, first[4].result != 0, first[5].result != 0};
    EXPECT_EQ(failed, (std::vector<int64_t>{1, 0, 1, 1, 1, 0}));
}

}  // namespace
}  // namespace vela::simtest
