#include <csignal>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform_env.h"

namespace velactl {
namespace {
// The signals that end velactl in an orderly way: a closed terminal (SIGHUP) and
// a closed output pipe (SIGPIPE) give up on the motion as Ctrl-C does.
constexpr int kCaught[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
constexpr size_t kCaughtCount = sizeof kCaught / sizeof kCaught[0];

volatile std::sig_atomic_t signalSeen = 0;
struct sigaction previous[kCaughtCount] {};

// The first signal asks for an orderly end; a second one, of any of them, ends
// the process at once with the status of the first.
extern "C" void onInterrupt(int signal) {
    if (signalSeen != 0)
        ::_exit(128 + static_cast<int>(signalSeen));
    signalSeen = signal;
}
}  // namespace

void setEnvironment(const char* name, const char* value) { ::setenv(name, value, 1); }

void unsetEnvironment(const char* name) { ::unsetenv(name); }

std::string privateTemporaryFile() {
    const char* folder = std::getenv("TMPDIR");
    std::string path = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/velactl-XXXXXX";
    // mkstemp makes the file with O_EXCL and mode 0600.
    const int descriptor = ::mkstemp(path.data());
    if (descriptor < 0)
        return {};
    ::close(descriptor);
    return path;
}

bool rootFolderSettable() { return true; }

bool isTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

InterruptCatcher::InterruptCatcher() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    // No SA_RESTART: a read of the script or a write of the output that the
    // signal interrupts returns, and velactl sees the flag.
    action.sa_flags = 0;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < kCaughtCount; ++i)
        sigaction(kCaught[i], &action, &previous[i]);
}

InterruptCatcher::~InterruptCatcher() {
    for (size_t i = 0; i < kCaughtCount; ++i)
        sigaction(kCaught[i], &previous[i], nullptr);
}

bool interrupted() { return signalSeen != 0; }

// SIGINT (2) gives 130 and SIGTERM (15) gives 143.
int interruptExitStatus() { return 128 + static_cast<int>(signalSeen); }

std::string interruptCause() {
    if (signalSeen == SIGHUP)
        return "the terminal was closed (SIGHUP)";
    if (signalSeen == SIGPIPE)
        return "the output was closed (SIGPIPE)";
    return "interrupted";
}

}  // namespace velactl
