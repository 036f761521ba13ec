#include "vela/test_environment.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

// _putenv_s updates the C runtime's copy, which getenv in every module reads
// (one msvcrt.dll per process), and the process environment, which
// GetEnvironmentVariable reads.
extern "C" int setenv(const char* name, const char* value, int overwrite) {
    if (name == nullptr || *name == '\0' || std::strchr(name, '=') != nullptr || value == nullptr) {
        errno = EINVAL;
        return -1;
    }
    if (overwrite == 0 && std::getenv(name) != nullptr)
        return 0;
    const errno_t status = _putenv_s(name, value);
    if (status != 0) {
        errno = status;
        return -1;
    }
    return 0;
}

// An empty value removes the variable: the runtime's way of unsetting.
extern "C" int unsetenv(const char* name) {
    if (name == nullptr || *name == '\0' || std::strchr(name, '=') != nullptr) {
        errno = EINVAL;
        return -1;
    }
    const errno_t status = _putenv_s(name, "");
    if (status != 0) {
        errno = status;
        return -1;
    }
    return 0;
}
