// The trace's JSON lines, read with nlohmann-json: just the fields a trace line
// holds, strictly, so that a malformed line fails the test that reads it.
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "vela/sim.h"
#include "vela/sim_testing.h"

namespace vela::testing {
namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void fail(const std::string& what, const std::string& line) {
    throw std::runtime_error("trace line: " + what + ": " + line);
}

class LineReader {
public:
    explicit LineReader(const std::string& line) : line_(line) {}

    TraceLine read() const {
        Json object;
        try {
            object = Json::parse(line_);
        } catch (const Json::exception& error) {
            fail(error.what(), line_);
        }
        if (!object.is_object())
            fail("not an object", line_);
        TraceLine line;
        // In the line's order: a motion line's numbers are known by its op, which comes first.
        for (const auto& [key, value] : object.items()) {
            field(key, value, line.call);
            line.keys.push_back(key);
        }
        return line;
    }

private:
    void field(const std::string& key, const Json& value, Call& call) const {
        if (key == "op") {
            call.op = string(key, value);
        } else if (key == "action") {
            call.action = string(key, value);
        } else if (key == "name") {
            call.name = string(key, value);
        } else if (key == "text") {
            call.text = string(key, value);
        } else if (key == "values") {
            call.values = numbers(key, value);
        } else if (key == "t_ms") {
            call.tMs = number(key, value);
        } else if (key == "value") {
            call.value = number(key, value);
        } else if (key == "slave") {
            call.slave = static_cast<int64_t>(number(key, value));
        } else if (key == "state") {
            call.state = static_cast<int32_t>(number(key, value));
        } else if (key == "task") {
            call.task = static_cast<int32_t>(number(key, value));
        } else if (key == "mode") {
            call.mode = static_cast<int32_t>(number(key, value));
        } else if (key == "code") {
            call.code = static_cast<uint32_t>(number(key, value));
        } else if (key == "result") {
            call.result = static_cast<int64_t>(number(key, value));
        } else if (key == "phases") {
            call.phases = numbers(key, value);
        } else if (call.op == "motion" && isMotionNumber(key)) {
            call.motion[key] = number(key, value);
        } else {
            fail("unknown key " + key, line_);
        }
    }

    static bool isMotionNumber(const std::string& key) {
        return key == "position" || key == "velocity" || key == "target" || key == "vel_max" || key == "acc" ||
               key == "dec" || key == "smooth_ms" || key == "offset" || key == "held";
    }

    std::string string(const std::string& key, const Json& value) const {
        if (!value.is_string())
            fail(key + ": a string expected", line_);
        return value.get<std::string>();
    }

    // A number, or null (a value that was not finite).
    double number(const std::string& key, const Json& value) const {
        if (value.is_null())
            return std::nan("");
        if (!value.is_number())
            fail(key + ": a number expected", line_);
        return value.get<double>();
    }

    std::vector<double> numbers(const std::string& key, const Json& value) const {
        if (!value.is_array())
            fail(key + ": an array expected", line_);
        std::vector<double> values;
        for (const Json& element : value)
            values.push_back(number(key, element));
        return values;
    }

    const std::string& line_;
};

}  // namespace

TraceLine parseTraceLine(const std::string& line) { return LineReader(line).read(); }

std::vector<TraceLine> readTrace(const std::string& path) {
    // Flushed first so that lines the simulator still holds back are in the file before it is
    // read.
    velasim_flush_trace();
    std::vector<TraceLine> lines;
    std::ifstream in(path);
    std::string line;
    // An absent file fails the first getline and gives an empty list. An empty line within the
    // file is not skipped: it throws, as the opening brace is missing.
    while (std::getline(in, line))
        lines.push_back(parseTraceLine(line));
    return lines;
}

}  // namespace vela::testing
