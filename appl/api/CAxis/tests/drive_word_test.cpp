// The one conversion of a drive value into a 32-bit word (input masks, output words).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "drive_values.h"

namespace {

struct WordCase {
    const char* label;
    double value;
    uint32_t word;
};

constexpr double kTwo31 = 2147483648.0;
constexpr double kTwo32 = 4294967296.0;
constexpr double kTwo63 = 9223372036854775808.0;

TEST(DriveWord, TruncatesTowardZeroAndKeepsTheLow32Bits) {
    const WordCase cases[] = {
        {"zero", 0.0, 0},
        {"fraction", 1.9, 1},
        {"negative fraction", -1.9, 0xFFFFFFFF},
        {"minus one", -1.0, 0xFFFFFFFF},
        {"2^31", kTwo31, 0x80000000},
        {"-2^31", -kTwo31, 0x80000000},
        {"2^32 - 1", kTwo32 - 1, 0xFFFFFFFF},
        {"2^32", kTwo32, 0},
        {"-2^32", -kTwo32, 0},
        {"2^32 + 5", kTwo32 + 5, 5},
        {"-(2^32 + 5)", -(kTwo32 + 5), 0xFFFFFFFB},
        // Beyond the range of a 64-bit integer the low bits still count.
        {"2^63 + 2^11", kTwo63 + 2048, 0x800},
        {"-(2^63 + 2^11)", -(kTwo63 + 2048), 0xFFFFF800},
        {"1e19", 1e19, 0x89E80000},
        {"-1e19", -1e19, 0x76180000},
        {"1e300", 1e300, 0},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), 0},
        {"infinity", std::numeric_limits<double>::infinity(), 0},
        {"minus infinity", -std::numeric_limits<double>::infinity(), 0},
    };
    for (const WordCase& c : cases)
        EXPECT_EQ(vela::driveWord(c.value), c.word) << c.label;
}

}  // namespace
