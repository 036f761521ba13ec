#include <cstdlib>
#include <fstream>
#include <system_error>

#include "view/view_platform.h"

namespace vela::sim {

// The per-user folder for run-time files, else the user's cache folder.
std::filesystem::path viewTokenFile() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] != '\0')
        return std::filesystem::path(runtime) / "vela-view-token";
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        return std::filesystem::path(home) / ".cache" / "vela" / "view-token";
    return {};
}

void storeOwnerOnly(const std::filesystem::path& file, const std::string& token) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    // Made empty and closed to its owner before the token goes in.
    std::ofstream(file, std::ios::trunc).close();
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, error);
    if (!error)
        std::ofstream(file, std::ios::trunc) << token << '\n';
}

// POSIX sockets need no start.
ViewSockets::ViewSockets() = default;
ViewSockets::~ViewSockets() = default;

}  // namespace vela::sim
