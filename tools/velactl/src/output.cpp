#include "output.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "model_identity.h"
#include "vela/axis_results.h"

namespace velactl {
namespace {

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        const auto byte = static_cast<unsigned char>(c);
        // The escapes below are reached only when this gives 0, so it has to do so for plain
        // ASCII, quotes and control characters included.
        if (const size_t length = vela::identity::utf8SequenceLength(text, at)) {
            // Names such as "Été" are UTF-8: a JSON line carries them as they are.
            out.append(text, at, length);
            // The loop's own ++at takes the last step: a two-byte character at 3 moves at to 4
            // here and then to 5.
            at += length - 1;
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else if (byte >= 0x80) {
            // Any other byte is 8-bit code-page text (drive texts); a JSON line must stay valid UTF-8.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

std::string formatNumber(double value) {
    if (!std::isfinite(value))
        return "null";
    char buffer[32];
    // to_chars writes no terminating NUL, so the string is built from the end pointer.
    const auto converted = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, converted.ptr);
}

std::string displayNumber(double value) {
    if (!std::isfinite(value))
        return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
    char buffer[40];
    // Negative zero equals 0.0 and is replaced, so it prints as "0" and not "-0".
    std::snprintf(buffer, sizeof buffer, "%.15g", value == 0.0 ? 0.0 : value);
    return buffer;
}

Record& Record::add(const std::string& key, const std::string& value) {
    fields_.emplace_back(key, jsonString(value));
    return *this;
}
// Without this overload a string literal would convert to bool and be stored as true.
Record& Record::add(const std::string& key, const char* value) { return add(key, std::string(value)); }
Record& Record::add(const std::string& key, double value) {
    fields_.emplace_back(key, formatNumber(value));
    return *this;
}
Record& Record::add(const std::string& key, int64_t value) {
    fields_.emplace_back(key, std::to_string(value));
    return *this;
}
Record& Record::add(const std::string& key, bool value) {
    fields_.emplace_back(key, value ? "true" : "false");
    return *this;
}
Record& Record::add(const std::string& key, const std::vector<double>& values) {
    std::string list = "[";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            list += ',';
        // A value that is not finite becomes null and keeps its place: 1, NaN, 2.5 gives
        // [1,null,2.5].
        list += formatNumber(values[i]);
    }
    fields_.emplace_back(key, list + "]");
    return *this;
}
Record& Record::addNull(const std::string& key) {
    fields_.emplace_back(key, "null");
    return *this;
}

std::string Record::json() const {
    std::string out = "{";
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (i > 0)
            out += ',';
        // Only the key is escaped here; escaping the stored value again would turn numbers and
        // lists into strings.
        out += jsonString(fields_[i].first);
        out += ':';
        out += fields_[i].second;
    }
    return out + "}";
}

void Output::result(const Record& record, const std::function<void()>& printText) const {
    if (json_)
        std::printf("%s\n", record.json().c_str());
    else
        printText();
    // Lets a program reading from a pipe see each result at once.
    std::fflush(stdout);
}

Record Output::withLine(Record record) const {
    if (line_ > 0)
        record.add("line", int64_t{line_});
    return record;
}

std::string Output::linePrefix() const {
    return line_ > 0 ? script_ + ":" + std::to_string(line_) + ": " : std::string();
}

void Output::failure(const std::string& what, Record record, int32_t code, const std::string& cause) const {
    if (json_) {
        record = withLine(record);
        record.add("result", code).add("name", vela_result_name(code)).add("text", vela_result_text(code));
        if (!cause.empty())
            record.add("cause", cause);
        std::printf("%s\n", record.json().c_str());
        std::fflush(stdout);
        return;
    }
    std::fprintf(stderr, "velactl: %s%s: %s (%d): %s%s%s\n", linePrefix().c_str(), what.c_str(), vela_result_name(code),
                 static_cast<int>(code), vela_result_text(code), cause.empty() ? "" : ": ", cause.c_str());
}

void Output::error(const std::string& message, Record record) const {
    if (json_) {
        record = withLine(record);
        record.add("error", message);
        std::printf("%s\n", record.json().c_str());
        std::fflush(stdout);
        return;
    }
    std::fprintf(stderr, "velactl: %s%s\n", linePrefix().c_str(), message.c_str());
}

}  // namespace velactl
