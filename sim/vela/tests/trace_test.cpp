// The trace: one JSON line per bus call with the fields the call has, and the
// in-memory record that mirrors it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "vela/sim_fixture.h"

namespace vela::simtest {
namespace {

using vela::testing::readTrace;
using vela::testing::slaveToml;
using vela::testing::TracedSimTest;
using vela::testing::TraceLine;

// Makes bus calls against a simulated drive and compares them with what the simulator wrote to the
// trace file at path_. readTrace turns each JSON line into its keys, in file order, and a call
// with the parsed fields. Opening the network writes the first line, so a test's own calls start
// at lines[1]. The same calls can also be kept in memory, through CallRecorder or
// velasim_record_calls, and that record starts when it is switched on. Changes of a drive's motion
// add lines of their own to the same file.
class Trace : public TracedSimTest {};

TEST_F(Trace, EachCallWritesItsFieldsInOrder) {
    ASSERT_NE(open(slaveToml("X", "K5", "[slave.states]\nI3 = 1\n")), 0u);
    double value = 0;
    const double written[2] = {1.5, -2};
    double read[2] = {};
    int32_t state = 0;
    char buffer[200] = {};
    BusSetVar("X_vel_max", 2500.5, 0, handle_);
    BusGetVar("X_acc", &value, 0, handle_);
    // The network file does not set "list"; this write supplies the two values that the array read
    // after it must return and trace.
    BusSetVarArray("list", written, 2, 0, handle_);
    BusGetVarArray("list", read, 2, 0, handle_);
    BusGetState(0, "I3", &state, handle_);
    // A state the drive lacks, to show how a failed read is traced.
    BusGetState(0, "Nope", &state, handle_);
    BusKillTask(2, 3, 1, 0, handle_);
    BusRunFunction("X_init_exec", buffer, 0, handle_);
    BusStartNetwork(0, 0, 4, 0, 0, 0, 0, 0, 7, 8, 9, handle_);
    // Closed here so that the close gets its own line. The handle is then zeroed because the
    // fixture's tear-down closes any nonzero handle.
    BusCloseNetwork(handle_, 0);
    handle_ = 0;

    const std::vector<TraceLine> lines = readTrace(path_);
    ASSERT_EQ(lines.size(), 11u);
    using Keys = std::vector<std::string>;
    EXPECT_EQ(lines[0].call.op, "BusOpenNetwork");
    EXPECT_EQ(lines[0].keys, (Keys{"t_ms", "op", "name", "result"}));
    EXPECT_EQ(lines[1].keys, (Keys{"t_ms", "op", "slave", "name", "value", "result"}));
    EXPECT_EQ(lines[1].call.name, "X_vel_max");
    EXPECT_EQ(lines[1].call.value, 2500.5);
    // A read traces the value it returned, here the K5 default of X_acc.
    EXPECT_EQ(lines[2].call.value, 1000000.0);
    EXPECT_EQ(lines[3].keys, (Keys{"t_ms", "op", "slave", "name", "values", "result"}));
    EXPECT_EQ(lines[3].call.values, (std::vector<double>{1.5, -2}));
    EXPECT_EQ(lines[4].call.values, (std::vector<double>{1.5, -2}));
    EXPECT_EQ(lines[5].keys, (Keys{"t_ms", "op", "slave", "name", "state", "result"}));
    EXPECT_EQ(lines[5].call.state, 1);
    // The failed read has no "state" key, since there is no state to report; its result carries
    // the code instead.
    EXPECT_EQ(lines[6].keys, (Keys{"t_ms", "op", "slave", "name", "result"}));
    EXPECT_EQ(lines[6].call.result, BUS_STATE_UNKNOWN);
    EXPECT_EQ(lines[7].keys, (Keys{"t_ms", "op", "slave", "values", "task", "mode", "result"}));
    EXPECT_EQ(lines[7].call.values, (std::vector<double>{2, 3}));
    EXPECT_EQ(lines[8].call.op, "BusRunFunction");
    EXPECT_EQ(lines[9].call.values, (std::vector<double>{0, 0, 4, 0, 0, 0, 0, 0, 7, 8, 9}));
    EXPECT_EQ(lines[10].keys, (Keys{"t_ms", "op", "mode", "result"}));
    // Each bus call takes 0.1 ms of virtual time, the failed one included, so the last of the
    // eleven lines comes 1.0 ms after the first. The tolerance absorbs floating-point rounding.
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_NEAR(lines[i].call.tMs - lines[i - 1].call.tMs, 0.1, 1e-9) << i;
}

TEST_F(Trace, TheRecordHoldsTheSameCalls) {
    ASSERT_NE(open(slaveToml("X", "K5")), 0u);
    // Created after the open, so the record lacks that call and its entry i matches trace line i +
    // 1.
    vela::testing::CallRecorder recorder;
    double value = 0;
    BusGetVar("X_tr", &value, 0, handle_);
    BusSetVar("X_trg", 1000, 0, handle_);
    const auto calls = recorder.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(recorder.sequence(), (std::vector<std::string>{"BusGetVar X_tr", "BusSetVar X_trg"}));
    const std::vector<TraceLine> lines = readTrace(path_);
    ASSERT_EQ(lines.size(), 3u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(calls[i].op, lines[i + 1].call.op);
        EXPECT_EQ(calls[i].name, lines[i + 1].call.name);
        EXPECT_EQ(calls[i].value, lines[i + 1].call.value);
        // Exact equality holds only if the time survives being written as text and parsed back.
        EXPECT_EQ(calls[i].tMs, lines[i + 1].call.tMs);
        EXPECT_EQ(calls[i].slave, 0);
    }
}

TEST_F(Trace, StringsAreEscaped) {
    ASSERT_NE(open(slaveToml("X", "K5")), 0u);
    // Mixes a quote, a backslash, a newline, a control byte, a valid two-byte UTF-8 letter and the
    // byte FF, which is never valid in UTF-8.
    const std::string name = std::string("q\"b\\s\nc\x01") + "\xC3\xA9" + "\xFF";
    BusSetVar(name.c_str(), 1, 0, handle_);
    // The file is read directly below, so lines still buffered in the simulator must reach it
    // first.
    velasim_flush_trace();
    std::ifstream in(path_);
    std::string first;
    std::string line;
    std::getline(in, first);
    std::getline(in, line);
    EXPECT_NE(line.find(R"("name":"q\"b\\s\nc\u0001)"
                        "\xC3\xA9"
                        R"(\u00ff")"),
              std::string::npos)
        << line;
    const TraceLine parsed = vela::testing::parseTraceLine(line);
    EXPECT_EQ(parsed.call.name, std::string("q\"b\\s\nc\x01") + "\xC3\xA9" + "\xC3\xBF");
}

TEST_F(Trace, NumbersReadBackExactlyAndNonFiniteIsNull) {
    ASSERT_NE(open(slaveToml("X", "K5")), 0u);
    // Neither 0.1 nor 1/3 is exact in binary, so the equality checks below pass only if enough
    // digits are written, up to 17 for a double.
    BusSetVar("a", 0.1, 0, handle_);
    BusSetVar("b", 1.0 / 3.0, 0, handle_);
    BusSetVar("c", -1e300, 0, handle_);
    BusSetVar("d", INFINITY, 0, handle_);
    const auto lines = readTrace(path_);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1].call.value, 0.1);
    EXPECT_EQ(lines[2].call.value, 1.0 / 3.0);
    EXPECT_EQ(lines[3].call.value, -1e300);
    // JSON has no infinity, so the value is written as null and the reader gives NaN, which
    // compares unequal even to itself and needs isnan.
    EXPECT_TRUE(std::isnan(lines[4].call.value));
}

TEST_F(Trace, LinesAreAppendedToAnExistingFile) {
    {
        // The stream closes at the end of this block, so the earlier line is on disk before the
        // simulator appends to the file.
        std::ofstream out(path_);
        out << R"({"t_ms":0,"op":"Earlier","result":0})" << '\n';
    }
    ASSERT_NE(open(slaveToml("X", "K5")), 0u);
    const auto lines = readTrace(path_);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].call.op, "Earlier");
    EXPECT_EQ(lines[1].call.op, "BusOpenNetwork");
}

TEST_F(Trace, BadNetworkFileErrorIsInTheTrace) {
    ::testing::internal::CaptureStderr();
    // An unknown model still gives a nonzero handle, so a caller cannot detect the bad file from
    // the handle alone.
    ASSERT_NE(open("[[slave]]\nname = \"X\"\nmodel = \"K9\"\n"), 0u);
    ::testing::internal::GetCapturedStderr();
    const auto lines = readTrace(path_);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].call.text, velasim_last_load_error());
    EXPECT_NE(lines[0].call.text.find("slave[0].model"), std::string::npos);
}

TEST_F(Trace, RecordingIsOffUnlessAskedFor) {
    ASSERT_NE(open(slaveToml("X", "K5")), 0u);
    // Switched off and cleared first, so the count below starts from zero whatever an earlier test
    // recorded.
    velasim_record_calls(0);
    velasim_clear_calls();
    double value = 0;
    for (int i = 0; i < 100; ++i)
        BusGetVar("X_acc", &value, 0, handle_);
    EXPECT_EQ(velasim_call_count(), 0u);
    velasim_record_calls(1);
    BusGetVar("X_acc", &value, 0, handle_);
    EXPECT_EQ(velasim_call_count(), 1u);
    velasim_record_calls(0);
    BusGetVar("X_acc", &value, 0, handle_);
    EXPECT_EQ(velasim_call_count(), 1u);  // kept readable, not grown
    VelaSimCall call{};
    // With one call recorded, index 1 is just past the end. That and a null output pointer both
    // give -1.
    EXPECT_EQ(velasim_call_at(1, &call), -1);
    EXPECT_EQ(velasim_call_at(0, nullptr), -1);
    // Switching the recording on again starts an empty record, so old calls must be read before
    // this.
    velasim_record_calls(1);
    EXPECT_EQ(velasim_call_count(), 0u);
    velasim_record_calls(0);
}

}  // namespace
}  // namespace vela::simtest

namespace vela::simtest {
namespace {

// Where the commanded motion of a motion line ends: its start run through its phases.
double endOfPhases(const vela::testing::Call& line) {
    double position = line.motion.at("position");
    double velocity = line.motion.at("velocity");
    // The list holds pairs of a duration in milliseconds and an acceleration; a value without a
    // partner at the end would be skipped.
    for (size_t i = 0; i + 1 < line.phases.size(); i += 2) {
        const double seconds = line.phases[i] / 1000.0;
        // The position is updated before the velocity because the formula needs the velocity at
        // the start of the phase. From rest, 100 ms at 100000 adds 0.5 * 100000 * 0.01 = 500 and
        // leaves a velocity of 10000.
        position += velocity * seconds + 0.5 * line.phases[i + 1] * seconds * seconds;
        velocity += line.phases[i + 1] * seconds;
    }
    return position;
}

TEST_F(Trace, EachChangeOfADrivesMotionIsALineWithWhatDeterminesIt) {
    ASSERT_NE(open(slaveToml("X", "K5",
                             "[slave.vars]\nX_new_sm_fac = 0\nX_vel_max = 10000\nX_acc = 100000\nX_dcc = 50000\n")),
              0u);
    BusSetVar("in_xor", 2, 0, handle_);
    velasim_advance_ms(200);
    BusSetVar("X_trg", 20000, 0, handle_);
    const double moved = velasim_now_ms();
    // The move lasts about 2150 ms: 100 up over 500 units, 1850 of cruise over 18500 and 200 down
    // over 1000. The fault after 1000 ms therefore strikes in mid-cruise, near 9500.
    velasim_advance_ms(1000);
    ASSERT_EQ(velasim_raise_fault(0, "X_pe"), 0);
    const double faulted = velasim_now_ms();
    double stood = 0;
    ASSERT_EQ(velasim_get_var(0, "X_enc_pos", &stood), 0);

    std::vector<vela::testing::Call> motion;
    // Bus calls share the file, so the motion lines are picked out by op. Exactly two are
    // expected, which means the in_xor write and the wait before the move add none.
    for (const TraceLine& line : readTrace(path_))
        if (line.call.op == "motion")
            motion.push_back(line.call);
    ASSERT_EQ(motion.size(), 2u);
    const vela::testing::Call& move = motion[0];
    EXPECT_EQ(move.action, "move");
    EXPECT_NEAR(move.tMs, moved, 1e-6);
    EXPECT_EQ(move.motion.at("target"), 20000);
    EXPECT_EQ(move.motion.at("vel_max"), 10000);
    EXPECT_EQ(move.motion.at("acc"), 100000);
    EXPECT_EQ(move.motion.at("dec"), 50000);
    // Up in 100 ms, cruise, down in 200 ms: the phases end on the target.
    ASSERT_EQ(move.phases.size(), 6u);
    EXPECT_NEAR(move.phases[0], 100, 1e-6);
    EXPECT_NEAR(move.phases[4], 200, 1e-6);
    EXPECT_NEAR(endOfPhases(move), 20000, 1e-6);

    const vela::testing::Call& fault = motion[1];
    EXPECT_EQ(fault.action, "fault X_pe");
    EXPECT_NEAR(fault.tMs, faulted, 1e-6);
    EXPECT_EQ(fault.motion.at("held"), 1);
    // The position was read after the fault, so equality also shows that the held drive did not
    // move on.
    EXPECT_EQ(fault.motion.at("position"), stood);
    EXPECT_TRUE(fault.phases.empty());
}

}  // namespace
}  // namespace vela::simtest
