#include <windows.h>

#include <io.h>

#include <cstdlib>
#include <string>

#include "platform_env.h"

namespace velactl {
namespace {
volatile LONG interruptSeen = 0;
BOOL WINAPI onControl(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        InterlockedExchange(&interruptSeen, 1);
        return TRUE;
    }
    return FALSE;
}
}  // namespace

// Both the process environment (read with GetEnvironmentVariable) and the C
// runtime's copy (read with getenv) are set: the libraries use either.
void setEnvironment(const char* name, const char* value) {
    SetEnvironmentVariableA(name, value);
    _putenv_s(name, value);
}

void unsetEnvironment(const char* name) {
    SetEnvironmentVariableA(name, nullptr);
    _putenv_s(name, "");
}

// GetTempFileName makes the file, in the user's own temporary folder.
std::string privateTemporaryFile() {
    char folder[MAX_PATH + 1] = {};
    char path[MAX_PATH + 1] = {};
    if (GetTempPathA(sizeof folder, folder) == 0 || GetTempFileNameA(folder, "vct", 0, path) == 0)
        return {};
    return path;
}

// On Windows the network files are the real C:\ARVEN\dce and C:\Vorlin\dce.
bool rootFolderSettable() { return false; }

bool isTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

InterruptCatcher::InterruptCatcher() { SetConsoleCtrlHandler(onControl, TRUE); }

InterruptCatcher::~InterruptCatcher() { SetConsoleCtrlHandler(onControl, FALSE); }

bool interrupted() { return InterlockedCompareExchange(&interruptSeen, 0, 0) != 0; }

// Ctrl-C and Ctrl-Break end a console program with the status a shell gives SIGINT.
int interruptExitStatus() { return 130; }

std::string interruptCause() { return "interrupted"; }

}  // namespace velactl
