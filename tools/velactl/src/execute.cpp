#include "execute.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "outcome.h"
#include "platform_env.h"
#include "progress.h"
#include "vela/axis.h"
#include "vela/axis_results.h"
#include "vela/sim.h"
#include "vela/version.h"

namespace velactl {
namespace {

// These three are defaults in milliseconds, used when the command brings no time-out of its own. A
// move has no constant here, because its default is worked out from the length of the motion.
constexpr uint32_t kServoTimeoutMs = 5000;
constexpr uint32_t kHomeTimeoutMs = 60000;
constexpr uint32_t kStopTimeoutMs = 60000;
// The library's waits cannot be cancelled; velactl waits in slices of this
// length so that an interrupt is seen while the drive moves.
constexpr uint32_t kWaitSliceMs = 100;
// Upper bound of the search in readPoints, so that a device which answers for any number cannot
// keep the loop going.
constexpr int kHighestPoint = 32;
constexpr auto kWatchPeriod = std::chrono::milliseconds(100);

// What a command works on, for messages and JSON records.
struct Context {
    // The members are references and a borrowed pointer, so a Context must not outlive the
    // execute() call that built it.
    const Command& command;
    Session& session;
    const std::string& axisName;
    const AxisSetup& setup;
    const char* unit;

    // The start of every axis record: the command and the axis. Handlers add their own fields to
    // the returned copy.
    Record record() const { return Record().add("command", command.name).add("axis", axisName); }
    // The command in words, used at the head of error messages. For servo and jog it includes the
    // action, so switching on axis X reads "servo X on"; for a move it includes the position as it
    // was given, which for a relative move is the distance and not the target.
    std::string what() const {
        if (command.name == "move")
            return "move " + axisName + " " + displayNumber(command.position);
        if (command.name == "servo" || command.name == "jog")
            return command.name + " " + axisName + " " + command.action;
        return command.name + " " + axisName;
    }
    // Returns false so that a handler can report and leave in one statement, as in "return
    // c.fail(result)".
    bool fail(int32_t code) const {
        session.output().failure(what(), record(), code);
        return false;
    }
    // For commands velactl turns down itself or whose numbers do not fit the drive. The record
    // carries the reason under "refused" and no library code.
    bool refuse(const std::string& why) const {
        session.output().error(what() + ": refused: " + why, record().add("refused", why));
        return false;
    }
    // A command that prints nothing as text still answers in JSON.
    bool done() const {
        session.output().result(record().add("result", int32_t{VELA_OK}), [] {});
        return true;
    }
};

// Why the library refused finite numbers: the drive's registers cannot hold them.
std::string beyondTheDrive() {
    return "beyond the drive's range of " + std::to_string(VELA_LOWEST_DRIVE_COUNT) + " to " +
           std::to_string(VELA_HIGHEST_DRIVE_COUNT) +
           ", or below what it holds (VELA_LOG names the value and the lowest usable one)";
}

// Ends a handler whose whole outcome is one library code.
bool checked(const Context& context, int32_t code) { return code == VELA_OK ? context.done() : context.fail(code); }

// Seconds a trapezoid (or triangle) of the given distance takes.
double profileSeconds(double distance, double vel, double acc, double dec) {
    // The sign of the distance does not matter for the time, and move passes a negative one when
    // the target lies below the position.
    distance = std::fabs(distance);
    // Without a usable speed or ramp there is no estimate. Zero also keeps the divisions below
    // from dividing by zero, and move then falls back to its fixed 10 seconds.
    if (vel <= 0.0 || acc <= 0.0 || dec <= 0.0)
        return 0.0;
    // The distance used up by speeding up to vel and slowing down again. With vel 50 and both
    // ramps 100 this is 12.5 + 12.5 = 25.
    const double rampDistance = vel * vel / (2.0 * acc) + vel * vel / (2.0 * dec);
    // The full speed is reached. A distance of 100 with the numbers above takes 100/50 + 0.25 +
    // 0.25 = 2.5 seconds: two ramps of half a second and 75 units at full speed.
    if (distance >= rampDistance)
        return distance / vel + vel / (2.0 * acc) + vel / (2.0 * dec);
    // Too short to reach vel, so the ramps meet at a lower peak. A distance of 4 with both ramps
    // 100 peaks at sqrt(2 * 4 * 10000 / 200) = 20 and takes 0.2 + 0.2 = 0.4 seconds.
    const double peak = std::sqrt(2.0 * distance * acc * dec / (acc + dec));
    return peak / acc + peak / dec;
}

std::string displayNumberFixed(double value) {
    char text[64];
    // A very large value has more digits than the buffer holds; snprintf then cuts the text short
    // and still ends it with a null.
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// Reads the position afresh. If that read fails the command fails too, even when the motion before
// it went well.
bool reportPosition(const Context& context) {
    double position = 0.0;
    const int32_t result = VELA_GetFeedbackPos(context.setup.handle, &position);
    if (result != VELA_OK)
        return context.fail(result);
    context.session.output().result(
        context.record().add("result", int32_t{VELA_OK}).add("position", position).add("unit", context.unit),
        [&] { std::printf("%s at %.3f %s\n", context.axisName.c_str(), position, context.unit); });
    return true;
}

// Waits with the library's wait in slices, until it ends, the time-out has
// passed, or an interrupt came.
int32_t waitInSlices(int32_t(VELA_CALL* wait)(AxisHandle, uint32_t), AxisHandle axis, uint32_t timeoutMs) {
    uint64_t waited = 0;
    for (;;) {
        // The last slice is shortened to what is left: a time-out of 250 ms gives slices of 100,
        // 100 and 50. The subtraction cannot go below zero, because the loop returns as soon as
        // waited reaches timeoutMs. A time-out of 0 still makes one call, with a slice of 0.
        const auto slice = static_cast<uint32_t>(std::min<uint64_t>(kWaitSliceMs, timeoutMs - waited));
        const int32_t result = wait(axis, slice);
        // Adds up the time asked for, not the time measured, so it also works when the library
        // runs on virtual time.
        waited += slice;
        // A time-out of one slice just means "not yet" and the loop goes on. After an interrupt
        // the caller may therefore get VELA_ERR_TIMEOUT although the full time has not passed,
        // which is why checkOutcome looks at interrupted() before it looks at the result.
        if (result != VELA_ERR_TIMEOUT || interrupted() || waited >= timeoutMs)
            return result;
    }
}

// Quiet drops the position line from the text output; the JSON answer is still given through
// done().
enum class OnSuccess { ReportPosition, Quiet };

// After a wait: on success prints where the axis stands (or nothing), else one
// line saying what happened, where the axis stands and why.
bool checkOutcome(const Context& c, int32_t waitResult, std::optional<std::string> why,
                  const std::optional<double>& target, OnSuccess onSuccess = OnSuccess::ReportPosition) {
    if (interrupted())
        return false;
    if (!why && waitResult == VELA_OK)
        return onSuccess == OnSuccess::ReportPosition ? reportPosition(c) : c.done();
    // Giving up on the motion: the axis is stopped before anything is said.
    c.session.stopIfMoving(c.axisName);
    if (!why)
        return c.fail(waitResult);
    double position = 0.0;
    Record record = c.record();
    std::string message = c.what() + ": ";
    if (VELA_GetFeedbackPos(c.setup.handle, &position) == VELA_OK) {
        message += (waitResult == VELA_OK ? "stopped at " : "at ") + displayNumberFixed(position) + " " + c.unit;
        record.add("position", position).add("unit", c.unit);
    } else {
        message += "position unknown";
    }
    if (target) {
        message += " of " + displayNumber(*target);
        record.add("target", *target);
    }
    if (waitResult == VELA_ERR_TIMEOUT)
        message += " (timed out)";
    c.session.output().error(message + ": " + *why, record.add("why", *why));
    return false;
}

bool info(const Context& c) {
    const AxisHandle axis = c.setup.handle;
    int32_t slave = 0;
    double vel = 0, acc = 0, dec = 0, decKill = 0, width = 0, upper = 0, lower = 0, motorType = 0;
    int32_t smooth = 0;
    VelaFlag limitsOn = 0;
    int32_t result = VELA_GetSlaveID(axis, &slave);
    for (int32_t step :
         {VELA_GetVel(axis, &vel), VELA_GetAcc(axis, &acc), VELA_GetDec(axis, &dec), VELA_GetDecKill(axis, &decKill),
          VELA_GetSmoothTime(axis, &smooth), VELA_GetInPosWidth(axis, &width)})
        if (result == VELA_OK)
            result = step;
    if (result != VELA_OK)
        return c.fail(result);
    // M3 drives have no software limits.
    const bool hasLimits =
        VELA_GetSwLimitPos(axis, &upper, &lower) == VELA_OK && VELA_IsSwLimitEn(axis, &limitsOn) == VELA_OK;
    // The drive's scale: counts per unit, or a display scale per turn or millimetre.
    const char* scaleVariable = vela_model_scale_variable(c.setup.model, c.setup.unit);
    double scale = 0.0;
    const bool hasScale = VELA_GetVar(axis, scaleVariable, &scale) == VELA_OK;
    const bool hasMotorType = VELA_GetVar(axis, "X_rotaryType", &motorType) == VELA_OK;

    Record record = c.record();
    record.add("result", int32_t{VELA_OK})
        .add("slave", slave)
        .add("model", modelName(c.setup.model))
        .add("unit", c.unit);
    if (hasMotorType)
        record.add("motor", motorTypeName(static_cast<int>(motorType)));
    if (hasScale)
        record.add(scaleVariable, scale);
    record.add("vel", vel)
        .add("acc", acc)
        .add("dec", dec)
        .add("dec_kill", decKill)
        .add("smooth_ms", smooth)
        .add("in_pos_width", width);
    if (hasLimits)
        record.add("sw_limit_lower", lower).add("sw_limit_upper", upper).add("sw_limits_enabled", limitsOn != 0);
    c.session.output().result(record, [&] {
        std::printf("axis %s: slave %d, model %s, unit %s", c.axisName.c_str(), static_cast<int>(slave),
                    modelName(c.setup.model), c.unit);
        if (hasMotorType)
            std::printf(", motor %s", motorTypeName(static_cast<int>(motorType)));
        std::printf("\n");
        if (hasScale)
            std::printf("%-16s %s\n", scaleVariable, displayNumber(scale).c_str());
        std::printf("%-16s %s %s/s\n", "velocity", displayNumber(vel).c_str(), c.unit);
        std::printf("%-16s %s %s/s2\n", "acceleration", displayNumber(acc).c_str(), c.unit);
        std::printf("%-16s %s %s/s2\n", "deceleration", displayNumber(dec).c_str(), c.unit);
        std::printf("%-16s %s %s/s2\n", "kill dec.", displayNumber(decKill).c_str(), c.unit);
        std::printf("%-16s %d ms\n", "smoothing", static_cast<int>(smooth));
        std::printf("%-16s %s %s\n", "in-pos. width", displayNumber(width).c_str(), c.unit);
        if (hasLimits)
            std::printf("%-16s %s .. %s %s (%s)\n", "software limits", displayNumber(lower).c_str(),
                        displayNumber(upper).c_str(), c.unit, limitsOn != 0 ? "on" : "off");
    });
    return true;
}

// Reads one number when no count was given, else an array of that many. The JSON key differs as
// well: "value" for the single number and "values" for the array, even when the count is 1.
bool get(const Context& c) {
    const Command& command = c.command;
    Record record = c.record();
    record.add("variable", command.variable);
    if (!command.count) {
        double value = 0.0;
        const int32_t result = VELA_GetVar(c.setup.handle, command.variable.c_str(), &value);
        if (result != VELA_OK)
            return c.fail(result);
        c.session.output().result(record.add("result", int32_t{VELA_OK}).add("value", value),
                                  [&] { std::printf("%s\n", displayNumber(value).c_str()); });
        return true;
    }
    // Sized before the call, because the library writes straight into this memory and is told the
    // same count.
    std::vector<double> values(static_cast<size_t>(*command.count));
    const int32_t result = VELA_GetVarArray(c.setup.handle, command.variable.c_str(), values.data(), *command.count);
    if (result != VELA_OK)
        return c.fail(result);
    c.session.output().result(record.add("result", int32_t{VELA_OK}).add("values", values), [&] {
        for (size_t i = 0; i < values.size(); ++i)
            std::printf("%s%s", i > 0 ? " " : "", displayNumber(values[i]).c_str());
        std::printf("\n");
    });
    return true;
}

// A single value goes through the scalar call and any other number of values through the array
// call.
bool set(const Context& c) {
    const Command& command = c.command;
    if (command.values.size() == 1)
        return checked(c, VELA_SetVar(c.setup.handle, command.variable.c_str(), command.values.front()));
    return checked(c, VELA_SetVarArray(c.setup.handle, command.variable.c_str(), command.values.data(),
                                       static_cast<int32_t>(command.values.size())));
}

// Does two jobs: with a value on the command line it writes the state, without one it reads and
// prints it.
bool state(const Context& c) {
    const Command& command = c.command;
    if (command.stateValue)
        return checked(
            c, VELA_SetState(c.setup.handle, command.variable.c_str(), static_cast<VelaFlag>(*command.stateValue)));
    VelaFlag on = 0;
    const int32_t result = VELA_GetState(c.setup.handle, command.variable.c_str(), &on);
    if (result != VELA_OK)
        return c.fail(result);
    c.session.output().result(
        c.record().add("result", int32_t{VELA_OK}).add("state", command.variable).add("value", int32_t{on}),
        [&] { std::printf("%d\n", static_cast<int>(on)); });
    return true;
}

// The result of one scan. The values are 0 or 1 but are kept as doubles, because that is the form
// in which lists go into a Record; io turns them back into integers for the text.
struct Points {
    std::vector<double> values;
    int32_t failedPoint = 0;  // a point that could not be read although the next one could
    int32_t failure = VELA_OK;
};

// The points a device has: read from 1 up until a point the device does not know.
// The library answers the same for a point that does not exist and for a failed
// read, but points are numbered without gaps: a point that fails while the next
// one reads is a failed read.
Points readPoints(AxisHandle axis, int32_t(VELA_CALL* read)(AxisHandle, int32_t, VelaFlag*)) {
    Points points;
    // With 16 points, 1 to 16 are read, 17 fails, 18 is tried and fails too, so the list ends with
    // 16 values and no failure. If 5 fails but 6 answers, the scan stops with failedPoint 5 and
    // the four values before it.
    for (int32_t point = 1; point <= kHighestPoint; ++point) {
        VelaFlag on = 0;
        const int32_t result = read(axis, point, &on);
        if (result != VELA_OK) {
            VelaFlag next = 0;
            // The last possible point has no neighbour to compare with, so a failure there counts
            // as the end of the list. The value read into next is not used; only whether the read
            // worked matters.
            if (point < kHighestPoint && read(axis, point + 1, &next) == VELA_OK) {
                points.failedPoint = point;
                points.failure = result;
            }
            break;
        }
        points.values.push_back(on);
    }
    return points;
}

bool io(const Context& c) {
    const Points inputPoints = readPoints(c.setup.handle, VELA_GetInputStatus);
    const Points outputPoints = readPoints(c.setup.handle, VELA_GetOutputStatus);
    // A failed read on either side fails the whole command, so a short list is not printed as if
    // it were complete. Inputs are looked at first, so their failure is the one named when both
    // sides have one.
    for (const auto& [kind, points] : {std::pair{"input", &inputPoints}, std::pair{"output", &outputPoints}})
        if (points->failure != VELA_OK) {
            c.session.output().failure(c.what() + ": " + kind + " " + std::to_string(points->failedPoint), c.record(),
                                       points->failure);
            return false;
        }
    const std::vector<double>& inputs = inputPoints.values;
    const std::vector<double>& outputs = outputPoints.values;
    // A device may have only inputs or only outputs, so one empty list is fine. Both empty means
    // that not a single point could be read.
    if (inputs.empty() && outputs.empty())
        return c.fail(VELA_ERR_STATE_READ);
    c.session.output().result(c.record().add("result", int32_t{VELA_OK}).add("inputs", inputs).add("outputs", outputs),
                              [&] {
                                  const auto line = [](const char* label, const std::vector<double>& points) {
                                      std::printf("%-8s", label);
                                      for (double on : points)
                                          std::printf(" %d", static_cast<int>(on));
                                      std::printf("\n");
                                  };
                                  line("inputs", inputs);
                                  line("outputs", outputs);
                              });
    return true;
}

// Every action other than "on" and "off" ends in the toggle call.
bool out(const Context& c) {
    const Command& command = c.command;
    if (command.action == "on")
        return checked(c, VELA_SetOutput(c.setup.handle, command.point));
    if (command.action == "off")
        return checked(c, VELA_ClearOutput(c.setup.handle, command.point));
    return checked(c, VELA_ToggleOutput(c.setup.handle, command.point));
}

// The I/O module has no servo: commands of motion are refused before anything is sent.
std::optional<std::string> noServo(const Context& c) {
    if (vela_model_is_axis(c.setup.model) != 0)
        return std::nullopt;
    return c.axisName + " is an I/O module (model " + modelName(c.setup.model) + "): it has no servo and no motion";
}

bool servo(const Context& c) {
    if (auto why = noServo(c))
        return c.refuse(*why);
    if (c.command.action == "off")
        return checked(c, VELA_ServoOff(c.setup.handle));
    int32_t result = VELA_ServoOn(c.setup.handle);
    if (result != VELA_OK)
        return c.fail(result);
    {
        Progress shown(c.session.progress(), "servo " + c.axisName + " getting ready", 0.1);
        result = waitInSlices(VELA_WaitServoReady, c.setup.handle, c.command.timeoutMs.value_or(kServoTimeoutMs));
    }
    return checkOutcome(c, result, driveFault(c.setup), std::nullopt, OnSuccess::Quiet);
}

bool home(const Context& c) {
    if (auto why = noServo(c))
        return c.refuse(*why);
    // A drive that switches its servo on as the first step of homing may start with
    // it off; the others would wait the whole time-out for a homing that cannot start.
    if (vela_model_homes_servo_off(c.setup.model) == 0)
        if (auto why = whyNotReady(c.setup))
            return c.refuse(*why);
    int32_t result = VELA_StartHome(c.setup.handle);
    if (result != VELA_OK)
        return c.fail(result);
    c.session.setInMotion(c.axisName);
    {
        Progress shown(c.session.progress(), "homing " + c.axisName, 0.0);
        result = waitInSlices(VELA_WaitHomeOver, c.setup.handle, c.command.timeoutMs.value_or(kHomeTimeoutMs));
    }
    return checkOutcome(c, result, whyNotDone(c.setup, std::nullopt), std::nullopt);
}

bool move(const Context& c) {
    const Command& command = c.command;
    const AxisHandle axis = c.setup.handle;
    if (auto why = noServo(c))
        return c.refuse(*why);
    if (auto why = whyNotReady(c.setup))
        return c.refuse(*why);
    double position = 0.0, vel = command.vel, acc = command.acc, dec = command.dec;
    if (vel == 0.0)
        VELA_GetVel(axis, &vel);
    if (acc == 0.0)
        VELA_GetAcc(axis, &acc);
    if (dec == 0.0)
        VELA_GetDec(axis, &dec);
    VELA_GetFeedbackPos(axis, &position);
    const double target = command.relative ? position + command.position : command.position;
    const double distance = target - position;
    if (auto why = beyondSoftwareLimits(c.setup, target))
        return c.refuse(*why);

    int32_t result = command.relative
                         ? VELA_MoveRelative(axis, command.position, command.vel, command.acc, command.dec)
                         : VELA_MoveAbsolute(axis, command.position, command.vel, command.acc, command.dec);
    // The numbers are finite (checked before connecting): 6 means a target or a
    // speed the drive cannot hold, and nothing was sent.
    if (result == VELA_ERR_BAD_ARGUMENT)
        return c.refuse("the target, the speed or a ramp is " + beyondTheDrive());
    if (result != VELA_OK)
        return c.fail(result);
    c.session.setInMotion(c.axisName);
    if (command.noWait)
        return c.done();
    const double expected = profileSeconds(distance, vel, acc, dec);
    // Room for the drive's smoothing and the polling on top of the profile; a
    // profile longer than the longest time-out waits for that.
    const double roomyMs = 3.0 * expected * 1000.0 + 10000.0;
    const double defaultTimeoutMs = std::isfinite(roomyMs) && roomyMs < 4.0e9 ? roomyMs : 4.0e9;
    const auto timeout = command.timeoutMs.value_or(static_cast<uint32_t>(defaultTimeoutMs));
    {
        Progress shown(c.session.progress(), "moving " + c.axisName, expected);
        result = waitInSlices(VELA_WaitMoveOver, axis, timeout);
    }
    return checkOutcome(c, result, whyNotDone(c.setup, target), target);
}

bool jog(const Context& c) {
    const AxisHandle axis = c.setup.handle;
    if (auto why = noServo(c))
        return c.refuse(*why);
    if (c.command.speed != 0.0)
        if (auto why = whyNotReady(c.setup))
            return c.refuse(*why);
    const int32_t result =
        c.command.action == "+" ? VELA_JogPositive(axis, c.command.speed) : VELA_JogNegative(axis, c.command.speed);
    if (result == VELA_ERR_BAD_ARGUMENT)
        return c.refuse("the speed is " + beyondTheDrive());
    if (result == VELA_OK && c.command.speed != 0.0)
        c.session.setInMotion(c.axisName);
    return checked(c, result);
}

bool stop(const Context& c) {
    int32_t result = VELA_StopMotion(c.setup.handle);
    // A failed stop and a stop without waiting both end here, with the library's code as the
    // outcome.
    if (result != VELA_OK || c.command.noWait)
        return checked(c, result);
    {
        Progress shown(c.session.progress(), "stopping " + c.axisName, 0.0);
        result = waitInSlices(VELA_WaitMoveOver, c.setup.handle, c.command.timeoutMs.value_or(kStopTimeoutMs));
    }
    // Asks for a drive fault only, since standing short of an earlier target is what a stop is
    // meant to do. Without a fault the position where the axis came to rest is printed.
    return checkOutcome(c, result, driveFault(c.setup), std::nullopt);
}

bool reset(const Context& c) {
    // Declared outside the block so that the code outlives the progress display and can be
    // reported after it.
    int32_t result = VELA_OK;
    {
        Progress shown(c.session.progress(), "resetting " + c.axisName, 1.0);
        result = VELA_ResetDrive(c.setup.handle);
    }
    return checked(c, result);
}

bool flash(const Context& c) {
    int32_t result = VELA_OK;
    {
        Progress shown(c.session.progress(), "saving " + c.axisName + " to flash", 0.4);
        result = VELA_SendRAMtoFlash(c.setup.handle);
    }
    return checked(c, result);
}

std::string hexWord(uint32_t word) {
    char text[16];
    // Always eight digits with leading zeros, so 255 becomes 0x000000ff. That is ten characters
    // and the final null, which fits the buffer.
    std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(word));
    return text;
}

// Shows what the drive reports. The command succeeds when the reading works, so an axis in error
// still gives true, with "error" set in the record.
bool errors(const Context& c) {
    const AxisHandle axis = c.setup.handle;
    VelaFlag error = 0;
    int32_t result = VELA_IsError(axis, &error);
    if (result != VELA_OK)
        return c.fail(result);
    // Each model has one of the two error words; the other answers "not available".
    int32_t bits = 0;
    uint32_t words[3] = {0, 0, 0};
    const int32_t bitsResult = VELA_GetErrorData(axis, &bits);
    const int32_t wordsResult = VELA_GetErrorDataArray(axis, words);
    char text[256] = {};
    const int32_t textResult = VELA_GetErrorMessage(axis, text);
    // "Not available" and "wrong model" are normal answers for a part this model does not have;
    // that part is then left out of the output. Any other code is a real failure and ends the
    // command.
    for (int32_t step : {bitsResult, wordsResult, textResult})
        if (step != VELA_OK && step != VELA_ERR_NOT_AVAILABLE && step != VELA_ERR_WRONG_MODEL)
            return c.fail(step);

    Record record = c.record();
    record.add("result", int32_t{VELA_OK}).add("error", error != 0);
    if (bitsResult == VELA_OK)
        record.add("fault_bit", bits);
    // A double holds every 32-bit number exactly, so the words lose nothing on their way into the
    // record.
    if (wordsResult == VELA_OK)
        record.add("alarm_words", std::vector<double>{double(words[0]), double(words[1]), double(words[2])});
    if (textResult == VELA_OK)
        record.add("message", text);
    c.session.output().result(record, [&] {
        std::printf("error        %s\n", error != 0 ? "yes" : "no");
        if (bitsResult == VELA_OK)
            std::printf("fault bit    %d\n", static_cast<int>(bits));
        if (wordsResult == VELA_OK)
            std::printf("alarm words  %s %s %s\n", hexWord(words[0]).c_str(), hexWord(words[1]).c_str(),
                        hexWord(words[2]).c_str());
        if (textResult == VELA_OK)
            std::printf("message      %s\n", text);
    });
    return true;
}

// One sample of one axis. When result is not VELA_OK the other fields may be only partly filled
// and must not be shown.
struct AxisStatus {
    double position = 0.0, velocity = 0.0;
    VelaFlag ready = 0, homed = 0, moving = 0, error = 0;
    int32_t result = VELA_OK;
};

AxisStatus readStatus(const AxisSetup& setup) {
    AxisStatus s;
    const AxisHandle axis = setup.handle;
    int32_t errorResult = VELA_IsError(axis, &s.error);
    // A model without an error state (the I/O module) says so before any bus access: nothing to show.
    if (errorResult == VELA_ERR_WRONG_MODEL)
        errorResult = VELA_OK;
    // The calls in the braces are made in the order written, and the first failure among them is
    // kept. The error state was read earlier but is judged last.
    for (int32_t step :
         {VELA_GetFeedbackPos(axis, &s.position), VELA_GetFeedbackVel(axis, &s.velocity), VELA_IsReady(axis, &s.ready),
          VELA_IsHomed(axis, &s.homed), VELA_IsMoving(axis, &s.moving), errorResult})
        if (s.result == VELA_OK)
            s.result = step;
    return s;
}

// The time of the samples: on the virtual clock the clock the libraries run on
// (velactl moves it on between samples, as a sleep of the library would), else
// the wall clock since the first sample.
class WatchClock {
public:
    explicit WatchClock(const Session& session) : session_(session), start_(std::chrono::steady_clock::now()) {}
    void wait() const { session_.pause(std::chrono::duration<double, std::milli>(kWatchPeriod).count()); }
    double seconds() const {
        if (session_.virtualClock())
            return velasim_now_ms() / 1000.0;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    const Session& session_;
    std::chrono::steady_clock::time_point start_;
};

bool watch(const Command& command, Session& session) {
    const Output& output = session.output();
    const bool redraw = session.progress() && !output.json();
    const WatchClock clock(session);
    bool drawn = false;
    for (int sample = 0; !interrupted() && (!command.samples || sample < *command.samples); ++sample) {
        if (sample > 0)
            clock.wait();
        const double time = clock.seconds();
        if (redraw && drawn)
            std::printf("\033[%dA", static_cast<int>(command.axes.size()) + 1);
        if (!output.json() && (redraw || sample == 0))
            std::printf("%10s %-12s %14s %14s  %-5s %-5s %-6s %-5s\n", "time s", "axis", "position", "velocity",
                        "ready", "homed", "moving", "error");
        for (const std::string& name : command.axes) {
            const AxisSetup& setup = session.axis(name);
            const AxisStatus s = readStatus(setup);
            if (s.result != VELA_OK) {
                output.failure("watch " + name, Record().add("command", "watch").add("axis", name), s.result);
                return false;
            }
            Record record;
            record.add("command", "watch")
                .add("axis", name)
                .add("t_s", time)
                .add("position", s.position)
                .add("velocity", s.velocity)
                .add("unit", unitName(setup.unit))
                .add("ready", s.ready != 0)
                .add("homed", s.homed != 0)
                .add("moving", s.moving != 0)
                .add("error", s.error != 0);
            output.result(record, [&] {
                std::printf("%10.3f %-12s %14.3f %14.3f  %-5d %-5d %-6d %-5d%s\n", time, name.c_str(), s.position,
                            s.velocity, s.ready, s.homed, s.moving, s.error, redraw ? "\033[K" : "");
            });
        }
        drawn = true;
        // Output that cannot be written ends the watch (the caller gives up on the motion).
        if (std::ferror(stdout))
            return false;
    }
    return !interrupted();
}

bool slaves(Session& session) {
    // With nothing found to list, the command fails without adding a message here.
    const auto& found = session.slaves();
    if (!found)
        return false;
    const Output& output = session.output();
    if (!output.json())
        std::printf("%-5s %-12s %-5s %-8s %-10s %s\n", "index", "name", "model", "tag", "firmware", "motor");
    for (const SlaveInfo& slave : found->slaves) {
        Record record;
        record.add("index", int32_t{slave.index}).add("name", slave.name).add("tag", slave.tag);
        // Model, firmware and motor type may each be unknown. The JSON record then has null, so
        // that every record keeps the same keys, and the text shows a question mark.
        slave.model ? record.add("model", modelName(*slave.model)) : record.addNull("model");
        slave.firmware ? record.add("firmware", *slave.firmware) : record.addNull("firmware");
        slave.motorType ? record.add("motor", motorTypeName(*slave.motorType)) : record.addNull("motor");
        output.result(record, [&] {
            std::printf("%-5d %-12s %-5s %-8s %-10s %s\n", slave.index, slave.name.c_str(),
                        slave.model ? modelName(*slave.model) : "?", slave.tag.c_str(),
                        slave.firmware ? displayNumber(*slave.firmware).c_str() : "?",
                        slave.motorType ? motorTypeName(*slave.motorType) : "?");
        });
    }
    return true;
}

// Asks the library directly and needs no open axis. The list is cleared on both ways out, so a new
// early return has to do so as well.
bool adapters(Session& session) {
    NetworkAdapterList list{};
    const int32_t result = VELA_GetNetworkAdapterInfo(&list);
    const Output& output = session.output();
    if (result != VELA_OK) {
        // The message lives in the list, so it is put into the record before the list is cleared.
        output.failure("adapters", Record().add("command", "adapters").add("message", list.message), result);
        VELA_ClearNetworkAdapterInfo(&list);
        return false;
    }
    for (int32_t i = 0; i < list.count; ++i) {
        const NetworkAdapterEntry& entry = list.entries[i];
        output.result(Record().add("index", i).add("adapter", entry.firstText).add("description", entry.secondText),
                      [&] { std::printf("%d  %s  %s\n", static_cast<int>(i), entry.firstText, entry.secondText); });
    }
    // The loop reads the entries in place, so clearing has to wait until the last one is printed.
    VELA_ClearNetworkAdapterInfo(&list);
    return true;
}

bool version(Session& session) {
    // Zero-filled, so the text is empty and still ended if the library writes nothing.
    char library[256] = {};
    VELA_GetVersion(library);
    session.output().result(Record().add("velactl", VELA_VERSION_STRING).add("library", library),
                            [&] { std::printf("velactl %s\naxis library %s\n", VELA_VERSION_STRING, library); });
    return true;
}

bool clear(const Context& c) { return checked(c, VELA_ClearError(c.setup.handle)); }

// The handler of a one-axis subcommand: the axis it names, with its setup.
template <bool (*Run)(const Context&)>
bool onAxis(const Command& command, Session& session) {
    const std::string& axisName = command.axes.front();
    const AxisSetup& setup = session.axis(axisName);
    return Run(Context{command, session, axisName, setup, unitName(setup.unit)});
}

void noArguments(CLI::App&, Command&) {}

}  // namespace

const std::vector<SubcommandRow>& subcommandRows() {
    static const std::vector<SubcommandRow> rows{
        {"slaves", "list every slave found: index, name, model, firmware, motor type", Target::None, noArguments,
         [](const Command&, Session& session) { return slaves(session); }, true},
        {"info", "unit set-up and motion parameters read back at connect", Target::Axis, noArguments, onAxis<info>,
         true},
        {"get", "read a drive variable (COUNT values of an array)", Target::Axis,
         [](CLI::App& sub, Command& command) {
             sub.add_option("VAR", command.variable, "drive variable name")->required()->check(nameCheck());
             sub.add_option("COUNT", command.count, "number of values to read")->check(CLI::Range(1, 4096));
         },
         onAxis<get>, true},
        {"set", "write a drive variable (several values: an array)", Target::Axis,
         [](CLI::App& sub, Command& command) {
             sub.add_option("VAR", command.variable, "drive variable name")->required()->check(nameCheck());
             sub.add_option("VALUE", command.values, "value(s) to write")->required()->check(finiteCheck());
         },
         onAxis<set>, true},
        {"state", "read a drive state, or write it with 0 or 1", Target::Axis,
         [](CLI::App& sub, Command& command) {
             sub.add_option("NAME", command.variable, "drive state name")->required()->check(nameCheck());
             sub.add_option("VALUE", command.stateValue, "0 or 1 to write")->check(CLI::IsMember({0, 1}));
         },
         onAxis<state>, true},
        {"io", "digital inputs and outputs", Target::Axis, noArguments, onAxis<io>, true},
        {"out", "switch a digital output", Target::Axis,
         [](CLI::App& sub, Command& command) {
             sub.add_option("N", command.point, "output number, from 1")->required();
             sub.add_option("ACTION", command.action, "on, off or toggle")
                 ->required()
                 ->check(CLI::IsMember({"on", "off", "toggle"}));
         },
         onAxis<out>, true},
        {"servo", "switch the servo on (waits until ready, then checks for a fault) or off", Target::Axis,
         [](CLI::App& sub, Command& command) {
             sub.add_option("ACTION", command.action, "on or off")->required()->check(CLI::IsMember({"on", "off"}));
             sub.add_option("--timeout", command.timeoutMs, "ms to wait for the servo to be ready (default 5000)");
         },
         onAxis<servo>, true},
        {"home", "home the axis, wait for the end of homing and check the outcome", Target::Axis,
         [](CLI::App& sub, Command& command) {
             sub.add_option("--timeout", command.timeoutMs, "ms to wait for the end of homing (default 60000)");
         },
         onAxis<home>, true},
        {"move", "move to POS (or by POS with --relative), wait, and check that the axis got there", Target::Axis,
         [](CLI::App& sub, Command& command) {
             sub.add_option("POS", command.position, "target position (or distance) in the axis's unit")
                 ->required()
                 ->check(finiteCheck());
             sub.add_flag("--relative", command.relative,
                          "POS is a distance from the commanded position (where the drive was last sent)");
             sub.add_option("--vel", command.vel, "velocity (default: the axis's)")->check(positiveCheck());
             sub.add_option("--acc", command.acc, "acceleration (default: the axis's)")->check(positiveCheck());
             sub.add_option("--dec", command.dec, "deceleration (default: the axis's)")->check(positiveCheck());
             sub.add_flag("--no-wait", command.noWait,
                          "return once the move has started, without checking the outcome");
             sub.add_option("--timeout", command.timeoutMs,
                            "ms to wait for the end of the move (default: from the profile)");
         },
         onAxis<move>, true},
        {"jog", "jog in direction + or - at SPEED", Target::Axis,
         [](CLI::App& sub, Command& command) {
             sub.add_option("DIRECTION", command.action, "+ or -")->required()->check(CLI::IsMember({"+", "-"}));
             sub.add_option("SPEED", command.speed, "speed in the axis's unit per second")
                 ->required()
                 ->check(notNegativeCheck());
         },
         onAxis<jog>, true},
        {"stop", "stop the motion, wait until the axis stands and check it", Target::Axis,
         [](CLI::App& sub, Command& command) {
             sub.add_flag("--no-wait", command.noWait, "return once the stop is sent, without checking the outcome");
             sub.add_option("--timeout", command.timeoutMs, "ms to wait for the axis to stand (default 60000)");
         },
         onAxis<stop>, true},
        {"errors", "error words, error text and alarm log entry", Target::Axis, noArguments, onAxis<errors>, true},
        {"clear", "clear the drive's error", Target::Axis, noArguments, onAxis<clear>, true},
        {"reset", "reset the drive and wait for it to return", Target::Axis, noArguments, onAxis<reset>, true},
        {"flash", "save the drive's parameters to flash (servo off)", Target::Axis, noArguments, onAxis<flash>, true},
        {"watch", "live status of axes every 100 ms until Ctrl-C", Target::Axes,
         [](CLI::App& sub, Command& command) {
             sub.add_option("AXIS", command.axes, "axes to watch")->required()->check(nameCheck());
             sub.add_option("--count", command.samples, "stop after this many samples")
                 ->check(CLI::Range(1, std::numeric_limits<int>::max()).description("at least 1"));
         },
         watch, true},
        {"run", "run subcommands from FILE (or - for standard input), one per line, on one connection", Target::None,
         [](CLI::App& sub, Command& command) {
             sub.add_option("FILE", command.file, "script file, or - for standard input")->required();
             sub.add_flag("--keep-going", command.keepGoing, "go on after a failed line");
         },
         nullptr, false},
        {"adapters", "list the network adapters", Target::None, noArguments,
         [](const Command&, Session& session) { return adapters(session); }, true},
        {"version", "versions of velactl and of the axis library", Target::None, noArguments,
         [](const Command&, Session& session) { return version(session); }, true},
        {"help", "this help, or the usage of SUBCOMMAND", Target::None,
         [](CLI::App& sub, Command& command) {
             sub.add_option("SUBCOMMAND", command.helpTopic, "a subcommand")
                 ->check(CLI::IsMember(subcommandNames(*sub.get_parent())));
         },
         nullptr, false},
    };
    return rows;
}

bool execute(const Command& command, Session& session) {
    const SubcommandRow* row = findSubcommand(command.name);
    if (row == nullptr || row->handler == nullptr) {
        session.output().error("\"" + command.name + "\" is not carried out here",
                               Record().add("command", command.name));
        return false;
    }
    return row->handler(command, session);
}

}  // namespace velactl
