// Command sets: how a family of drives is commanded. Each model row holds one,
// and the operations call it where the families differ, so no operation tests
// the model.
//
// The K5 family (K5, K6, K5R, RUNE) switches the servo and clears errors through
// input functions, homes by a drive function and takes counts; M3 has an enable
// variable and a home command, and keeps its parameters in its own units (speed
// unit, ramp times, quarter milliseconds) rounded to whole numbers.
#pragma once

#include <cstdint>

#include "bus_link.h"

namespace vela {

class CAxis;

class CommandSet {
public:
    CommandSet() = default;
    CommandSet(const CommandSet&) = delete;
    CommandSet& operator=(const CommandSet&) = delete;

    // Servo, homing and clearing an error: a result code each.
    virtual int32_t servoOn(const CAxis& axis, const SlaveLink& link) const = 0;
    virtual int32_t servoOff(const CAxis& axis, const SlaveLink& link) const = 0;
    virtual int32_t startHome(const CAxis& axis, const SlaveLink& link) const = 0;
    virtual int32_t clearError(const SlaveLink& link) const = 0;

    // At connect: the unit factors of the record, then its parameters read back.
    virtual int32_t setUpUnits(CAxis& axis, const SlaveLink& link) const = 0;
    virtual void loadMotionParams(CAxis& axis, const SlaveLink& link) const = 0;

    // Drive values of the record's user units: a velocity; an acceleration-like
    // rate for moving at `velocity`; a position, distance or width in counts; a
    // smoothing time in ms. And the user velocity of the drive's feedback velocity.
    virtual double velocityValue(const CAxis& axis, double velocity) const = 0;
    virtual double rateValue(const CAxis& axis, double velocity, double rate) const = 0;
    virtual double countsValue(double counts) const = 0;
    virtual double smoothingValue(double milliseconds) const = 0;
    virtual double userVelocity(const CAxis& axis, double driveVelocity) const = 0;

    // A jog: `magnitude` and `jogVelocity` are the speed in counts, unsigned and
    // signed; `speed` the caller's.
    virtual int32_t jog(const SlaveLink& link, double speed, double magnitude, double jogVelocity) const = 0;

    // Capabilities.
    // The drive holds ramps relative to the velocity: a new velocity rewrites them.
    virtual bool rampsFollowVelocity() const = 0;
    // Software limits (their positions, switch and flags).
    virtual bool softwareLimits() const = 0;
    // A drive-ready state besides the servo-ready one.
    virtual bool driveReadyState() const = 0;

protected:
    ~CommandSet() = default;
};

const CommandSet& k5FamilyCommands();
const CommandSet& m3Commands();

// The unit set-ups and parameter read-backs of the two sets (units.cpp).
int32_t setUpUnitsK5Family(CAxis& axis, const SlaveLink& link);
int32_t setUpUnitsM3(CAxis& axis, const SlaveLink& link);
void loadMotionParamsK5Family(CAxis& axis, const SlaveLink& link);
void loadMotionParamsM3(CAxis& axis, const SlaveLink& link);

}  // namespace vela
