// The behaviour registry and the slave's store helpers. This file builds the
// registry into the test program itself, so the behaviours it registers stay
// out of the library that the other tests use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "slave.h"

namespace vela::sim {
namespace {

std::vector<std::string>& created() {
    static std::vector<std::string> names;
    return names;
}

class Named : public DriveBehaviour {
public:
    explicit Named(std::string label) { created().push_back(std::move(label)); }
};

const BehaviourRegistration late(20, [](const Slave&) { return std::make_unique<Named>("late"); });
const BehaviourRegistration early(10, [](const Slave&) { return std::make_unique<Named>("early"); });
const BehaviourRegistration alsoLate(20, [](const Slave&) { return std::make_unique<Named>("also late"); });
// Declines every model but M3.
const BehaviourRegistration onlyM3(15, [](const Slave& slave) -> std::unique_ptr<DriveBehaviour> {
    if (slave.model != "M3")
        return nullptr;
    return std::make_unique<Named>("m3");
});

TEST(BehaviourRegistry, EachSlaveGetsFreshBehavioursInOrder) {
    created().clear();
    Slave k5;
    k5.model = "K5";
    EXPECT_EQ(makeBehaviours(k5).size(), 3u);
    EXPECT_EQ(created(), (std::vector<std::string>{"early", "late", "also late"}));
    created().clear();
    Slave m3;
    m3.model = "M3";
    EXPECT_EQ(makeBehaviours(m3).size(), 4u);
    EXPECT_EQ(created(), (std::vector<std::string>{"early", "m3", "late", "also late"}));
}

TEST(SlaveStore, HelpersReadAndWriteTheFirstValue) {
    Slave slave;
    EXPECT_FALSE(slave.hasVar("a"));
    EXPECT_EQ(slave.var("a", 4.5), 4.5);
    slave.vars["a"] = {1, 2, 3};
    slave.setVar("a", 9);
    EXPECT_EQ(slave.vars["a"], (std::vector<double>{9, 2, 3}));
    slave.setVar("b", 7);
    EXPECT_EQ(slave.var("b"), 7.0);
    EXPECT_EQ(slave.state("s", -1), -1);
    slave.setState("s", 1);
    EXPECT_TRUE(slave.hasState("s"));
    EXPECT_EQ(slave.state("s"), 1);
}

}  // namespace
}  // namespace vela::sim
