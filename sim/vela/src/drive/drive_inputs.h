// Input functions of the K5-family drives. The drive names the digital input
// that carries a function (enable, clear error) by a state id, 80 + the input's
// bit; "in_xor" inverts inputs bit by bit. The simulated inputs are not wired,
// so a function is active exactly when its input's inversion bit is set.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "drive/drive_word.h"
#include "drive/slave.h"

namespace vela::sim {

inline constexpr std::string_view kInputInversion = "in_xor";
inline constexpr std::string_view kEnableInputId = "X_StIdenext";
inline constexpr std::string_view kClearErrorInputId = "X_StIdClrErr";

// The inversion bit of an input function's state id; nothing below 80 (no input carries it).
inline std::optional<uint32_t> inputBit(double stateId) {
    if (!std::isfinite(stateId) || !(stateId >= 80.0))
        return std::nullopt;
    return static_cast<uint32_t>(std::fmod(std::trunc(stateId - 80.0), 32.0));
}

// Whether the inversion bit of the input carrying `function` is set; false when no input carries it.
inline bool inversionBitSet(const Slave& slave, std::string_view function) {
    const std::optional<uint32_t> bit = inputBit(slave.var(function));
    return bit && (driveWord(slave.var(kInputInversion)) >> *bit & 1u) != 0;
}

}  // namespace vela::sim
