// Registry keys: opened for reading and closed again at once.
#include "vela/platform.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace vela::platform {

bool registryKeyExists(Hive hive, const char* subKey) {
    if (subKey == nullptr)
        return false;
    // KEY_WOW64_32KEY: the configuration tool is a 32-bit program and writes the
    // 32-bit view; a 64-bit process must look there too.
    HKEY root = hive == Hive::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subKey, 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

uint32_t registryKeyLocation(Hive hive, const char* subKey, char* buffer, uint32_t size) {
    std::string location = hive == Hive::LocalMachine ? "HKEY_LOCAL_MACHINE\\" : "HKEY_CURRENT_USER\\";
    location += subKey != nullptr ? subKey : "";
    location += " (32-bit view)";
    if (buffer != nullptr && size > 0) {
        const size_t copied = std::min<size_t>(location.size(), size - 1);
        std::memcpy(buffer, location.data(), copied);
        buffer[copied] = '\0';
    }
    return static_cast<uint32_t>(location.size());
}

}  // namespace vela::platform
