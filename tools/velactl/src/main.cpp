// velactl: the axes of a Lumabus network from a terminal or a script, over the
// axis library's exported interface (and the bus library's, to find slaves).
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "command.h"
#include "execute.h"
#include "platform_env.h"
#include "script.h"
#include "session.h"

namespace velactl {
namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

struct ScriptCommand {
    int line = 0;
    Command command;
};

// Parses every line before anything connects, so a typo on line 9 costs no connect.
bool parseScript(const std::string& file, std::vector<ScriptCommand>& commands) {
    std::vector<ScriptLine> lines;
    if (file == "-") {
        lines = readScript(std::cin);
    } else {
        std::ifstream in(file);
        if (!in) {
            std::fprintf(stderr, "velactl: run: cannot read %s\n", file.c_str());
            return false;
        }
        lines = readScript(in);
    }
    for (const ScriptLine& line : lines) {
        const std::string place = (file == "-" ? std::string("stdin") : file) + ":" + std::to_string(line.number);
        if (!line.error.empty()) {
            std::fprintf(stderr, "velactl: %s: %s\n", place.c_str(), line.error.c_str());
            return false;
        }
        if (line.words.empty())
            continue;
        ScriptCommand parsed;
        parsed.line = line.number;
        CLI::App app("one subcommand of a script", "velactl");
        addSubcommands(app, parsed.command, true);
        std::vector<std::string> reversed(line.words.rbegin(), line.words.rend());
        try {
            app.parse(reversed);
        } catch (const CLI::ParseError& error) {
            std::fprintf(stderr, "velactl: %s: %s\n", place.c_str(), error.what());
            std::fprintf(stderr, "%s", app.help().c_str());
            return false;
        }
        parsed.command.name = parsedSubcommand(app);
        commands.push_back(std::move(parsed));
    }
    return true;
}

int runScript(const Command& run, Session& session, Output& output) {
    std::vector<ScriptCommand> commands;
    if (!parseScript(run.file, commands))
        return kExitUsage;
    std::vector<std::string> axes;
    for (const ScriptCommand& entry : commands)
        if (needsAxes(entry.command))
            for (const std::string& axis : entry.command.axes)
                if (std::find(axes.begin(), axes.end(), axis) == axes.end())
                    axes.push_back(axis);
    if (!session.open(axes))
        return kExitFailure;
    bool allDone = true;
    for (const ScriptCommand& entry : commands) {
        output.setLine(entry.line);
        if (!execute(entry.command, session)) {
            allDone = false;
            if (!run.keepGoing)
                break;
        }
    }
    output.setLine(0);
    return allDone ? 0 : kExitFailure;
}

bool applyEnvironment(GlobalOptions& options) {
    if (!options.root.empty()) {
        if (!rootFolderSettable()) {
            std::fprintf(stderr, "velactl: --root: the network files are C:\\ARVEN\\dce and C:\\Vorlin\\dce here\n");
            return false;
        }
        setEnvironment("VELA_ROOT", options.root.c_str());
    }
    if (options.virtualClock)
        setEnvironment("VELA_VIRTUAL_CLOCK", "1");
    const char* clock = std::getenv("VELA_VIRTUAL_CLOCK");
    options.virtualClock = clock != nullptr && std::string(clock) == "1";
    if (!options.trace.empty())
        setEnvironment("VELA_TRACE", options.trace.c_str());
    return true;
}

int velactlMain(int argc, char** argv) {
    GlobalOptions options;
    Command command;
    CLI::App app("Drives the axes of a Lumabus network from a terminal or a script.", "velactl");
    app.failure_message(CLI::FailureMessage::help);
    app.add_option("--root", options.root,
                   "root folder of the network files and registry keys (else VELA_ROOT, else the default root)");
    app.add_flag("--virtual-clock", options.virtualClock,
                 "run on virtual time: waits cost nothing (simulated network)");
    app.add_option("--adapter", options.adapter, "connect through this network adapter (see `adapters`)");
    app.add_option("--trace", options.trace, "append every bus call to FILE as JSON lines");
    app.add_flag("--json", options.json, "print one JSON object per result");
    app.add_option("--root-folder", options.rootFolder, "0: C:\\ARVEN (default), 1: C:\\Vorlin")
        ->check(CLI::IsMember({0, 1}));
    app.add_option("--model", options.model, "model of the axes named (else read from the device)")
        ->check(CLI::IsMember(modelNames()));
    app.add_option("--unit", options.unit, "unit of the axes named (else from the device's motor type)")
        ->check(CLI::IsMember({"deg", "mm"}));
    app.fallthrough();
    addSubcommands(app, command, false);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error) == 0 ? 0 : kExitUsage;
    }
    command.name = parsedSubcommand(app);
    if (!applyEnvironment(options))
        return kExitUsage;

    Output output(options.json);
    const bool progress = isTerminal(stdout) && isTerminal(stderr);
    Session session(options, output, progress);
    if (command.name == "run")
        return runScript(command, session, output);
    if (needsAxes(command) && !session.open(command.axes))
        return kExitFailure;
    return execute(command, session) ? 0 : kExitFailure;
}

}  // namespace
}  // namespace velactl

int main(int argc, char** argv) { return velactl::velactlMain(argc, argv); }
