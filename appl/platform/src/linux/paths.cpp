// Windows paths, registry keys and the executable path on Linux.
//
// Absolute Windows paths and registry keys live under one root folder:
// "C:\ARVEN\dce" is $VELA_ROOT/C/ARVEN/dce, and the key "software\korel" of
// HKLM exists when the folder $VELA_ROOT/registry/HKLM/software/korel does.
// Without VELA_ROOT the default root of the installation or the build tree is used.
#include "vela/platform.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vela::platform {
namespace {

uint32_t copyOut(const std::string& text, char* buffer, uint32_t size) {
    if (buffer != nullptr && size > 0) {
        const size_t length = std::min<size_t>(text.size(), size - 1);
        std::memcpy(buffer, text.data(), length);
        buffer[length] = '\0';
    }
    return static_cast<uint32_t>(text.size());
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The default root, found from the folder holding this library. The paths from
// that folder to the root come from the build: where an installation puts it
// (lib/ or lib/<triplet>/ to share/vela/root) and where the build tree has it.
// When neither exists the installed one is named, so a failed connect points
// at the folder that is missing.
std::string defaultRoot() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&defaultRoot), &info) == 0 || info.dli_fname == nullptr)
        return "";
    std::string library = info.dli_fname;
    const size_t slash = library.rfind('/');
    const std::string libDir = slash == std::string::npos ? "." : library.substr(0, slash);
    const std::string installed = libDir + "/" VELA_INSTALLED_ROOT_FROM_LIBDIR;
    if (isFolder(installed))
        return installed;
    const std::string built = libDir + "/" VELA_BUILD_ROOT_FROM_LIBDIR;
    return isFolder(built) ? built : installed;
}

std::string currentRoot() {
    const char* root = std::getenv("VELA_ROOT");
    if (root != nullptr && root[0] != '\0')
        return root;
    return defaultRoot();
}

std::string withSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string registryKeyFolder(Hive hive, const std::string& subKey) {
    const char* hiveFolder = hive == Hive::LocalMachine ? "HKLM" : "HKCU";
    return currentRoot() + "/registry/" + hiveFolder + "/" + withSlashes(subKey);
}

}  // namespace

uint32_t rootFolder(char* buffer, uint32_t size) { return copyOut(currentRoot(), buffer, size); }

uint32_t mapPath(const char* windowsPath, char* buffer, uint32_t size) {
    const std::string path = windowsPath != nullptr ? windowsPath : "";
    const bool hasDrive = path.size() >= 2 && path[1] == ':' &&
                          ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    if (!hasDrive)
        return copyOut(withSlashes(path), buffer, size);
    std::string rest = withSlashes(path.substr(2));
    if (rest.empty() || rest[0] != '/')
        rest.insert(rest.begin(), '/');
    const char drive = static_cast<char>(path[0] >= 'a' ? path[0] - 'a' + 'A' : path[0]);
    return copyOut(currentRoot() + "/" + drive + rest, buffer, size);
}

bool registryKeyExists(Hive hive, const char* subKey) {
    if (subKey == nullptr)
        return false;
    return isFolder(registryKeyFolder(hive, subKey));
}

uint32_t registryKeyLocation(Hive hive, const char* subKey, char* buffer, uint32_t size) {
    return copyOut(registryKeyFolder(hive, subKey != nullptr ? subKey : ""), buffer, size);
}

uint32_t rootFolderProblem(char* buffer, uint32_t size) {
    const char* setting = std::getenv("VELA_ROOT");
    const bool fromSetting = setting != nullptr && setting[0] != '\0';
    const std::string root = currentRoot();
    if (isFolder(root))
        return copyOut("", buffer, size);
    if (fromSetting)
        return copyOut("the VELA_ROOT folder " + root + " does not exist", buffer, size);
    return copyOut("VELA_ROOT is unset and the default root " + root + " does not exist", buffer, size);
}

uint32_t executablePath(char* buffer, uint32_t size) {
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) {
        copyOut("", buffer, size);
        return 0;
    }
    path.resize(static_cast<size_t>(length));
    // Windows form, so callers split it at backslashes as they would on Windows.
    std::replace(path.begin(), path.end(), '/', '\\');
    copyOut(path, buffer, size);
    // Like GetModuleFileNameA: a path cut to fit answers `size`, so callers can tell it from one that fits.
    return path.size() < size ? static_cast<uint32_t>(path.size()) : size;
}

}  // namespace vela::platform
