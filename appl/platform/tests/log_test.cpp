// The diagnostic log of VELA_LOG: off when unset, one line per event with the
// clock's milliseconds, appended to a file or written to standard error.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "test_support.h"
#include "vela/platform.h"

namespace {

namespace platform = vela::platform;
using vela::platform_test::ScopedEnvironment;
using vela::platform_test::TempFolder;

// Read as text: the log is a text file, whose lines end as the system's text
// files do (CR LF on Windows).
std::string textOf(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The line the log writes for a text at the clock's present time.
std::string lineNow(const char* source, const char* text) {
    std::ostringstream line;
    line << '[' << platform::tickCountMs() << " ms] " << source << ": " << text << '\n';
    return line.str();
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
    const std::string first = lineNow("axis", "connect");
    platform::logLine("axis", "connect");
    // Flushed at once: readable while the file is still open.
    EXPECT_EQ(textOf(path), "old\n" + first);

    platform::advanceVirtualClock(5.0);
    const std::string second = lineNow("vela", "two lines");
    platform::logLine("vela", "two\nlines");
    EXPECT_EQ(textOf(path), "old\n" + first + second);
}

TEST(Log, StderrSettingWritesToStandardError) {
    const ScopedEnvironment log("VELA_LOG", "stderr");
    testing::internal::CaptureStderr();
    platform::logLine("vela", "network file opened");
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, lineNow("vela", "network file opened"));
}

TEST(Log, FileThatCannotBeOpenedIsReportedOnStandardError) {
    const TempFolder folder;
    const std::string path = folder.file("no-such-folder/vela.log");
    const ScopedEnvironment log("VELA_LOG", path);
    testing::internal::CaptureStderr();
    platform::logLine("axis", "lost");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vela: cannot open the log file " + path + " (VELA_LOG): No such file or directory\n");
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

}  // namespace
