// Texts of the library's diagnostic log lines.
#include "diagnostics.h"

#include <cstdio>
#include <iterator>

#include "vela/axis_results.h"

namespace vela {
namespace {

// Reads a platform text: the first call gives the length, the second the text.
template <typename Fill>
std::string platformText(Fill fill) {
    std::string text(fill(nullptr, 0) + 1, '\0');
    text.resize(fill(text.data(), static_cast<uint32_t>(text.size())));
    return text;
}

}  // namespace

std::string connectFailureLine(int32_t code, const std::string& cause) {
    return "connect failed with " + decimal(code) + " (" + vela_result_name(code) + "): " + cause;
}

std::string quoted(const std::string& text) {
    std::string result = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '"') {
            result += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            result += escaped;
        }
    }
    return result + "\"";
}

std::string nameOfCode(const std::array<double, 3>& code) {
    if (code[0] == 0.0 && code[1] == 0.0 && code[2] == 0.0)
        return "(no name)";
    // Each piece is its four bytes read as a little-endian integer (the bytes taken
    // as signed, so a piece may be negative); the name ends at its first zero byte.
    std::string name;
    for (const double piece : code) {
        // A value no name makes (not finite, too large) shows as no characters.
        const bool fits = piece > -4294967296.0 && piece < 4294967296.0;
        const auto bits = fits ? static_cast<uint32_t>(static_cast<int64_t>(piece)) : 0u;
        for (int place = 0; place < 4; ++place) {
            const char c = static_cast<char>((bits >> (8 * place)) & 0xFF);
            if (c == '\0')
                return quoted(name);
            name += c;
        }
    }
    return quoted(name);
}

std::string slaveNameList(const std::vector<std::array<double, 3>>& names) {
    std::string list;
    for (size_t position = 0; position < names.size(); ++position) {
        if (position > 0)
            list += ", ";
        list += decimal(position) + " " + nameOfCode(names[position]);
    }
    return list;
}

std::string decimal(int64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    return text;
}

std::string numberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

std::string modelName(int32_t model) {
    static const char* const kNames[] = {"K5", "K6", "K5R", "RUNE", "M3"};
    if (model >= 0 && model < static_cast<int32_t>(std::size(kNames)))
        return kNames[model];
    return "model " + decimal(model);
}

std::string withMappedPath(const std::string& windowsPath) {
    const std::string mapped =
        platformText([&](char* buffer, uint32_t size) { return platform::mapPath(windowsPath.c_str(), buffer, size); });
    return mapped == windowsPath ? windowsPath : windowsPath + " (" + mapped + ")";
}

std::string registryKeyPlace(platform::Hive hive, const char* key) {
    return platformText(
        [&](char* buffer, uint32_t size) { return platform::registryKeyLocation(hive, key, buffer, size); });
}

std::string rootFolderProblem() {
    return platformText([](char* buffer, uint32_t size) { return platform::rootFolderProblem(buffer, size); });
}

}  // namespace vela
