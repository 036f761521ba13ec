/*
 * Yields the live view's token by reading the stored line back and, when that is absent or
 * malformed, drawing a new one and handing it to storeOwnerOnly.
 */
#include "view/view_token.h"

#include <fstream>
#include <random>

#include "view/view_platform.h"

namespace vela::sim {
namespace {

constexpr size_t kTokenLength = 32;  // hex digits

std::string freshToken() {
    std::random_device random;
    static const char digits[] = "0123456789abcdef";
    std::string token;
    while (token.size() < kTokenLength) {
        // One 32-bit draw gives eight hex digits, lowest four bits first, so four draws fill the
        // 32 characters.
        const uint32_t bits = random();
        for (int shift = 0; shift < 32 && token.size() < kTokenLength; shift += 4)
            token += digits[(bits >> shift) & 0xFu];
    }
    return token;
}

bool wellFormed(const std::string& token) {
    return token.size() == kTokenLength && token.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

std::string viewToken() {
    const std::filesystem::path file = viewTokenFile();
    if (file.empty())
        return freshToken();
    std::string token;
    if (std::ifstream in(file); in && std::getline(in, token) && wellFormed(token))
        return token;
    token = freshToken();
    storeOwnerOnly(file, token);
    return token;
}

}  // namespace vela::sim
