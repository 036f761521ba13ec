#include "drive/motion_profile.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vela::sim {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// A rate of 0 (or none) changes the velocity at once; this stands in for "at once"
// so that every phase keeps a duration. Higher rates are taken as this one too,
// which keeps every product of two rates finite.
constexpr double kInstantRate = 1e12;

double rateOrInstant(double rate) {
    return std::isfinite(rate) && rate > 0.0 ? std::min(rate, kInstantRate) : kInstantRate;
}

double seconds(double milliseconds) { return milliseconds / 1000.0; }

}  // namespace

MotionProfile::MotionProfile(double position) : endPosition_(position) {}

void MotionProfile::setSmoothingMs(double smoothingMs) {
    smoothingS_ = std::isfinite(smoothingMs) && smoothingMs > 0.0 ? seconds(smoothingMs) : 0.0;
}

double MotionProfile::rawEnd() const { return phases_.empty() ? -kInfinity : phases_.back().end(); }

MotionProfile::RawState MotionProfile::rawAt(double t) const {
    if (phases_.empty() || t >= phases_.back().end())
        return {endPosition_, 0.0};
    if (t < phases_.front().start)
        return {phases_.front().p0, 0.0};
    const auto phase = std::find_if(phases_.begin(), phases_.end(), [t](const Phase& p) { return t < p.end(); });
    const double tau = t - phase->start;
    return {phase->positionAt(tau), phase->velocityAt(tau)};
}

double MotionProfile::rawIntegral(double from, double to) const {
    if (phases_.empty())
        return endPosition_ * (to - from);
    double total = 0.0;
    // At rest before the first phase and after the last.
    const Phase& first = phases_.front();
    if (from < first.start)
        total += first.p0 * (std::min(to, first.start) - from);
    const double last = phases_.back().end();
    if (to > last)
        total += endPosition_ * (to - std::max(from, last));
    for (const Phase& phase : phases_) {
        const double lo = std::max(from, phase.start);
        const double hi = std::min(to, phase.end());
        if (hi <= lo)
            continue;
        // The integral of p0 + v0·τ + a·τ²/2 over [τ1, τ2], written so that long
        // phases lose no precision to cancellation.
        const double t1 = lo - phase.start;
        const double t2 = hi - phase.start;
        total += (t2 - t1) * (phase.p0 + phase.v0 * (t1 + t2) / 2.0 + phase.a * (t1 * t1 + t1 * t2 + t2 * t2) / 6.0);
    }
    return total;
}

MotionProfile::RawState MotionProfile::cutAt(double t) {
    const RawState state = rawAt(t);
    if (phases_.empty())
        return state;
    const double last = phases_.back().end();
    if (t >= last) {
        // Standing still since the last phase: the chain stays without gaps.
        if (t > last)
            phases_.push_back(Phase{last, t - last, endPosition_, 0.0, 0.0});
        return state;
    }
    std::erase_if(phases_, [t](const Phase& phase) { return phase.start >= t; });
    if (!phases_.empty() && phases_.back().end() > t)
        phases_.back().duration = t - phases_.back().start;
    return state;
}

// Appends a phase of constant acceleration lasting `duration` and moves the state to its end.
void MotionProfile::append(double& t, RawState& state, double duration, double acceleration) {
    if (!(duration > 0.0))
        return;
    const Phase phase{t, duration, state.position, state.velocity, acceleration};
    phases_.push_back(phase);
    state.position = phase.positionAt(duration);
    state.velocity = phase.velocityAt(duration);
    t += duration;
}

void MotionProfile::appendMove(double t, RawState state, double target, const MoveLimits& limits) {
    const double acceleration = rateOrInstant(limits.acceleration);
    const double deceleration = rateOrInstant(limits.deceleration);
    // Ramps to a velocity, ending on it exactly.
    const auto ramp = [&](double toVelocity, double rate) {
        const double change = toVelocity - state.velocity;
        append(t, state, std::fabs(change) / rate, change > 0.0 ? rate : -rate);
        state.velocity = toVelocity;
    };
    if (!(limits.velocity > 0.0) || !std::isfinite(target)) {
        ramp(0.0, deceleration);
        endPosition_ = state.position;
        return;
    }
    for (;;) {
        const double direction = target >= state.position ? 1.0 : -1.0;
        const double distance = direction * (target - state.position);
        const double speed = direction * state.velocity;
        // Moving away, or too fast to stop before the target: stop first, then come back.
        const double stoppingDistance = speed > 0.0 ? speed * speed / (2.0 * deceleration) : 0.0;
        if (speed < 0.0 || stoppingDistance > distance * (1.0 + 1e-12) + 1e-9) {
            ramp(0.0, deceleration);
            continue;
        }
        double peak = limits.velocity;
        if (speed <= limits.velocity) {
            // The highest velocity from which the axis still stops on the target.
            const double reachable =
                std::sqrt((2.0 * acceleration * deceleration * distance + deceleration * speed * speed) /
                          (acceleration + deceleration));
            peak = std::max(speed, std::min(reachable, limits.velocity));
            ramp(direction * peak, acceleration);
        } else {
            ramp(direction * peak, deceleration);
        }
        const double cruise = direction * (target - state.position) - peak * peak / (2.0 * deceleration);
        if (cruise > 0.0 && peak > 0.0)
            append(t, state, cruise / peak, 0.0);
        ramp(0.0, deceleration);
        endPosition_ = target;
        return;
    }
}

void MotionProfile::moveTo(double nowMs, double target, const MoveLimits& limits) {
    const double t = seconds(nowMs);
    appendMove(t, cutAt(t), target, limits);
}

void MotionProfile::stop(double nowMs, double deceleration) {
    appendMove(seconds(nowMs), cutAt(seconds(nowMs)), 0.0, MoveLimits{0.0, 0.0, deceleration});
}

void MotionProfile::hold(double nowMs) {
    endPosition_ = position(nowMs);
    phases_.clear();
}

void MotionProfile::shift(double offset) {
    for (Phase& phase : phases_)
        phase.p0 += offset;
    endPosition_ += offset;
}

double MotionProfile::position(double nowMs) const {
    const double t = seconds(nowMs);
    if (t >= rawEnd() + smoothingS_)
        return endPosition_;
    if (smoothingS_ <= 0.0)
        return rawAt(t).position;
    return rawIntegral(t - smoothingS_, t) / smoothingS_;
}

double MotionProfile::velocity(double nowMs) const {
    const double t = seconds(nowMs);
    if (t >= rawEnd() + smoothingS_)
        return 0.0;
    if (smoothingS_ <= 0.0)
        return rawAt(t).velocity;
    return (rawAt(t).position - rawAt(t - smoothingS_).position) / smoothingS_;
}

bool MotionProfile::atRest(double nowMs) const { return seconds(nowMs) >= rawEnd() + smoothingS_; }

double MotionProfile::restTimeMs() const { return (rawEnd() + smoothingS_) * 1000.0; }

MotionProfile::Plan MotionProfile::planFrom(double nowMs) const {
    const double t = seconds(nowMs);
    const RawState state = rawAt(t);
    Plan plan{state.position, state.velocity, {}};
    for (const Phase& phase : phases_) {
        if (phase.end() <= t)
            continue;
        const double from = std::max(phase.start, t);
        plan.phases.emplace_back((phase.end() - from) * 1000.0, phase.a);
    }
    return plan;
}

void MotionProfile::prune(double nowMs) {
    const double horizon = seconds(nowMs) - smoothingS_;
    if (phases_.empty() || phases_.front().end() >= horizon)
        return;
    if (rawEnd() < horizon) {
        phases_.clear();
        return;
    }
    std::erase_if(phases_, [horizon](const Phase& phase) { return phase.end() < horizon; });
}

}  // namespace vela::sim
