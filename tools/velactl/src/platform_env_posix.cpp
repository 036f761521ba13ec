/*
 * Catches signals by letting the handler store just the signal's number, which the program polls
 * through interrupted(). The number is not cleared when a catcher ends, so the exit status can
 * still be taken afterwards.
 */
#include <csignal>
#include <cstdlib>
#include <unistd.h>

#include "platform_env.h"

namespace velactl {
namespace {
volatile std::sig_atomic_t signalSeen = 0;
extern "C" void onInterrupt(int signal) { signalSeen = signal; }

// One saved set serves every catcher, so only one may live at a time; a second would save the
// first one's handler.
struct sigaction previousInt {};
struct sigaction previousTerm {};
}  // namespace

void setEnvironment(const char* name, const char* value) { ::setenv(name, value, 1); }

bool rootFolderSettable() { return true; }

bool isTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

InterruptCatcher::InterruptCatcher() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    // The first signal asks for an orderly end; a second one ends the process.
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
}

InterruptCatcher::~InterruptCatcher() {
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
}

bool interrupted() { return signalSeen != 0; }

// SIGINT (2) gives 130 and SIGTERM (15) gives 143.
int interruptExitStatus() { return 128 + static_cast<int>(signalSeen); }

}  // namespace velactl
