// The few operating-system services velactl needs of its own: environment
// settings that the libraries read, terminal detection and Ctrl-C.
#pragma once

#include <cstdio>
#include <string>

namespace velactl {

// Sets an environment variable so that the libraries loaded in this process see it.
void setEnvironment(const char* name, const char* value);
// Removes an environment variable.
void unsetEnvironment(const char* name);
// A new empty file that only this user can read and write, made so that no other
// program can have it first; its path, or "" when none could be made.
std::string privateTemporaryFile();
// Whether the network root can be chosen by a folder (the Linux stand-in for C:\).
bool rootFolderSettable();
// Whether stream writes to a terminal (progress and redraws go only there).
bool isTerminal(std::FILE* stream);

// While one lives, Ctrl-C (SIGINT), SIGTERM, SIGHUP and SIGPIPE set a flag instead of ending the
// process, so that velactl can stop what it set in motion and close the network.
// A second signal ends the process at once. The handlers before it come back
// when it ends.
class InterruptCatcher {
public:
    InterruptCatcher();
    ~InterruptCatcher();
    InterruptCatcher(const InterruptCatcher&) = delete;
    InterruptCatcher& operator=(const InterruptCatcher&) = delete;
};
bool interrupted();
// The exit status of the process after an interrupt: 128 + the signal's number.
int interruptExitStatus();
// What ended velactl, as a person names it: "interrupted", "the terminal was
// closed (SIGHUP)", "the output was closed (SIGPIPE)".
std::string interruptCause();

}  // namespace velactl
