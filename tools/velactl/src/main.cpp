// velactl: the axes of a Lumabus network from a terminal or a script, over the
// axis library's exported interface (and the bus library's, to find slaves).
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "command.h"
#include "execute.h"
#include "output.h"
#include "platform_env.h"
#include "script.h"
#include "session.h"
#include "vela/version.h"

namespace velactl {
namespace {

// A failed command and wrong usage have different codes, so a calling script can tell "the machine
// did not do it" from "the request was wrong". The help footer promises these numbers.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Global options that take a value, to find the subcommand among the words.
bool takesValue(const std::string& option) {
    // Has to match the options with a value that velactlMain adds. If one were missing here, its
    // value would be taken for the subcommand: in "--unit mm move" the word "mm" would be reported
    // as unknown.
    for (const char* name : {"--root", "--adapter", "--trace", "--root-folder", "--model", "--unit"})
        if (option == name)
            return true;
    return false;
}

// The first word that is neither an option nor an option's value: the subcommand.
std::string subcommandWord(const std::vector<std::string>& words) {
    for (size_t i = 0; i < words.size(); ++i) {
        // For "--unit mm move X 5" the option and its value are skipped and "move" is returned.
        // The form "--unit=mm" is a single word that matches no name in the list, so only that
        // word is skipped.
        if (words[i].rfind("-", 0) != 0)
            return words[i];
        if (takesValue(words[i]))
            ++i;
    }
    // No subcommand at all gives an empty word, which unknownSubcommand lets pass, so the parser
    // itself deals with it.
    return {};
}

// "unknown subcommand "mvoe"; the nearest is "move"", or nothing for a known one.
std::string unknownSubcommand(const CLI::App& app, const std::string& word) {
    if (word.empty() || isSubcommand(app, word))
        return {};
    return "unknown subcommand \"" + word + "\"; the nearest is \"" + nearestSubcommand(app, word) +
           "\" (velactl help lists them)";
}

// The line number stays with the command, so that output while the script runs can name the line
// it came from.
struct ScriptCommand {
    int line = 0;
    Command command;
};

// Parses every line before anything connects, so a typo on line 9 costs no connect.
// The name of a script in messages: its file, or stdin.
std::string scriptName(const std::string& file) { return file == "-" ? std::string("stdin") : file; }

bool parseScript(const std::string& file, bool virtualClock, std::vector<ScriptCommand>& commands) {
    const bool standardInput = file == "-";
    const std::string name = scriptName(file);
    std::FILE* in = standardInput ? stdin : std::fopen(file.c_str(), "rb");
    if (in == nullptr) {
        std::fprintf(stderr, "velactl: run: cannot read %s: %s\n", file.c_str(), std::strerror(errno));
        return false;
    }
    const Script script = readScript(in);
    if (!standardInput)
        std::fclose(in);
    // An interrupt while the script is read is said as an interrupt, not as a failed read.
    if (interrupted())
        return false;
    if (!script.error.empty()) {
        std::fprintf(stderr, "velactl: run: cannot read %s: %s\n", standardInput ? "standard input" : file.c_str(),
                     script.error.c_str());
        return false;
    }
    for (const ScriptLine& line : script.lines) {
        const std::string place = name + ":" + std::to_string(line.number);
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
        const SubcommandRow* row = findSubcommand(line.words.front());
        if (row != nullptr && !row->inScripts) {
            std::fprintf(stderr, "velactl: %s: %s is no script command%s\n", place.c_str(), row->name,
                         row->name == std::string("run") ? ": scripts do not nest" : "");
            return false;
        }
        const std::string unknown = unknownSubcommand(app, line.words.front());
        if (!unknown.empty()) {
            std::fprintf(stderr, "velactl: %s: %s\n", place.c_str(), unknown.c_str());
            return false;
        }
        // Parsed as a command line, so that the words keep their order in messages.
        std::vector<const char*> argv{"velactl"};
        for (const std::string& word : line.words)
            argv.push_back(word.c_str());
        try {
            app.parse(static_cast<int>(argv.size()), argv.data());
        } catch (const CLI::ParseError& error) {
            std::fprintf(stderr, "velactl: %s: %s\n", place.c_str(), parseErrorText(app, error).c_str());
            std::fprintf(stderr, "%s", app.help().c_str());
            return false;
        }
        parsed.command.name = parsedSubcommand(app);
        const std::string unusable = unusableCommand(parsed.command, virtualClock);
        if (!unusable.empty()) {
            std::fprintf(stderr, "velactl: %s: %s\n", place.c_str(), unusable.c_str());
            return false;
        }
        commands.push_back(std::move(parsed));
    }
    return true;
}

int runScript(const Command& run, Session& session, Output& output) {
    std::vector<ScriptCommand> commands;
    if (!parseScript(run.file, session.virtualClock(), commands))
        return kExitUsage;
    // Nothing to do: no connect either.
    if (commands.empty())
        return 0;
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
        if (interrupted())
            break;
        output.setLine(scriptName(run.file), entry.line);
        if (!execute(entry.command, session)) {
            allDone = false;
            if (!run.keepGoing)
                break;
        }
    }
    output.setLine({}, 0);
    if (interrupted())
        return kExitFailure;
    // A script that failed gives up on what it set in motion; one that succeeded
    // leaves a jog or a move without a wait as it asked, and says so.
    if (!allDone) {
        session.stopWhatMoves();
        return kExitFailure;
    }
    for (const std::string& axis : session.stillMoving())
        std::fprintf(stderr, "velactl: the script ended while %s still moves\n", axis.c_str());
    return 0;
}

bool applyEnvironment(GlobalOptions& options) {
    if (!options.root.empty()) {
        if (!rootFolderSettable()) {
            std::fprintf(stderr, "velactl: --root: the network files are C:\\ARVEN\\dce and C:\\Vorlin\\dce here\n");
            return false;
        }
        std::error_code error;
        if (!std::filesystem::is_directory(options.root, error)) {
            std::fprintf(stderr, "velactl: --root: %s is not a folder\n", options.root.c_str());
            return false;
        }
        setEnvironment("VELA_ROOT", options.root.c_str());
    }
    // A root given by the environment is checked as --root is: a missing folder
    // would read as a network without slaves.
    const char* environmentRoot = std::getenv("VELA_ROOT");
    std::error_code rootError;
    if (options.root.empty() && environmentRoot != nullptr && *environmentRoot != '\0' &&
        !std::filesystem::is_directory(environmentRoot, rootError)) {
        std::fprintf(stderr, "velactl: VELA_ROOT: %s is not a folder\n", environmentRoot);
        return false;
    }
    if (options.virtualClock)
        setEnvironment("VELA_VIRTUAL_CLOCK", "1");
    const char* clock = std::getenv("VELA_VIRTUAL_CLOCK");
    options.virtualClock = clock != nullptr && std::string(clock) == "1";
    if (!options.trace.empty()) {
        // The library appends to the file; a file it cannot open would lose the trace unseen.
        std::FILE* trace = std::fopen(options.trace.c_str(), "ab");
        if (trace == nullptr) {
            std::fprintf(stderr, "velactl: --trace: cannot write %s: %s\n", options.trace.c_str(),
                         std::strerror(errno));
            return false;
        }
        std::fclose(trace);
        setEnvironment("VELA_TRACE", options.trace.c_str());
    }
    return true;
}

int runCommand(const Command& command, Session& session, Output& output) {
    if (command.name == "run")
        return runScript(command, session, output);
    if (needsAxes(command) && !session.open(command.axes))
        return kExitFailure;
    if (interrupted())
        return kExitFailure;
    if (execute(command, session))
        return 0;
    session.stopWhatMoves();
    return kExitFailure;
}

int velactlMain(int argc, char** argv) {
    GlobalOptions options;
    Command command;
    CLI::App app("Drives the axes of a Lumabus network from a terminal or a script.", "velactl");
    // A usage error names what is wrong in velactl's words, then the usage of the subcommand.
    app.failure_message([](const CLI::App* failed, const CLI::Error& error) {
        return "velactl: " + std::string(error.what()) + "\n" + failed->help();
    });
    app.set_version_flag("--version", std::string("velactl ") + VELA_VERSION_STRING);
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
    app.footer(
        "Exit status: 0 done; 1 a command failed or the machine did not do what was asked; 2 usage error; "
        "130 or 143 interrupted (SIGINT, SIGTERM), 129 the terminal was closed (SIGHUP), 141 the output was "
        "closed (SIGPIPE): velactl stopped what it set in motion. A failed command stops it too.");

    // The help of the whole program, taken before a parsed `help` selects itself.
    const std::string programHelp = app.help();
    const std::string unknown = unknownSubcommand(app, subcommandWord(std::vector<std::string>(argv + 1, argv + argc)));
    if (!unknown.empty()) {
        std::fprintf(stderr, "velactl: %s\n", unknown.c_str());
        return kExitUsage;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ExtrasError& error) {
        if (options.json)
            std::printf("%s\n",
                        Record().add("usage_error", true).add("error", parseErrorText(app, error)).json().c_str());
        else
            std::fprintf(stderr, "velactl: %s\n", parseErrorText(app, error).c_str());
        return kExitUsage;
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() != 0 && options.json) {
            std::printf("%s\n", Record()
                                    .add("command", parsedSubcommand(app))
                                    .add("usage_error", true)
                                    .add("error", std::string(error.what()))
                                    .json()
                                    .c_str());
            return kExitUsage;
        }
        return app.exit(error) == 0 ? 0 : kExitUsage;
    }
    command.name = parsedSubcommand(app);
    if (command.name == "help") {
        std::printf("%s", command.helpTopic.empty() ? programHelp.c_str()
                                                    : app.get_subcommand(command.helpTopic)->help().c_str());
        return 0;
    }
    if (!applyEnvironment(options))
        return kExitUsage;
    const std::string unusable = unusableCommand(command, options.virtualClock);
    if (!unusable.empty()) {
        std::fprintf(stderr, "velactl: %s\n", unusable.c_str());
        return kExitUsage;
    }

    const InterruptCatcher catcher;
    Output output(options.json);
    const bool progress = isTerminal(stdout) && isTerminal(stderr);
    Session session(options, output, progress);
    int status = runCommand(command, session, output);
    if (interrupted()) {
        session.stopWhatMoves();
        session.close();
        output.setLine({}, 0);
        output.error(interruptCause(), Record().add("command", command.name));
        status = interruptExitStatus();
    }
    session.close();
    // After a signal its cause is said; a closed output pipe is that cause.
    if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && !interrupted()) {
        std::fprintf(stderr, "velactl: cannot write the output: %s\n", std::strerror(errno));
        return status == 0 ? kExitFailure : status;
    }
    return status;
}

}  // namespace
}  // namespace velactl

int main(int argc, char** argv) { return velactl::velactlMain(argc, argv); }
