// The log on a named pipe: it must neither wait for a reader nor end the
// process when its reader leaves, and it refuses destinations that are no file,
// terminal or pipe with one line on standard error.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"
#include "vela/platform.h"

namespace {

namespace platform = vela::platform;
using vela::platform_test::ScopedEnvironment;
using vela::platform_test::TempFolder;

std::string makePipe(const TempFolder& folder) {
    const std::string path = folder.file("log.pipe");
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    return path;
}

bool pipeSignalPending() {
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, SIGPIPE) == 1;
}

TEST(LogPipe, WithoutReaderIsRefusedOnceWithoutWaiting) {
    const TempFolder folder;
    const std::string path = makePipe(folder);
    const ScopedEnvironment log("VELA_LOG", path);
    testing::internal::CaptureStderr();
    platform::logLine("axis", "connect");
    platform::logLine("axis", "connected");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vela: cannot open the log file " + path + " (VELA_LOG): a pipe with no reader\n");
}

TEST(LogPipe, ReaderThatLeavesCostsTheLinesNotTheProcess) {
    const TempFolder folder;
    const std::string path = makePipe(folder);
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const ScopedEnvironment log("VELA_LOG", path);
    testing::internal::CaptureStderr();
    platform::logLine("axis", "first");
    char received[256] = {};
    const ssize_t size = ::read(reader, received, sizeof received - 1);
    ASSERT_GT(size, 0);
    EXPECT_NE(std::string(received).find("axis: first\n"), std::string::npos);

    ::close(reader);
    // With SIGPIPE's default action this line would end the test program.
    platform::logLine("axis", "nobody reads this");
    platform::logLine("axis", "nor this");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(pipeSignalPending());
}

TEST(LogPipe, FullPipeDropsLinesInsteadOfWaiting) {
    const TempFolder folder;
    const std::string path = makePipe(folder);
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const ScopedEnvironment log("VELA_LOG", path);
    // A pipe holds 64 kB by default; a reader that never reads fills it.
    const std::string text(1000, 'x');
    for (int line = 0; line < 200; ++line)
        platform::logLine("axis", text.c_str());
    ::close(reader);
}

TEST(LogPipe, NeitherFileNorTerminalNorPipeIsRefused) {
    const ScopedEnvironment log("VELA_LOG", "/dev/zero");
    testing::internal::CaptureStderr();
    platform::logLine("axis", "lost");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vela: cannot open the log file /dev/zero (VELA_LOG): not a regular file, a terminal or a pipe\n");
}

}  // namespace
