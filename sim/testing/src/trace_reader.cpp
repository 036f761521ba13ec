// A small reader for the trace's JSON lines: just the JSON a trace line holds,
// strictly, so that a malformed line fails the test that reads it.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include "vela/sim.h"
#include "vela/sim_testing.h"

namespace vela::testing {
namespace {

// Recursive descent over one line: parse walks the object, field picks the reader for a key's
// value, and string, number and numbers each consume their value from at_ onwards. Any mismatch
// ends in fail, which throws, so a caller never gets a half-filled line. The parser keeps a
// reference to the text, which must outlive it.
class LineParser {
public:
    explicit LineParser(const std::string& text) : text_(text) {}

    TraceLine parse() {
        TraceLine line;
        skipSpace();
        expect('{');
        skipSpace();
        if (peek() != '}') {
            while (true) {
                skipSpace();
                // Every round needs a key, so a comma before the closing brace fails here:
                // {"op":"x",} stops at the brace because a quote is expected.
                const std::string key = string();
                skipSpace();
                expect(':');
                skipSpace();
                field(key, line.call);
                // Keys are listed as they come, so a repeated key appears twice here while the
                // call keeps its last value.
                line.keys.push_back(key);
                skipSpace();
                if (peek() == ',') {
                    ++at_;
                    continue;
                }
                break;
            }
        }
        expect('}');
        skipSpace();
        if (at_ != text_.size())
            fail("text after the object");
        return line;
    }

private:
    void field(const std::string& key, Call& call) {
        if (key == "op") {
            call.op = string();
        } else if (key == "action") {
            call.action = string();
        } else if (key == "name") {
            call.name = string();
        } else if (key == "text") {
            call.text = string();
        } else if (key == "values") {
            call.values = numbers();
        } else if (key == "t_ms") {
            call.tMs = number();
        } else if (key == "value") {
            call.value = number();
        } else if (key == "slave") {
            call.slave = static_cast<int64_t>(number());
        } else if (key == "state") {
            call.state = static_cast<int32_t>(number());
        } else if (key == "task") {
            call.task = static_cast<int32_t>(number());
        } else if (key == "mode") {
            call.mode = static_cast<int32_t>(number());
        } else if (key == "code") {
            call.code = static_cast<uint32_t>(number());
        } else if (key == "result") {
            call.result = static_cast<int64_t>(number());
        } else if (key == "phases") {
            // The motion keys count only once op has been read as "motion", so op must come before
            // them in the line. In a line of another operation, a key such as "offset" is unknown
            // and fails.
            call.phases = numbers();
        } else if (call.op == "motion" && isMotionNumber(key)) {
            call.motion[key] = number();
        } else {
            fail("unknown key " + key);
        }
    }

    static bool isMotionNumber(const std::string& key) {
        return key == "position" || key == "velocity" || key == "target" || key == "vel_max" || key == "acc" ||
               key == "dec" || key == "smooth_ms" || key == "offset" || key == "held";
    }

    std::vector<double> numbers() {
        std::vector<double> values;
        expect('[');
        skipSpace();
        if (peek() == ']') {
            ++at_;
            return values;
        }
        while (true) {
            skipSpace();
            values.push_back(number());
            skipSpace();
            if (peek() == ',') {
                ++at_;
                continue;
            }
            expect(']');
            return values;
        }
    }

    // A JSON number, or null (a value that was not finite).
    double number() {
        // Checked before the digits, since null starts with none. It becomes NaN, which compares
        // unequal even to itself, so tests need std::isnan for it.
        if (text_.compare(at_, 4, "null") == 0) {
            at_ += 4;
            return std::nan("");
        }
        const size_t start = at_;
        if (peek() == '-')
            ++at_;
        if (!isDigit(peek()))
            fail("a number expected");
        // The run is gathered loosely and strtod judges it: "1.5e3" is consumed whole and gives
        // 1500, while for "1-2" strtod stops after the 1 and the token is refused.
        while (isDigit(peek()) || peek() == '.' || peek() == 'e' || peek() == 'E' || peek() == '+' || peek() == '-')
            ++at_;
        const std::string token = text_.substr(start, at_ - start);
        char* end = nullptr;
        const double value = std::strtod(token.c_str(), &end);
        if (end != token.c_str() + token.size())
            fail("bad number " + token);
        return value;
    }

    std::string string() {
        expect('"');
        std::string out;
        while (true) {
            if (at_ >= text_.size())
                fail("unterminated string");
            const char c = text_[at_++];
            if (c == '"')
                return out;
            // The cast matters where char is signed: bytes of 0x80 and above, as in UTF-8 text,
            // would otherwise be negative and be taken for control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                fail("raw control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash at the very end of the line yields a null character here, which falls to
            // the default case and fails.
            const char escape = at_ < text_.size() ? text_[at_++] : '\0';
            switch (escape) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': appendUtf8(out, hex4()); break;
            default: fail("bad escape");
            }
        }
    }

    unsigned hex4() {
        // Checked up front so that the loop can index four characters without a test of its own.
        if (at_ + 4 > text_.size())
            fail("short \\u escape");
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            // Each digit moves the earlier ones up by four bits: 00e9 runs through 0, 0, 0xE and
            // ends as 0xE9.
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= static_cast<unsigned>(c - 'A' + 10);
            else
                fail("bad \\u escape");
        }
        return value;
    }

    // Encodes a value of up to four hex digits in one to three bytes: 0x41 stays one byte, 0xE9
    // becomes C3 A9, and 0x20AC becomes E2 82 AC.
    static void appendUtf8(std::string& out, unsigned codePoint) {
        if (codePoint < 0x80) {
            out += static_cast<char>(codePoint);
        } else if (codePoint < 0x800) {
            out += static_cast<char>(0xC0 | (codePoint >> 6));
            out += static_cast<char>(0x80 | (codePoint & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (codePoint >> 12));
            out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (codePoint & 0x3F));
        }
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    // The null character stands for the end of the text. It matches nothing the parser looks for,
    // so loops stop and expect fails there without bounds checks of their own.
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    void skipSpace() {
        while (peek() == ' ' || peek() == '\t')
            ++at_;
    }
    void expect(char c) {
        if (peek() != c)
            fail(std::string("'") + c + "' expected");
        ++at_;
    }
    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error("trace line: " + what + " at " + std::to_string(at_) + ": " + text_);
    }

    const std::string& text_;
    // Index of the next unread character. It moves only past characters that exist, so it never
    // exceeds the text's size, which the compare and substr calls in number() rely on.
    size_t at_ = 0;
};

}  // namespace

TraceLine parseTraceLine(const std::string& line) { return LineParser(line).parse(); }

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
