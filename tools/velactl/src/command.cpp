#include "command.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace velactl {
namespace {

// A name that goes to the library: a NUL would cut it short there, so "X\0Y"
// would name X, and an empty name would name the unnamed slave.
const CLI::Validator kName(
    [](const std::string& name) -> std::string {
        if (name.empty())
            return "a name cannot be empty";
        for (char c : name)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                return "a name cannot hold control characters";
        return {};
    },
    "NAME");

// Numbers that reach a drive: NaN and infinity have no meaning there.
const CLI::Validator kFinite(
    [](const std::string& text) -> std::string {
        double value = 0.0;
        if (CLI::detail::lexical_cast(text, value) && !std::isfinite(value))
            return "not a finite number: " + text;
        return {};
    },
    "NUMBER");

// Speeds and ramps of a move (finite): a negative one would be taken as its magnitude, and
// 0 is the word for "the axis's own"; both are refused when given.
const CLI::Validator kPositive(
    [](const std::string& text) -> std::string {
        double value = 0.0;
        if (!CLI::detail::lexical_cast(text, value))
            return {};
        if (!std::isfinite(value))
            return "not a finite number: " + text;
        if (!(value > 0.0))
            return "must be above 0: " + text;
        return {};
    },
    "NUMBER > 0");

// A jog's speed (finite): its direction is the + or -, and 0 stops the jog.
const CLI::Validator kNotNegative(
    [](const std::string& text) -> std::string {
        double value = 0.0;
        if (!CLI::detail::lexical_cast(text, value))
            return {};
        if (!std::isfinite(value))
            return "not a finite number: " + text;
        if (value < 0.0)
            return "must not be negative (the direction is + or -): " + text;
        return {};
    },
    "NUMBER >= 0");

CLI::App* axisCommand(CLI::App& app, Command& command, const char* name, const char* description) {
    CLI::App* sub = app.add_subcommand(name, description);
    sub->add_option("AXIS", command.axis, "the name stored in the device")->required()->check(kName);
    sub->callback([&command] { command.axes = {command.axis}; });
    return sub;
}

}  // namespace

void addSubcommands(CLI::App& app, Command& command, bool inScript) {
    app.require_subcommand(1);

    app.add_subcommand("slaves", "list every slave found: index, name, model, firmware, motor type");
    axisCommand(app, command, "info", "unit set-up and motion parameters read back at connect");

    CLI::App* get = axisCommand(app, command, "get", "read a drive variable (COUNT values of an array)");
    get->add_option("VAR", command.variable, "drive variable name")->required()->check(kName);
    get->add_option("COUNT", command.count, "number of values to read")->check(CLI::Range(1, 4096));

    CLI::App* set = axisCommand(app, command, "set", "write a drive variable (several values: an array)");
    set->add_option("VAR", command.variable, "drive variable name")->required()->check(kName);
    set->add_option("VALUE", command.values, "value(s) to write")->required()->check(kFinite);

    CLI::App* state = axisCommand(app, command, "state", "read a drive state, or write it with 0 or 1");
    state->add_option("NAME", command.variable, "drive state name")->required()->check(kName);
    state->add_option("VALUE", command.stateValue, "0 or 1 to write")->check(CLI::IsMember({0, 1}));

    axisCommand(app, command, "io", "digital inputs and outputs");
    CLI::App* out = axisCommand(app, command, "out", "switch a digital output");
    out->add_option("N", command.point, "output number, from 1")->required();
    out->add_option("ACTION", command.action, "on, off or toggle")
        ->required()
        ->check(CLI::IsMember({"on", "off", "toggle"}));

    CLI::App* servo =
        axisCommand(app, command, "servo", "switch the servo on (waits until ready, then checks for a fault) or off");
    servo->add_option("ACTION", command.action, "on or off")->required()->check(CLI::IsMember({"on", "off"}));
    servo->add_option("--timeout", command.timeoutMs, "ms to wait for the servo to be ready (default 5000)");

    CLI::App* home =
        axisCommand(app, command, "home", "home the axis, wait for the end of homing and check the outcome");
    home->add_option("--timeout", command.timeoutMs, "ms to wait for the end of homing (default 60000)");

    CLI::App* move = axisCommand(app, command, "move",
                                 "move to POS (or by POS with --relative), wait, and check that the axis got there");
    move->add_option("POS", command.position, "target position (or distance) in the axis's unit")
        ->required()
        ->check(kFinite);
    move->add_flag("--relative", command.relative, "POS is a distance from the commanded position");
    move->add_option("--vel", command.vel, "velocity (default: the axis's)")->check(kPositive);
    move->add_option("--acc", command.acc, "acceleration (default: the axis's)")->check(kPositive);
    move->add_option("--dec", command.dec, "deceleration (default: the axis's)")->check(kPositive);
    move->add_flag("--no-wait", command.noWait, "return once the move has started, without checking the outcome");
    move->add_option("--timeout", command.timeoutMs, "ms to wait for the end of the move (default: from the profile)");

    CLI::App* jog = axisCommand(app, command, "jog", "jog in direction + or - at SPEED");
    jog->add_option("DIRECTION", command.action, "+ or -")->required()->check(CLI::IsMember({"+", "-"}));
    jog->add_option("SPEED", command.speed, "speed in the axis's unit per second")->required()->check(kNotNegative);

    CLI::App* stop = axisCommand(app, command, "stop", "stop the motion, wait until the axis stands and check it");
    stop->add_flag("--no-wait", command.noWait, "return once the stop is sent, without checking the outcome");
    stop->add_option("--timeout", command.timeoutMs, "ms to wait for the axis to stand (default 60000)");
    axisCommand(app, command, "errors", "error words, error text and alarm log entry");
    axisCommand(app, command, "clear", "clear the drive's error");
    axisCommand(app, command, "reset", "reset the drive and wait for it to return");
    axisCommand(app, command, "flash", "save the drive's parameters to flash (servo off)");

    CLI::App* watch = app.add_subcommand("watch", "live status of axes every 100 ms until Ctrl-C");
    watch->add_option("AXIS", command.axes, "axes to watch")->required()->check(kName);
    watch->add_option("--count", command.samples, "stop after this many samples")
        ->check(CLI::Range(1, std::numeric_limits<int>::max()).description("at least 1"));

    if (!inScript) {
        CLI::App* run = app.add_subcommand(
            "run", "run subcommands from FILE (or - for standard input), one per line, on one connection");
        run->add_option("FILE", command.file, "script file, or - for standard input")->required();
        run->add_flag("--keep-going", command.keepGoing, "go on after a failed line");
    }
    app.add_subcommand("adapters", "list the network adapters");
    app.add_subcommand("version", "versions of velactl and of the axis library");
    CLI::App* help = app.add_subcommand("help", "this help, or the usage of SUBCOMMAND");
    help->add_option("SUBCOMMAND", command.helpTopic, "a subcommand")->check(CLI::IsMember(subcommandNames(app)));
}

std::vector<std::string> subcommandNames(const CLI::App& app) {
    std::vector<std::string> names;
    for (const CLI::App* sub : app.get_subcommands({}))
        names.push_back(sub->get_name());
    return names;
}

std::string nearestSubcommand(const CLI::App& app, const std::string& word) {
    // Edit distance: a typo of one or two letters names the command meant.
    const auto distance = [](const std::string& a, const std::string& b) {
        std::vector<size_t> row(b.size() + 1);
        for (size_t j = 0; j <= b.size(); ++j)
            row[j] = j;
        for (size_t i = 1; i <= a.size(); ++i) {
            size_t diagonal = row[0];
            row[0] = i;
            for (size_t j = 1; j <= b.size(); ++j) {
                const size_t above = row[j];
                row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
                diagonal = above;
            }
        }
        return row[b.size()];
    };
    std::string nearest;
    size_t best = std::numeric_limits<size_t>::max();
    for (const CLI::App* sub : app.get_subcommands({})) {
        const size_t d = distance(word, sub->get_name());
        if (d < best) {
            best = d;
            nearest = sub->get_name();
        }
    }
    return nearest;
}

std::string parseErrorText(const CLI::App& app, const CLI::ParseError& error) {
    if (dynamic_cast<const CLI::ExtrasError*>(&error) == nullptr)
        return error.what();
    // The error's own text names them last first; they are named in the order given.
    const std::vector<std::string> extras = app.remaining(true);
    std::string text = "not expected:";
    for (const std::string& word : extras)
        text += " " + word;
    return text;
}

bool isSubcommand(const CLI::App& app, const std::string& word) {
    const auto subs = app.get_subcommands({});
    return std::any_of(subs.begin(), subs.end(), [&](const CLI::App* sub) { return sub->get_name() == word; });
}

std::string parsedSubcommand(const CLI::App& app) {
    const auto parsed = app.get_subcommands();
    return parsed.empty() ? std::string() : parsed.front()->get_name();
}

std::string unusableCommand(const Command& command, bool virtualClock) {
    // The virtual clock moves only as velactl moves it: watch would never end.
    if (command.name == "watch" && virtualClock && !command.samples)
        return "watch on the virtual clock needs --count N: its clock moves only with the samples, so watch would "
               "never end";
    return {};
}

bool needsAxes(const Command& command) {
    return command.name != "slaves" && command.name != "adapters" && command.name != "version" &&
           command.name != "run" && command.name != "help";
}

}  // namespace velactl
