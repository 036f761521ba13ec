// Paths on Windows: Windows paths are used as they are; the executable's path
// and the code page's double-byte characters come from the system.
#include "vela/platform.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace vela::platform {
namespace {

uint32_t copyOut(const char* text, size_t length, char* buffer, uint32_t size) {
    if (buffer != nullptr && size > 0) {
        const size_t copied = std::min<size_t>(length, size - 1);
        std::memcpy(buffer, text, copied);
        buffer[copied] = '\0';
    }
    return static_cast<uint32_t>(length);
}

}  // namespace

uint32_t mapPath(const char* windowsPath, char* buffer, uint32_t size) {
    const char* path = windowsPath != nullptr ? windowsPath : "";
    return copyOut(path, std::strlen(path), buffer, size);
}

uint32_t rootFolder(char* buffer, uint32_t size) { return copyOut("", 0, buffer, size); }

// Windows paths are used as they are: there is no root folder to be missing.
uint32_t rootFolderProblem(char* buffer, uint32_t size) { return copyOut("", 0, buffer, size); }

uint32_t executablePath(char* buffer, uint32_t size) {
    if (buffer == nullptr || size == 0)
        return 0;
    const DWORD length = GetModuleFileNameA(nullptr, buffer, size);
    // A cut path answers `size`; older systems leave it unterminated.
    if (length >= size)
        buffer[size - 1] = '\0';
    return length;
}

bool isLeadByte(uint8_t byte) { return IsDBCSLeadByte(byte) != 0; }

}  // namespace vela::platform
