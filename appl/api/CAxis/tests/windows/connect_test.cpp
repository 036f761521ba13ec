// Connecting on Windows: the configuration tool's key in the real registry (its
// 32-bit view, HKLM before HKCU) and the network file under C:\.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vela/axis.h"
#include "vela/platform.h"
#include "vela/sim.h"
#include "windows_fixture.h"

namespace {

namespace wintest = vela::wintest;

// Connects against the real Windows registry and files on drive C, with the simulator standing in
// for the lower library. Each test starts from the default root, changes keys or files where
// needed, creates its axes, connects and then checks the slave assignment or the refusal. Registry
// and files are shared by the whole machine, so the fixture installs the default root again
// afterwards, and these tests must not run in parallel with each other.
class WindowsConnect : public ::testing::Test {
protected:
    void SetUp() override { wintest::installDefaultRoot(); }

    void TearDown() override {
        // Disconnect comes first, so no axis is destroyed while the connection is still up.
        VELA_Disconnect();
        for (AxisHandle axis : axes_)
            VELA_DestroyAxis(axis);
        wintest::installDefaultRoot();
    }

    // Remembers the handle so that TearDown destroys it; a null handle is returned to the caller
    // but not kept.
    AxisHandle create(const char* name, int32_t rootFolder = 0) {
        AxisHandle axis = VELA_CreateAxis(name, VELA_UNIT_DEGREE, VELA_MODEL_K5, rootFolder);
        if (axis != nullptr)
            axes_.push_back(axis);
        return axis;
    }

private:
    std::vector<AxisHandle> axes_;
};

TEST_F(WindowsConnect, DefaultRootBindsBothDrives) {
    AxisHandle x = create("X");
    AxisHandle y = create("Y");
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);

    int32_t slaves = 0;
    EXPECT_EQ(VELA_GetSlaveAmount(&slaves), VELA_OK);
    EXPECT_EQ(slaves, 2);
    // Starts at -1, which is no valid index, so a call that reports success without writing the
    // index is noticed.
    int32_t index = -1;
    EXPECT_EQ(VELA_GetSlaveID(x, &index), VELA_OK);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(VELA_GetSlaveID(y, &index), VELA_OK);
    EXPECT_EQ(index, 1);
    int32_t state = -1;
    // The return value itself is checked here: 1 when connected, where the refusal test below
    // expects 0.
    EXPECT_EQ(VELA_GetComSuccess(&state), 1);
}

// The default root yields two slaves, so a count of one shows that root folder 1 led to the file
// written here.
TEST_F(WindowsConnect, TheVorlinRootReadsItsOwnFolder) {
    wintest::writeFile("C:\\Vorlin\\dce\\ethercat.dce", "[[slave]]\nname = \"V\"\nmodel = \"K5\"\n");
    AxisHandle v = create("V", 1);
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    int32_t slaves = 0;
    EXPECT_EQ(VELA_GetSlaveAmount(&slaves), VELA_OK);
    EXPECT_EQ(slaves, 1);
    int32_t index = -1;
    EXPECT_EQ(VELA_GetSlaveID(v, &index), VELA_OK);
    EXPECT_EQ(index, 0);
}

// Where the configuration tool's key is, and what connect answers.
struct KeyCase {
    const char* label;
    HKEY hive;  // nullptr: the key is nowhere
    // Selects the 32-bit or 64-bit registry view explicitly, whatever the test program's own
    // bitness; rows without a hive leave it 0 because no key is added.
    REGSAM view;
    int32_t rootFolder;
    int32_t expected;
};

class RegistryCheck : public WindowsConnect, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(RegistryCheck, ConnectFindsTheKeyOrRefusesWith14) {
    const KeyCase& c = GetParam();
    const char* key = c.rootFolder == 0 ? wintest::kKorelKey : wintest::kVorlinKey;
    // SetUp has installed the default root, so all keys go first; otherwise a leftover key could
    // satisfy the search in place of the one under test.
    wintest::removeAllKeys();
    if (c.hive != nullptr)
        wintest::addKey(c.hive, c.view, key);
    create(c.rootFolder == 0 ? "X" : "Y", c.rootFolder);

    // Recording starts after the axis is created, so the count covers connect alone.
    velasim_record_calls(1);
    EXPECT_EQ(VELA_ConnectLumabus(0), c.expected);
    if (c.expected == VELA_ERR_TOOL_MISSING) {
        // Refused before anything else: not one call went to the lower library.
        EXPECT_EQ(velasim_call_count(), 0u);
        int32_t state = -1;
        EXPECT_EQ(VELA_GetComSuccess(&state), 0);
    }
    // Recording outlives a single test and must be switched off. The checks above are EXPECTs,
    // which continue after a failure, so this line is still reached.
    velasim_record_calls(0);
}

INSTANTIATE_TEST_SUITE_P(Windows, RegistryCheck,
                         ::testing::Values(KeyCase{"Hklm32", HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, 0, VELA_OK},
                                           KeyCase{"HkcuOnly", HKEY_CURRENT_USER, KEY_WOW64_32KEY, 0, VELA_OK},
                                           KeyCase{"Neither", nullptr, 0, 0, VELA_ERR_TOOL_MISSING},
                                           // The 64-bit view of HKLM is not where the 32-bit configuration tool writes.
                                           KeyCase{"Hklm64Only", HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, 0,
                                                   VELA_ERR_TOOL_MISSING},
                                           KeyCase{"VorlinHklm32", HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, 1, VELA_OK},
                                           KeyCase{"VorlinHkcuOnly", HKEY_CURRENT_USER, KEY_WOW64_32KEY, 1, VELA_OK},
                                           KeyCase{"VorlinNeither", nullptr, 0, 1, VELA_ERR_TOOL_MISSING}),
                         [](const ::testing::TestParamInfo<KeyCase>& entry) { return std::string(entry.param.label); });

// Asks the platform layer directly, without connecting: the key is first absent from both hives,
// then added to HKCU and found only there. A null key name counts as not found.
TEST_F(WindowsConnect, ThePlatformSeesTheKeyAsTheLibraryDoes) {
    wintest::removeAllKeys();
    EXPECT_FALSE(vela::platform::registryKeyExists(vela::platform::Hive::LocalMachine, wintest::kKorelKey));
    EXPECT_FALSE(vela::platform::registryKeyExists(vela::platform::Hive::CurrentUser, wintest::kKorelKey));
    wintest::addKey(HKEY_CURRENT_USER, KEY_WOW64_32KEY, wintest::kKorelKey);
    EXPECT_FALSE(vela::platform::registryKeyExists(vela::platform::Hive::LocalMachine, wintest::kKorelKey));
    EXPECT_TRUE(vela::platform::registryKeyExists(vela::platform::Hive::CurrentUser, wintest::kKorelKey));
    EXPECT_FALSE(vela::platform::registryKeyExists(vela::platform::Hive::CurrentUser, nullptr));
}

}  // namespace
