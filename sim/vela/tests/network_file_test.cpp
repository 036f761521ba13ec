// Loading the network file: good files build slaves in file order, bad files
// open an empty network with a message naming the file, the line and the key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vela/test_environment.h"
#include "vela/sim_fixture.h"

namespace vela::simtest {
namespace {

using vela::testing::SimTest;
using vela::testing::slaveToml;

class NetworkFile : public SimTest {};

// The second slave carries all the optional settings, so reading them back at position 1 also
// shows that they did not land on the first.
TEST_F(NetworkFile, SlavesComeInFileOrderWithTheirSettings) {
    const std::string toml = slaveToml("X", "K5") +
                             "[[slave]]\nname = \"Y\"\nmodel = \"M3\"\nanswers = false\nfail_first_reads = 3\n"
                             "[slave.vars]\nX_acc = 5\n\"X_dualloop.all\" = [17, 2]\n"
                             "[slave.states]\nI3 = 1\nALM = 0\n"
                             "[[slave.fail]]\nop = \"BusSetVar\"\nname = \"X_acc\"\ncount = 1\n";
    ASSERT_NE(open(toml), 0u);
    EXPECT_STREQ(velasim_last_load_error(), "");
    ASSERT_EQ(velasim_slave_count(), 2);
    double code[3] = {};
    // The control interface returns how many values it gave, and it reaches a slave that does not
    // answer on the bus. That is why these reads work on Y despite answers = false.
    ASSERT_EQ(velasim_get_var_array(1, "X_name", code, 3), 3);
    EXPECT_EQ(code[0], 89.0);  // "Y"
    double values[2] = {};
    // The variable's name contains a dot, so the file has to quote it; it is then one key and not
    // a nested table.
    ASSERT_EQ(velasim_get_var_array(1, "X_dualloop.all", values, 2), 2);
    EXPECT_EQ(values[0], 17.0);
    EXPECT_EQ(values[1], 2.0);
    int32_t state = 0;
    ASSERT_EQ(velasim_get_state(1, "I3", &state), 0);
    EXPECT_EQ(state, 1);
    // answers = false: the slave is there but no access reaches it.
    double value = 0;
    EXPECT_NE(BusGetVar("ver_mdp", &value, 1, handle_), 0);
    EXPECT_EQ(BusGetVar("ver_mdp", &value, 0, handle_), 0);
}

// A missing file is no load error: the handle is valid and the message empty. Slave 0 does not
// exist, so reading it fails.
TEST_F(NetworkFile, MissingFileOpensAnEmptyNetwork) {
    root_.removeNetwork();
    handle_ = BusOpenNetwork("C:\\ARVEN\\dce", "ethercat.dce");
    EXPECT_NE(handle_, 0u);
    EXPECT_EQ(velasim_slave_count(), 0);
    EXPECT_STREQ(velasim_last_load_error(), "");
    double value = 0;
    EXPECT_NE(BusGetVar("ver_mdp", &value, 0, handle_), 0);
}

// An empty file gives the same result as a missing one, no slaves and no error.
TEST_F(NetworkFile, EmptyFileOpensAnEmptyNetwork) {
    EXPECT_NE(open(""), 0u);
    EXPECT_EQ(velasim_slave_count(), 0);
    EXPECT_STREQ(velasim_last_load_error(), "");
}

// The second open replaces the slaves of the first. If it added to them, the count would be 4 and
// not 3.
TEST_F(NetworkFile, TheFileIsReadAfreshOnEveryOpen) {
    ASSERT_NE(open(slaveToml("X", "K5")), 0u);
    EXPECT_EQ(velasim_slave_count(), 1);
    ASSERT_NE(open(slaveToml("X", "K5") + slaveToml("Y", "K6") + slaveToml("Z", "RUNE")), 0u);
    EXPECT_EQ(velasim_slave_count(), 3);
}

// The index 1 writes the file under the second root folder, which only the other path given to
// BusOpenNetwork reaches.
TEST_F(NetworkFile, TheSecondRootFolderWorksToo) {
    root_.writeNetwork(slaveToml("A", "K6"), 1);
    handle_ = BusOpenNetwork("C:\\Vorlin\\dce", "ethercat.dce");
    ASSERT_NE(handle_, 0u);
    EXPECT_EQ(velasim_slave_count(), 1);
}

// `line` counts from 1 over the whole file, since nothing is put before `toml` here.
struct BadFile {
    const char* label;
    std::string toml;
    int line;
    std::string key;  // what the message names
};

class BadNetworkFile : public SimTest, public ::testing::WithParamInterface<BadFile> {};

// Three opens in a row, good, bad and good, check that a failed load leaves neither old slaves
// before it nor an old message after it.
TEST_P(BadNetworkFile, OpensEmptyAndNamesFileLineAndKey) {
    const BadFile& bad = GetParam();
    // A good network first: the bad file must not leave its slaves behind.
    ASSERT_NE(open(slaveToml("X", "K5")), 0u);
    ASSERT_EQ(velasim_slave_count(), 1);
    ::testing::internal::CaptureStderr();
    // Even a bad file gives a nonzero handle, so an application sees an empty network and not a
    // failed open.
    EXPECT_NE(open(bad.toml), 0u);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(velasim_slave_count(), 0);
    const std::string message = velasim_last_load_error();
    const std::string file = root_.networkFile();
    EXPECT_EQ(message.rfind(file + ":" + std::to_string(bad.line) + ": ", 0), 0u) << message;
    EXPECT_NE(message.find(bad.key), std::string::npos) << message;
    // The message kept for the control interface is also the one printed on standard error.
    EXPECT_NE(printed.find(message), std::string::npos) << printed;
    // A later good file loads cleanly again.
    ASSERT_NE(open(slaveToml("X", "K5")), 0u);
    EXPECT_STREQ(velasim_last_load_error(), "");
}

const std::string kGood = "[[slave]]\nname = \"X\"\nmodel = \"K5\"\n";

// Builds one line setting V0 to V99, a hundred entries for each time the event repeats. Being a
// single line at the end, it does not shift the line numbers before it.
std::string hundredVariables() {
    std::string line = "set_var = { V0 = 1";
    for (int i = 1; i < 100; ++i)
        line += ", V" + std::to_string(i) + " = 1";
    return line + " }\n";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadNetworkFile,
    ::testing::Values(
        BadFile{"SyntaxError", kGood + "answers = \n", 4, "syntax"},
        BadFile{"UnquotedBracketName", kGood + "[slave.vars]\npage6[16262] = 1\n", 5, "syntax"},
        BadFile{"UnknownTopLevelKey", "network = 1\n" + kGood, 1, "network"},
        BadFile{"SlaveNotAnArrayOfTables", "[slave]\nname = \"X\"\nmodel = \"K5\"\n", 1, "slave"},
        BadFile{"UnknownSlaveKey", kGood + "colour = \"red\"\n", 4, "slave[0].colour"},
        BadFile{"UnknownModel", "[[slave]]\nname = \"X\"\nmodel = \"K9\"\n", 3, "slave[0].model"},
        BadFile{"ModelOfWrongType", "[[slave]]\nname = \"X\"\nmodel = 5\n", 3, "slave[0].model"},
        BadFile{"MissingModel", kGood + "[[slave]]\nname = \"Y\"\n", 4, "slave[1].model"},
        BadFile{"NameTooLong", "[[slave]]\nname = \"ABCDEFGHIJKLM\"\nmodel = \"K5\"\n", 2, "slave[0].name"},
        BadFile{"AnswersNotBoolean", kGood + "answers = 1\n", 4, "slave[0].answers"},
        BadFile{"NegativeFailFirstReads", kGood + "fail_first_reads = -1\n", 4, "slave[0].fail_first_reads"},
        BadFile{"FailFirstReadsNotInteger", kGood + "fail_first_reads = 1.5\n", 4, "slave[0].fail_first_reads"},
        BadFile{"VarOfWrongType", kGood + "[slave.vars]\nX_acc = \"fast\"\n", 5, "slave[0].vars.X_acc"},
        BadFile{"VarArrayWithAString", kGood + "[slave.vars]\nX_acc = [1, \"2\"]\n", 5, "slave[0].vars.X_acc"},
        BadFile{"EmptyVarArray", kGood + "[slave.vars]\nX_acc = []\n", 5, "slave[0].vars.X_acc"},
        BadFile{"UnquotedDottedVar", kGood + "[slave.vars]\nX_dualloop.all = 1\n", 5, "slave[0].vars.X_dualloop"},
        BadFile{"NonFiniteVar", kGood + "[slave.vars]\nX_acc = nan\n", 5, "slave[0].vars.X_acc"},
        BadFile{"StateNotInteger", kGood + "[slave.states]\nI3 = 0.5\n", 5, "slave[0].states.I3"},
        BadFile{"StateOutOfRange", kGood + "[slave.states]\nI3 = 4294967296\n", 5, "slave[0].states.I3"},
        BadFile{"VarsNotATable", kGood + "vars = 3\n", 4, "slave[0].vars"},
        BadFile{"FailNotAnArrayOfTables", kGood + "[slave.fail]\nop = \"BusGetVar\"\n", 4, "slave[0].fail"},
        BadFile{"FailUnknownOp", kGood + "[[slave.fail]]\nop = \"BusFly\"\n", 5, "slave[0].fail[0].op"},
        BadFile{"FailNetworkOp", kGood + "[[slave.fail]]\nop = \"BusCheckLink\"\n", 5, "slave[0].fail[0].op"},
        BadFile{"FailMissingOp", kGood + "[[slave.fail]]\nname = \"X_acc\"\n", 4, "slave[0].fail[0].op"},
        BadFile{"FailZeroCount", kGood + "[[slave.fail]]\nop = \"BusGetVar\"\ncount = 0\n", 6,
                "slave[0].fail[0].count"},
        BadFile{"FailUnknownKey", kGood + "[[slave.fail]]\nop = \"BusGetVar\"\nwhen = 3\n", 6, "slave[0].fail[0].when"},
        // A kilobyte asking for ten million entries: refused before any is made.
        BadFile{"EventsBeyondTheBound",
                kGood + "[[event]]\nat_ms = 0\nslave = 0\nevery_ms = 1\ncount = 100000\n" + hundredVariables(), 8,
                "event[0].count: the events of one network expand to at most 1000000 entries"}),
    [](const ::testing::TestParamInfo<BadFile>& row) { return std::string(row.param.label); });

// The recorder has to exist before the open, or the call would not be in its list. The failed load
// is still one BusOpenNetwork call whose result is the handle; only its text carries the error.
TEST_F(NetworkFile, TheBadFileGoesIntoTheTraceOfItsOpen) {
    vela::testing::CallRecorder recorder;
    ::testing::internal::CaptureStderr();
    ASSERT_NE(open(kGood + "colour = 1\n"), 0u);
    ::testing::internal::GetCapturedStderr();
    const auto opens = recorder.calls("BusOpenNetwork");
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].text, velasim_last_load_error());
    // The recorded name joins the folder and the file name as the application gave them, not the
    // path of the file that was read.
    EXPECT_EQ(opens[0].name, "C:\\ARVEN\\dce\\ethercat.dce");
    EXPECT_EQ(static_cast<BusHandle>(opens[0].result), handle_);
}

TEST_F(NetworkFile, TheDefaultRootLoadsCleanly) {
    // Without VELA_ROOT the library finds the root installed beside it.
    const std::string saved = root_.path();
    // The fixture's root has to be out of the way, or the open would read the test's own folder.
    // Its path is saved above and set again at the end.
    unsetenv("VELA_ROOT");
    handle_ = BusOpenNetwork("C:\\ARVEN\\dce", "ethercat.dce");
    EXPECT_STREQ(velasim_last_load_error(), "");
    ASSERT_EQ(velasim_slave_count(), 2);
    double x[3] = {};
    double y[3] = {};
    ASSERT_EQ(velasim_get_var_array(0, "X_name", x, 3), 3);
    ASSERT_EQ(velasim_get_var_array(1, "X_name", y, 3), 3);
    // 88 and 89 are the character codes of "X" and "Y", so this also checks the order of the two
    // slaves.
    EXPECT_EQ(x[0], 88.0);
    EXPECT_EQ(y[0], 89.0);
    BusCloseNetwork(handle_, 0);
    // The default root must also serve the second folder with a two-slave network that loads
    // without errors.
    handle_ = BusOpenNetwork("C:\\Vorlin\\dce", "ethercat.dce");
    EXPECT_STREQ(velasim_last_load_error(), "");
    EXPECT_EQ(velasim_slave_count(), 2);
    setenv("VELA_ROOT", saved.c_str(), 1);
}

}  // namespace
}  // namespace vela::simtest
