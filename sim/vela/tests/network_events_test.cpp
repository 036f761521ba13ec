// Timed events of the network file and the control interface: the first bus call
// at or after their time applies them in time order, each at its own time and
// traced as its own line; bad events open an empty network with file, line and key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "vela/test_environment.h"
#include "vela/sim_fixture.h"
#include "vela/platform.h"

namespace vela::simtest {
namespace {

using vela::testing::readTrace;
using vela::testing::SimTest;
using vela::testing::slaveToml;
using vela::testing::TracedSimTest;
using vela::testing::TraceLine;

// X is slave 0 and Y is slave 1. Events may name a slave either way, so slave = 1 and slave = "Y"
// mean the same drive.
const std::string kNetwork = slaveToml("X", "K5") + slaveToml("Y", "M3");

// Times in these tests are milliseconds after the open. Advancing the clock alone applies nothing:
// an event shows, and is traced, when the next bus call meets it.
class Events : public TracedSimTest {
protected:
    // Opens the network and notes the time its events count from.
    void openAt(const std::string& toml) {
        // A file with errors also opens with a nonzero handle, on an empty network, so the handle
        // alone does not prove a good load. The load error has to be empty too.
        ASSERT_NE(open(toml), 0u) << velasim_last_load_error();
        ASSERT_STREQ(velasim_last_load_error(), "");
        openedMs_ = velasim_now_ms();
    }

    // Moves the clock to `ms` after the open (no bus call on the way).
    void advanceTo(double ms) { velasim_advance_ms(openedMs_ + ms - velasim_now_ms()); }

    // Reads the trace file anew on each call and keeps the event lines in file order, so a test
    // can ask again after further bus calls.
    std::vector<TraceLine> eventLines() const {
        std::vector<TraceLine> events;
        for (const TraceLine& line : readTrace(path_))
            if (line.call.op == "event")
                events.push_back(line);
        return events;
    }

    // Makes a real bus call, so it meets due events and adds a trace line of its own. A failed
    // read is reported without ending the test and returns -1 if the call stored nothing.
    double readVar(uint32_t slave, const char* name) {
        double value = -1;
        EXPECT_EQ(BusGetVar(name, &value, slave, handle_), 0) << name;
        return value;
    }

    // Set by openAt only. A test that reopens the network directly keeps counting from the first
    // open.
    double openedMs_ = 0;
};

TEST_F(Events, TakeEffectInTimeOrderAtTheFirstCallAtOrAfterTheirTime) {
    // Written out of order: the later event first in the file.
    openAt(kNetwork +
           "[[event]]\nat_ms = 200\nslave = \"X\"\nset_var = { X_acc = 7 }\n"
           "[[event]]\nat_ms = 100\nslave = 1\nraise_alarm = \"AL024\"\nlog_text = \"Overcurrent\"\n"
           "[[event]]\nat_ms = 200\nslave = \"X\"\nset_state = { I3 = 1 }\n");
    // Half a millisecond early: the alarm due at 100 must not show yet, and no event line may be
    // written.
    advanceTo(99.5);
    int32_t alarm = -1;
    ASSERT_EQ(BusGetState(1, "ALM", &alarm, handle_), 0);
    EXPECT_EQ(alarm, 0);
    EXPECT_TRUE(eventLines().empty());

    advanceTo(150);
    ASSERT_EQ(BusGetState(1, "ALM", &alarm, handle_), 0);
    EXPECT_EQ(alarm, 1);
    char text[256] = {};
    ASSERT_EQ(BusGetAlarmLogText(1, static_cast<int32_t>(readVar(1, "X_log_last_num")) + 31, text, handle_), 0);
    EXPECT_STREQ(text, "Overcurrent");
    EXPECT_EQ(readVar(0, "X_acc"), 1000000.0);  // the default: 200 ms have not passed

    advanceTo(400);
    EXPECT_EQ(readVar(0, "X_acc"), 7.0);
    int32_t input = 0;
    ASSERT_EQ(BusGetState(0, "I3", &input, handle_), 0);
    EXPECT_EQ(input, 1);

    // Each event is its own trace line, written before the call that met it.
    const std::vector<TraceLine> lines = readTrace(path_);
    // Event lines carry their action as well as their name, which sets them apart from bus calls
    // in the one combined list.
    std::vector<std::string> order;
    for (const TraceLine& line : lines)
        order.push_back(line.call.op == "event" ? "event " + line.call.action + " " + line.call.name
                                                : line.call.op + " " + line.call.name);
    // The alarm event stands between the two ALM reads, since the read at 150 ms met it. The two
    // events of 200 ms both precede the X_acc read at 400 ms and keep their file order, although
    // the file puts the 100 ms event between them.
    const std::vector<std::string> expected{
        "BusOpenNetwork C:\\ARVEN\\dce\\ethercat.dce",
        "BusGetState ALM",
        "event raise_alarm AL024",
        "BusGetState ALM",
        "BusGetVar X_log_last_num",
        "BusGetAlarmLogText ",
        "BusGetVar X_acc",
        "event set_var X_acc",
        "event set_state I3",
        "BusGetVar X_acc",
        "BusGetState I3",
    };
    EXPECT_EQ(order, expected);
    const std::vector<TraceLine> events = eventLines();
    ASSERT_EQ(events.size(), 3u);
    using Keys = std::vector<std::string>;
    // The optional keys depend on the action: an alarm with log text has "text" and no "value",
    // while set_var has "value" and no "text".
    EXPECT_EQ(events[0].keys, (Keys{"t_ms", "op", "slave", "action", "name", "text", "result"}));
    EXPECT_EQ(events[0].call.slave, 1);
    EXPECT_EQ(events[0].call.text, "Overcurrent");
    EXPECT_EQ(events[0].call.result, 0);
    // At its own time, not at the call that met it.
    EXPECT_NEAR(events[0].call.tMs, openedMs_ + 100, 1e-6);
    EXPECT_EQ(events[1].keys, (Keys{"t_ms", "op", "slave", "action", "name", "value", "result"}));
    EXPECT_EQ(events[1].call.value, 7.0);
    EXPECT_EQ(events[2].call.state, 1);
}

// The first event silences X at 100, 150 and 200 ms, and the second brings it back at 125, 175 and
// 225 ms. That makes six event lines in all, as each repeat is traced separately.
TEST_F(Events, RepeatsEveryMsCountTimes) {
    openAt(kNetwork +
           "[[event]]\nat_ms = 100\nevery_ms = 50\ncount = 3\nslave = \"X\"\nanswers = false\n"
           "[[event]]\nat_ms = 125\nevery_ms = 50\ncount = 3\nslave = \"X\"\nanswers = true\n");
    // Polled every 10 ms: X answers outside [100, 125), [150, 175), [200, 225).
    for (int ms = 90; ms <= 260; ms += 10) {
        advanceTo(ms);
        double value = 0;
        // The remainder is the time into the current 50 ms period, and X is silent in its first 25
        // ms. At 170 ms it is 20, so the read fails; at 180 ms it is 30, so it succeeds. The bound
        // of 225 is needed because 250 ms gives 0 again, after the last repeat.
        const bool silent = ms >= 100 && ms < 225 && (ms - 100) % 50 < 25;
        EXPECT_EQ(BusGetVar("ver_mdp", &value, 0, handle_) != 0, silent) << "at " << ms << " ms";
    }
    EXPECT_EQ(eventLines().size(), 6u);
}

// Event times count from the first open as long as the file is unchanged. Had the reopen at 600 ms
// restarted them, the event would come at 1600 ms and the read at 1000 ms would still give 0.
TEST_F(Events, TheStoryGoesOnAcrossAReopenOfTheUnchangedFile) {
    const std::string toml = kNetwork + "[[event]]\nat_ms = 1000\nslave = \"Y\"\nset_state = { I3 = 1 }\n";
    openAt(toml);
    advanceTo(600);
    BusCloseNetwork(handle_, 0);
    // Opened directly and not through openAt, which would move openedMs_ and shift the later times
    // by 600 ms.
    handle_ = BusOpenNetwork("C:\\ARVEN\\dce", "ethercat.dce");  // 600 ms after the first open
    advanceTo(900);
    int32_t input = -1;
    ASSERT_EQ(BusGetState(1, "I3", &input, handle_), 0);
    EXPECT_EQ(input, 0);
    advanceTo(1000);
    ASSERT_EQ(BusGetState(1, "I3", &input, handle_), 0);
    EXPECT_EQ(input, 1);
    EXPECT_EQ(eventLines().size(), 1u);
}

TEST_F(Events, AFileWithoutEventsServesTheSameCalls) {
    // The same calls, with and without an event that has not come yet, go the same way.
    const auto run = [&](const std::string& toml) {
        // A recorder for each run keeps the two call lists apart.
        vela::testing::CallRecorder recorder;
        openAt(toml);
        double value = 0;
        int32_t state = 0;
        BusSetVar("X_trg", 500, 0, handle_);
        advanceTo(50);
        // The position is read 50 ms after the write to X_trg, so a difference in how time is
        // stepped while an event is pending would show in the recorded value.
        BusGetVar("X_enc_pos", &value, 0, handle_);
        BusGetState(1, "ALM", &state, handle_);
        std::vector<std::string> seen;
        for (const auto& call : recorder.calls())
            if (call.op != "BusOpenNetwork")  // each open has a handle of its own
                seen.push_back(call.op + " " + call.name + " " + std::to_string(call.value) + " " +
                               std::to_string(call.state) + " " + std::to_string(call.result));
        return seen;
    };
    // The pending event is due at 100000 ms, long after the 50 ms of the run, so it must leave
    // neither a changed result nor a trace line.
    const auto without = run(kNetwork);
    const auto with = run(kNetwork + "[[event]]\nat_ms = 100000\nslave = \"Y\"\nraise_alarm = \"AL024\"\n");
    EXPECT_EQ(without, with);
    EXPECT_TRUE(eventLines().empty());
}

// Added events merge with those of the file by time: 200 and 250 from the control interface, then
// 300 from the file. An added event is given as the body of an [[event]] table, without its
// header.
TEST_F(Events, ControlInterfaceAddsEventsOnTheSameClock) {
    openAt(kNetwork + "[[event]]\nat_ms = 300\nlink = \"up\"\n");
    ASSERT_EQ(velasim_add_event("at_ms = 200\nlink = \"down\""), 0) << velasim_last_event_error();
    EXPECT_STREQ(velasim_last_event_error(), "");
    ASSERT_EQ(velasim_add_event("at_ms = 250\nslave = \"X\"\nraise_fault = \"X_pe\""), 0);
    advanceTo(210);
    EXPECT_NE(BusCheckLink(handle_), 0);
    // The link check at 310 ms meets two events, the fault of 250 and the link coming up at 300.
    // The fault takes effect although the link was down at its time.
    advanceTo(310);
    EXPECT_EQ(BusCheckLink(handle_), 0);
    int32_t fault = 0;
    ASSERT_EQ(BusGetState(0, "X_pe", &fault, handle_), 0);
    EXPECT_EQ(fault, 1);
    std::vector<std::string> actions;
    for (const TraceLine& line : eventLines())
        actions.push_back(line.call.action);
    EXPECT_EQ(actions, (std::vector<std::string>{"link", "raise_fault", "link"}));

    // A refused event says why, and changes nothing.
    EXPECT_EQ(velasim_add_event("at_ms = 400\nslave = \"Q\"\nclear_faults = true"), -1);
    // The message has the form used for files, with the function's name in place of the path and
    // the line counted within the text passed in. The slave key is on its second line.
    EXPECT_STREQ(velasim_last_event_error(), "velasim_add_event:2: event.slave: no slave is named \"Q\"");
    EXPECT_EQ(velasim_add_event("at_ms = "), -1);
    EXPECT_NE(std::string(velasim_last_event_error()).find("syntax"), std::string::npos);
    BusCloseNetwork(handle_, 0);
    handle_ = 0;
    // Events belong to an open network, so even a well-formed one is refused after the close.
    EXPECT_EQ(velasim_add_event("at_ms = 1\nlink = \"up\""), -1);
    EXPECT_STREQ(velasim_last_event_error(), "velasim_add_event: no network is open");
}

struct BadEvent {
    const char* label;
    std::string toml;  // after two slaves X (K5) and Y (M3), and an I/O module IO
    int line;
    std::string key;
};

class BadEventFile : public SimTest, public ::testing::WithParamInterface<BadEvent> {};

// One bad event empties the whole network, good slaves included, yet the open still returns a
// handle. The error is therefore visible only in the slave count and the message.
TEST_P(BadEventFile, OpensWithoutSlavesAndNamesFileLineAndKey) {
    const BadEvent& bad = GetParam();
    ::testing::internal::CaptureStderr();
    EXPECT_NE(open(kNetwork + slaveToml("IO", "RUNE") + bad.toml), 0u);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(velasim_slave_count(), 0);
    const std::string message = velasim_last_load_error();
    // The message must begin with file, line and key, as rfind from position 0 finds a match only
    // at the start. The wording after the key is left open.
    const std::string file = root_.networkFile();
    // Twelve lines of slaves come before the event.
    EXPECT_EQ(message.rfind(file + ":" + std::to_string(12 + bad.line) + ": " + bad.key + ": ", 0), 0u) << message;
}

const std::string kAt = "[[event]]\nat_ms = 100\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, BadEventFile,
    ::testing::Values(
        BadEvent{"NotAnArrayOfTables", "[event]\nat_ms = 1\nlink = \"down\"\n", 1, "event"},
        BadEvent{"MissingTime", "[[event]]\nlink = \"down\"\n", 1, "event[0].at_ms"},
        BadEvent{"NegativeTime", "[[event]]\nat_ms = -5\nlink = \"down\"\n", 2, "event[0].at_ms"},
        BadEvent{"NoAction", kAt + "slave = \"X\"\n", 1, "event[0]"},
        BadEvent{"TwoActions", kAt + "slave = \"X\"\nanswers = false\nclear_faults = true\n", 5,
                 "event[0].clear_faults"},
        BadEvent{"UnknownKey", kAt + "slave = \"X\"\nexplode = true\n", 4, "event[0].explode"},
        BadEvent{"UnknownSlaveName", kAt + "slave = \"Z\"\nclear_faults = true\n", 3, "event[0].slave"},
        BadEvent{"SlavePositionPastTheNetwork", kAt + "slave = 3\nclear_faults = true\n", 3, "event[0].slave"},
        BadEvent{"MissingSlave", kAt + "clear_faults = true\n", 1, "event[0].slave"},
        BadEvent{"LinkWithASlave", kAt + "slave = \"X\"\nlink = \"down\"\n", 3, "event[0].slave"},
        BadEvent{"LinkSideways", kAt + "link = \"sideways\"\n", 3, "event[0].link"},
        BadEvent{"AlarmOnAK5", kAt + "slave = \"X\"\nraise_alarm = \"AL024\"\n", 4, "event[0].raise_alarm"},
        BadEvent{"UnknownAlarm", kAt + "slave = \"Y\"\nraise_alarm = \"AL999\"\n", 4, "event[0].raise_alarm"},
        BadEvent{"UnknownFault", kAt + "slave = \"X\"\nraise_fault = \"X_OL\"\n", 4, "event[0].raise_fault"},
        BadEvent{"LogTextWithoutAlarm", kAt + "slave = \"X\"\nraise_fault = \"X_pe\"\nlog_text = \"a\"\n", 5,
                 "event[0].log_text"},
        BadEvent{"ClearFaultsFalse", kAt + "slave = \"X\"\nclear_faults = false\n", 4, "event[0].clear_faults"},
        BadEvent{"LimitOfAnIoModule", kAt + "slave = \"IO\"\nhit_limit = \"positive\"\n", 4, "event[0].hit_limit"},
        BadEvent{"LimitUpwards", kAt + "slave = \"X\"\nhit_limit = \"up\"\n", 4, "event[0].hit_limit"},
        BadEvent{"SetVarNotANumber", kAt + "slave = \"X\"\nset_var = { X_acc = \"fast\" }\n", 4,
                 "event[0].set_var.X_acc"},
        BadEvent{"SetStateEmpty", kAt + "slave = \"X\"\nset_state = {}\n", 4, "event[0].set_state"},
        BadEvent{"EveryWithoutCount", kAt + "every_ms = 10\nlink = \"down\"\n", 1, "event[0].count"},
        BadEvent{"CountTooLarge", kAt + "every_ms = 10\ncount = 100001\nlink = \"down\"\n", 4, "event[0].count"},
        BadEvent{"SecondEventBad", kAt + "link = \"down\"\n" + kAt + "link = 1\n", 6, "event[1].link"}),
    [](const ::testing::TestParamInfo<BadEvent>& row) { return std::string(row.param.label); });

// The ready-made scenarios of the build's roots load cleanly and hold events.
TEST_F(Events, ReadyMadeScenariosLoadCleanly) {
    // With the variable gone, rootFolder gives the default root, and the scenarios folder is
    // looked for beside it.
    unsetenv("VELA_ROOT");
    char root[1024] = {};
    ASSERT_GT(vela::platform::rootFolder(root, sizeof root), 0u);
    const std::filesystem::path scenarios = std::filesystem::path(root).parent_path() / "scenarios";
    // Put back before the next assertions, since a failed ASSERT leaves the test at once.
    setenv("VELA_ROOT", root_.path().c_str(), 1);
    ASSERT_TRUE(std::filesystem::is_directory(scenarios)) << scenarios;
    int found = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scenarios)) {
        // Each scenario folder is a complete root, so pointing the variable at it is enough for
        // the usual path to open its network.
        setenv("VELA_ROOT", entry.path().string().c_str(), 1);
        handle_ = BusOpenNetwork("C:\\ARVEN\\dce", "ethercat.dce");
        EXPECT_STREQ(velasim_last_load_error(), "") << entry.path();
        EXPECT_GT(velasim_slave_count(), 0) << entry.path();
        // A scenario must bring its registry entries as well as its network file.
        EXPECT_TRUE(std::filesystem::exists(entry.path() / "registry/HKLM/software/korel")) << entry.path();
        ++found;
    }
    setenv("VELA_ROOT", root_.path().c_str(), 1);
    // An empty folder would pass the loop without checking anything.
    EXPECT_GT(found, 0);
}

}  // namespace
}  // namespace vela::simtest
