// The commanded motion of one simulated axis, in closed form.
//
// A motion is a chain of phases of constant acceleration (a trapezoid, or a
// triangle when the velocity limit is not reached), planned from the state of
// the motion at the moment of the command. The drive's smoothing filters it with
// a moving average over the smoothing time; the filtered position is the
// integral of the raw one over the last smoothing time, which for phases of
// constant acceleration is a cubic, so every value is exact at any instant.
// Positions are in counts, velocities in counts per second, times in ms.
#pragma once

#include <utility>
#include <vector>

namespace vela::sim {

struct MoveLimits {
    double velocity;      // counts/s; 0 or less: the axis does not start
    double acceleration;  // counts/s²; 0 or less: the velocity changes at once
    double deceleration;  // counts/s²; 0 or less: the velocity changes at once
};

class MotionProfile {
public:
    explicit MotionProfile(double position = 0.0);

    // The moving-average time of the filter; takes effect at once.
    void setSmoothingMs(double smoothingMs);
    double smoothingMs() const { return smoothingS_ * 1000.0; }

    // Plans from the raw motion's state at nowMs to come to rest at target.
    void moveTo(double nowMs, double target, const MoveLimits& limits);
    // Decelerates the raw motion at nowMs to a stop.
    void stop(double nowMs, double deceleration);
    // Stands still at once where the filtered position is at nowMs (the drive lets go).
    void hold(double nowMs);
    // Shifts every position, past and planned, by offset (a new zero of the coordinates).
    void shift(double offset);

    // Filtered position and velocity.
    double position(double nowMs) const;
    double velocity(double nowMs) const;
    // True once the filtered motion has come to rest.
    bool atRest(double nowMs) const;
    // Where the motion comes to rest, and when (-infinity when it already was at the start).
    double finalPosition() const { return endPosition_; }
    double restTimeMs() const;

    // What determines the raw (unfiltered) motion from nowMs on: its state there and
    // the phases of constant acceleration that follow, as (duration ms, acceleration).
    struct Plan {
        double position;
        double velocity;
        std::vector<std::pair<double, double>> phases;
    };
    Plan planFrom(double nowMs) const;

    // Forgets phases the filter no longer needs at nowMs.
    void prune(double nowMs);

private:
    struct Phase {
        double start;     // s
        double duration;  // s
        double p0;
        double v0;
        double a;
        double end() const { return start + duration; }
        double positionAt(double tau) const { return p0 + v0 * tau + 0.5 * a * tau * tau; }
        double velocityAt(double tau) const { return v0 + a * tau; }
    };

    struct RawState {
        double position;
        double velocity;
    };

    RawState rawAt(double t) const;
    // Integral of the raw position over [from, to].
    double rawIntegral(double from, double to) const;
    double rawEnd() const;
    // Cuts the plan at t and returns the raw state there.
    RawState cutAt(double t);
    void append(double& t, RawState& state, double duration, double acceleration);
    void appendMove(double t, RawState state, double target, const MoveLimits& limits);

    std::vector<Phase> phases_;
    double endPosition_;
    double smoothingS_ = 0.0;
};

}  // namespace vela::sim
