// The drive functions the simulated drives know, and how long each runs in its
// task slot (docs/drive-behaviour.md). Behaviours that act on a function do so
// in DriveBehaviour::functionStarted and stop in functionKilled.
#pragma once

#include <array>
#include <limits>
#include <string_view>

#include "drive/drive_timing.h"

namespace vela::sim {

struct DriveFunction {
    std::string_view name;
    double runTimeMs;  // infinite: runs until killed
};

inline constexpr double kUntilKilled = std::numeric_limits<double>::infinity();

inline constexpr std::array<DriveFunction, 6> kDriveFunctions{{
    {"X_init_exec", kHomingTimeMs},  // homing
    {"Write_PosTrigArray", 20.0},    // stores one entry of the position-trigger table
    {"Write_PosTrigState", 20.0},    // stores one entry of the trigger state table
    {"User_Short", 100.0},           // user functions: do nothing for a while
    {"User_Long", 10000.0},
    {"User_Loop", kUntilKilled},
}};

inline const DriveFunction* findDriveFunction(std::string_view name) {
    for (const DriveFunction& function : kDriveFunctions)
        if (function.name == name)
            return &function;
    return nullptr;
}

}  // namespace vela::sim
