#include "command.h"

#include <CLI/CLI.hpp>

namespace velactl {
namespace {

CLI::App* axisCommand(CLI::App& app, Command& command, const char* name, const char* description) {
    CLI::App* sub = app.add_subcommand(name, description);
    sub->add_option("AXIS", command.axis, "the name stored in the device")->required();
    sub->callback([&command] { command.axes = {command.axis}; });
    return sub;
}

}  // namespace

void addSubcommands(CLI::App& app, Command& command, bool inScript) {
    app.require_subcommand(1);

    app.add_subcommand("slaves", "list every slave found: index, name, model, firmware, motor type");
    axisCommand(app, command, "info", "unit set-up and motion parameters read back at connect");

    CLI::App* get = axisCommand(app, command, "get", "read a drive variable (COUNT values of an array)");
    get->add_option("VAR", command.variable, "drive variable name")->required();
    get->add_option("COUNT", command.count, "number of values to read")->check(CLI::Range(1, 4096));

    CLI::App* set = axisCommand(app, command, "set", "write a drive variable (several values: an array)");
    set->add_option("VAR", command.variable, "drive variable name")->required();
    set->add_option("VALUE", command.values, "value(s) to write")->required();

    CLI::App* state = axisCommand(app, command, "state", "read a drive state, or write it with 0 or 1");
    state->add_option("NAME", command.variable, "drive state name")->required();
    state->add_option("VALUE", command.stateValue, "0 or 1 to write")->check(CLI::IsMember({0, 1}));

    axisCommand(app, command, "io", "digital inputs and outputs");
    CLI::App* out = axisCommand(app, command, "out", "switch a digital output");
    out->add_option("N", command.point, "output number, from 1")->required();
    out->add_option("ACTION", command.action, "on, off or toggle")
        ->required()
        ->check(CLI::IsMember({"on", "off", "toggle"}));

    CLI::App* servo = axisCommand(app, command, "servo", "switch the servo on (waits until ready) or off");
    servo->add_option("ACTION", command.action, "on or off")->required()->check(CLI::IsMember({"on", "off"}));
    servo->add_option("--timeout", command.timeoutMs, "ms to wait for the servo to be ready (default 5000)");

    CLI::App* home = axisCommand(app, command, "home", "home the axis and wait for the end of homing");
    home->add_option("--timeout", command.timeoutMs, "ms to wait for the end of homing (default 60000)");

    CLI::App* move = axisCommand(app, command, "move", "move to POS (or by POS with --relative) and wait");
    move->add_option("POS", command.position, "target position (or distance) in the axis's unit")->required();
    move->add_flag("--relative", command.relative, "POS is a distance from the commanded position");
    move->add_option("--vel", command.vel, "velocity (default: the axis's)");
    move->add_option("--acc", command.acc, "acceleration (default: the axis's)");
    move->add_option("--dec", command.dec, "deceleration (default: the axis's)");
    move->add_flag("--no-wait", command.noWait, "return once the move has started");
    move->add_option("--timeout", command.timeoutMs, "ms to wait for the end of the move (default: from the profile)");

    CLI::App* jog = axisCommand(app, command, "jog", "jog in direction + or - at SPEED");
    jog->add_option("DIRECTION", command.action, "+ or -")->required()->check(CLI::IsMember({"+", "-"}));
    jog->add_option("SPEED", command.speed, "speed in the axis's unit per second")
        ->required()
        ->check(CLI::NonNegativeNumber);

    axisCommand(app, command, "stop", "stop the motion");
    axisCommand(app, command, "errors", "error words, error text and alarm log entry");
    axisCommand(app, command, "clear", "clear the drive's error");
    axisCommand(app, command, "reset", "reset the drive and wait for it to return");
    axisCommand(app, command, "flash", "save the drive's parameters to flash (servo off)");

    CLI::App* watch = app.add_subcommand("watch", "live status of axes every 100 ms until Ctrl-C");
    watch->add_option("AXIS", command.axes, "axes to watch")->required();
    watch->add_option("--count", command.samples, "stop after this many samples")->check(CLI::PositiveNumber);

    if (!inScript) {
        CLI::App* run = app.add_subcommand(
            "run", "run subcommands from FILE (or - for standard input), one per line, on one connection");
        run->add_option("FILE", command.file, "script file, or - for standard input")->required();
        run->add_flag("--keep-going", command.keepGoing, "go on after a failed line");
    }
    app.add_subcommand("adapters", "list the network adapters");
    app.add_subcommand("version", "versions of velactl and of the axis library");
}

std::string parsedSubcommand(const CLI::App& app) {
    const auto parsed = app.get_subcommands();
    return parsed.empty() ? std::string() : parsed.front()->get_name();
}

bool needsAxes(const Command& command) {
    return command.name != "slaves" && command.name != "adapters" && command.name != "version" && command.name != "run";
}

}  // namespace velactl
