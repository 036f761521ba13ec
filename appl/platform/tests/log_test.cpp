// The diagnostic log of VELA_LOG: off when unset, one line per event with the
// clock's milliseconds, appended to a file or written to standard error, and
// the diagnostic places of the registry stand-in and the root folder.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"
#include "vela/platform.h"

namespace {

namespace platform = vela::platform;
using vela::platform_test::ScopedEnvironment;
using vela::platform_test::TempFolder;

std::string textOf(const std::string& path) {
    const std::vector<uint8_t> bytes = vela::platform_test::readFile(path);
    return {bytes.begin(), bytes.end()};
}

TEST(Log, UnsetOrEmptyWritesNothing) {
    for (const char* setting : {static_cast<const char*>(nullptr), ""}) {
        const ScopedEnvironment log("VELA_LOG", setting ? std::optional<std::string>(setting) : std::nullopt);
        EXPECT_FALSE(platform::logEnabled());
        testing::internal::CaptureStderr();
        platform::logLine("axis", "nobody reads this");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

TEST(Log, FileGetsLinesAppendedWithTheClocksMilliseconds) {
    ASSERT_TRUE(platform::isVirtualClock());
    const TempFolder folder;
    const std::string path = folder.file("vela.log");
    vela::platform_test::writeFile(path, {'o', 'l', 'd', '\n'});
    const ScopedEnvironment log("VELA_LOG", path);
    EXPECT_TRUE(platform::logEnabled());

    platform::advanceVirtualClock(1234.0);
    const std::string first = "[" + std::to_string(platform::tickCountMs()) + " ms] axis: connect\n";
    platform::logLine("axis", "connect");
    // Flushed at once: readable while the file is still open.
    EXPECT_EQ(textOf(path), "old\n" + first);

    platform::advanceVirtualClock(5.0);
    const std::string second = "[" + std::to_string(platform::tickCountMs()) + " ms] vela: two lines\n";
    platform::logLine("vela", "two\nlines");
    EXPECT_EQ(textOf(path), "old\n" + first + second);
}

TEST(Log, StderrSettingWritesToStandardError) {
    const ScopedEnvironment log("VELA_LOG", "stderr");
    testing::internal::CaptureStderr();
    platform::logLine("vela", "network file opened");
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, "[" + std::to_string(platform::tickCountMs()) + " ms] vela: network file opened\n");
}

TEST(Log, FileThatCannotBeOpenedIsReportedOnStandardError) {
    const TempFolder folder;
    const std::string path = folder.file("no-such-folder/vela.log");
    const ScopedEnvironment log("VELA_LOG", path);
    testing::internal::CaptureStderr();
    platform::logLine("axis", "lost");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "vela: cannot open the log file " + path + " (VELA_LOG)\n");
}

TEST(Log, ChangedSettingMovesToTheNewFile) {
    const TempFolder folder;
    {
        const ScopedEnvironment log("VELA_LOG", folder.file("first.log"));
        platform::logLine("axis", "one");
    }
    {
        const ScopedEnvironment log("VELA_LOG", folder.file("second.log"));
        platform::logLine("axis", "two");
    }
    EXPECT_NE(textOf(folder.file("first.log")).find("axis: one"), std::string::npos);
    EXPECT_EQ(textOf(folder.file("first.log")).find("two"), std::string::npos);
    EXPECT_NE(textOf(folder.file("second.log")).find("axis: two"), std::string::npos);
}

std::string location(platform::Hive hive, const char* key) {
    char buffer[512];
    const uint32_t length = platform::registryKeyLocation(hive, key, buffer, sizeof buffer);
    EXPECT_EQ(length, std::string(buffer).size());
    return buffer;
}

TEST(Log, RegistryKeyLocationIsTheFolderThatStandsInForIt) {
    const ScopedEnvironment rootSetting("VELA_ROOT", "/srv/root");
    EXPECT_EQ(location(platform::Hive::LocalMachine, "software\\ARVEN TEKVANO\\Vorlin"),
              "/srv/root/registry/HKLM/software/ARVEN TEKVANO/Vorlin");
    EXPECT_EQ(location(platform::Hive::CurrentUser, "software\\korel"), "/srv/root/registry/HKCU/software/korel");
}

std::string rootProblem() {
    char buffer[512];
    platform::rootFolderProblem(buffer, sizeof buffer);
    return buffer;
}

TEST(Log, RootFolderProblemNamesTheMissingFolder) {
    const TempFolder folder;
    {
        const ScopedEnvironment rootSetting("VELA_ROOT", folder.path().string());
        EXPECT_EQ(rootProblem(), "");
    }
    const std::string missing = folder.file("gone");
    const ScopedEnvironment rootSetting("VELA_ROOT", missing);
    EXPECT_EQ(rootProblem(), "the VELA_ROOT folder " + missing + " does not exist");
}

}  // namespace
