#include <csignal>
#include <cstdlib>
#include <unistd.h>

#include "platform_env.h"

namespace velactl {
namespace {
volatile std::sig_atomic_t interruptSeen = 0;
extern "C" void onInterrupt(int) { interruptSeen = 1; }
}  // namespace

void setEnvironment(const char* name, const char* value) { ::setenv(name, value, 1); }

bool rootFolderSettable() { return true; }

bool isTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

void catchInterrupt() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool interrupted() { return interruptSeen != 0; }

}  // namespace velactl
