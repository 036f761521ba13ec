// What the simulated network writes to the diagnostic log (VELA_LOG), and the
// problems it reports on standard error after "vela: " when the log is off.
#include <gtest/gtest.h>

#include "vela/test_environment.h"

#include <fstream>
#include <iterator>
#include <string>

#include "vela/sim_fixture.h"

namespace {

using vela::testing::SimTest;
using vela::testing::slaveToml;

// Sets an environment variable for the life of the object, and removes it afterwards.
class Setting {
public:
    // Only the pointer to the name is kept, so the name must outlive the object; the callers pass
    // literals. The value need not, as setenv copies it. An earlier value of the variable is
    // overwritten and does not come back.
    Setting(const char* name, const std::string& value) : name_(name) { setenv(name, value.c_str(), 1); }
    ~Setting() { unsetenv(name_); }
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;

private:
    const char* name_;
};

std::string textOf(const std::string& path) {
    std::ifstream in(path);  // text mode: the log has the system's line ends
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SimLog : public SimTest {
protected:
    std::string logPath() const { return root_.path() + "/sim.log"; }
    std::string networkPath() const { return root_.networkFile(); }
};

// Three opens give the three messages: a new file, the same file again, and no file at all. The
// log is set before the first open so that it catches all of them.
TEST_F(SimLog, OpeningSaysWhichFileAndWhatItHolds) {
    const Setting log("VELA_LOG", logPath());
    ASSERT_NE(open(slaveToml("X", "K5") + slaveToml("IO", "RUNE", "answers = false")), 0u);
    BusCloseNetwork(handle_, 0);
    handle_ = BusOpenNetwork("C:\\ARVEN\\dce", "ethercat.dce");
    root_.removeNetwork();
    BusCloseNetwork(handle_, 0);
    handle_ = BusOpenNetwork("C:\\ARVEN\\dce", "ethercat.dce");

    // Slaves are listed by position, name and model, and one with answers = false is marked.
    const std::string opened =
        "vela: network file " + networkPath() + " opened: 2 slave(s): 0 \"X\" K5, 1 \"IO\" RUNE (not answering)";
    const std::string expected[] = {opened + "\n", opened + " (unchanged: the devices keep their state)\n",
                                    "vela: network file " + networkPath() + " not found: the network has no slaves\n"};
    const std::string text = textOf(logPath());
    // Each search starts where the previous line was found, which enforces the order. The newline
    // ending the first expected line keeps it from matching the second, which goes on with
    // "(unchanged".
    size_t at = 0;
    for (const std::string& line : expected) {
        at = text.find(line, at);
        ASSERT_NE(at, std::string::npos) << "missing in order: " << line << "\nin:\n" << text;
    }
}

// The parent folder does not exist, so the trace file cannot be created. With no log set, the
// message goes to standard error and the open still succeeds.
TEST_F(SimLog, UnopenableTraceFileIsReportedWhereTheLogGoes) {
    const std::string tracePath = root_.path() + "/no-such-folder/trace.jsonl";
    const Setting trace("VELA_TRACE", tracePath);
    ::testing::internal::CaptureStderr();
    ASSERT_NE(open(slaveToml("X", "K5")), 0u);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "vela: cannot open the trace file " + tracePath + "\n");

    // A changed trace path is taken up by the next bus call, without a new open. The added "2"
    // tells this report from the first.
    const Setting secondTrace("VELA_TRACE", tracePath + "2");
    const Setting log("VELA_LOG", logPath());
    ::testing::internal::CaptureStderr();
    double value = 0;
    BusGetVar("X_acc", &value, 0, handle_);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // In the log the message follows a prefix ending in "] ", which the standard error text does
    // not have.
    EXPECT_NE(textOf(logPath()).find("] vela: cannot open the trace file " + tracePath + "2\n"), std::string::npos)
        << textOf(logPath());
}

}  // namespace
