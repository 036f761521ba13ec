#include "view/view_token.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

namespace vela::sim {
namespace {

constexpr size_t kTokenLength = 32;  // hex digits

std::string freshToken() {
    std::random_device random;
    static const char digits[] = "0123456789abcdef";
    std::string token;
    while (token.size() < kTokenLength) {
        const uint32_t bits = random();
        for (int shift = 0; shift < 32 && token.size() < kTokenLength; shift += 4)
            token += digits[(bits >> shift) & 0xFu];
    }
    return token;
}

bool wellFormed(const std::string& token) {
    return token.size() == kTokenLength && token.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The per-user folder for run-time files: XDG_RUNTIME_DIR on Linux, the local
// application data on Windows, else the user's cache folder.
std::filesystem::path tokenFile() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] != '\0')
        return std::filesystem::path(runtime) / "vela-view-token";
    if (const char* local = std::getenv("LOCALAPPDATA"); local != nullptr && local[0] != '\0')
        return std::filesystem::path(local) / "vela" / "view-token";
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        return std::filesystem::path(home) / ".cache" / "vela" / "view-token";
    return {};
}

}  // namespace

std::string viewToken() {
    const std::filesystem::path file = tokenFile();
    if (file.empty())
        return freshToken();
    std::string token;
    if (std::ifstream in(file); in && std::getline(in, token) && wellFormed(token))
        return token;
    token = freshToken();
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    // Made empty and closed to its owner before the token goes in.
    std::ofstream(file, std::ios::trunc).close();
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, error);
    if (!error)
        std::ofstream(file, std::ios::trunc) << token << '\n';
    return token;
}

}  // namespace vela::sim
