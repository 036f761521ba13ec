// The console's typed-text conversions, as atof, atoi and "%0.3f" in the "C" locale.
#include <gtest/gtest.h>

#include <limits>

#include "pendra/text_numbers.h"

namespace pendra {
namespace {

// The values are compared without tolerance, which works because each finite expected value is
// exact in binary.
struct DoubleCase {
    const char* text;
    double expected;
};

TEST(ConsoleNumbers, TextToDoubleReadsTheLeadingNumber) {
    // Leading white space and one sign are accepted, then the longest valid number counts and the
    // rest is ignored. An exponent needs digits, so "1e+" gives 1 but "2.5E-1x" gives 0.25.
    // Hexadecimal, "inf" and "nan" are not read as such. Overflow gives a signed infinity,
    // underflow zero.
    const DoubleCase cases[] = {
        {"10", 10.0},
        {"", 0.0},
        {"12abc", 12.0},
        {"  -3.25", -3.25},
        {"+7", 7.0},
        {"1e3", 1000.0},
        {"2.5E-1x", 0.25},
        {".5", 0.5},
        {"5.", 5.0},
        {".", 0.0},
        {"abc", 0.0},
        {"1e", 1.0},
        {"1e+", 1.0},
        {"-", 0.0},
        {"\t\n 42 7", 42.0},
        {"1,5", 1.0},
        {"0x10", 0.0},
        {"inf", 0.0},
        {"nan", 0.0},
        {"- 5", 0.0},
        {"1e999", std::numeric_limits<double>::infinity()},
        {"-1e999", -std::numeric_limits<double>::infinity()},
        {"1e-999", 0.0},
        {"100", 100.0},
    };
    for (const DoubleCase& c : cases)
        EXPECT_EQ(textToDouble(c.text), c.expected) << '"' << c.text << '"';
}

struct IntCase {
    const char* text;
    int32_t expected;
};

TEST(ConsoleNumbers, TextToIntReadsTheLeadingDigits) {
    // Reading stops at the first character that is not a digit, so "12.7" is cut to 12 and "1e3"
    // gives 1. Values out of range stop at the nearest limit instead of wrapping.
    const IntCase cases[] = {
        {"12.7", 12},
        {"2.5", 2},
        {"", 0},
        {" -40ms", -40},
        {"+8", 8},
        {"abc", 0},
        {"1e3", 1},
        {"- 3", 0},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"99999999999999999999", INT32_MAX},
        {"-99999999999999999999", INT32_MIN},
    };
    for (const IntCase& c : cases)
        EXPECT_EQ(textToInt(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ConsoleNumbers, FormatFixed3HasThreeDecimalsAndSign) {
    EXPECT_EQ(formatFixed3(-1.5), "-1.500");
    EXPECT_EQ(formatFixed3(0.0), "0.000");
    EXPECT_EQ(formatFixed3(10.0), "10.000");
    // The double nearest to 2.0005 lies slightly above it, so this is not a tie and rounds up.
    EXPECT_EQ(formatFixed3(2.0005), "2.001");
    EXPECT_EQ(formatFixed3(1e9), "1000000000.000");
}

}  // namespace
}  // namespace pendra
