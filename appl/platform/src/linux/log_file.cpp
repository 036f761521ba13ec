// The log's destinations on Linux: a regular file, a terminal or a named pipe,
// opened without blocking; written with SIGPIPE held back, so that a reader that
// left costs a dropped line instead of the process.
#include "log_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace vela::platform {
namespace {

// One attempt to write everything; a write that fails or would wait ends it. A
// SIGPIPE that the failed write raised is taken back before the signal mask is
// restored, so neither the default action (the end of the process) nor a
// handler of the program sees it.
void writeWithoutSignal(int fd, const std::string& line) {
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t previousMask;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previousMask);
    sigset_t pending;
    sigpending(&pending);
    const bool pipeSignalWasPending = sigismember(&pending, SIGPIPE) == 1;

    size_t written = 0;
    bool brokenPipe = false;
    while (written < line.size()) {
        const ssize_t result = ::write(fd, line.data() + written, line.size() - written);
        if (result > 0) {
            written += static_cast<size_t>(result);
            continue;
        }
        if (result < 0 && errno == EINTR)
            continue;
        brokenPipe = result < 0 && errno == EPIPE;
        break;
    }
    if (brokenPipe && !pipeSignalWasPending) {
        const timespec noWait{};
        sigtimedwait(&pipeSignal, nullptr, &noWait);
    }
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
}

class DescriptorLogFile final : public LogFile {
public:
    explicit DescriptorLogFile(int fd) : fd_(fd) {}
    ~DescriptorLogFile() override { ::close(fd_); }
    DescriptorLogFile(const DescriptorLogFile&) = delete;
    DescriptorLogFile& operator=(const DescriptorLogFile&) = delete;

    void write(const std::string& line) override { writeWithoutSignal(fd_, line); }

private:
    int fd_;
};

}  // namespace

std::unique_ptr<LogFile> openLogFile(const char* path, std::string& why) {
    // O_NONBLOCK: a named pipe without a reader would otherwise hold the open
    // for ever; here it fails at once (ENXIO), and later writes to a full pipe
    // are dropped instead of waiting for the reader.
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        why = errno == ENXIO ? "a pipe with no reader" : std::strerror(errno);
        return nullptr;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || !(S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode) || isatty(fd) == 1)) {
        ::close(fd);
        why = "not a regular file, a terminal or a pipe";
        return nullptr;
    }
    return std::make_unique<DescriptorLogFile>(fd);
}

void writeStandardError(const std::string& line) { writeWithoutSignal(STDERR_FILENO, line); }

}  // namespace vela::platform
