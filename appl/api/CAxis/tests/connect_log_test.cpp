// The diagnostic log of a connect (VELA_LOG): every failure names its cause and
// the object concerned, a success says what it bound, and without VELA_LOG the
// library writes nothing at all.
#include <gtest/gtest.h>

#include "vela/test_environment.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "network_fixture.h"

namespace {

using vela::testing::slaveToml;

// Sets VELA_LOG for the life of the object, and removes it afterwards.
class LogSetting {
public:
    // The last argument of setenv makes it replace a value already present, so a VELA_LOG
    // inherited from the shell does not win over the test's own.
    explicit LogSetting(const std::string& value) { setenv("VELA_LOG", value.c_str(), 1); }
    // The variable is removed, not put back to an earlier value, so two of these objects alive at
    // once do not nest: the first to be destroyed ends the setting for both.
    ~LogSetting() { unsetenv("VELA_LOG"); }
    // A copy would have a destructor of its own, which would remove VELA_LOG while the original
    // object still counts on it.
    LogSetting(const LogSetting&) = delete;
    LogSetting& operator=(const LogSetting&) = delete;
};

// Reads the file to its end in binary mode, so line endings stay as written. A file that cannot be
// opened gives an empty string and no failure here; a log that was never written therefore shows
// up as missing texts in the checks that use the result.
std::string textOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ConnectLog : public NetworkTest {
protected:
    // The log lies in the test's own root folder, so one test does not find the lines of another
    // in it.
    std::string logPath() const { return root_.path() + "/connect.log"; }
};

// The library names a network file by its Windows path, followed by the file it
// really opens where the two differ (on Linux, the stand-in under VELA_ROOT).
std::string libraryNameOfNetwork(const vela::testing::TempRoot& root) {
    // This is the path under root-folder choice 0, so a row may use the "<network named>"
    // placeholder only when its axis is created with that choice.
    const std::string windowsPath = "C:\\ARVEN\\dce\\ethercat.dce";
    const std::string opened = root.networkFile();
    return opened == windowsPath ? windowsPath : windowsPath + " (" + opened + ")";
}

// One refused connect and what the log must say about it. The network, axis and root choice set up
// the failure, prepare may damage the root further, and the code is expected both as the return
// value and in the log's outcome line.
struct LogCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* label;
    std::string network;
    const char* axisName;
    int32_t model;
    int32_t rootChoice;
    // Changes the root before the connect (remove a key, point VELA_ROOT elsewhere).
    std::function<void(vela::testing::TempRoot&)> prepare;
    int32_t code;
    // Texts the log must hold. Placeholders: "<root>" the test's root folder,
    // "<network>" the network file as the simulator names it, "<network named>" as
    // the library names it, "<HKLM Vorlin>" and "<HKCU Vorlin>" where the library
    // looks for the Vorlin tool's key.
    std::vector<std::string> lines;
};

class ConnectFailureLog : public ConnectLog, public ::testing::WithParamInterface<LogCase> {};

// Replaces every occurrence of the placeholder. The search goes on behind the inserted value, so a
// value that contains the placeholder is not expanded again and the loop ends. For "<root>/a
// <root>" with the value "/t", the first hit at 0 gives "/t/a <root>" and the search resumes at 2,
// finding the second hit at 5. The placeholder must not be empty, since an empty one is found at
// every position.
std::string replaced(std::string text, const std::string& placeholder, const std::string& value) {
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
    return text;
}

// Fills in the places that are known only once the test's root exists, which is why the table
// holds placeholders and not paths. Each step works on the result of the one before. "<network>"
// does not match inside "<network named>", because the closing bracket belongs to the placeholder.
std::string withPlaces(std::string text, const vela::testing::TempRoot& root) {
    const std::string vorlinKey = "software\\ARVEN TEKVANO\\Vorlin";
    text = replaced(text, "<root>", root.path());
    text = replaced(text, "<network named>", libraryNameOfNetwork(root));
    text = replaced(text, "<network>", root.networkFile());
    text = replaced(text, "<HKLM Vorlin>", root.registryKeyPlace("HKLM", vorlinKey));
    return replaced(text, "<HKCU Vorlin>", root.registryKeyPlace("HKCU", vorlinKey));
}

void expectLines(const std::string& log, const LogCase& row, const vela::testing::TempRoot& root) {
    // The leading bracket ties the text to the end of the time stamp, and the " (" behind the
    // number keeps a code from matching a longer one: "2 (" is not found in "20 (" when the text
    // before it must also fit.
    const std::string outcome = "] axis: connect failed with " + std::to_string(row.code) + " (";
    EXPECT_NE(log.find(outcome), std::string::npos) << log;
    // The texts are looked for one by one as substrings, so their order in the log and any further
    // lines do not matter. EXPECT rather than ASSERT lets one run report all the texts that are
    // missing.
    for (const std::string& line : row.lines) {
        const std::string expected = withPlaces(line, root);
        EXPECT_NE(log.find(expected), std::string::npos) << "missing: " << expected << "\nin:\n" << log;
    }
}

// Runs the same failing connect twice, first with the log in a file and then on standard error,
// and holds both outputs against the same row. This also requires the first failure to leave the
// axis registered and the cause in place, or the second connect would give another code.
TEST_P(ConnectFailureLog, NamesTheCauseAndItsObject) {
    const LogCase& row = GetParam();
    root_.writeNetwork(row.network);
    // Comes after the network file is written, because a row may remove that very file.
    if (row.prepare)
        row.prepare(root_);
    // The creation must succeed even in the row with root choice 7: a bad choice is refused by the
    // connect, not by the creation.
    ASSERT_NE(create(row.axisName, VELA_UNIT_DEGREE, row.model, row.rootChoice), nullptr);
    {
        const LogSetting log(logPath());
        EXPECT_EQ(VELA_ConnectLumabus(0), row.code);
    }
    expectLines(textOf(logPath()), row, root_);

    // The same lines on standard error.
    const LogSetting log("stderr");
    ::testing::internal::CaptureStderr();
    // The capture started just above must be ended by GetCapturedStderr, which the next line does;
    // GoogleTest allows only one capture of standard error at a time.
    EXPECT_EQ(VELA_ConnectLumabus(0), row.code);
    expectLines(::testing::internal::GetCapturedStderr(), row, root_);
}

// Slaves 0 "X" and 1 "Y", both K5. A row that appends a further table gets slave 2, which is how
// the duplicate-name row comes to report slaves 0 and 2.
const std::string kXY = slaveToml("X", "K5") + slaveToml("Y", "K5");

// Each row breaks one step of the connect and leaves the steps before it in order, so that the
// expected code is the first one met. The registry row uses choice 1 because only that choice
// needs the Vorlin key. In the firmware row, [1, 2, 511] is reported as 102511, one below the
// 102512 needed. The M3 slave there follows an "X" slave, so its message must say slave 1. The
// function at the end turns the label into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectFailureLog,
    ::testing::Values(
        LogCase{"RootFolderMissing",
                kXY,
                "X",
                VELA_MODEL_K5,
                0,
                [](vela::testing::TempRoot& root) { setenv("VELA_ROOT", (root.path() + "/gone").c_str(), 1); },
                VELA_ERR_TOOL_MISSING,
                {"VELA_ERR_TOOL_MISSING): registry key \"software\\korel\"", "<root>/gone/registry/HKLM/software/korel",
                 "the VELA_ROOT folder <root>/gone does not exist"}},
        LogCase{
            "RegistryKeyMissing",
            kXY,
            "X",
            VELA_MODEL_K5,
            1,
            [](vela::testing::TempRoot& root) { root.removeRegistryKey("HKLM", "software\\ARVEN TEKVANO\\Vorlin"); },
            VELA_ERR_TOOL_MISSING,
            {"registry key \"software\\ARVEN TEKVANO\\Vorlin\" of the drive configuration tool is missing",
             "looked for <HKLM Vorlin> and <HKCU Vorlin>)"}},
        LogCase{"NetworkFileMissing",
                kXY,
                "X",
                VELA_MODEL_K5,
                0,
                [](vela::testing::TempRoot& root) { root.removeNetwork(); },
                VELA_ERR_NO_SLAVES,
                {"vela: network file <network> not found: the network has no slaves",
                 "no slave answered \"ver_mdp\" on the network of <network named>"}},
        LogCase{"NoSlaveAnswers",
                slaveToml("X", "K5", "answers = false"),
                "X",
                VELA_MODEL_K5,
                0,
                nullptr,
                VELA_ERR_NO_SLAVES,
                {"vela: network file <network> opened: 1 slave(s): 0 \"X\" K5 (not answering)",
                 "VELA_ERR_NO_SLAVES): no slave answered \"ver_mdp\""}},
        LogCase{"DuplicateName",
                kXY + slaveToml("X", "K6"),
                "X",
                VELA_MODEL_K5,
                0,
                nullptr,
                VELA_ERR_DUPLICATE_NAME,
                {"VELA_ERR_DUPLICATE_NAME): slaves 0 and 2 both carry the name \"X\""}},
        LogCase{"AxisOnNoSlave",
                kXY,
                "Z",
                VELA_MODEL_K5,
                0,
                nullptr,
                VELA_ERR_AXIS_NOT_FOUND,
                {"VELA_ERR_AXIS_NOT_FOUND): axis \"Z\" is on no slave (names found: 0 \"X\", 1 \"Y\")"}},
        LogCase{"TypeTagDoesNotFit",
                slaveToml("X", "RUNE"),
                "X",
                VELA_MODEL_K5,
                0,
                nullptr,
                VELA_ERR_WRONG_MODEL,
                {"VELA_ERR_WRONG_MODEL): slave 0 of axis \"X\" (K5) reads type tag \"RUNE\" from "
                 "\"page6[16262]\", \"selva\" expected"}},
        LogCase{"MotorTypeUnknown",
                slaveToml("X", "K5", "[slave.vars]\nX_rotaryType = 3"),
                "X",
                VELA_MODEL_K5,
                0,
                nullptr,
                VELA_ERR_MOTOR_TYPE,
                {"VELA_ERR_MOTOR_TYPE): slave 0 of axis \"X\" reads motor type \"X_rotaryType\" 3, 0, 1 or 2 "
                 "expected"}},
        LogCase{"M3FirmwareTooOld",
                slaveToml("X", "K5") + slaveToml("M", "M3", "[slave.vars]\nver_mdp_new = [1, 2, 511]"),
                "M",
                VELA_MODEL_M3,
                0,
                nullptr,
                VELA_ERR_FIRMWARE_TOO_OLD,
                {"VELA_ERR_FIRMWARE_TOO_OLD): M3 drive of axis \"M\" on slave 1 has firmware 102511 "
                 "(\"ver_mdp_new\"), 102512 or newer needed"}},
        LogCase{"BadRootFolderChoice",
                kXY,
                "X",
                VELA_MODEL_K5,
                7,
                nullptr,
                VELA_ERR_ROOT_FOLDER,
                {"VELA_ERR_ROOT_FOLDER): the root-folder choice of the axes (last argument of VELA_CreateAxis) "
                 "is 7, neither 0 (C:\\ARVEN\\dce) nor 1 (C:\\Vorlin\\dce)"}}),
    [](const ::testing::TestParamInfo<LogCase>& row) { return std::string(row.param.label); });

// Uses a K5 and an M3 axis in one connect, since the firmware line is looked for on the M3 drive:
// [1, 2, 513] must appear as 102513.
TEST_F(ConnectLog, SuccessSaysWhereItLookedAndWhatItBound) {
    root_.writeNetwork(slaveToml("X", "K5") + slaveToml("M", "M3", "[slave.vars]\nver_mdp_new = [1, 2, 513]"));
    ASSERT_NE(create("X"), nullptr);
    ASSERT_NE(create("M", VELA_UNIT_DEGREE, VELA_MODEL_M3), nullptr);
    {
        const LogSetting log(logPath());
        ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    }
    const std::string log = textOf(logPath());
    // The elements of this braced list must all have one type for the loop to deduce it, so texts
    // that are not joined to a std::string are wrapped in one.
    for (const std::string& expected : {
             "axis: connect: registry key \"software\\korel\" found at " +
                 root_.registryKeyPlace("HKLM", "software\\korel"),
             "axis: connect: opening the network of " + libraryNameOfNetwork(root_),
             "vela: network file " + root_.networkFile() + " opened: 2 slave(s): 0 \"X\" K5, 1 \"M\" M3",
             std::string("axis: connect: 2 slave(s) answered: 0 \"X\", 1 \"M\""),
             std::string("axis: connect: M3 drive of axis \"M\" on slave 1 has firmware 102513"),
             std::string("axis: connect: axis \"X\" bound to slave 0 (K5, motor type 1)"),
             std::string("axis: connect succeeded: 2 slave(s), 2 axis(es) bound"),
         }) {
        EXPECT_NE(log.find(expected), std::string::npos) << "missing: " << expected << "\nin:\n" << log;
    }
    // One event a line, each after the clock's milliseconds.
    std::istringstream lines(log);
    size_t count = 0;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // an empty line would fail it too.
    for (std::string line; std::getline(lines, line); ++count)
        EXPECT_EQ(line.rfind("[", 0), 0u) << line;
    // A lower bound, so that a new log event does not break the test.
    EXPECT_GE(count, 8u);
}

// A failed unit set-up does not fail the connect: the axis is bound, VELA_OK is returned, and the
// log is where the failure is looked for here. Code 20 therefore stands in the line of the binding
// and not in an outcome line.
TEST_F(ConnectLog, UnitSetUpNamesTheVariableItCouldNotRead) {
    // The "[[slave.fail]]" table belongs to the slave written just before it and makes this one
    // read fail, while the other reads of the connect still work.
    root_.writeNetwork(slaveToml("X", "K5", "[[slave.fail]]\nop = \"BusGetVar\"\nname = \"X_cntperunit\""));
    ASSERT_NE(create("X"), nullptr);
    {
        const LogSetting log(logPath());
        ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    }
    const std::string log = textOf(logPath());
    EXPECT_NE(log.find("axis: connect: unit set-up of axis \"X\" on slave 0 could not read \"X_cntperunit\""),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("bound to slave 0 (K5, motor type 1), its unit set-up failed with 20 (VELA_ERR_VAR_READ"),
              std::string::npos)
        << log;
}

// Two different failures must both stay silent. The first connect has no slaves because the file
// is refused; the second finds "X" but not the axis "Z", which the first failure left registered.
TEST_F(ConnectLog, WithoutTheSettingNothingIsWritten) {
    root_.writeNetwork(slaveToml("X", "K5") + "colour = 1\n");  // a bad file, still reported on stderr
    ASSERT_NE(create("Z"), nullptr);
    // Clears a setting that the test run may have inherited, without which the test would depend
    // on the caller's environment.
    unsetenv("VELA_LOG");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(VELA_ConnectLumabus(0), VELA_ERR_NO_SLAVES);
    root_.writeNetwork(slaveToml("X", "K5"));
    EXPECT_EQ(VELA_ConnectLumabus(0), VELA_ERR_AXIS_NOT_FOUND);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    // Only the simulator's report of the bad file, in its own form; nothing from the library.
    EXPECT_EQ(printed, "vela: " + root_.networkFile() +
                           ":5: slave[0].colour: unknown key (expected name, model, "
                           "answers, fail_first_reads, vars, states or fail) (the network is opened without slaves)\n");
    EXPECT_FALSE(std::filesystem::exists(logPath()));
}

// Counterpart of the test above: with VELA_LOG set, the simulator's report moves into the log and
// standard error stays empty. Only the start of the message is compared here, as its full wording
// is checked there.
TEST_F(ConnectLog, BadNetworkFileGoesToTheLogInsteadOfStandardError) {
    root_.writeNetwork(slaveToml("X", "K5") + "colour = 1\n");
    ASSERT_NE(create("X"), nullptr);
    ::testing::internal::CaptureStderr();
    {
        const LogSetting log(logPath());
        EXPECT_EQ(VELA_ConnectLumabus(0), VELA_ERR_NO_SLAVES);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(textOf(logPath()).find("vela: " + root_.networkFile() + ":5: slave[0].colour: unknown key"),
              std::string::npos)
        << textOf(logPath());
}

}  // namespace
