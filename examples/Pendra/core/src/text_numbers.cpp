// Typed text to numbers and back, as the C library's atof, atoi and "%0.3f"
// would do in the "C" locale. A front may switch the process locale (Qt does),
// so the C library's own functions are not used.
#include "pendra/text_numbers.h"

#include <array>
#include <charconv>
#include <limits>
#include <system_error>

namespace pendra {
namespace {

constexpr std::string_view kBlanks = " \t\n\v\f\r";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

size_t countDigits(std::string_view text, size_t from) {
    size_t end = from;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    return end - from;
}

// Decimal exponent of the leading digit of a number text that from_chars found
// out of range, so it can be told whether it was too large or too small.
long leadingDecimalExponent(std::string_view digitsWithPoint, long writtenExponent) {
    const size_t point = digitsWithPoint.find('.');
    const size_t integerDigits = point == std::string_view::npos ? digitsWithPoint.size() : point;
    // Power of ten of the digit being looked at.
    long position = static_cast<long>(integerDigits) - 1;
    for (const char c : digitsWithPoint) {
        if (c == '.')
            continue;
        if (c != '0')
            return position + writtenExponent;
        --position;
    }
    return std::numeric_limits<long>::min();
}

}  // namespace

double textToDouble(std::string_view text) {
    size_t i = text.find_first_not_of(kBlanks);
    if (i == std::string_view::npos)
        return 0.0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    const size_t start = i;
    const size_t integerDigits = countDigits(text, i);
    i += integerDigits;
    size_t fractionDigits = 0;
    if (i < text.size() && text[i] == '.') {
        fractionDigits = countDigits(text, i + 1);
        if (integerDigits + fractionDigits > 0)
            i += 1 + fractionDigits;
    }
    if (integerDigits + fractionDigits == 0)
        return 0.0;
    const size_t mantissaEnd = i;
    // An exponent counts only with at least one digit; "1e" and "1e+" stop before the 'e'.
    long writtenExponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        bool negativeExponent = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            negativeExponent = text[j] == '-';
            ++j;
        }
        const size_t exponentDigits = countDigits(text, j);
        if (exponentDigits > 0) {
            for (size_t k = j; k < j + exponentDigits && writtenExponent < 1000000; ++k)
                writtenExponent = writtenExponent * 10 + (text[k] - '0');
            if (negativeExponent)
                writtenExponent = -writtenExponent;
            i = j + exponentDigits;
        }
    }
    const std::string_view number = text.substr(start, i - start);
    double value = 0.0;
    const auto [end, error] =
        std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        const long exponent = leadingDecimalExponent(text.substr(start, mantissaEnd - start), writtenExponent);
        value = exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (error != std::errc{}) {
        value = 0.0;
    }
    return negative ? -value : value;
}

int32_t textToInt(std::string_view text) {
    size_t i = text.find_first_not_of(kBlanks);
    if (i == std::string_view::npos)
        return 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t magnitude = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > kLimit)
            magnitude = kLimit;
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

std::string formatFixed3(double value) {
    // Enough for the largest double written out in full with three decimals.
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 3);
    return std::string(buffer.data(), result.ptr);
}

}  // namespace pendra
