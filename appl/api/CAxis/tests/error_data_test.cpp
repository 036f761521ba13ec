// Error data and messages: the fault walk of K5, K6 and K5R, the alarm walk and
// alarm log of M3, and the RUNE module that has no error reporting.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "connected_axis.h"

using vela::testing::CallRecorder;

namespace {

// Checks how each drive model turns its active fault or alarm states into error words, an error
// flag and a message. K5, K6 and K5R read named states in bit order and stop at the first one that
// is on; the message then takes that state's code and looks up its text. M3 walks its whole alarm
// table into three words that gather over the axis's life, takes the flag from the single state
// ALM, and finds the message in the alarm log through a counter. RUNE refuses these calls. Tests
// switch states on in the network file or through the simulator, then compare codes, out values
// and recorded bus calls.
class ErrorData : public vela::testing::ConnectedAxisTest {};

// States on in the drive, and what the model's fault walk makes of them.
struct FaultCase {
    int32_t model;
    std::vector<std::string> on;
    int32_t bits;           // VELA_GetErrorData's word; 0: no fault reported
    std::string faultName;  // the state the message is asked for, empty when none
};

// Builds the extra network-file lines that connect() takes. With no names only the table header
// remains, which gives a drive with none of these states switched on.
std::string statesOn(const std::vector<std::string>& names) {
    std::string toml = "[slave.states]\n";
    for (const std::string& name : names)
        toml += name + " = 1\n";
    return toml;
}

// Runs once for each FaultCase, with the word, the flag and the message checked against the same
// row so that the three calls must agree.
class FaultWalk : public ErrorData, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultWalk, ReportsTheLowestFaultItsModelChecks) {
    const FaultCase& c = GetParam();
    AxisHandle axis = connect(c.model, statesOn(c.on));
    int32_t bits = -1;
    VelaFlag error = 7;
    EXPECT_EQ(VELA_GetErrorData(axis, &bits), VELA_OK);
    EXPECT_EQ(bits, c.bits);
    EXPECT_EQ(VELA_IsError(axis, &error), VELA_OK);
    // The flag is 1 for any nonzero word, not the word itself: 0x00000010 gives 1.
    EXPECT_EQ(error, c.bits != 0 ? 1 : 0);

    CallRecorder recorder;
    char text[256];
    // Filled with x so that the empty text expected for a healthy drive must come from the call,
    // terminator included.
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(VELA_GetErrorMessage(axis, text), VELA_OK);
    const auto codes = recorder.calls("BusGetErrorCode");
    if (c.faultName.empty()) {
        EXPECT_STREQ(text, "");
        // Without a fault no error code is requested from the drive.
        EXPECT_TRUE(codes.empty());
        return;
    }
    // Only the reported fault has its code read, even when several states are on. That code must
    // then be the one used for the text lookup, and the caller must receive exactly the text
    // found.
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].name, c.faultName);
    const auto texts = recorder.calls("BusGetErrorText");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].code, codes[0].code);
    EXPECT_NE(texts[0].text, "");
    EXPECT_EQ(std::string(text), texts[0].text);
}

// Bits are fixed positions in a table the models share, and the lowest checked one wins: with
// X_tmpovr and X_Cur_Err both on, K5 reports only bit 4, 0x00000010. A state outside a model's
// checks counts as no fault, so X_OL gives 0 on K5 but bit 25, 0x02000000, on K6. K5R passes over
// X_tmpovr and goes on to X_sto_on at bit 17.
INSTANTIATE_TEST_SUITE_P(
    Models, FaultWalk,
    ::testing::Values(FaultCase{VELA_MODEL_K5, {}, 0, ""},
                      FaultCase{VELA_MODEL_K5, {"X_DRV_OC_FLT"}, 0x00000001, "X_DRV_OC_FLT"},
                      FaultCase{VELA_MODEL_K5, {"X_tmpovr", "X_Cur_Err"}, 0x00000010, "X_tmpovr"},
                      FaultCase{VELA_MODEL_K5, {"X_HM_Err"}, 0x00800000, "X_HM_Err"},
                      FaultCase{VELA_MODEL_K5, {"X_OL"}, 0, ""}, FaultCase{VELA_MODEL_K6, {"X_OL"}, 0x02000000, "X_OL"},
                      FaultCase{VELA_MODEL_K6, {"X_Temp_Mot", "X_Fan_Fault"}, 0x01000000, "X_Fan_Fault"},
                      FaultCase{VELA_MODEL_K6, {"X_Ecat_Err"}, 0, ""}, FaultCase{VELA_MODEL_K5R, {"X_tmpovr"}, 0, ""},
                      FaultCase{VELA_MODEL_K5R, {"X_tmpovr", "X_sto_on"}, 0x00020000, "X_sto_on"},
                      FaultCase{VELA_MODEL_K5R, {"X_DC_Bus_Abnormal", "X_HM_Err"}, 0x00200000, "X_DC_Bus_Abnormal"}));

// A healthy drive costs one state read per entry its model checks, in bit order.
TEST_F(ErrorData, HealthyDrivesReadEveryCheckedEntryOnce) {
    struct Expected {
        int32_t model;
        size_t reads;
        const char* absent;  // an entry of the table the model does not check
    };
    // The counts depend on nothing being on, as a fault would end the walk early. An entry the
    // model does not check costs no read at all, which the absent name proves.
    for (const Expected& e : {Expected{VELA_MODEL_K5, 20, "X_Fan_Fault"}, Expected{VELA_MODEL_K6, 20, "X_HM_Err"},
                              Expected{VELA_MODEL_K5R, 21, "X_tmpovr"}}) {
        SCOPED_TRACE(vela_model_name(e.model));
        AxisHandle axis = connect(e.model);
        CallRecorder recorder;
        int32_t bits = -1;
        EXPECT_EQ(VELA_GetErrorData(axis, &bits), VELA_OK);
        EXPECT_EQ(bits, 0);
        const auto reads = recorder.calls("BusGetState");
        ASSERT_EQ(reads.size(), e.reads);
        EXPECT_EQ(reads.front().name, "X_DRV_OC_FLT");
        EXPECT_EQ(recorder.calls("BusGetState", e.absent).size(), 0u);
        VELA_Disconnect();
    }
}

TEST_F(ErrorData, AStateTheDriveLacksIsSkipped) {
    AxisHandle axis = connect(VELA_MODEL_K5, statesOn({"X_Ae_err"}));
    // X_pe sits at bit 2, just before X_Ae_err at bit 3, so the walk has to get past the missing
    // state to report 0x00000008.
    ASSERT_EQ(velasim_remove_state(0, "X_pe"), 0);
    CallRecorder recorder;
    int32_t bits = 0;
    EXPECT_EQ(VELA_GetErrorData(axis, &bits), VELA_OK);
    EXPECT_EQ(bits, 0x00000008);
    const auto skipped = recorder.calls("BusGetState", "X_pe");
    ASSERT_EQ(skipped.size(), 1u);
    // The read is still made and answers "unknown". The walk goes on after that answer, whereas
    // any other failed read ends it.
    EXPECT_EQ(skipped[0].result, BUS_STATE_UNKNOWN);
}

TEST_F(ErrorData, AFailedReadEndsTheWalkWith22) {
    // X_OL is on at bit 25, but the read of X_pe at bit 2 fails first. The fault is never reached,
    // and the word is cleared instead of left at -1.
    AxisHandle axis = connect(VELA_MODEL_K6, statesOn({"X_OL"}));
    ASSERT_EQ(velasim_fail(0, "BusGetState", "X_pe", 1), 0);
    int32_t bits = -1;
    EXPECT_EQ(VELA_GetErrorData(axis, &bits), VELA_ERR_STATE_READ);
    EXPECT_EQ(bits, 0);

    // From here the simulated drive gives no answers, so the flag and the message, which depend on
    // the same reads, must fail with the same code.
    ASSERT_EQ(velasim_set_answers(0, 0), 0);
    VelaFlag error = 1;
    EXPECT_EQ(VELA_IsError(axis, &error), VELA_ERR_STATE_READ);
    EXPECT_EQ(error, 0);
    char text[256] = "old";
    EXPECT_EQ(VELA_GetErrorMessage(axis, text), VELA_ERR_STATE_READ);
}

TEST_F(ErrorData, FaultNotConnectedGives10AndClearsTheOutValue) {
    AxisHandle axis = create("X", VELA_UNIT_DEGREE, VELA_MODEL_K5);
    int32_t bits = -1;
    VelaFlag error = 1;
    char text[256] = "old";
    CallRecorder recorder;
    EXPECT_EQ(VELA_GetErrorData(axis, &bits), VELA_ERR_NOT_CONNECTED);
    EXPECT_EQ(bits, 0);
    EXPECT_EQ(VELA_IsError(axis, &error), VELA_ERR_NOT_CONNECTED);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(VELA_GetErrorMessage(axis, text), VELA_ERR_NOT_CONNECTED);
    // The message buffer is left alone here, while the word and the flag are cleared. A caller
    // must go by the return code before using the text.
    EXPECT_STREQ(text, "old");
    EXPECT_TRUE(recorder.calls().empty());
}

TEST_F(ErrorData, AFaultGoneReportsNothingAgain) {
    AxisHandle axis = connect(VELA_MODEL_K5, statesOn({"X_pe"}));
    int32_t bits = 0;
    EXPECT_EQ(VELA_GetErrorData(axis, &bits), VELA_OK);
    EXPECT_EQ(bits, 0x00000004);
    // These models keep no memory of a fault: the word follows the states as they are now, unlike
    // the alarm words of M3.
    ASSERT_EQ(velasim_set_state(0, "X_pe", 0), 0);
    EXPECT_EQ(VELA_GetErrorData(axis, &bits), VELA_OK);
    EXPECT_EQ(bits, 0);
}

TEST_F(ErrorData, MessageTextUnavailableGives37) {
    AxisHandle axis = connect(VELA_MODEL_K5, statesOn({"X_pe"}));
    // The fault and its code can still be read; only the last step, fetching the text, fails.
    ASSERT_EQ(velasim_fail(0, "BusGetErrorText", nullptr, 1), 0);
    char text[256] = {};
    EXPECT_EQ(VELA_GetErrorMessage(axis, text), VELA_ERR_TEXT_UNAVAILABLE);
}

TEST_F(ErrorData, ModelsAnswer33ForTheOtherKindOfErrorData) {
    AxisHandle k5r = connect(VELA_MODEL_K5R);
    std::array<uint32_t, 3> words{7, 7, 7};
    CallRecorder recorder;
    // The three-word form belongs to M3 and the single word to the other models. A refusal on
    // these grounds leaves the out values as they were.
    EXPECT_EQ(VELA_GetErrorDataArray(k5r, words.data()), VELA_ERR_NOT_AVAILABLE);
    EXPECT_EQ(words, (std::array<uint32_t, 3>{7, 7, 7}));

    // This axis gets no connect() of its own, yet the answer is about the model and not about the
    // connection, so the model is checked first.
    AxisHandle m3 = create("M", VELA_UNIT_DEGREE, VELA_MODEL_M3);
    int32_t bits = 5;
    EXPECT_EQ(VELA_GetErrorData(m3, &bits), VELA_ERR_NOT_AVAILABLE);
    EXPECT_EQ(bits, 5);
    EXPECT_TRUE(recorder.calls().empty());
}

// --- M3 ---

struct AlarmCase {
    const char* alarm;
    std::array<uint32_t, 3> words;
};

class AlarmWalk : public ErrorData, public ::testing::WithParamInterface<AlarmCase> {};

TEST_P(AlarmWalk, SetsTheAlarmsBit) {
    AxisHandle axis = connect(VELA_MODEL_M3, statesOn({GetParam().alarm}));
    std::array<uint32_t, 3> words{};
    EXPECT_EQ(VELA_GetErrorDataArray(axis, words.data()), VELA_OK);
    EXPECT_EQ(words, GetParam().words);
}

// The rows test the edges of the three words. AL020 and AL7Ab are bits 0 and 31 of the first word,
// AL800 starts the second and ALd10 the third, where ALFB2 is bit 12. Positions follow the table
// and not the alarm number: AL891 comes after ALd10, at bit 11 of the third word.
INSTANTIATE_TEST_SUITE_P(
    Alarms, AlarmWalk,
    ::testing::Values(AlarmCase{"AL020", {0x00000001, 0, 0}}, AlarmCase{"AL7Ab", {0x80000000, 0, 0}},
                      AlarmCase{"AL800", {0, 0x00000001, 0}}, AlarmCase{"AL861", {0, 0x00010000, 0}},
                      AlarmCase{"ALd10", {0, 0, 0x00000001}}, AlarmCase{"AL891", {0, 0, 0x00000800}},
                      AlarmCase{"ALFB2", {0, 0, 0x00001000}}));

TEST_F(ErrorData, AlarmSetAccumulatesOverTheAxissLife) {
    AxisHandle axis = connect(VELA_MODEL_M3);
    std::array<uint32_t, 3> words{};
    ASSERT_EQ(velasim_raise_fault(0, "AL024"), 0);
    EXPECT_EQ(VELA_GetErrorDataArray(axis, words.data()), VELA_OK);
    EXPECT_EQ(words, (std::array<uint32_t, 3>{0x8, 0, 0}));

    // AL024 is switched off before AL810 is raised, so the 0x8 that stays in the first word can
    // only come from what the axis remembers.
    ASSERT_EQ(velasim_set_state(0, "AL024", 0), 0);
    ASSERT_EQ(velasim_raise_fault(0, "AL810"), 0);
    EXPECT_EQ(VELA_GetErrorDataArray(axis, words.data()), VELA_OK);
    EXPECT_EQ(words, (std::array<uint32_t, 3>{0x8, 0x2, 0}));

    ASSERT_EQ(velasim_set_state(0, "AL810", 0), 0);
    ASSERT_EQ(velasim_raise_fault(0, "AL020"), 0);
    EXPECT_EQ(VELA_GetErrorDataArray(axis, words.data()), VELA_OK);
    // AL020 adds bit 0 to the remembered bit 3: 0x8 | 0x1 = 0x9. The second word keeps its 0x2
    // from AL810.
    EXPECT_EQ(words, (std::array<uint32_t, 3>{0x9, 0x2, 0}));

    // No alarm active: all zero, whatever the axis gathered before.
    ASSERT_EQ(velasim_set_state(0, "AL020", 0), 0);
    CallRecorder recorder;
    EXPECT_EQ(VELA_GetErrorDataArray(axis, words.data()), VELA_OK);
    EXPECT_EQ(words, (std::array<uint32_t, 3>{0, 0, 0}));
    const auto reads = recorder.calls("BusGetState");
    // The alarm table fills two words and 13 bits of the third, 32 + 32 + 13 = 77, and with
    // nothing on each entry is read once from first to last.
    ASSERT_EQ(reads.size(), 77u);
    EXPECT_EQ(reads.front().name, "AL020");
    EXPECT_EQ(reads.back().name, "ALFB2");
}

TEST_F(ErrorData, AlarmWalkFailsWith22) {
    // ALFB2 is the last entry of the table, so the failing read of AL100 comes before it. The
    // words are cleared, with no partial result.
    AxisHandle axis = connect(VELA_MODEL_M3, statesOn({"ALFB2"}));
    ASSERT_EQ(velasim_fail(0, "BusGetState", "AL100", 1), 0);
    std::array<uint32_t, 3> words{1, 1, 1};
    EXPECT_EQ(VELA_GetErrorDataArray(axis, words.data()), VELA_ERR_STATE_READ);
    EXPECT_EQ(words, (std::array<uint32_t, 3>{0, 0, 0}));
}

TEST_F(ErrorData, M3IsErrorReadsTheAlarmState) {
    AxisHandle axis = connect(VELA_MODEL_M3);
    CallRecorder recorder;
    VelaFlag error = 1;
    EXPECT_EQ(VELA_IsError(axis, &error), VELA_OK);
    EXPECT_EQ(error, 0);
    ASSERT_EQ(velasim_raise_fault(0, "AL520"), 0);
    EXPECT_EQ(VELA_IsError(axis, &error), VELA_OK);
    EXPECT_EQ(error, 1);
    // One read per query: the flag does not walk the 77 alarms, so a failed read of ALM is enough
    // to fail it.
    EXPECT_EQ(recorder.sequence(), (std::vector<std::string>{"BusGetState ALM", "BusGetState ALM"}));

    ASSERT_EQ(velasim_fail(0, "BusGetState", "ALM", 1), 0);
    EXPECT_EQ(VELA_IsError(axis, &error), VELA_ERR_STATE_READ);
}

TEST_F(ErrorData, M3MessageIsTheAlarmLogEntry31AboveTheCounter) {
    AxisHandle axis = connect(VELA_MODEL_M3);
    ASSERT_EQ(velasim_raise_alarm(0, "AL024", "Over-current in phase U"), 0);
    CallRecorder recorder;
    char text[256] = {};
    EXPECT_EQ(VELA_GetErrorMessage(axis, text), VELA_OK);
    EXPECT_STREQ(text, "Over-current in phase U");
    // ALM is read first to see whether there is anything to report, then the counter, then the log
    // entry that the counter leads to.
    EXPECT_EQ(recorder.sequence(),
              (std::vector<std::string>{"BusGetState ALM", "BusGetVar X_log_last_num", "BusGetAlarmLogText"}));
    const double counter = recorder.calls("BusGetVar", "X_log_last_num").at(0).value;
    EXPECT_EQ(recorder.calls("BusGetAlarmLogText").at(0).value, counter + 31);

    // The counter's integer part counts: 5.9 asks for entry 36, which this log lacks.
    ASSERT_EQ(velasim_set_var(0, "X_log_last_num", 5.9), 0);
    // Drops the calls of the first message so that at(0) below is the new log request.
    recorder.clear();
    EXPECT_EQ(VELA_GetErrorMessage(axis, text), VELA_ERR_TEXT_UNAVAILABLE);
    EXPECT_EQ(recorder.calls("BusGetAlarmLogText").at(0).value, 36);

    ASSERT_EQ(velasim_fail(0, "BusGetVar", "X_log_last_num", 1), 0);
    EXPECT_EQ(VELA_GetErrorMessage(axis, text), VELA_ERR_VAR_READ);
}

TEST_F(ErrorData, NoFaultOrAlarmGivesTheEmptyText) {
    // One model for each way of finding a message: the fault walk and the alarm log. In both, the
    // old text is replaced by an empty one, and no text is requested from the drive.
    for (int32_t model : {VELA_MODEL_K5, VELA_MODEL_M3}) {
        AxisHandle axis = connect(model);
        char text[256] = "old";
        CallRecorder recorder;
        EXPECT_EQ(VELA_GetErrorMessage(axis, text), VELA_OK);
        EXPECT_STREQ(text, "");
        EXPECT_TRUE(recorder.calls("BusGetAlarmLogText").empty());
        EXPECT_TRUE(recorder.calls("BusGetErrorText").empty());
        VELA_Disconnect();
    }
}

TEST_F(ErrorData, RuneAnswers4ToAllFourAndWritesNothing) {
    AxisHandle connected = connect(VELA_MODEL_RUNE);
    AxisHandle unconnected = create("R", VELA_UNIT_DEGREE, VELA_MODEL_RUNE);
    CallRecorder recorder;
    // A connected and an unconnected axis must answer alike, which shows that the model is checked
    // before the connection. The out values keep their starting 9s and "old".
    for (AxisHandle axis : {connected, unconnected}) {
        int32_t bits = 9;
        std::array<uint32_t, 3> words{9, 9, 9};
        char text[256] = "old";
        VelaFlag error = 9;
        EXPECT_EQ(VELA_GetErrorData(axis, &bits), VELA_ERR_WRONG_MODEL);
        EXPECT_EQ(VELA_GetErrorDataArray(axis, words.data()), VELA_ERR_WRONG_MODEL);
        EXPECT_EQ(VELA_GetErrorMessage(axis, text), VELA_ERR_WRONG_MODEL);
        EXPECT_EQ(VELA_IsError(axis, &error), VELA_ERR_WRONG_MODEL);
        EXPECT_EQ(bits, 9);
        EXPECT_EQ(words, (std::array<uint32_t, 3>{9, 9, 9}));
        EXPECT_STREQ(text, "old");
        EXPECT_EQ(error, 9);
    }
    EXPECT_TRUE(recorder.calls().empty());
}

TEST_F(ErrorData, NullHandleAndNullOutParameters) {
    AxisHandle axis = connect(VELA_MODEL_K5);
    int32_t bits = 0;
    EXPECT_EQ(VELA_GetErrorData(nullptr, &bits), VELA_ERR_NO_AXIS);
    // With both the handle and the out pointer null, the handle is reported, so it is checked
    // first.
    EXPECT_EQ(VELA_IsError(nullptr, nullptr), VELA_ERR_NO_AXIS);
    EXPECT_EQ(VELA_GetErrorMessage(nullptr, nullptr), VELA_ERR_NO_AXIS);
    CallRecorder recorder;
    // On a connected axis a null out pointer is refused before any state is read.
    EXPECT_EQ(VELA_GetErrorMessage(axis, nullptr), VELA_ERR_BAD_ARGUMENT);
    EXPECT_EQ(VELA_GetErrorData(axis, nullptr), VELA_ERR_BAD_ARGUMENT);
    EXPECT_EQ(VELA_IsError(axis, nullptr), VELA_ERR_BAD_ARGUMENT);
    EXPECT_TRUE(recorder.calls().empty());
}

}  // namespace
