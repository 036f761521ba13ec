// What a careful user checks after a command that waits: whether the drive is in
// fault or alarm (and which, with its text), whether a hardware or software limit stopped it,
// whether the servo is still on, and where the axis stands against its target.
#pragma once

#include <optional>
#include <string>

#include "session.h"

namespace velactl {

// The drive's fault or alarm with its text ("alarm AL024 (overload)"), or nothing
// when the drive reports none. A failed read is named as such.
std::optional<std::string> driveFault(const AxisSetup& setup);

// Why the axis cannot be trusted to have done what was asked: a fault or alarm, a
// hardware limit, the servo off, or (with a target) a position outside the
// in-position width. Nothing when all is well.
std::optional<std::string> whyNotDone(const AxisSetup& setup, const std::optional<double>& target);

// Why a move to target cannot start: the target lies outside the enabled software
// limits (named with their value). Nothing when they are off or the model has none.
std::optional<std::string> beyondSoftwareLimits(const AxisSetup& setup, double target);

// Why a move cannot start: the servo is off, or its state cannot be read.
std::optional<std::string> whyNotReady(const AxisSetup& setup);

}  // namespace velactl
