// Faults and alarms of the simulated drives: raised from the network file or the
// control interface, reported with codes and texts, logged (M3), and cleared by
// clear-error and reset.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "vela/sim_fixture.h"

namespace vela::simtest {
namespace {

using vela::testing::SimTest;
using vela::testing::slaveToml;

class DriveFaults : public SimTest {
protected:
    std::string logText(int32_t entry) {
        char text[256];
        // The buffer is filled with x rather than zeros, so the comparisons depend on the
        // terminator that the call itself writes.
        std::memset(text, 'x', sizeof text);
        if (BusGetAlarmLogText(0, entry, text, handle_) != 0)
            return "<none>";
        return text;
    }
};

TEST_F(DriveFaults, EachModelHasItsOwnFaultStatesOff) {
    struct Case {
        const char* model;
        const char* present;
        const char* absent;
    };
    // Each model is paired with a fault state it has and one that belongs to another model.
    for (const Case& c : {Case{"K5", "X_tmpovr", "X_OL"}, Case{"K6", "X_OL", "X_HM_Err"},
                          Case{"K5R", "X_HM_Err", "X_tmpovr"}, Case{"M3", "AL861", "X_pe"}}) {
        SCOPED_TRACE(c.model);
        start(c.model);
        EXPECT_EQ(busState(c.present), 0);
        // busState gives a failed read back as the negated result code, which keeps a missing
        // state apart from one that is off (0).
        EXPECT_EQ(busState(c.absent), -BUS_STATE_UNKNOWN);
    }
}

TEST_F(DriveFaults, FaultCodesAndTextsOfTheModel) {
    start("K5", "[slave.states]\nX_pe = 1\n");
    const uint32_t code = BusGetErrorCode(0, "X_pe", handle_);
    EXPECT_NE(code, 0u);
    EXPECT_NE(BusGetErrorCode(0, "X_Cur_Err", handle_), code);
    EXPECT_EQ(BusGetErrorCode(0, "X_OL", handle_), 0u);  // a K6 fault
    EXPECT_EQ(BusGetErrorCode(0, "No_Such_Fault", handle_), 0u);
    char text[256] = {};
    EXPECT_EQ(BusGetErrorText(0, code, text, handle_), 0);
    EXPECT_STREQ(text, "Position error too large");
    // 0 is the answer for a name without a code, so it has no text either.
    EXPECT_NE(BusGetErrorText(0, 0, text, handle_), 0);
}

TEST_F(DriveFaults, AlarmCodesAreTheirHexNumbers) {
    start("M3");
    // The characters after AL are read as hexadecimal in either case: 7Ab becomes 0x7AB.
    EXPECT_EQ(BusGetErrorCode(0, "AL7Ab", handle_), 0x7ABu);
    EXPECT_EQ(BusGetErrorCode(0, "ALEb1", handle_), 0xEB1u);
    char text[256] = {};
    // The other direction pads to three digits, so 0x24 is named AL024.
    EXPECT_EQ(BusGetErrorText(0, 0x24, text, handle_), 0);
    EXPECT_STREQ(text, "Alarm AL024");
}

TEST_F(DriveFaults, RaisedAlarmsGoOnWithALMAndIntoTheLog) {
    start("M3");
    EXPECT_EQ(busState("ALM"), 0);
    EXPECT_EQ(busVar("X_log_last_num"), 0);
    ASSERT_EQ(velasim_raise_alarm(0, "AL520", "Overload of the motor"), 0);
    ASSERT_EQ(velasim_raise_fault(0, "ALC10"), 0);
    EXPECT_EQ(busState("AL520"), 1);
    EXPECT_EQ(busState("ALC10"), 1);
    EXPECT_EQ(busState("ALM"), 1);
    // The newest entry is numbered 31 above the counter.
    EXPECT_EQ(busVar("X_log_last_num"), 2);
    // An entry's number is the counter after logging plus 31: the first alarm has 1 + 31 = 32, the
    // second 2 + 31 = 33. The second was raised without a text and gets the default one.
    EXPECT_EQ(logText(32), "Overload of the motor");
    EXPECT_EQ(logText(33), "Alarm ALC10");
    EXPECT_EQ(logText(31), "<none>");
    EXPECT_EQ(logText(34), "<none>");
    // Raising an alarm that is on already logs nothing new.
    ASSERT_EQ(velasim_raise_fault(0, "ALC10"), 0);
    EXPECT_EQ(busVar("X_log_last_num"), 2);
}

TEST_F(DriveFaults, AlarmsFromTheNetworkFileAreLoggedAtTheFirstAccess) {
    start("M3", "[slave.vars]\nX_log_last_num = 5\n[slave.states]\nAL024 = 1\n");
    // This read is the first access, so it must come before the counter is checked. The counter
    // goes from the file's 5 to 6, which puts the entry at 6 + 31 = 37.
    EXPECT_EQ(busState("ALM"), 1);
    EXPECT_EQ(busVar("X_log_last_num"), 6);
    EXPECT_EQ(logText(37), "Alarm AL024");
}

TEST_F(DriveFaults, LogTextsAreCutTo255Characters) {
    start("M3");
    const std::string longText(400, 'a');
    ASSERT_EQ(velasim_raise_alarm(0, "AL020", longText.c_str()), 0);
    // 255 characters and the terminator exactly fill the 256-byte buffer of logText.
    EXPECT_EQ(logText(32), std::string(255, 'a'));
}

TEST_F(DriveFaults, TheLogKeepsItsNewest32Entries) {
    start("M3");
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(velasim_raise_alarm(0, "AL020", std::to_string(i).c_str()), 0);
        // The alarm is switched off in each pass because raising one that is already on logs
        // nothing, and the counter would stop at 1.
        ASSERT_EQ(velasim_set_state(0, "AL020", 0), 0);
    }
    EXPECT_EQ(busVar("X_log_last_num"), 40);
    // After 40 alarms the newest entry is 40 + 31 = 71 with text 39. The 32 kept entries are 40 to
    // 71, so the oldest has text 8 and entry 39 is gone.
    EXPECT_EQ(logText(71), "39");
    EXPECT_EQ(logText(40), "8");
    EXPECT_EQ(logText(39), "<none>");
}

TEST_F(DriveFaults, RaisingOnlyWhatTheModelHas) {
    ASSERT_NE(open(slaveToml("X", "K5R") + slaveToml("Y", "RUNE") + slaveToml("Z", "M3")), 0u);
    EXPECT_EQ(velasim_raise_fault(0, "X_tmpovr"), -1);
    EXPECT_EQ(velasim_raise_fault(0, "AL020"), -1);
    // X_HM_Err is a fault of this K5R but not an alarm, so raise_alarm refuses the name that
    // raise_fault accepts below.
    EXPECT_EQ(velasim_raise_alarm(0, "X_HM_Err", nullptr), -1);
    EXPECT_EQ(velasim_raise_fault(1, "X_pe"), -1);
    EXPECT_EQ(velasim_raise_fault(2, "X_pe"), -1);
    // The file has slaves 0 to 2, so here the index is wrong, not the name.
    EXPECT_EQ(velasim_raise_fault(3, "AL020"), -1);
    EXPECT_EQ(velasim_raise_fault(0, nullptr), -1);
    EXPECT_EQ(velasim_raise_fault(0, "X_HM_Err"), 0);
    EXPECT_EQ(busState("X_HM_Err"), 1);
}

TEST_F(DriveFaults, ClearErrorClearsEveryFault) {
    // X_OL is no K5 fault, but the file can still create it as a plain state.
    start("K5", "[slave.states]\nX_pe = 1\nX_OL = 1\n");
    ASSERT_EQ(velasim_raise_fault(0, "X_Cur_Err"), 0);
    // The clear-error input (state id 83: bit 3 of the inversion mask) rises.
    ASSERT_EQ(BusSetVar("in_xor", 8, 0, handle_), 0);
    EXPECT_EQ(busState("X_pe"), 0);
    EXPECT_EQ(busState("X_Cur_Err"), 0);
    EXPECT_EQ(busState("X_OL"), 1);  // not a fault of this model
}

TEST_F(DriveFaults, ClearErrorAndResetClearTheAlarms) {
    start("M3");
    ASSERT_EQ(velasim_raise_fault(0, "AL024"), 0);
    ASSERT_EQ(BusSetVar("err.error_clear_flg", 1, 0, handle_), 0);
    EXPECT_EQ(busState("AL024"), 0);
    EXPECT_EQ(busState("ALM"), 0);
    EXPECT_EQ(logText(32), "Alarm AL024");  // the log is history: it stays

    ASSERT_EQ(velasim_raise_fault(0, "ALFB2"), 0);
    ASSERT_EQ(BusResetDrive(0, handle_), 0);
    // The reset is judged after ten seconds of virtual time, not straight after the call.
    velasim_advance_ms(10000);
    EXPECT_EQ(busState("ALFB2"), 0);
    EXPECT_EQ(busState("ALM"), 0);
    // Raised again after the clear, it is logged again.
    ASSERT_EQ(velasim_raise_fault(0, "ALFB2"), 0);
    // AL024 once and ALFB2 twice make 3: neither clearing nor the reset sets the counter back.
    EXPECT_EQ(busVar("X_log_last_num"), 3);
}

}  // namespace
}  // namespace vela::simtest
