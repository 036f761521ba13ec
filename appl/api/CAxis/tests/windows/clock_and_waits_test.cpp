// The platform on Windows: one clock for the whole process (the test, the axis
// library and the simulator all see it), the waits of the library on virtual
// time, and the executable's path.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "vela/axis.h"
#include "vela/platform.h"
#include "vela/sim.h"
#include "windows_fixture.h"

namespace {

namespace platform = vela::platform;
namespace wintest = vela::wintest;

TEST(WindowsClock, OneVirtualClockForEveryModule) {
    ASSERT_TRUE(platform::isVirtualClock());
    const uint32_t tick = platform::tickCountMs();
    const int64_t counter = platform::performanceCounter();
    const double simulator = velasim_now_ms();

    platform::sleepMs(250);

    EXPECT_EQ(platform::tickCountMs() - tick, 250u);
    EXPECT_EQ(platform::performanceCounter() - counter, 250 * platform::performanceFrequency() / 1000);
    EXPECT_DOUBLE_EQ(velasim_now_ms() - simulator, 250.0);
}

TEST(WindowsClock, RealClockRunsWhenNotVirtual) {
    if (platform::isVirtualClock())
        GTEST_SKIP() << "runs without VELA_VIRTUAL_CLOCK (test windows_real_clock)";
    ASSERT_GT(platform::performanceFrequency(), 0);
    const int64_t before = platform::performanceCounter();
    platform::sleepMs(20);
    const int64_t elapsed = platform::performanceCounter() - before;
    EXPECT_GE(elapsed * 1000 / platform::performanceFrequency(), 15);
}

TEST(WindowsPaths, ExecutablePathIsTheProgramsOwn) {
    char path[MAX_PATH] = {};
    const uint32_t length = platform::executablePath(path, MAX_PATH);
    char expected[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, expected, MAX_PATH);
    EXPECT_EQ(std::string(path, length), expected);

    // A buffer too small: the path cut and terminated, and the buffer's size answered.
    char small[8] = {};
    EXPECT_EQ(platform::executablePath(small, sizeof small), sizeof small);
    EXPECT_EQ(std::string(small), std::string(expected).substr(0, 7));
}

TEST(WindowsPaths, WindowsPathsStayAsTheyAre) {
    char mapped[64] = {};
    EXPECT_EQ(platform::mapPath("C:\\ARVEN\\dce", mapped, sizeof mapped), 12u);
    EXPECT_STREQ(mapped, "C:\\ARVEN\\dce");
    char root[8] = {'x'};
    EXPECT_EQ(platform::rootFolder(root, sizeof root), 0u);
    EXPECT_STREQ(root, "");
}

TEST(WindowsPaths, LeadBytesFollowTheAnsiCodePage) {
    CPINFO info{};
    ASSERT_TRUE(GetCPInfo(CP_ACP, &info));
    for (unsigned byte = 0; byte < 256; ++byte)
        EXPECT_EQ(platform::isLeadByte(static_cast<uint8_t>(byte)), IsDBCSLeadByte(static_cast<BYTE>(byte)) != 0)
            << byte;
}

// The waits of the library poll with sleeps: on virtual time they cost nothing,
// and the time they report is the time that passed on the one clock.
class WindowsWaits : public ::testing::Test {
protected:
    void SetUp() override {
        wintest::installDefaultRoot();
        axis_ = VELA_CreateAxis("X", VELA_UNIT_DEGREE, VELA_MODEL_K5, 0);
        ASSERT_NE(axis_, nullptr);
        ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    }
    void TearDown() override {
        VELA_Disconnect();
        VELA_DestroyAxis(axis_);
    }
    AxisHandle axis_ = nullptr;
};

TEST_F(WindowsWaits, ConnectSpendsItsPollingTimeOnTheVirtualClock) {
    // Start-up wait, one count poll per slave and 50 failed reads: more than 5.5 s of virtual time.
    EXPECT_GT(velasim_now_ms(), 5500.0);
}

TEST_F(WindowsWaits, HomingWaitTimesOutAfterItsLimit) {
    ASSERT_EQ(velasim_set_state(0, "X_homed", 0), 0);
    const double start = velasim_now_ms();
    EXPECT_EQ(VELA_WaitHomeOver(axis_, 2000), VELA_ERR_TIMEOUT);
    const double waited = velasim_now_ms() - start;
    EXPECT_GT(waited, 2000.0);
    EXPECT_LT(waited, 2000.0 + 30.0);
}

TEST_F(WindowsWaits, HomingWaitEndsWhenTheDriveIsHomed) {
    ASSERT_EQ(velasim_set_state(0, "X_homed", 1), 0);
    const double start = velasim_now_ms();
    EXPECT_EQ(VELA_WaitHomeOver(axis_, 2000), VELA_OK);
    EXPECT_LT(velasim_now_ms() - start, 30.0);
}

}  // namespace
