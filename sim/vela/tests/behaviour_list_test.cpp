// Building a slave's behaviours from a list, and the slave's store helpers. The
// tests pass a list of their own, so its behaviours stay out of the library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drive/drive_behaviours.h"
#include "drive/slave.h"

namespace vela::sim {
namespace {

// The behaviours here trace nothing; the sink is only handed over.
class NoTrace final : public TraceSink {
public:
    bool tracing() override { return false; }
    void addMotion(const MotionRecord&) override {}
};

const DriveContext& context() {
    static NoTrace trace;
    static const DriveContext handed{trace};
    return handed;
}

std::vector<std::string>& created() {
    static std::vector<std::string> names;
    return names;
}

class Named : public DriveBehaviour {
public:
    explicit Named(std::string label) { created().push_back(std::move(label)); }
};

std::unique_ptr<DriveBehaviour> makeEarly(const Slave&, const DriveContext&) {
    return std::make_unique<Named>("early");
}
std::unique_ptr<DriveBehaviour> makeLate(const Slave&, const DriveContext&) { return std::make_unique<Named>("late"); }
// Declines every model but M3.
std::unique_ptr<DriveBehaviour> makeOnlyM3(const Slave& slave, const DriveContext&) {
    if (slave.model != "M3")
        return nullptr;
    return std::make_unique<Named>("m3");
}

TEST(BehaviourList, EachSlaveGetsFreshBehavioursInListOrder) {
    const BehaviourFactory list[] = {makeLate, makeOnlyM3, makeEarly, makeLate};
    created().clear();
    Slave k5;
    k5.model = "K5";
    EXPECT_EQ(makeBehaviours(k5, list, context()).size(), 3u);
    EXPECT_EQ(created(), (std::vector<std::string>{"late", "early", "late"}));
    created().clear();
    Slave m3;
    m3.model = "M3";
    const auto behaviours = makeBehaviours(m3, list, context());
    ASSERT_EQ(behaviours.size(), 4u);
    EXPECT_EQ(created(), (std::vector<std::string>{"late", "m3", "early", "late"}));
    // One object per entry, even where a factory appears twice.
    EXPECT_NE(behaviours[0].get(), behaviours[3].get());
}

TEST(BehaviourList, AnEmptyListGivesNoBehaviours) {
    Slave k5;
    k5.model = "K5";
    EXPECT_TRUE(makeBehaviours(k5, {}, context()).empty());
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
