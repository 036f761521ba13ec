// setenv and unsetenv, which tests use to set the environment that the library,
// the simulator and the platform read, for the Windows C runtime, which has
// neither. Both change the process environment, as the library's readers see it.
// The test build includes this header in every source (see ../../CMakeLists.txt).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

int setenv(const char* name, const char* value, int overwrite);
int unsetenv(const char* name);

#ifdef __cplusplus
}
#endif
