// A drive value as the 32-bit word a drive holds: the one conversion of the
// simulator, for word reads, input masks and the output word.
#pragma once

#include <cmath>
#include <cstdint>

namespace vela::sim {

// Not finite: 0. Otherwise the value truncated toward zero, reduced modulo 2^32:
// its low 32 bits, two's complement (-1 gives 0xFFFFFFFF, 2^32 + 5 gives 5), for
// every size of value.
inline uint32_t driveWord(double value) {
    if (!std::isfinite(value))
        return 0;
    // fmod is exact, and its result lies within ±2^32, so it fits the 64-bit integer.
    return static_cast<uint32_t>(static_cast<int64_t>(std::fmod(std::trunc(value), 4294967296.0)));
}

}  // namespace vela::sim
