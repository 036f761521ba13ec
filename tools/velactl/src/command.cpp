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
        // The cast matters where char is signed: UTF-8 bytes above 0x7F would be negative there,
        // compare below 0x20 and be refused as control characters.
        for (char c : name)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                return "a name cannot hold control characters";
        return {};
    },
    "NAME");

// Numbers that reach a drive: NaN and infinity have no meaning there. `rule` says
// what else is wrong with a finite value (empty: nothing); text that is no number
// is left to the option's own type check.
template <typename Rule>
CLI::Validator finiteNumber(Rule rule, const char* description) {
    return CLI::Validator(
        [rule](const std::string& text) -> std::string {
            double value = 0.0;
            if (!CLI::detail::lexical_cast(text, value))
                return {};
            if (!std::isfinite(value))
                return "not a finite number: " + text;
            return rule(value, text);
        },
        description);
}

const CLI::Validator kFinite = finiteNumber([](double, const std::string&) { return std::string(); }, "NUMBER");

// Speeds and ramps of a move: a negative one would be taken as its magnitude, and
// 0 is the word for "the axis's own"; both are refused when given.
const CLI::Validator kPositive = finiteNumber(
    [](double value, const std::string& text) { return value > 0.0 ? std::string() : "must be above 0: " + text; },
    "NUMBER > 0");

// A jog's speed: its direction is the + or -, and 0 stops the jog.
const CLI::Validator kNotNegative = finiteNumber(
    [](double value, const std::string& text) {
        return value < 0.0 ? "must not be negative (the direction is + or -): " + text : std::string();
    },
    "NUMBER >= 0");

}  // namespace

const CLI::Validator& nameCheck() { return kName; }
const CLI::Validator& finiteCheck() { return kFinite; }
const CLI::Validator& positiveCheck() { return kPositive; }
const CLI::Validator& notNegativeCheck() { return kNotNegative; }

const SubcommandRow* findSubcommand(const std::string& name) {
    for (const SubcommandRow& row : subcommandRows())
        if (name == row.name)
            return &row;
    return nullptr;
}

void addSubcommands(CLI::App& app, Command& command, bool inScript) {
    app.require_subcommand(1);
    for (const SubcommandRow& row : subcommandRows()) {
        if (inScript && !row.inScripts)
            continue;
        CLI::App* sub = app.add_subcommand(row.name, row.description);
        if (row.target == Target::Axis) {
            sub->add_option("AXIS", command.axis, "the name stored in the device")->required()->check(kName);
            sub->callback([&command] { command.axes = {command.axis}; });
        }
        if (row.addArguments != nullptr)
            row.addArguments(*sub, command);
    }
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
        // One row stands in for the full table: after i rounds, row[j] is the distance between the
        // first i letters of a and the first j letters of b. For "ge" against "get" it goes 0 1 2
        // 3, then 1 0 1 2, then 2 1 0 1, giving 1.
        std::vector<size_t> row(b.size() + 1);
        for (size_t j = 0; j <= b.size(); ++j)
            row[j] = j;
        for (size_t i = 1; i <= a.size(); ++i) {
            size_t diagonal = row[0];
            row[0] = i;
            for (size_t j = 1; j <= b.size(); ++j) {
                // row[j] still holds the previous round's value here; it must be saved before
                // being overwritten, as the next column needs it as its diagonal.
                const size_t above = row[j];
                row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
                diagonal = above;
            }
        }
        return row[b.size()];
    };
    std::string nearest;
    size_t best = std::numeric_limits<size_t>::max();
    // The empty filter makes CLI11 return all registered subcommands; the call without an argument
    // returns just the parsed ones.
    for (const CLI::App* sub : app.get_subcommands({})) {
        const size_t d = distance(word, sub->get_name());
        // Strictly less, so on a tie the subcommand added first wins. There is no upper limit:
        // even a word unlike any command gets a suggestion.
        if (d < best) {
            best = d;
            nearest = sub->get_name();
        }
    }
    return nearest;
}

std::string parseErrorText(const CLI::App& app, const CLI::ParseError& error) {
    // The other parse errors already carry a usable message; leftover words alone get their own
    // text.
    if (dynamic_cast<const CLI::ExtrasError*>(&error) == nullptr)
        return error.what();
    // The error's own text names them last first; they are named in the order given.
    const std::vector<std::string> extras = app.remaining(true);
    // remaining(true) also collects words left over inside the subcommand: "move X 10 20" yields
    // "not expected: 20".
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
    // Without an argument this lists the parsed subcommands, at most one because of
    // require_subcommand(1). Before a parse, or when none was recognised, the name is empty.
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
    const SubcommandRow* row = findSubcommand(command.name);
    return row != nullptr && row->target != Target::None;
}

}  // namespace velactl
