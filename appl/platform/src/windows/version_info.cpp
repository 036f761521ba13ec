// Version resources through the system's version-information services.
#include "vela/platform.h"

#include <windows.h>

namespace vela::platform {

// Sizes, fills and queries a version block that the caller owns, in that order; a size of 0 means
// there is nothing to read.
uint32_t fileVersionInfoSize(const char* path) {
    if (path == nullptr)
        return 0;
    DWORD ignored = 0;
    return GetFileVersionInfoSizeA(path, &ignored);
}

bool fileVersionInfo(const char* path, uint32_t size, void* block) {
    if (path == nullptr || block == nullptr || size == 0)
        return false;
    return GetFileVersionInfoA(path, 0, size, block) != 0;
}

bool queryVersionValue(const void* block, const char* subBlock, const void** value, uint32_t* length) {
    if (block == nullptr || subBlock == nullptr || value == nullptr || length == nullptr)
        return false;
    // Locals take the results, so a failed query leaves the caller's outputs untouched. A found
    // value points into the block and is valid only as long as it.
    void* found = nullptr;
    UINT foundLength = 0;
    if (VerQueryValueA(block, subBlock, &found, &foundLength) == 0)
        return false;
    *value = found;
    *length = foundLength;
    return true;
}

}  // namespace vela::platform
