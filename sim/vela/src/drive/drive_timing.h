// How long the simulated drives take for what they do (docs/drive-behaviour.md).
#pragma once

namespace vela::sim {

// From the enable (input inversion bit, or "X_en" on M3) to the servo-ready states.
inline constexpr double kServoReadyDelayMs = 100.0;
// Homing, from its start to "X_homed" (also the run time of "X_init_exec").
inline constexpr double kHomingTimeMs = 1500.0;
// Writing the parameters to flash: "comclrpage" does not answer meanwhile.
inline constexpr double kFlashSaveMs = 400.0;
// A reset drive restarts and answers nothing meanwhile.
inline constexpr double kRestartMs = 1000.0;

// The order written to "comclrpage" that makes a drive copy its parameters to flash.
inline constexpr double kSaveToFlashOrder = 23205.0;

}  // namespace vela::sim
