// Connect, disconnect, reconnect, the connection queries and the adapter list,
// over the simulated network on virtual time.
#include <cstring>
#include <string>

#include "axis_object.h"
#include "network_fixture.h"

using vela::testing::CallRecorder;
using vela::testing::slaveToml;

namespace {

// Gives access to fields the tests compare directly, such as firmwareVariant and slaveIndex. The
// cast is unchecked, so the handle must come from a successful creation and must not have been
// destroyed.
vela::CAxis& record(AxisHandle axis) { return *static_cast<vela::CAxis*>(axis); }

class Connect : public NetworkTest {};

TEST_F(Connect, OneSlaveBindsItsAxis) {
    root_.writeNetwork(slaveToml("X", "K5"));
    AxisHandle x = create("X");
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    // The id starts at -1 because the expected answer is 0; a query that wrote nothing would
    // otherwise pass.
    int32_t slaves = 0, id = -1;
    EXPECT_EQ(VELA_GetSlaveAmount(&slaves), VELA_OK);
    EXPECT_EQ(slaves, 1);
    EXPECT_EQ(VELA_GetSlaveID(x, &id), VELA_OK);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(connectionState(), 1);
}

// The axes are created in the opposite order to their slaves, and slave 0 has no axis at all, so
// the ids 1 and 2 can come only from matching the names.
TEST_F(Connect, BindsEachAxisToTheSlaveCarryingItsName) {
    root_.writeNetwork(slaveToml("A", "K5") + slaveToml("AXIS1", "K6") + slaveToml("LONGNAME1234", "M3"));
    AxisHandle m3 = create("LONGNAME1234", VELA_UNIT_MM, VELA_MODEL_M3);
    AxisHandle k6 = create("AXIS1", VELA_UNIT_DEGREE, VELA_MODEL_K6);
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    int32_t id = -1;
    VELA_GetSlaveID(k6, &id);
    EXPECT_EQ(id, 1);
    VELA_GetSlaveID(m3, &id);
    EXPECT_EQ(id, 2);
    // Twelve characters and the terminating zero fill the 13 bytes exactly. The old content shows
    // that the name is really written.
    char name[13] = "garbage";
    EXPECT_EQ(VELA_GetAxisName(m3, name), VELA_OK);
    EXPECT_STREQ(name, "LONGNAME1234");
}

// Only slaves must have distinct names; several axes may carry the same one. The slave is put at
// position 1 so that a default of 0 cannot pass for a binding.
TEST_F(Connect, TwoAxesOfOneNameShareTheSlave) {
    root_.writeNetwork(slaveToml("Y", "K5") + slaveToml("X", "K5"));
    AxisHandle first = create("X");
    AxisHandle second = create("X");
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    int32_t a = -1, b = -1;
    VELA_GetSlaveID(first, &a);
    VELA_GetSlaveID(second, &b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
}

// With no axis registered there is nothing to bind, so the RUNE slave, whose tag would be refused
// for a K5 axis, is simply counted.
TEST_F(Connect, WithoutAxesCountsTheSlaves) {
    root_.writeNetwork(slaveToml("X", "K5") + slaveToml("Y", "RUNE"));
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    int32_t slaves = 0;
    VELA_GetSlaveAmount(&slaves);
    EXPECT_EQ(slaves, 2);
}

// Used as a printf format, this name would come back changed, as "%d" would be taken for a number.
TEST_F(Connect, NameWithPercentIsReturnedUnchanged) {
    root_.writeNetwork(slaveToml("A%dB", "K5"));
    AxisHandle axis = create("A%dB");
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    char name[13] = {};
    VELA_GetAxisName(axis, name);
    EXPECT_STREQ(name, "A%dB");
}

// The virtual time of a connect is its sleeps (0.5 s, 0.1 s per poll of the count)
// plus the fixed cost of each bus call; the count ends after 50 failed reads.
TEST_F(Connect, TakesItsSleepsAndMakesTheseCalls) {
    root_.writeNetwork(slaveToml("X", "K5") + slaveToml("Y", "K5"));
    // Only "X" gets an axis although both slaves answer. This separates the reads made for each
    // slave from those made for each axis in the counts below.
    create("X");
    CallRecorder recorder;
    const double start = velasim_now_ms();
    // The argument 1 is what makes BusConnectOption appear in the sequence; a connect with 0
    // leaves that call out.
    ASSERT_EQ(VELA_ConnectLumabus(1), VELA_OK);
    const double elapsed = velasim_now_ms() - start;
    const auto calls = recorder.calls();
    // 500 ms at the start, two polls that answer (200 ms) and 50 that fail (5000 ms) make 5700 ms,
    // plus 0.1 ms for each recorded call. A change in the number of bus calls is allowed for; a
    // change in the sleeps is not.
    EXPECT_NEAR(elapsed, 500.0 + 100.0 * 2 + 5000.0 + 0.1 * static_cast<double>(calls.size()), 1e-6);

    const auto sequence = recorder.sequence();
    ASSERT_GE(sequence.size(), 6u);
    EXPECT_EQ(sequence[0], "BusInitialise");
    EXPECT_EQ(sequence[1], "BusPrepare");
    // Compared as a prefix, since the recorded entry may go on after the name of the call.
    EXPECT_EQ(sequence[2].rfind("BusOpenNetwork", 0), 0u);
    EXPECT_EQ(sequence[3], "BusStartNetwork");
    EXPECT_EQ(sequence[4], "BusConnectOption");
    const auto counts = recorder.calls("BusGetVar", "ver_mdp");
    ASSERT_EQ(counts.size(), 52u);  // two answers, then 50 failures at position 2
    EXPECT_EQ(counts[1].slave, 1);
    EXPECT_EQ(counts[2].slave, 2);
    EXPECT_NE(counts[51].result, 0);
    // The name is read from both slaves, under the same variable name. The type tag and the motor
    // type are read once, for the one axis.
    EXPECT_EQ(recorder.calls("BusGetVarArray", "X_name").size(), 2u);
    EXPECT_EQ(recorder.calls("BusGetWordArray", "page6[16262]").size(), 1u);
    EXPECT_EQ(recorder.calls("BusGetVar", "X_rotaryType").size(), 1u);
}

TEST_F(Connect, PassesTheCommunicationParametersOfTheLastSetting) {
    root_.writeNetwork(slaveToml("X", "K5"));
    VELA_SetComunicationPar(11, 22, 33);
    CallRecorder recorder;
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    // With the argument 0 the option call is left out.
    EXPECT_TRUE(recorder.calls("BusConnectOption").empty());
    ASSERT_EQ(recorder.calls("BusStartNetwork").size(), 1u);
    // The trace holds the three parameters as the call's values.
    EXPECT_EQ(recorder.calls("BusStartNetwork")[0].values, (std::vector<double>{0, 0, 4, 0, 0, 0, 0, 0, 11, 22, 33}));
}

// The 50th read is the first to answer, just before the count would give up. Together with the
// next test, this fixes the limit at exactly 50 failed reads.
TEST_F(Connect, SlaveAnsweringAfter49FailuresIsCounted) {
    root_.writeNetwork(slaveToml("X", "K5", "fail_first_reads = 49"));
    create("X");
    EXPECT_EQ(VELA_ConnectLumabus(0), VELA_OK);
}

TEST_F(Connect, SlaveAnsweringAfter50FailuresIsNot) {
    root_.writeNetwork(slaveToml("X", "K5", "fail_first_reads = 50"));
    create("X");
    EXPECT_EQ(VELA_ConnectLumabus(0), VELA_ERR_NO_SLAVES);
}

// The count stops at the silent slave 1, so "Y" at position 2 is never reached. "X" was counted,
// so the result is a missing axis and not a network without slaves.
TEST_F(Connect, SilentSlaveEndsTheCount) {
    root_.writeNetwork(slaveToml("X", "K5") + slaveToml("Q", "K5", "answers = false") + slaveToml("Y", "K5"));
    create("Y");
    EXPECT_EQ(VELA_ConnectLumabus(0), VELA_ERR_AXIS_NOT_FOUND);
}

// One row of the refusal table. The title ends up in the test's name, so it must be unique and
// made of letters, digits and underscores.
struct FailureCase {
    const char* title;
    std::string network;
    const char* axisName;
    int32_t model;
    int32_t rootFolder;
    int32_t expected;
};

class ConnectFailure : public NetworkTest, public ::testing::WithParamInterface<FailureCase> {};

// Each refusal of a connect, with the state it leaves: a network opened by the
// connect stays open (state 0, no slaves counted) until a disconnect or the next connect.
TEST_P(ConnectFailure, ReturnsItsCodeAndLeavesStateZero) {
    const FailureCase& c = GetParam();
    // The file is always written for choice 0, whatever the row's own choice. The row with choice
    // 1 therefore looks in the other folder and finds no network.
    root_.writeNetwork(c.network, 0);
    ASSERT_NE(create(c.axisName, VELA_UNIT_DEGREE, c.model, c.rootFolder), nullptr);
    EXPECT_EQ(VELA_ConnectLumabus(0), c.expected);
    EXPECT_EQ(connectionState(), 0);
    int32_t slaves = -1;
    EXPECT_EQ(VELA_GetSlaveAmount(&slaves), VELA_ERR_NOT_CONNECTED);
    // A bad root choice is refused before a network is opened. All the other rows fail later and
    // leave a handle, even the one whose network file is not found.
    EXPECT_EQ(velasim_network_handle() != 0, c.expected != VELA_ERR_ROOT_FOLDER);
}

// In the row with two unreadable names, the name read fails on both slaves, and two names that
// could not be read count as equal. The wrong-model row puts a K5 axis on a K6 slave, the firmware
// row stays one below the accepted 512, and motor type 3 lies just past the known 0, 1 and 2.
INSTANTIATE_TEST_SUITE_P(
    Table, ConnectFailure,
    ::testing::Values(
        FailureCase{"BadRootFolder", slaveToml("X", "K5"), "X", VELA_MODEL_K5, 2, VELA_ERR_ROOT_FOLDER},
        FailureCase{"NoNetworkFile", "", "X", VELA_MODEL_K5, 1, VELA_ERR_NO_SLAVES},
        FailureCase{"EmptyNetwork", "# nothing\n", "X", VELA_MODEL_K5, 0, VELA_ERR_NO_SLAVES},
        FailureCase{"DuplicateNames", slaveToml("X", "K5") + slaveToml("X", "K6"), "X", VELA_MODEL_K5, 0,
                    VELA_ERR_DUPLICATE_NAME},
        FailureCase{"TwoUnreadableNames",
                    slaveToml("X", "K5", "[[slave.fail]]\nop = \"BusGetVarArray\"\nname = \"X_name\"") +
                        slaveToml("Y", "K5", "[[slave.fail]]\nop = \"BusGetVarArray\"\nname = \"X_name\""),
                    "X", VELA_MODEL_K5, 0, VELA_ERR_DUPLICATE_NAME},
        FailureCase{"AxisNotOnNetwork", slaveToml("X", "K5"), "Z", VELA_MODEL_K5, 0, VELA_ERR_AXIS_NOT_FOUND},
        FailureCase{"WrongModel", slaveToml("X", "K6"), "X", VELA_MODEL_K5, 0, VELA_ERR_WRONG_MODEL},
        FailureCase{"M3FirmwareTooOld", slaveToml("X", "M3", "[slave.vars]\nver_mdp_new = [1, 2, 511]"), "X",
                    VELA_MODEL_M3, 0, VELA_ERR_FIRMWARE_TOO_OLD},
        FailureCase{"RotaryTypeThree", slaveToml("X", "K5", "[slave.vars]\nX_rotaryType = 3"), "X", VELA_MODEL_K5, 0,
                    VELA_ERR_MOTOR_TYPE}),
    [](const ::testing::TestParamInfo<FailureCase>& row) { return std::string(row.param.title); });

// The registry is checked before the first bus call, so a refusal leaves the trace empty. The key
// under HKCU alone is then enough, and the axis is still registered for the second attempt.
TEST_F(Connect, MissingConfigurationToolGives14AndTouchesNothing) {
    root_.writeNetwork(slaveToml("X", "K5"));
    root_.removeRegistryKey("HKLM", "software\\korel");
    create("X");
    CallRecorder recorder;
    EXPECT_EQ(VELA_ConnectLumabus(0), VELA_ERR_TOOL_MISSING);
    EXPECT_TRUE(recorder.calls().empty());
    root_.addRegistryKey("HKCU", "software\\korel");
    EXPECT_EQ(VELA_ConnectLumabus(0), VELA_OK);
}

// Choice 1 needs the Vorlin key and reads the network from its own folder. The file is written for
// choice 1 from the start, so the key is the only thing that changes between the two connects.
TEST_F(Connect, VorlinChoiceChecksItsKeyAndFolder) {
    root_.removeRegistryKey("HKLM", "software\\ARVEN TEKVANO\\Vorlin");
    root_.writeNetwork(slaveToml("X", "K5"), 1);
    create("X", VELA_UNIT_DEGREE, VELA_MODEL_K5, 1);
    EXPECT_EQ(VELA_ConnectLumabus(0), VELA_ERR_TOOL_MISSING);
    root_.addRegistryKey("HKLM", "software\\ARVEN TEKVANO\\Vorlin");
    EXPECT_EQ(VELA_ConnectLumabus(0), VELA_OK);
}

TEST_F(Connect, SecondConnectClosesTheFirstNetwork) {
    root_.writeNetwork(slaveToml("X", "K5"));
    create("X");
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    const BusHandle first = velasim_network_handle();
    // Had the choice 2 been taken, the connect below would end with VELA_ERR_ROOT_FOLDER; its
    // success shows that it was ignored.
    create("Y", VELA_UNIT_DEGREE, VELA_MODEL_K5, 2);  // while connected: state 2, choice not taken
    EXPECT_EQ(connectionState(), 2);
    CallRecorder recorder;
    // The Y axis is not registered: the connect binds X again and succeeds.
    EXPECT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    ASSERT_EQ(recorder.calls("BusCloseNetwork").size(), 1u);
    // A new handle shows that the network was opened afresh and not merely kept.
    EXPECT_NE(velasim_network_handle(), first);
    EXPECT_EQ(connectionState(), 1);
}

TEST_F(Connect, RootChoiceTwoClosesTheOpenNetworkAndGives5) {
    root_.writeNetwork(slaveToml("X", "K5"));
    create("X");
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    VELA_Disconnect();
    // The axis is created again because the disconnect has forgotten it.
    create("X", VELA_UNIT_DEGREE, VELA_MODEL_K5, 0);
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    // A failed connect leaves its network open; a connect with choice 2 closes it first.
    VELA_Disconnect();
    create("Q", VELA_UNIT_DEGREE, VELA_MODEL_K5, 0);
    EXPECT_EQ(VELA_ConnectLumabus(0), VELA_ERR_AXIS_NOT_FOUND);
    EXPECT_NE(velasim_network_handle(), 0u);
    // After the failed connect the state is 0, although a network is open, so this creation is
    // registered and its choice counts. While connected, the same choice would be ignored.
    create("X", VELA_UNIT_DEGREE, VELA_MODEL_K5, 2);
    CallRecorder recorder;
    EXPECT_EQ(VELA_ConnectLumabus(0), VELA_ERR_ROOT_FOLDER);
    // One close and no open: the old network is released before the choice is judged, and nothing
    // takes its place.
    EXPECT_EQ(recorder.calls("BusCloseNetwork").size(), 1u);
    EXPECT_TRUE(recorder.calls("BusOpenNetwork").empty());
    EXPECT_EQ(connectionState(), 0);
}

// The network file is read again by each connect. The same handle moves from slave 0 to slave 1
// without a disconnect in between.
TEST_F(Connect, TwiceRebindsTheRegisteredAxes) {
    root_.writeNetwork(slaveToml("X", "K5"));
    AxisHandle x = create("X");
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    root_.writeNetwork(slaveToml("Y", "K5") + slaveToml("X", "K5"));
    CallRecorder recorder;
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    EXPECT_EQ(recorder.calls("BusCloseNetwork").size(), 1u);
    int32_t id = -1;
    VELA_GetSlaveID(x, &id);
    EXPECT_EQ(id, 1);
}

// With no network open, a disconnect succeeds without a bus call and leaves the registration
// alone. The successful query at the end proves it, since an axis that had been dropped would not
// be bound.
TEST_F(Connect, DisconnectBeforeAnyConnectKeepsTheAxes) {
    root_.writeNetwork(slaveToml("X", "K5"));
    AxisHandle x = create("X");
    CallRecorder recorder;
    EXPECT_EQ(VELA_Disconnect(), VELA_OK);
    EXPECT_TRUE(recorder.calls().empty());
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    int32_t id = -1;
    EXPECT_EQ(VELA_GetSlaveID(x, &id), VELA_OK);
}

TEST_F(Connect, DisconnectForgetsTheAxes) {
    root_.writeNetwork(slaveToml("X", "K5"));
    // The failed connect leaves a network open, and it is with an open network that the disconnect
    // forgets the axes.
    create("Z");
    EXPECT_EQ(VELA_ConnectLumabus(0), VELA_ERR_AXIS_NOT_FOUND);
    EXPECT_EQ(VELA_Disconnect(), VELA_OK);
    EXPECT_EQ(velasim_network_handle(), 0u);
    // Z is no longer registered, so nothing stops this connect.
    EXPECT_EQ(VELA_ConnectLumabus(0), VELA_OK);
}

TEST_F(Connect, DestroyedAxisIsNeverReachedAgain) {
    root_.writeNetwork(slaveToml("X", "K5"));
    AxisHandle gone = create("Z");
    destroy(gone);
    AxisHandle x = create("X");
    // Only X is left registered; without the removal, the connect would bind a freed axis.
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    int32_t id = -1;
    EXPECT_EQ(VELA_GetSlaveID(x, &id), VELA_OK);
}

TEST_F(Connect, CreationWhileConnectedMakesStateTwo) {
    root_.writeNetwork(slaveToml("X", "K5"));
    AxisHandle x = create("X");
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    AxisHandle late = create("X");
    ASSERT_NE(late, nullptr);
    int32_t state = -1;
    // The state is both returned and written through the pointer, so the return value here is not
    // an error code.
    EXPECT_EQ(VELA_GetComSuccess(&state), 2);
    EXPECT_EQ(state, 2);
    int32_t value = 0;
    // State 2 makes the queries refuse, even for x, which was bound before the late creation.
    EXPECT_EQ(VELA_GetSlaveAmount(&value), VELA_ERR_NOT_CONNECTED);
    EXPECT_EQ(VELA_GetSlaveID(x, &value), VELA_ERR_NOT_CONNECTED);
    // Not registered while connected: the next connect binds x only.
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    EXPECT_EQ(VELA_GetComSuccess(&state), 1);
}

TEST_F(Connect, RecordsM3FirmwareVariant) {
    struct Row {
        const char* version;
        int32_t variant;
    };
    // The oldest accepted version, 1.2.512, gives variant 1; the two newer ones give 2. The row
    // [2, 0, 0] shows that the parts are weighed together, as its last number alone would be far
    // too low.
    for (const Row& row : {Row{"[1, 2, 512]", 1}, Row{"[1, 2, 513]", 2}, Row{"[2, 0, 0]", 2}}) {
        root_.writeNetwork(slaveToml("M", "M3", std::string("[slave.vars]\nver_mdp_new = ") + row.version));
        AxisHandle m = create("M", VELA_UNIT_MM, VELA_MODEL_M3);
        ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK) << row.version;
        EXPECT_EQ(record(m).firmwareVariant, row.variant) << row.version;
        // Without the disconnect, the next pass would create its axis while connected, which
        // leaves it unregistered. The axis is destroyed only after its record has been read.
        VELA_Disconnect();
        destroy(m);
    }
}

// 2037921387 is 0x7978366B, which lies in memory, lowest byte first, as 'k', '6', 'x', 'y'. Only
// the first two bytes belong to the model's tag, so the rest must not spoil the match.
TEST_F(Connect, TagComparesOnlyTheModelsBytes) {
    // "k6" followed by anything fits K6: the words read as bytes 'k','6','x','y' ...
    root_.writeNetwork(slaveToml("X", "K6", "[slave.vars]\n\"page6[16262]\" = [2037921387, 0]"));
    AxisHandle x = create("X", VELA_UNIT_DEGREE, VELA_MODEL_K6);
    EXPECT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    EXPECT_EQ(record(x).slaveIndex, 0u);
}

TEST_F(Connect, ByAdapterSelectsItOrGives6) {
    root_.writeNetwork(slaveToml("X", "K5"));
    create("X");
    CallRecorder recorder;
    // A null name is refused before any bus call. An unknown name gives the same code and leaves
    // the state at 0.
    EXPECT_EQ(VELA_ConnectLumabusByNetworkAdapter(nullptr), VELA_ERR_BAD_ARGUMENT);
    EXPECT_TRUE(recorder.calls().empty());
    EXPECT_EQ(VELA_ConnectLumabusByNetworkAdapter("no such adapter"), VELA_ERR_BAD_ARGUMENT);
    EXPECT_EQ(connectionState(), 0);

    NetworkAdapterList list{};
    ASSERT_EQ(VELA_GetNetworkAdapterInfo(&list), VELA_OK);
    ASSERT_GT(list.count, 0);
    // Drops what the refused attempt recorded, so that the single BusSelectAdapter below belongs
    // to the successful connect.
    recorder.clear();
    EXPECT_EQ(VELA_ConnectLumabusByNetworkAdapter(list.entries[0].firstText), VELA_OK);
    ASSERT_EQ(recorder.calls("BusSelectAdapter").size(), 1u);
    EXPECT_EQ(recorder.calls("BusSelectAdapter")[0].result, 0);
    // The connect takes its adapter name out of this list, so the list may be released only
    // afterwards.
    VELA_ClearNetworkAdapterInfo(&list);
}

TEST_F(Connect, ReconnectNeedsANetworkAndChecksTheLink) {
    EXPECT_EQ(VELA_Reconnect(100), VELA_ERR_NOT_CONNECTED);
    root_.writeNetwork(slaveToml("X", "K5"));
    create("X");
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    CallRecorder recorder;
    const double start = velasim_now_ms();
    EXPECT_EQ(VELA_Reconnect(250), VELA_OK);
    // The 250 ms wait plus 0.1 ms for each of the two bus calls.
    EXPECT_NEAR(velasim_now_ms() - start, 250.0 + 0.2, 1e-6);
    EXPECT_EQ(recorder.sequence(), (std::vector<std::string>{"BusReconnect", "BusCheckLink"}));
    EXPECT_EQ(connectionState(), 1);
}

// Taken as an unsigned 32-bit number, -1 would be a wait of 4294967295 ms. Here only the bus calls
// may cost time, which keeps the total below 1 ms.
TEST_F(Connect, ReconnectWithANegativeWaitDoesNotSleep) {
    root_.writeNetwork(slaveToml("X", "K5"));
    create("X");
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    const double start = velasim_now_ms();
    EXPECT_EQ(VELA_Reconnect(-1), VELA_OK);
    EXPECT_LT(velasim_now_ms() - start, 1.0);
}

TEST_F(Connect, CallbackStatesNeedAnOpenNetworkAndAreWidenedWithSign) {
    EXPECT_EQ(VELA_SetCallBackStates(5), VELA_ERR_NOT_CONNECTED);
    root_.writeNetwork(slaveToml("X", "K5"));
    create("Z");
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_ERR_AXIS_NOT_FOUND);  // the network stays open
    CallRecorder recorder;
    // An open network is enough, even after a failed connect. The trace must show -2; widened
    // without its sign, the value would arrive as 4294967294.
    EXPECT_EQ(VELA_SetCallBackStates(-2), VELA_OK);
    ASSERT_EQ(recorder.calls("BusSetCallbackStates").size(), 1u);
    EXPECT_EQ(recorder.calls("BusSetCallbackStates")[0].value, -2.0);
}

TEST_F(Connect, ComSuccessBeforeAnyConnect) {
    int32_t state = -1;
    EXPECT_EQ(VELA_GetComSuccess(&state), 0);
    EXPECT_EQ(state, 0);
}

class AxisCreation : public NetworkTest {};

// Twelve characters are the longest name accepted and thirteen are refused, while an empty name is
// allowed. Models outside the known range give null, and destroying a null handle does nothing
// harmful.
TEST_F(AxisCreation, NamesAndModels) {
    EXPECT_NE(create("ABCDEFGHIJKL"), nullptr);
    EXPECT_NE(create(""), nullptr);
    EXPECT_EQ(create("ABCDEFGHIJKLM"), nullptr);
    EXPECT_EQ(create(nullptr), nullptr);
    EXPECT_EQ(create("X", 0, 5), nullptr);
    EXPECT_EQ(create("X", 0, -1), nullptr);
    VELA_DestroyAxis(nullptr);
    EXPECT_EQ(connectionState(), 0);
}

// The choice is shared by all axes and not kept for each one. The file exists only in the folder
// of choice 1, so the connect would find no slaves if the first creation's 0 were still in force.
TEST_F(AxisCreation, RootFolderChoiceOfTheLastCreationWins) {
    root_.writeNetwork(slaveToml("X", "K5"), 1);
    create("X", VELA_UNIT_DEGREE, VELA_MODEL_K5, 0);
    create("X", VELA_UNIT_DEGREE, VELA_MODEL_K5, 1);
    EXPECT_EQ(VELA_ConnectLumabus(0), VELA_OK);
}

class AdapterList : public NetworkTest {};

TEST_F(AdapterList, FillsAndClears) {
    NetworkAdapterList list{};
    ASSERT_EQ(VELA_GetNetworkAdapterInfo(&list), VELA_OK);
    ASSERT_NE(list.entries, nullptr);
    EXPECT_GT(list.count, 0);
    EXPECT_NE(list.entries[0].firstText[0], '\0');
    EXPECT_EQ(VELA_ClearNetworkAdapterInfo(&list), VELA_OK);
    EXPECT_EQ(list.entries, nullptr);
    EXPECT_EQ(list.count, 0);
    // Clearing a list that is already empty succeeds, so a caller may clear it twice.
    EXPECT_EQ(VELA_ClearNetworkAdapterInfo(&list), VELA_OK);
    EXPECT_EQ(VELA_GetNetworkAdapterInfo(nullptr), VELA_ERR_BAD_ARGUMENT);
    EXPECT_EQ(VELA_ClearNetworkAdapterInfo(nullptr), VELA_ERR_BAD_ARGUMENT);
}

}  // namespace

namespace {

class AdapterListFailure : public NetworkTest {
protected:
    // The simulated adapters and failures are set outside the test object and would reach later
    // tests. Resetting them here rather than in the tests covers a test that an ASSERT ends early.
    void TearDown() override {
        velasim_reset_adapters();
        velasim_clear_failures();
        NetworkTest::TearDown();
    }
};

TEST_F(AdapterListFailure, CountFailingGives38AndLeavesTheList) {
    velasim_fail_operation("BusGetAdapterCount", 1);
    NetworkAdapterList list{};
    EXPECT_EQ(VELA_GetNetworkAdapterInfo(&list), VELA_ERR_ADAPTER_LIST);
    EXPECT_EQ(list.entries, nullptr);
    EXPECT_STRNE(list.message, "");  // the lower library's explanation
}

// The count is refused before it is used as a size, and the list keeps 0 and not the -3.
TEST_F(AdapterListFailure, NegativeCountGives38AndAllocatesNothing) {
    velasim_set_adapter_count(-3);
    NetworkAdapterList list{};
    EXPECT_EQ(VELA_GetNetworkAdapterInfo(&list), VELA_ERR_ADAPTER_LIST);
    EXPECT_EQ(list.entries, nullptr);
    EXPECT_EQ(list.count, 0);
}

TEST_F(AdapterListFailure, ZeroCountGivesAnEmptyArray) {
    velasim_set_adapter_count(0);
    NetworkAdapterList list{};
    EXPECT_EQ(VELA_GetNetworkAdapterInfo(&list), VELA_OK);
    // An empty list still has an array, so it must be cleared like any other.
    EXPECT_NE(list.entries, nullptr);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(VELA_ClearNetworkAdapterInfo(&list), VELA_OK);
    EXPECT_EQ(list.entries, nullptr);
}

// The list may be partly filled when the call fails, so a caller has to clear it after this error
// too. With 2 real adapters and a count of 4, entries 0 and 1 are filled, the call for entry 2
// fails, and entry 3 is not asked for: 3 calls in all, with the list's count still 4.
TEST_F(AdapterListFailure, InfoFailingStopsTheWalkAndKeepsTheArray) {
    NetworkAdapterList real{};
    ASSERT_EQ(VELA_GetNetworkAdapterInfo(&real), VELA_OK);
    const int32_t adapters = real.count;
    VELA_ClearNetworkAdapterInfo(&real);

    velasim_set_adapter_count(adapters + 2);
    CallRecorder recorder;
    NetworkAdapterList list{};
    EXPECT_EQ(VELA_GetNetworkAdapterInfo(&list), VELA_ERR_ADAPTER_LIST);
    ASSERT_NE(list.entries, nullptr);
    EXPECT_EQ(list.count, adapters + 2);
    // The walk stops at the first failure: the real adapters and one failed call.
    EXPECT_EQ(recorder.calls("BusGetAdapterInfo").size(), static_cast<size_t>(adapters + 1));
    EXPECT_STRNE(list.entries[0].firstText, "");
    // The entry whose call failed must read as an empty text and not as leftover memory.
    EXPECT_STREQ(list.entries[adapters].firstText, "");
    EXPECT_EQ(VELA_ClearNetworkAdapterInfo(&list), VELA_OK);
    EXPECT_EQ(list.entries, nullptr);
    // Clearing also removes the explanation that the failure left in the list.
    EXPECT_STREQ(list.message, "");
}

}  // namespace
