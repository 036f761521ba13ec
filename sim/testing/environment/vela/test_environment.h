// setenv and unsetenv, with which tests set the environment that the library,
// the simulator and the platform read. The Windows C runtime has neither: there
// the test support supplies them (sim/testing/src/windows/posix_environment.cpp),
// changing the process environment as the library's readers see it.
#pragma once

#include <stdlib.h>

#ifdef _WIN32
#  ifdef __cplusplus
extern "C" {
#  endif

int setenv(const char* name, const char* value, int overwrite);
int unsetenv(const char* name);

#  ifdef __cplusplus
}
#  endif
#endif
