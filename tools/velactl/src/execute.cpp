#include "execute.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

#include "platform_env.h"
#include "progress.h"
#include "vela/axis.h"
#include "vela/version.h"

namespace velactl {
namespace {

constexpr uint32_t kServoTimeoutMs = 5000;
constexpr uint32_t kHomeTimeoutMs = 60000;
constexpr int kHighestPoint = 32;
constexpr auto kWatchPeriod = std::chrono::milliseconds(100);

// What a command works on, for messages and JSON records.
struct Context {
    const Command& command;
    Session& session;
    const std::string& axisName;
    const AxisSetup& setup;
    const char* unit;

    Record record() const { return Record().add("command", command.name).add("axis", axisName); }
    std::string what() const { return command.name + " " + axisName; }
    bool fail(int32_t code) const {
        session.output().failure(what(), record(), code);
        return false;
    }
    // A command that prints nothing as text still answers in JSON.
    bool done() const {
        session.output().result(record().add("result", int32_t{VELA_OK}), [] {});
        return true;
    }
};

bool checked(const Context& context, int32_t code) { return code == VELA_OK ? context.done() : context.fail(code); }

// Seconds a trapezoid (or triangle) of the given distance takes.
double profileSeconds(double distance, double vel, double acc, double dec) {
    distance = std::fabs(distance);
    if (vel <= 0.0 || acc <= 0.0 || dec <= 0.0)
        return 0.0;
    const double rampDistance = vel * vel / (2.0 * acc) + vel * vel / (2.0 * dec);
    if (distance >= rampDistance)
        return distance / vel + vel / (2.0 * acc) + vel / (2.0 * dec);
    const double peak = std::sqrt(2.0 * distance * acc * dec / (acc + dec));
    return peak / acc + peak / dec;
}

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
    // The drive's scale: counts per unit (K5 family) or per turn / millimetre (M3).
    const char* scaleVariable = c.setup.model != VELA_MODEL_M3 ? "X_cntperunit"
                                : c.setup.unit == VELA_UNIT_MM ? "X_display_permm"
                                                               : "X_display_perrev";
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
            std::printf("%-16s %s\n", scaleVariable, formatNumber(scale).c_str());
        std::printf("%-16s %s %s/s\n", "velocity", formatNumber(vel).c_str(), c.unit);
        std::printf("%-16s %s %s/s2\n", "acceleration", formatNumber(acc).c_str(), c.unit);
        std::printf("%-16s %s %s/s2\n", "deceleration", formatNumber(dec).c_str(), c.unit);
        std::printf("%-16s %s %s/s2\n", "kill dec.", formatNumber(decKill).c_str(), c.unit);
        std::printf("%-16s %d ms\n", "smoothing", static_cast<int>(smooth));
        std::printf("%-16s %s %s\n", "in-pos. width", formatNumber(width).c_str(), c.unit);
        if (hasLimits)
            std::printf("%-16s %s .. %s %s (%s)\n", "software limits", formatNumber(lower).c_str(),
                        formatNumber(upper).c_str(), c.unit, limitsOn != 0 ? "on" : "off");
    });
    return true;
}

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
                                  [&] { std::printf("%s\n", formatNumber(value).c_str()); });
        return true;
    }
    std::vector<double> values(static_cast<size_t>(*command.count));
    const int32_t result = VELA_GetVarArray(c.setup.handle, command.variable.c_str(), values.data(), *command.count);
    if (result != VELA_OK)
        return c.fail(result);
    c.session.output().result(record.add("result", int32_t{VELA_OK}).add("values", values), [&] {
        for (size_t i = 0; i < values.size(); ++i)
            std::printf("%s%s", i > 0 ? " " : "", formatNumber(values[i]).c_str());
        std::printf("\n");
    });
    return true;
}

bool set(const Context& c) {
    const Command& command = c.command;
    if (command.values.size() == 1)
        return checked(c, VELA_SetVar(c.setup.handle, command.variable.c_str(), command.values.front()));
    return checked(c, VELA_SetVarArray(c.setup.handle, command.variable.c_str(), command.values.data(),
                                       static_cast<int32_t>(command.values.size())));
}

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

// The points a device has: read from 1 up until a point the device does not know.
std::vector<double> readPoints(AxisHandle axis, int32_t(VELA_CALL* read)(AxisHandle, int32_t, VelaFlag*)) {
    std::vector<double> points;
    for (int32_t point = 1; point <= kHighestPoint; ++point) {
        VelaFlag on = 0;
        if (read(axis, point, &on) != VELA_OK)
            break;
        points.push_back(on);
    }
    return points;
}

bool io(const Context& c) {
    const std::vector<double> inputs = readPoints(c.setup.handle, VELA_GetInputStatus);
    const std::vector<double> outputs = readPoints(c.setup.handle, VELA_GetOutputStatus);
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

bool out(const Context& c) {
    const Command& command = c.command;
    if (command.action == "on")
        return checked(c, VELA_SetOutput(c.setup.handle, command.point));
    if (command.action == "off")
        return checked(c, VELA_ClearOutput(c.setup.handle, command.point));
    return checked(c, VELA_ToggleOutput(c.setup.handle, command.point));
}

bool servo(const Context& c) {
    if (c.command.action == "off")
        return checked(c, VELA_ServoOff(c.setup.handle));
    int32_t result = VELA_ServoOn(c.setup.handle);
    if (result != VELA_OK)
        return c.fail(result);
    {
        Progress shown(c.session.progress(), "servo " + c.axisName + " getting ready", 0.1);
        result = VELA_WaitServoReady(c.setup.handle, c.command.timeoutMs.value_or(kServoTimeoutMs));
    }
    return checked(c, result);
}

bool home(const Context& c) {
    int32_t result = VELA_StartHome(c.setup.handle);
    if (result != VELA_OK)
        return c.fail(result);
    {
        Progress shown(c.session.progress(), "homing " + c.axisName, 0.0);
        result = VELA_WaitHomeOver(c.setup.handle, c.command.timeoutMs.value_or(kHomeTimeoutMs));
    }
    return result == VELA_OK ? reportPosition(c) : c.fail(result);
}

bool move(const Context& c) {
    const Command& command = c.command;
    const AxisHandle axis = c.setup.handle;
    double position = 0.0, vel = command.vel, acc = command.acc, dec = command.dec;
    if (vel == 0.0)
        VELA_GetVel(axis, &vel);
    if (acc == 0.0)
        VELA_GetAcc(axis, &acc);
    if (dec == 0.0)
        VELA_GetDec(axis, &dec);
    VELA_GetFeedbackPos(axis, &position);
    const double distance = command.relative ? command.position : command.position - position;

    int32_t result = command.relative
                         ? VELA_MoveRelative(axis, command.position, command.vel, command.acc, command.dec)
                         : VELA_MoveAbsolute(axis, command.position, command.vel, command.acc, command.dec);
    if (result != VELA_OK)
        return c.fail(result);
    if (command.noWait)
        return c.done();
    const double expected = profileSeconds(distance, vel, acc, dec);
    // Room for the drive's smoothing and the polling on top of the profile.
    const auto timeout =
        command.timeoutMs.value_or(static_cast<uint32_t>(std::min(3.0 * expected * 1000.0 + 10000.0, 4.0e9)));
    {
        Progress shown(c.session.progress(), "moving " + c.axisName, expected);
        result = VELA_WaitMoveOver(axis, timeout);
    }
    return result == VELA_OK ? reportPosition(c) : c.fail(result);
}

bool jog(const Context& c) {
    const AxisHandle axis = c.setup.handle;
    return checked(
        c, c.command.action == "+" ? VELA_JogPositive(axis, c.command.speed) : VELA_JogNegative(axis, c.command.speed));
}

bool reset(const Context& c) {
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
    std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(word));
    return text;
}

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
    for (int32_t step : {bitsResult, wordsResult, textResult})
        if (step != VELA_OK && step != VELA_ERR_NOT_AVAILABLE && step != VELA_ERR_WRONG_MODEL)
            return c.fail(step);

    Record record = c.record();
    record.add("result", int32_t{VELA_OK}).add("error", error != 0);
    if (bitsResult == VELA_OK)
        record.add("fault_bit", bits);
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

struct AxisStatus {
    double position = 0.0, velocity = 0.0;
    VelaFlag ready = 0, homed = 0, moving = 0, error = 0;
    int32_t result = VELA_OK;
};

AxisStatus readStatus(AxisHandle axis) {
    AxisStatus s;
    for (int32_t step : {VELA_GetFeedbackPos(axis, &s.position), VELA_GetFeedbackVel(axis, &s.velocity),
                         VELA_IsReady(axis, &s.ready), VELA_IsHomed(axis, &s.homed), VELA_IsMoving(axis, &s.moving)})
        if (s.result == VELA_OK)
            s.result = step;
    VelaFlag error = 0;
    if (VELA_IsError(axis, &error) == VELA_OK)
        s.error = error;
    return s;
}

bool watch(const Command& command, Session& session) {
    const Output& output = session.output();
    const bool redraw = session.progress() && !output.json();
    catchInterrupt();
    const auto start = std::chrono::steady_clock::now();
    bool drawn = false;
    for (int sample = 0; !interrupted() && (!command.samples || sample < *command.samples); ++sample) {
        if (sample > 0)
            std::this_thread::sleep_for(kWatchPeriod);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (redraw && drawn)
            std::printf("\033[%dA", static_cast<int>(command.axes.size()) + 1);
        if (!output.json() && (redraw || sample == 0))
            std::printf("%-12s %14s %14s  %-5s %-5s %-6s %-5s\n", "axis", "position", "velocity", "ready", "homed",
                        "moving", "error");
        for (const std::string& name : command.axes) {
            const AxisSetup& setup = session.axis(name);
            const AxisStatus s = readStatus(setup.handle);
            if (s.result != VELA_OK) {
                output.failure("watch " + name, Record().add("command", "watch").add("axis", name), s.result);
                return false;
            }
            Record record;
            record.add("command", "watch")
                .add("axis", name)
                .add("t_s", elapsed)
                .add("position", s.position)
                .add("velocity", s.velocity)
                .add("unit", unitName(setup.unit))
                .add("ready", s.ready != 0)
                .add("homed", s.homed != 0)
                .add("moving", s.moving != 0)
                .add("error", s.error != 0);
            output.result(record, [&] {
                std::printf("%-12s %14.3f %14.3f  %-5d %-5d %-6d %-5d%s\n", name.c_str(), s.position, s.velocity,
                            s.ready, s.homed, s.moving, s.error, redraw ? "\033[K" : "");
            });
        }
        drawn = true;
    }
    return true;
}

bool slaves(Session& session) {
    const auto& found = session.slaves();
    if (!found)
        return false;
    const Output& output = session.output();
    if (!output.json())
        std::printf("%-5s %-12s %-5s %-8s %-10s %s\n", "index", "name", "model", "tag", "firmware", "motor");
    for (const SlaveInfo& slave : found->slaves) {
        Record record;
        record.add("index", int32_t{slave.index}).add("name", slave.name).add("tag", slave.tag);
        slave.model ? record.add("model", modelName(*slave.model)) : record.addNull("model");
        slave.firmware ? record.add("firmware", *slave.firmware) : record.addNull("firmware");
        slave.motorType ? record.add("motor", motorTypeName(*slave.motorType)) : record.addNull("motor");
        output.result(record, [&] {
            std::printf("%-5d %-12s %-5s %-8s %-10s %s\n", slave.index, slave.name.c_str(),
                        slave.model ? modelName(*slave.model) : "?", slave.tag.c_str(),
                        slave.firmware ? formatNumber(*slave.firmware).c_str() : "?",
                        slave.motorType ? motorTypeName(*slave.motorType) : "?");
        });
    }
    return true;
}

bool adapters(Session& session) {
    NetworkAdapterList list{};
    const int32_t result = VELA_GetNetworkAdapterInfo(&list);
    const Output& output = session.output();
    if (result != VELA_OK) {
        output.failure("adapters", Record().add("command", "adapters").add("message", list.message), result);
        VELA_ClearNetworkAdapterInfo(&list);
        return false;
    }
    for (int32_t i = 0; i < list.count; ++i) {
        const NetworkAdapterEntry& entry = list.entries[i];
        output.result(Record().add("index", i).add("adapter", entry.firstText).add("description", entry.secondText),
                      [&] { std::printf("%d  %s  %s\n", static_cast<int>(i), entry.firstText, entry.secondText); });
    }
    VELA_ClearNetworkAdapterInfo(&list);
    return true;
}

bool version(Session& session) {
    char library[256] = {};
    VELA_GetVersion(library);
    session.output().result(Record().add("velactl", VELA_VERSION_STRING).add("library", library),
                            [&] { std::printf("velactl %s\naxis library %s\n", VELA_VERSION_STRING, library); });
    return true;
}

}  // namespace

bool execute(const Command& command, Session& session) {
    const std::string& name = command.name;
    if (name == "slaves")
        return slaves(session);
    if (name == "adapters")
        return adapters(session);
    if (name == "version")
        return version(session);
    if (name == "watch")
        return watch(command, session);

    const std::string& axisName = command.axes.front();
    const AxisSetup& setup = session.axis(axisName);
    const Context context{command, session, axisName, setup, unitName(setup.unit)};
    if (name == "info")
        return info(context);
    if (name == "get")
        return get(context);
    if (name == "set")
        return set(context);
    if (name == "state")
        return state(context);
    if (name == "io")
        return io(context);
    if (name == "out")
        return out(context);
    if (name == "servo")
        return servo(context);
    if (name == "home")
        return home(context);
    if (name == "move")
        return move(context);
    if (name == "jog")
        return jog(context);
    if (name == "stop")
        return checked(context, VELA_StopMotion(setup.handle));
    if (name == "errors")
        return errors(context);
    if (name == "clear")
        return checked(context, VELA_ClearError(setup.handle));
    if (name == "reset")
        return reset(context);
    if (name == "flash")
        return flash(context);
    session.output().error("unknown subcommand \"" + name + "\"", Record().add("command", name));
    return false;
}

}  // namespace velactl
