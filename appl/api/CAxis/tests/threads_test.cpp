// Calls from several threads: a stop reaches an axis that another thread waits
// on, a network or axis that goes away under a wait is answered, and random
// calls of eight threads (run under the sanitizers too) leave the library sound.
// The threads share the virtual clock, so time moves on only while all of them sleep.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "connected_axis.h"

namespace vela::testing {
namespace {

class ThreadsTest : public ConnectedAxisTest {
public:
    void destroyTheAxis() { destroy(axis()); }

protected:
    // Runs each body on its own thread, all of them sharing the virtual clock.
    static void runTogether(const std::vector<std::function<void()>>& bodies) {
        ASSERT_EQ(velasim_share_clock(static_cast<int32_t>(bodies.size())), 0);
        std::vector<std::thread> threads;
        for (const auto& body : bodies)
            threads.emplace_back([&body] {
                body();
                velasim_leave_clock();
            });
        for (std::thread& thread : threads)
            thread.join();
    }

    void startHoming() {
        ASSERT_EQ(VELA_ServoOn(axis()), VELA_OK);
        ASSERT_EQ(VELA_WaitServoReady(axis(), 1000), VELA_OK);
        ASSERT_EQ(VELA_StartHome(axis()), VELA_OK);
    }
};

TEST_F(ThreadsTest, StopFromAnotherThreadReachesTheBusWithinOnePollOfAWaitingHoming) {
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    startHoming();
    CallRecorder bus;
    const double start = velasim_now_ms();
    int32_t waited = -1;
    double stopAsked = 0;
    runTogether({[&] { waited = VELA_WaitHomeOver(axis(), 25000); },
                 [&] {
                     velasim_sleep_ms(50);
                     stopAsked = velasim_now_ms();
                     EXPECT_EQ(VELA_StopMotion(axis()), VELA_OK);
                 }});

    const std::vector<Call> stops = bus.calls("BusSetVar", "X_stop_m");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_GE(stopAsked - start, 50.0);
    EXPECT_LE(stops[0].tMs - (start + 50.0), 10.0);
    // The homing never ends once stopped: the wait runs to its limit.
    EXPECT_EQ(waited, VELA_ERR_TIMEOUT);
    EXPECT_GE(velasim_now_ms() - start, 25000.0);
    EXPECT_EQ(driveState("X_homed"), 0);
}

// What the other thread does 50 ms into the wait, and that the waiter then
// answers not connected without another bus call on the old network.
struct Interruption {
    const char* what;
    std::function<void(ThreadsTest&)> act;
};

class WaitInterrupted : public ThreadsTest, public ::testing::WithParamInterface<Interruption> {};

TEST_P(WaitInterrupted, TheWaiterAnswersNotConnectedAtItsNextPoll) {
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    startHoming();
    CallRecorder bus;
    int32_t waited = -1;
    double interrupted = 0;
    runTogether({[&] { waited = VELA_WaitHomeOver(axis(), 25000); },
                 [&] {
                     velasim_sleep_ms(50);
                     GetParam().act(*this);
                     interrupted = velasim_now_ms();
                 }});
    EXPECT_EQ(waited, VELA_ERR_NOT_CONNECTED);
    for (const Call& call : bus.calls("BusGetState", "X_homed"))
        EXPECT_LT(call.tMs, interrupted) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Races, WaitInterrupted,
                         ::testing::Values(Interruption{"disconnect",
                                                        [](ThreadsTest&) { EXPECT_EQ(VELA_Disconnect(), VELA_OK); }},
                                           Interruption{"reconnect", [](ThreadsTest&) { VELA_Reconnect(0); }},
                                           Interruption{"connect again",
                                                        [](ThreadsTest&) {
                                                            VELA_Disconnect();
                                                            EXPECT_EQ(VELA_ConnectLumabus(0), VELA_OK);
                                                        }},
                                           Interruption{"destroy", [](ThreadsTest& test) { test.destroyTheAxis(); }}),
                         [](const ::testing::TestParamInfo<Interruption>& param) {
                             std::string name = param.param.what;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// The bus calls of one slave, drive motion lines and timed events left out.
std::vector<Call> busCallsOf(const CallRecorder& bus, int64_t slave) {
    std::vector<Call> calls;
    for (const Call& call : bus.calls())
        if (call.slave == slave && call.op.rfind("Bus", 0) == 0)
            calls.push_back(call);
    return calls;
}

// Two threads moving the same axis, each with its own speed and ramps: every
// move's calls reach the bus together, in the order one move alone makes them,
// with one mover's speed and ramps, never interleaved with the other's.
TEST_F(ThreadsTest, TwoThreadsMovingOneAxisNeverInterleaveTheirWrites) {
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    ASSERT_EQ(VELA_ServoOn(axis()), VELA_OK);
    ASSERT_EQ(VELA_WaitServoReady(axis(), 1000), VELA_OK);
    struct Mover {
        double distance, speed, ramp;
    };
    const std::array<Mover, 2> movers{{{1, 30, 100}, {-1, 60, 200}}};
    // One move of each alone: the calls a move makes, and the values each mover writes.
    using Writes = std::map<std::string, double>;
    std::vector<std::string> oneMove;
    std::array<Writes, 2> rates;
    for (size_t m = 0; m < movers.size(); ++m) {
        CallRecorder bus;
        ASSERT_EQ(VELA_MoveRelative(axis(), movers[m].distance, movers[m].speed, movers[m].ramp, movers[m].ramp),
                  VELA_OK);
        oneMove.clear();
        for (const Call& call : busCallsOf(bus, 0)) {
            oneMove.push_back(call.op + " " + call.name);
            if (call.name == "X_vel_max" || call.name == "X_acc" || call.name == "X_dcc")
                rates[m][call.name] = call.value;
        }
    }
    ASSERT_EQ(rates[0].size(), 3u);
    ASSERT_NE(rates[0], rates[1]);

    constexpr int kMovesPerThread = 500;
    CallRecorder bus;
    std::vector<std::function<void()>> bodies;
    for (const Mover& mover : movers)
        bodies.emplace_back([&, mover] {
            for (int n = 0; n < kMovesPerThread; ++n)
                EXPECT_EQ(VELA_MoveRelative(axis(), mover.distance, mover.speed, mover.ramp, mover.ramp), VELA_OK);
        });
    runTogether(bodies);

    const std::vector<Call> calls = busCallsOf(bus, 0);
    ASSERT_EQ(calls.size(), oneMove.size() * kMovesPerThread * movers.size());
    for (size_t start = 0; start < calls.size(); start += oneMove.size()) {
        std::vector<std::string> move;
        Writes written;
        for (size_t i = start; i < start + oneMove.size(); ++i) {
            move.push_back(calls[i].op + " " + calls[i].name);
            if (rates[0].count(calls[i].name) != 0)
                written[calls[i].name] = calls[i].value;
        }
        ASSERT_EQ(move, oneMove) << "the move starting at bus call " << start;
        EXPECT_TRUE(written == rates[0] || written == rates[1]) << "the move starting at bus call " << start;
    }
}

// Eight threads, each a bounded run of random calls on two shared axes and one
// of its own, connects, disconnects and destroys included. The sanitizer builds
// find any race or use after free; afterwards the library connects and answers.
TEST_F(ThreadsTest, EightThreadsOfRandomCallsLeaveTheLibrarySound) {
    root_.writeNetwork(slaveToml("X", "K5", "") + slaveToml("Y", "K5", ""));
    const std::array<AxisHandle, 2> shared{create("X"), create("Y")};
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);

    using Call = std::function<void(AxisHandle)>;
    const std::vector<Call> calls{
        [](AxisHandle a) { VELA_ServoOn(a); },
        [](AxisHandle a) { VELA_ServoOff(a); },
        [](AxisHandle a) { VELA_MoveRelative(a, 5, 0, 0, 0); },
        [](AxisHandle a) { VELA_StopMotion(a); },
        [](AxisHandle a) { VELA_StartHome(a); },
        [](AxisHandle a) { VELA_WaitMoveOver(a, 40); },
        [](AxisHandle a) { VELA_WaitHomeOver(a, 30); },
        [](AxisHandle a) { VELA_WaitServoReady(a, 20); },
        [](AxisHandle a) {
            double position = 0;
            VELA_GetFeedbackPos(a, &position);
        },
        [](AxisHandle a) {
            VelaFlag moving = 0;
            VELA_IsMoving(a, &moving);
        },
        [](AxisHandle a) { VELA_SetVel(a, 20); },
        [](AxisHandle a) {
            char text[256] = {};
            VELA_GetErrorMessage(a, text);
        },
        [](AxisHandle) { VELA_ConnectLumabus(0); },
        [](AxisHandle) { VELA_Disconnect(); },
        [](AxisHandle) {
            int32_t count = 0;
            VELA_GetSlaveAmount(&count);
        },
    };
    constexpr int kThreads = 8;
    constexpr int kCallsPerThread = 150;
    std::vector<std::function<void()>> bodies;
    for (int thread = 0; thread < kThreads; ++thread)
        bodies.emplace_back([&, thread] {
            std::mt19937 random(static_cast<uint32_t>(thread + 1));
            AxisHandle own = VELA_CreateAxis("X", VELA_UNIT_DEGREE, VELA_MODEL_K5, 0);
            for (int n = 0; n < kCallsPerThread; ++n) {
                const uint32_t pick = random() % (calls.size() + 1);
                if (pick == calls.size()) {
                    // Its own axis goes and comes back, whatever the others do meanwhile.
                    VELA_DestroyAxis(own);
                    own = VELA_CreateAxis("Y", VELA_UNIT_DEGREE, VELA_MODEL_K5, 0);
                    continue;
                }
                const uint32_t target = random() % 3;
                calls[pick](target < 2 ? shared[target] : own);
            }
            VELA_DestroyAxis(own);
        });
    runTogether(bodies);

    // A disconnect unbinds every axis: a fresh one is bound by the next connect.
    VELA_Disconnect();
    const AxisHandle fresh = create("X");
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    double position = NAN;
    EXPECT_EQ(VELA_GetFeedbackPos(fresh, &position), VELA_OK);
    EXPECT_EQ(VELA_StopMotion(fresh), VELA_OK);
}

}  // namespace
}  // namespace vela::testing
