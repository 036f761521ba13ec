#include "view/view_token.h"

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

std::string viewToken(std::string& notice) {
    const std::filesystem::path file = viewTokenFile();
    if (file.empty())
        return freshToken();
    const TokenFileRead read = readOwnerOnly(file);
    if (!read.refusal.empty()) {
        notice = "the token file " + file.string() + " " + read.refusal +
                 ": it is left as it is, and the view's token lasts this run only";
        return freshToken();
    }
    const std::string kept = read.text.substr(0, read.text.find('\n'));
    if (read.found && wellFormed(kept))
        return kept;
    const std::string token = freshToken();
    std::string failure;
    if (!createOwnerOnly(file, token + "\n", read.found, failure))
        notice = "the token file " + file.string() + " cannot be made (" + failure +
                 "): the view's token lasts this run only";
    return token;
}

}  // namespace vela::sim
