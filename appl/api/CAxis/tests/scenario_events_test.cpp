// Timed events of the network file, as the library's caller meets them on the
// virtual clock: a connect ends about 5.7 s after the open, and the events come
// at their time after the open, at the first bus call that reaches them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "connected_axis.h"

namespace {

using vela::testing::CallRecorder;

class ScenarioEvents : public vela::testing::ConnectedAxisTest {
protected:
    // Connects with the events added to the slave's file and notes when the network opened.
    void connectWithEvents(int32_t model, const std::string& events) {
        CallRecorder bus;
        ASSERT_NE(connect(model, events), nullptr);
        const auto opens = bus.calls("BusOpenNetwork");
        ASSERT_EQ(opens.size(), 1u);
        openedMs_ = opens[0].tMs;
        ASSERT_LT(velasim_now_ms(), openedMs_ + 6000.0);
    }

    // Moves the clock to `ms` after the open.
    void advanceTo(double ms) const {
        ASSERT_LE(velasim_now_ms(), openedMs_ + ms);
        velasim_advance_ms(openedMs_ + ms - velasim_now_ms());
    }

    double sinceOpen(double tMs) const { return tMs - openedMs_; }

    double openedMs_ = 0.0;
};

TEST_F(ScenarioEvents, AlarmAt8000MsIsAnErrorFromTheFirstCallAfterIt) {
    connectWithEvents(VELA_MODEL_M3,
                      "[[event]]\nat_ms = 8000\nslave = \"X\"\nraise_alarm = \"AL024\"\n"
                      "log_text = \"Overcurrent during the move\"\n");
    advanceTo(7950.0);
    CallRecorder bus;
    int before = 0;
    int after = 0;
    while (velasim_now_ms() < openedMs_ + 8050.0) {
        VelaFlag error = 2;
        ASSERT_EQ(VELA_IsError(axis(), &error), VELA_OK);
        const double at = sinceOpen(bus.calls("BusGetState", "ALM").back().tMs);
        EXPECT_EQ(error, at >= 8000.0 ? 1 : 0) << "call at " << at << " ms";
        ++(at >= 8000.0 ? after : before);
        velasim_advance_ms(6.3);
    }
    EXPECT_GT(before, 0);
    EXPECT_GT(after, 0);
    char text[256] = {};
    EXPECT_EQ(VELA_GetErrorMessage(axis(), text), VELA_OK);
    EXPECT_STREQ(text, "Overcurrent during the move");
}

// Every kind of access a caller makes, with its result and what each bus call returned.
struct Probe {
    std::vector<int32_t> results;
    std::vector<std::string> bus;
    bool operator==(const Probe&) const = default;
};

Probe probe(AxisHandle axis) {
    CallRecorder recorder;
    Probe seen;
    double position = 0.0;
    VelaFlag flag = 0;
    seen.results = {VELA_GetFeedbackPos(axis, &position), VELA_IsReady(axis, &flag), VELA_SetOutput(axis, 2),
                    VELA_Reconnect(0)};
    for (const auto& call : recorder.calls())
        seen.bus.push_back(call.op + " " + call.name + " " + std::to_string(call.result));
    return seen;
}

TEST_F(ScenarioEvents, LinkDownFailsCallsAsALostLinkDoesOnlyInItsWindow) {
    connectWithEvents(VELA_MODEL_K5,
                      "[[event]]\nat_ms = 9000\nlink = \"down\"\n[[event]]\nat_ms = 9500\nlink = \"up\"\n");
    // The reference: the link lost and restored through the control interface.
    advanceTo(7000.0);
    ASSERT_EQ(velasim_set_link(0), 0);
    const Probe lost = probe(axis());
    ASSERT_EQ(velasim_set_link(1), 0);
    const Probe healthy = probe(axis());
    ASSERT_NE(lost.results, healthy.results);
    EXPECT_EQ(lost.results.back(), VELA_ERR_NOT_CONNECTED);  // the reconnect fails

    const struct {
        double atMs;
        bool inWindow;
    } rows[] = {{8999.0, false}, {9000.0, true}, {9250.0, true}, {9499.0, true}, {9500.0, false}, {9800.0, false}};
    for (const auto& row : rows) {
        advanceTo(row.atMs);
        EXPECT_EQ(probe(axis()), row.inWindow ? lost : healthy) << "at " << row.atMs << " ms";
    }
    EXPECT_EQ(VELA_Reconnect(100), VELA_OK);
}

class LimitDuringJog : public ScenarioEvents, public ::testing::WithParamInterface<int32_t> {};

TEST_P(LimitDuringJog, StopsTheAxisAndRaisesItsLimitFlag) {
    connectWithEvents(GetParam(), "[[event]]\nat_ms = 8000\nslave = \"X\"\nhit_limit = \"positive\"\n");
    ASSERT_EQ(VELA_ServoOn(axis()), VELA_OK);
    advanceTo(7000.0);
    ASSERT_EQ(VELA_JogPositive(axis(), 90.0), VELA_OK);
    advanceTo(7900.0);
    VelaFlag moving = 0;
    VelaFlag negative = 2;
    VelaFlag positive = 2;
    ASSERT_EQ(VELA_IsMoving(axis(), &moving), VELA_OK);
    ASSERT_EQ(VELA_IsHwLimit(axis(), &negative, &positive), VELA_OK);
    EXPECT_EQ(moving, 1);
    EXPECT_EQ(positive, 0);

    // The switch is on from the first call after the hit, while the axis still slows down.
    advanceTo(8000.0);
    ASSERT_EQ(VELA_IsHwLimit(axis(), &negative, &positive), VELA_OK);
    EXPECT_EQ(negative, 0);
    EXPECT_EQ(positive, 1);
    double atHit = 0.0;
    ASSERT_EQ(VELA_GetFeedbackPos(axis(), &atHit), VELA_OK);

    advanceTo(9000.0);
    double stoppedAt = 0.0;
    ASSERT_EQ(VELA_IsMoving(axis(), &moving), VELA_OK);
    EXPECT_EQ(moving, 0);
    ASSERT_EQ(VELA_GetFeedbackPos(axis(), &stoppedAt), VELA_OK);
    ASSERT_EQ(VELA_IsHwLimit(axis(), &negative, &positive), VELA_OK);
    EXPECT_EQ(positive, 1);
    // A jog of 90 degrees per second would have gone on for another 90 degrees.
    EXPECT_GE(stoppedAt, atHit);
    EXPECT_LT(stoppedAt, atHit + 10.0);

    // Further on is the end of travel; back is free and leaves the switch.
    ASSERT_EQ(VELA_JogPositive(axis(), 90.0), VELA_OK);
    advanceTo(9500.0);
    double position = 0.0;
    ASSERT_EQ(VELA_GetFeedbackPos(axis(), &position), VELA_OK);
    EXPECT_DOUBLE_EQ(position, stoppedAt);
    ASSERT_EQ(VELA_JogNegative(axis(), 90.0), VELA_OK);
    advanceTo(10500.0);
    ASSERT_EQ(VELA_GetFeedbackPos(axis(), &position), VELA_OK);
    EXPECT_LT(position, stoppedAt - 10.0);
    ASSERT_EQ(VELA_IsHwLimit(axis(), &negative, &positive), VELA_OK);
    EXPECT_EQ(positive, 0);
}

INSTANTIATE_TEST_SUITE_P(Models, LimitDuringJog, ::testing::Values(VELA_MODEL_K5, VELA_MODEL_M3),
                         [](const ::testing::TestParamInfo<int32_t>& row) {
                             return std::string(vela_model_name(row.param));
                         });

}  // namespace
