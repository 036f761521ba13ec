// Texts of the library's diagnostic log lines.
#include "diagnostics.h"

#include <cstdio>
#include <optional>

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
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        const auto byte = static_cast<unsigned char>(c);
        if (const size_t length = identity::utf8SequenceLength(text, at)) {
            result.append(text, at, length);
            at += length - 1;
        } else if (byte >= 0x20 && byte < 0x7F && c != '"') {
            result += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            result += escaped;
        }
    }
    return result + "\"";
}

std::string nameOfCode(const identity::NameCode& code) {
    if (code[0] == 0.0 && code[1] == 0.0 && code[2] == 0.0)
        return "(no name)";
    const std::optional<std::string> name = identity::nameOfCode(code);
    return name ? quoted(*name) : "(no name: the name code is not one a name makes)";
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
