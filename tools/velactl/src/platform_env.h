// The few operating-system services velactl needs of its own: environment
// settings that the libraries read, terminal detection and Ctrl-C.
#pragma once

#include <cstdio>

namespace velactl {

// Sets an environment variable so that the libraries loaded in this process see it.
void setEnvironment(const char* name, const char* value);
// Whether the network root can be chosen by a folder (the Linux stand-in for C:\).
bool rootFolderSettable();
// Whether stream writes to a terminal (progress and redraws go only there).
bool isTerminal(std::FILE* stream);
// Ctrl-C sets a flag instead of ending the process, so an open network is closed.
void catchInterrupt();
bool interrupted();

}  // namespace velactl
