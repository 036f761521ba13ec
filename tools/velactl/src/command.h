// One velactl subcommand with its arguments, as parsed from the command line
// or from a line of a `run` script.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
class ParseError;
class Validator;
}  // namespace CLI

namespace velactl {

struct Command {
    std::string name;               // "move", "get", ...
    std::string axis;               // the axis of a one-axis subcommand
    std::vector<std::string> axes;  // every axis named, in order
    std::string variable;           // get, set, state
    std::vector<double> values;     // set
    std::optional<int32_t> count;   // get: number of values
    std::optional<int> stateValue;  // state: 0 or 1 to write
    int32_t point = 0;              // out
    std::string action;             // servo on|off, out on|off|toggle, jog +|-
    double position = 0.0;          // move
    bool relative = false;
    double vel = 0.0, acc = 0.0, dec = 0.0;
    bool noWait = false;
    double speed = 0.0;  // jog
    std::optional<uint32_t> timeoutMs;
    std::optional<int> samples;  // watch: stop after this many redraws
    std::string file;            // run
    bool keepGoing = false;
    std::string helpTopic;  // help: the subcommand whose usage is asked for
};

class Session;

// What a subcommand works on: one axis (its first argument, AXIS), axes it
// names itself, or no axis (and so no connect).
enum class Target { Axis, Axes, None };

// One velactl subcommand: its name, what it does, the arguments and options it
// takes beyond AXIS, and the handler that carries it out on an open session
// (none for run and help, which velactl's main carries out itself).
struct SubcommandRow {
    const char* name;
    const char* description;
    Target target;
    void (*addArguments)(CLI::App& subcommand, Command& command);
    bool (*handler)(const Command& command, Session& session);
    bool inScripts;
};

// Every subcommand, in the order the help lists them (execute.cpp).
const std::vector<SubcommandRow>& subcommandRows();
// The row of a subcommand, or nullptr.
const SubcommandRow* findSubcommand(const std::string& name);

// The checks of the words that reach the library: names (not empty, no control
// characters), finite numbers, speeds above 0, speeds not negative.
const CLI::Validator& nameCheck();
const CLI::Validator& finiteCheck();
const CLI::Validator& positiveCheck();
const CLI::Validator& notNegativeCheck();

// Adds every subcommand's row to app, storing what is parsed into command.
// Inside a script (`run`) only the rows that scripts take are offered.
void addSubcommands(CLI::App& app, Command& command, bool inScript);
// The names of app's subcommands, in the order they were added.
std::vector<std::string> subcommandNames(const CLI::App& app);
// The known subcommand nearest to word, for "did you mean".
std::string nearestSubcommand(const CLI::App& app, const std::string& word);
bool isSubcommand(const CLI::App& app, const std::string& word);
// The message of a parse error; extra words are listed in the order given.
std::string parseErrorText(const CLI::App& app, const CLI::ParseError& error);
// The name of the subcommand app parsed.
std::string parsedSubcommand(const CLI::App& app);
// Why a well-formed command cannot be run as given (watch without --count on the
// virtual clock), or nothing.
std::string unusableCommand(const Command& command, bool virtualClock);
// Whether the subcommand works on axes and so needs a connected network.
bool needsAxes(const Command& command);

}  // namespace velactl
