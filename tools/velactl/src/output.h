// What velactl prints: plain text for people and for grep, or one JSON object
// per result for scripts (--json). Failures name the result code.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velactl {

// One result as key-value pairs, in the order they were added.
class Record {
public:
    Record& add(const std::string& key, const std::string& value);
    Record& add(const std::string& key, const char* value);
    Record& add(const std::string& key, double value);
    Record& add(const std::string& key, int64_t value);
    Record& add(const std::string& key, int32_t value) { return add(key, static_cast<int64_t>(value)); }
    Record& add(const std::string& key, bool value);
    Record& add(const std::string& key, const std::vector<double>& values);
    Record& addNull(const std::string& key);
    std::string json() const;

private:
    std::vector<std::pair<std::string, std::string>> fields_;  // key, JSON text of the value
};

// The shortest text that reads back as the same number (for JSON).
std::string formatNumber(double value);
// A number for people: 15 significant digits, so 3599.9999999999995 shows as 3600.
std::string displayNumber(double value);

class Output {
public:
    explicit Output(bool json) : json_(json) {}
    bool json() const { return json_; }
    // Script lines name their script and line in every failure ("stdin:3: ";
    // line 0: not in a script).
    void setLine(const std::string& script, int line) {
        script_ = script;
        line_ = line;
    }

    // Prints a result: the record as JSON, or what printText prints.
    void result(const Record& record, const std::function<void()>& printText) const;
    // Prints a failed call: "velactl: what: VELA_ERR_NOT_HOMED (31): The axis is not homed",
    // or the record with "result", "name" and "text" added.
    // A cause (what the library's log says of a failed connect) follows the text.
    void failure(const std::string& what, Record record, int32_t code, const std::string& cause = {}) const;
    // Prints a failure that has no result code.
    void error(const std::string& message, Record record) const;

private:
    Record withLine(Record record) const;
    std::string linePrefix() const;

    bool json_;
    std::string script_;
    int line_ = 0;
};

}  // namespace velactl
