// Conversions of values to and from a drive: rounding, truncation and the
// 32-bit words that drive values carry.
#pragma once

#include <cmath>
#include <cstdint>

#include "vela/axis.h"

namespace vela {

// Rounding of values sent to integer parameters of M3 drives: nearest, halves away from zero.
inline double roundM3(double x) { return x < 0 ? std::ceil(x - 0.5) : std::floor(x + 0.5); }

// Drives keep positions, speeds and ramps in 32-bit registers: a value outside
// this range cannot be held, and a drive given one would move somewhere, or at a
// pace, nobody asked for.
constexpr double kLowestDriveCount = VELA_LOWEST_DRIVE_COUNT;
constexpr double kHighestDriveCount = VELA_HIGHEST_DRIVE_COUNT;
inline bool fitsDriveRange(double value) { return value >= kLowestDriveCount && value <= kHighestDriveCount; }
// A speed or ramp below half of the drive's unit is held as 0: a motion at it never ends.
constexpr double kHalfDriveUnit = 0.5;

// Truncation toward zero of a drive value into int32. A value the int32 cannot
// hold (NaN, infinite, out of range) gives 0 instead of undefined behaviour.
inline int32_t truncateToInt32(double x) {
    if (!(x > -2147483649.0 && x < 2147483648.0))
        return 0;
    return static_cast<int32_t>(x);
}

// The 32-bit word that a drive value carries (input masks, output words): not finite
// gives 0; otherwise the value truncated toward zero, reduced modulo 2^32 (its low
// 32 bits in two's complement), so -1 gives 0xFFFFFFFF and 2^32 + 5 gives 5.
inline uint32_t driveWord(double value) {
    if (!std::isfinite(value))
        return 0;
    constexpr double kWordRange = 4294967296.0;
    return static_cast<uint32_t>(static_cast<int64_t>(std::fmod(std::trunc(value), kWordRange)));
}

}  // namespace vela
