// The motion of a simulated drive: targets, jogs, stop, limits, homing and set
// zero drive one closed-form profile (motion_profile.h); feedback, reference and
// the running, stopped and in-position states come from it at the time of each
// access. Parameters are the drive's own, in its units, taken when a motion is
// planned. See docs/drive-behaviour.md.
//
// Positions: the profile runs in the drive's physical counts, where the ends of
// travel are; the positions the drive reports (and its targets and software
// limits) are physical + offset, the offset being moved by homing and set zero.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "trace/call_log.h"
#include "drive/drive_behaviours.h"
#include "drive/drive_faults.h"
#include "drive/limit_switch.h"
#include "drive/drive_timing.h"
#include "drive/motion_profile.h"
#include "drive/slave.h"

namespace vela::sim {
namespace {

constexpr std::string_view kTarget = "X_trg";
constexpr std::string_view kJogVelocity = "X_jvl";
constexpr std::string_view kStopCommand = "X_stop_m";
constexpr std::string_view kLocatePosition = "X_locate_pos";
constexpr std::string_view kEncoderPosition = "X_enc_pos";
constexpr std::string_view kReferencePosition = "X_ref_pos";
constexpr std::string_view kFeedbackVelocity = "X_vel_fbf";
constexpr std::string_view kReferenceVelocity = "X_ref_vel";
constexpr std::string_view kRunning = "X_run";
constexpr std::string_view kHomed = "X_homed";
constexpr std::string_view kHomingFunction = "X_init_exec";
constexpr std::string_view kTravelMin = "sim_travel_min";
constexpr std::string_view kTravelMax = "sim_travel_max";
constexpr std::string_view kHomeOffset = "sim_home_offset";
// K5 family.
constexpr std::string_view kStopped = "X_stop";
constexpr std::string_view kSwLimitEnable = "X_sw_pos_prot_en";
constexpr std::string_view kSwLimitLower = "X_sw1_pos";
constexpr std::string_view kSwLimitUpper = "X_sw2_pos";
constexpr std::string_view kSwLowerReached = "X_sw1_flag";
constexpr std::string_view kSwUpperReached = "X_sw2_flag";
// M3.
constexpr std::string_view kInPosition = "COIN";
constexpr std::string_view kHomeCommand = "app.home_cmd";
constexpr std::string_view kMotorType = "X_rotaryType";

// Written to the set-zero flag: take "X_locate_pos" as the current position.
constexpr double kSetPositionOrder = 2.0;
constexpr double kDefaultTravel = 1e9;
// Positions this close to a limit count as on it (the offset shifts add rounding).
constexpr double kLimitTolerance = 1e-6;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The variables that hold the same meaning under different names per model.
struct ModelVariables {
    std::string_view servoReady;
    std::string_view hwLimitNegative;
    std::string_view hwLimitPositive;
    std::string_view setZeroFlag;
    std::string_view inPositionWidth;
    std::string_view smoothing;
    double smoothingStepMs;
};

constexpr ModelVariables kK5Variables{"X_ready", "X_LL", "X_RL", "X_I_flag", "X_tr", "X_new_sm_fac", 0.5333};
constexpr ModelVariables kM3Variables{"X_servo_ready", "N_OT", "P_OT", "app.I_flag", "X_tr_coin", "Pt217", 0.25};

// M3 keeps its resolutions as a count, or as its reciprocal on older firmware.
double countsPer(double resolution) {
    if (!std::isfinite(resolution) || resolution <= 0.0)
        return 0.0;
    return resolution < 1.0 ? 1.0 / resolution : resolution;
}

// An M3 ramp time (ms to reach `speed`) as a rate; 0 (at once) for no ramp.
double rampRate(double speed, double rampMs) { return rampMs > 0.0 ? speed * 1000.0 / rampMs : 0.0; }

struct Goal {
    enum class Kind { None, Target, Jog };
    Kind kind = Kind::None;
    double value = 0.0;  // the target (reported counts) or the jog velocity (counts/s)
};

// A value the drive publishes into its store. It is written when the drive's own
// value changes, so a value set from outside holds until then.
template <typename Value>
struct Published {
    Value last;
    bool changes(Value value) {
        if (value == last)
            return false;
        last = value;
        return true;
    }
};

class Motion final : public DriveBehaviour {
public:
    Motion(const Slave& slave, TraceSink& trace)
        : trace_(trace),
          m3_(familyOf(slave) == DriveFamily::M3),
          names_(m3_ ? kM3Variables : kK5Variables),
          profile_(slave.var(kEncoderPosition)) {
        readSettings(slave);
        encoder_.last = slave.var(kEncoderPosition);
        reference_.last = slave.var(kReferencePosition);
        feedbackVelocity_.last = slave.var(kFeedbackVelocity);
        referenceVelocity_.last = slave.var(kReferenceVelocity);
        running_.last = slave.state(kRunning);
        stopped_.last = slave.state(m3_ ? kInPosition : kStopped);
        hwNegative_.last = slave.state(names_.hwLimitNegative);
        hwPositive_.last = slave.state(names_.hwLimitPositive);
        swLower_.last = slave.state(kSwLowerReached);
        swUpper_.last = slave.state(kSwUpperReached);
    }

    void update(Slave& slave, double nowMs) override {
        if (homingEndMs_ && nowMs >= *homingEndMs_)
            finishHoming(slave);
        if (busy(nowMs) && !servoReady(slave))
            halt(slave, nowMs, lostServoCause(slave));
        profile_.prune(nowMs);
        publish(slave, nowMs);
    }

    void varWritten(Slave& slave, std::string_view name, double nowMs) override {
        if (name == kTarget)
            command(slave, nowMs, Goal{Goal::Kind::Target, slave.var(kTarget)});
        else if (name == kJogVelocity)
            command(slave, nowMs, Goal{Goal::Kind::Jog, slave.var(kJogVelocity)});
        else if (name == kStopCommand)
            stopCommand(slave, nowMs);
        else if (name == names_.setZeroFlag)
            setZeroCommand(slave, nowMs);
        else if (m3_ && name == kHomeCommand && slave.var(kHomeCommand) != 0.0)
            startHoming(slave, nowMs);
        else if (isLimitSetting(name))
            limitsChanged(slave, nowMs);
        // A disable written just before (the servo behaviour runs first) lets the axis go.
        if (busy(nowMs) && !servoReady(slave))
            halt(slave, nowMs, lostServoCause(slave));
        publish(slave, nowMs);
    }

    void functionStarted(Slave& slave, std::string_view name, double nowMs) override {
        if (name == kHomingFunction)
            startHoming(slave, nowMs);
    }

    void functionKilled(Slave& slave, std::string_view name, double nowMs) override {
        if (name == kHomingFunction && homingEndMs_) {
            abortHoming(slave);
            trace(slave, nowMs, "homing stopped");
        }
        publish(slave, nowMs);
    }

    // The drive restarts standing, with its servo off, and no longer homed.
    void reset(Slave& slave, double nowMs) override {
        halt(slave, nowMs, "reset");
        slave.setState(kHomed, 0);
        publish(slave, nowMs);
    }

    // The limit input of one side came on. Where the motion heads decides whether it
    // runs into the switch: a jog or target on that side is cut short.
    void limitSwitchHit(Slave& slave, LimitSide side, double nowMs) {
        const bool positive = side == LimitSide::Positive;
        const double position = profile_.position(nowMs);
        const double heading = profile_.finalPosition() - position;
        if (!homingEndMs_ && (positive ? heading > 0.0 : heading < 0.0)) {
            goal_ = Goal{};
            const double deceleration = killDeceleration(slave);
            profile_.stop(nowMs, deceleration);
            trace(slave, nowMs, positive ? "limit stop +" : "limit stop -", MoveLimits{0.0, 0.0, deceleration});
        }
        const double end =
            positive ? std::max(profile_.finalPosition(), position) : std::min(profile_.finalPosition(), position);
        slave.setVar(positive ? kTravelMax : kTravelMin, end);
        readSettings(slave);
        // On from the moment of the hit, while the axis still slows down past the switch.
        slave.setState(positive ? names_.hwLimitPositive : names_.hwLimitNegative, 1);
        publish(slave, nowMs);
    }

private:
    bool busy(double nowMs) const { return homingEndMs_.has_value() || !profile_.atRest(nowMs); }

    bool servoReady(const Slave& slave) const { return slave.state(names_.servoReady) == 1; }

    // Why the servo let go, in words: a fault or alarm that is on, else the disable.
    static std::string lostServoCause(const Slave& slave) {
        const std::optional<std::string_view> fault = activeFault(slave);
        return fault ? "fault " + std::string(*fault) : "servo off";
    }

    // A change of the motion as one trace line, with what determines it from nowMs on.
    void trace(const Slave& slave, double nowMs, std::string action, std::optional<MoveLimits> limits = std::nullopt,
               bool held = false) {
        if (!trace_.tracing())
            return;
        MotionProfile::Plan plan = profile_.planFrom(nowMs);
        MotionRecord record;
        record.tMs = nowMs;
        record.slave = slave.position;
        record.action = std::move(action);
        record.position = reported(plan.position);
        record.velocity = plan.velocity;
        record.target = reported(profile_.finalPosition());
        if (limits) {
            if (limits->velocity > 0.0)
                record.velocityLimit = limits->velocity;
            record.acceleration = limits->acceleration;
            record.deceleration = limits->deceleration;
        }
        record.smoothingMs = profile_.smoothingMs();
        record.offset = offset_;
        record.held = held;
        record.phases = std::move(plan.phases);
        trace_.addMotion(record);
    }

    double reported(double physical) const { return physical + offset_; }

    // --- Drive settings in counts ---------------------------------------------

    // Counts per second in one unit of the drive's velocities: M3 speeds are mm/s
    // for a linear motor (motor type 0) and rpm for a rotary one.
    double velocityUnit(const Slave& slave) const {
        if (!m3_)
            return 1.0;
        const double unit = slave.var(kMotorType) == 0.0 ? countsPer(slave.var("X_display_permm"))
                                                         : countsPer(slave.var("X_display_perrev")) / 60.0;
        return unit > 0.0 ? unit : 1.0;
    }

    MoveLimits moveLimits(const Slave& slave) const {
        if (!m3_)
            return {slave.var("X_vel_max"), slave.var("X_acc"), slave.var("X_dcc")};
        const double speed = slave.var(slave.var(kMotorType) == 0.0 ? "Pt585" : "Pt533") * velocityUnit_;
        return {speed, rampRate(speed, slave.var("Pt534")), rampRate(speed, slave.var("Pt537"))};
    }

    double killDeceleration(const Slave& slave) const {
        if (!m3_)
            return slave.var("X_dcc_kill");
        return rampRate(moveLimits(slave).velocity, slave.var("Pt538"));
    }

    bool isLimitSetting(std::string_view name) const {
        return name == kTravelMin || name == kTravelMax || name == names_.inPositionWidth ||
               (!m3_ && (name == kSwLimitEnable || name == kSwLimitLower || name == kSwLimitUpper));
    }

    void readSettings(const Slave& slave) {
        travelMin_ = slave.var(kTravelMin, -kDefaultTravel);
        travelMax_ = slave.var(kTravelMax, kDefaultTravel);
        swEnabled_ = !m3_ && slave.var(kSwLimitEnable) == 1.0;
        swLimitLower_ = slave.var(kSwLimitLower);
        swLimitUpper_ = slave.var(kSwLimitUpper);
        inPositionWidth_ = std::fabs(slave.var(names_.inPositionWidth));
        velocityUnit_ = velocityUnit(slave);
    }

    // --- Commands -------------------------------------------------------------

    // A target or jog: taken only from a drive whose servo is ready and that is not homing.
    void command(Slave& slave, double nowMs, Goal goal) {
        if (!servoReady(slave) || homingEndMs_)
            return;
        goal_ = goal;
        plan(slave, nowMs);
    }

    // Plans the goal from where the motion is now, within the ends of travel and,
    // when they are on, the software limits. Nothing goes further out from a limit
    // the axis is already beyond; towards the inside it moves freely.
    void plan(Slave& slave, double nowMs) {
        readSettings(slave);
        profile_.setSmoothingMs(slave.var(names_.smoothing) * names_.smoothingStepMs);
        MoveLimits limits = moveLimits(slave);
        double target = goal_.value;
        if (goal_.kind == Goal::Kind::Jog) {
            if (goal_.value == 0.0) {
                profile_.stop(nowMs, limits.deceleration);
                trace(slave, nowMs, "stop", MoveLimits{0.0, 0.0, limits.deceleration});
                return;
            }
            limits.velocity = std::fabs(goal_.value);
            target = goal_.value > 0.0 ? kInfinity : -kInfinity;
        }
        double lowest = reported(travelMin_);
        double highest = reported(travelMax_);
        if (swEnabled_) {
            lowest = std::max(lowest, swLimitLower_);
            highest = std::min(highest, swLimitUpper_);
        }
        const double position = reported(profile_.position(nowMs));
        if (target > highest)
            target = std::max(highest, std::min(target, position));
        if (target < lowest)
            target = std::min(lowest, std::max(target, position));
        profile_.moveTo(nowMs, target - offset_, limits);
        trace(slave, nowMs, goal_.kind == Goal::Kind::Jog ? "jog" : "move", limits);
    }

    // The stop order: a quick stop at the kill deceleration; it also ends a homing.
    void stopCommand(Slave& slave, double nowMs) {
        if (slave.var(kStopCommand) == 0.0)
            return;
        slave.setVar(kStopCommand, 0.0);
        goal_ = Goal{};
        if (homingEndMs_)
            abortHoming(slave);
        const double deceleration = killDeceleration(slave);
        profile_.stop(nowMs, deceleration);
        trace(slave, nowMs, "quick stop", MoveLimits{0.0, 0.0, deceleration});
    }

    void setZeroCommand(Slave& slave, double nowMs) {
        if (slave.var(names_.setZeroFlag) != kSetPositionOrder)
            return;
        slave.setVar(names_.setZeroFlag, 0.0);
        offset_ = slave.var(kLocatePosition) - profile_.position(nowMs);
        trace(slave, nowMs, "set zero");
    }

    // Limits changed during a motion: the motion is planned anew within them.
    void limitsChanged(Slave& slave, double nowMs) {
        readSettings(slave);
        if (goal_.kind != Goal::Kind::None && !profile_.atRest(nowMs))
            plan(slave, nowMs);
    }

    // The servo let go (or the drive restarts): the axis stands where it is.
    void halt(Slave& slave, double nowMs, std::string cause) {
        profile_.hold(nowMs);
        goal_ = Goal{};
        if (homingEndMs_)
            abortHoming(slave);
        trace(slave, nowMs, std::move(cause), std::nullopt, true);
    }

    // --- Homing ---------------------------------------------------------------

    // Homing takes the homing time on the spot and ends with the reported
    // position at the home offset. It needs a ready servo.
    void startHoming(Slave& slave, double nowMs) {
        if (!servoReady(slave)) {
            abortHoming(slave);
            return;
        }
        profile_.hold(nowMs);
        goal_ = Goal{};
        homingEndMs_ = nowMs + kHomingTimeMs;
        slave.setState(kHomed, 0);
        trace(slave, nowMs, "homing", std::nullopt, true);
    }

    void finishHoming(Slave& slave) {
        offset_ = slave.var(kHomeOffset) - profile_.finalPosition();
        trace(slave, *homingEndMs_, "homed");
        homingEndMs_.reset();
        slave.setState(kHomed, 1);
        if (m3_)
            slave.setVar(kHomeCommand, 0.0);
    }

    void abortHoming(Slave& slave) {
        homingEndMs_.reset();
        if (m3_)
            slave.setVar(kHomeCommand, 0.0);
    }

    // --- What the drive reports -------------------------------------------------

    void publish(Slave& slave, double nowMs) {
        const bool moving = busy(nowMs);
        const double physical = profile_.position(nowMs);
        // A position written from outside while the axis stands becomes its position.
        if (!moving) {
            const double stored = slave.var(kEncoderPosition);
            if (stored != encoder_.last) {
                offset_ = stored - physical;
                encoder_.last = stored;
                trace(slave, nowMs, "position set");
            }
        }
        const double position = reported(physical);
        const double velocity = moving ? profile_.velocity(nowMs) / velocityUnit_ : 0.0;
        if (encoder_.changes(position))
            slave.setVar(kEncoderPosition, position);
        if (reference_.changes(position))
            slave.setVar(kReferencePosition, position);
        if (feedbackVelocity_.changes(velocity))
            slave.setVar(kFeedbackVelocity, velocity);
        if (referenceVelocity_.changes(velocity))
            slave.setVar(kReferenceVelocity, velocity);
        if (running_.changes(moving ? 1 : 0))
            slave.setState(kRunning, running_.last);
        if (m3_) {
            const bool inPosition =
                !homingEndMs_ && std::fabs(reported(profile_.finalPosition()) - position) <= inPositionWidth_;
            if (stopped_.changes(inPosition ? 1 : 0))
                slave.setState(kInPosition, stopped_.last);
        } else if (stopped_.changes(moving ? 0 : 1)) {
            slave.setState(kStopped, stopped_.last);
        }
        if (hwNegative_.changes(physical <= travelMin_ + kLimitTolerance ? 1 : 0))
            slave.setState(names_.hwLimitNegative, hwNegative_.last);
        if (hwPositive_.changes(physical >= travelMax_ - kLimitTolerance ? 1 : 0))
            slave.setState(names_.hwLimitPositive, hwPositive_.last);
        if (m3_)
            return;
        if (swLower_.changes(swEnabled_ && position <= swLimitLower_ + kLimitTolerance ? 1 : 0))
            slave.setState(kSwLowerReached, swLower_.last);
        if (swUpper_.changes(swEnabled_ && position >= swLimitUpper_ - kLimitTolerance ? 1 : 0))
            slave.setState(kSwUpperReached, swUpper_.last);
    }

    TraceSink& trace_;
    bool m3_;
    ModelVariables names_;
    MotionProfile profile_;
    double offset_ = 0.0;
    Goal goal_;
    std::optional<double> homingEndMs_;

    double travelMin_ = -kDefaultTravel;
    double travelMax_ = kDefaultTravel;
    bool swEnabled_ = false;
    double swLimitLower_ = 0.0;
    double swLimitUpper_ = 0.0;
    double inPositionWidth_ = 0.0;
    double velocityUnit_ = 1.0;

    Published<double> encoder_{};
    Published<double> reference_{};
    Published<double> feedbackVelocity_{};
    Published<double> referenceVelocity_{};
    Published<int32_t> running_{};
    Published<int32_t> stopped_{};  // "X_stop", or "COIN" on M3
    Published<int32_t> hwNegative_{};
    Published<int32_t> hwPositive_{};
    Published<int32_t> swLower_{};
    Published<int32_t> swUpper_{};
};

}  // namespace

std::unique_ptr<DriveBehaviour> makeMotion(const Slave& slave, const DriveContext& context) {
    const ModelInfo* info = modelOf(slave);
    if (info == nullptr || !info->axis)
        return nullptr;  // an I/O module has no axis
    return std::make_unique<Motion>(slave, context.trace);
}

bool hitLimitSwitch(Slave& slave, LimitSide side, double nowMs) {
    for (auto& behaviour : slave.behaviours)
        behaviour->update(slave, nowMs);
    for (auto& behaviour : slave.behaviours) {
        if (auto* motion = dynamic_cast<Motion*>(behaviour.get())) {
            motion->limitSwitchHit(slave, side, nowMs);
            return true;
        }
    }
    return false;
}

}  // namespace vela::sim
