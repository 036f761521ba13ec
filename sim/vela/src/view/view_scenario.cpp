#include "view/view_scenario.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include <toml++/toml.h>

#include "scenario/network_file_events.h"

namespace vela::sim {
namespace {

// Null means the key is absent; a key with an empty value still gives a pointer, so callers test
// for both. The pointer leads into the map and lasts only as long as its entry.
const std::string* field(const ActionFields& fields, std::string_view key) {
    const auto found = fields.find(key);
    return found == fields.end() ? nullptr : &found->second;
}

// The whole text must be one number that fits the type: "12" passes, while "12x", " 12", "+12" and
// an empty text fail, as does "-1" for an unsigned type. `out` is meaningful only when the result
// is true.
template <typename Integer>
bool parseInteger(const std::string& text, Integer& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc{} && end == text.data() + text.size() && !text.empty();
}

// The action's key and value in an [[event]] table, or a reason in `error`.
bool addAction(toml::table& table, const std::string& action, const ActionFields& fields, std::string& error) {
    const std::string* name = field(fields, "name");
    const std::string* value = field(fields, "value");
    // Sets the error as it refuses, so a caller only has to return false. It must come before the
    // pointer is dereferenced.
    const auto need = [&error, &action](const std::string* text, const char* what) {
        if (text == nullptr || text->empty())
            error = action + " needs " + what;
        return text != nullptr && !text->empty();
    };
    if (action == "raise_fault" || action == "raise_alarm") {
        if (!need(name, "a fault or alarm name"))
            return false;
        table.insert(action, *name);
        const std::string* logText = field(fields, "log_text");
        // A log text given with raise_fault is dropped, and an empty one is left out rather than
        // written as an empty string.
        if (action == "raise_alarm" && logText != nullptr && !logText->empty())
            table.insert("log_text", *logText);
        return true;
    }
    if (action == "clear_faults") {
        table.insert("clear_faults", true);
        return true;
    }
    // Only the presence of a value is checked here; a word other than those named in the message
    // still enters the table and goes on to readEventText.
    if (action == "link" || action == "hit_limit") {
        if (!need(value, action == "link" ? "\"up\" or \"down\"" : "\"positive\" or \"negative\""))
            return false;
        table.insert(action, *value);
        return true;
    }
    if (action == "answers") {
        if (value == nullptr || (*value != "true" && *value != "false")) {
            error = "answers needs \"true\" or \"false\"";
            return false;
        }
        // Stored as a TOML boolean, not as the word, to match what eventTable writes.
        table.insert("answers", *value == "true");
        return true;
    }
    if (action == "set_state") {
        int64_t state = 0;
        if (!need(name, "a state name"))
            return false;
        if (value == nullptr || !parseInteger(*value, state)) {
            error = "set_state needs an integer value";
            return false;
        }
        toml::table states{{*name, state}};
        states.is_inline(true);
        table.insert("set_state", std::move(states));
        return true;
    }
    // set_var ends here as well: eventTable can write it, but it cannot be entered through these
    // fields.
    error = "unknown action \"" + action +
            "\" (raise_fault, raise_alarm, clear_faults, link, answers, set_state or "
            "hit_limit)";
    return false;
}

std::string tableText(const toml::table& table) {
    std::ostringstream out;
    // Numbers in their shortest form that reads back as the same double: a replay acts at the same times.
    out << toml::toml_formatter(table);
    return out.str();
}

// The event as the keys of its [[event]] table.
toml::table eventTable(const NetworkEvent& event, const std::vector<SlaveIdentity>& slaves) {
    toml::table table;
    table.insert("at_ms", event.atMs);
    if (event.slave) {
        const uint32_t position = *event.slave;
        const bool named =
            position < slaves.size() && std::count_if(slaves.begin(), slaves.end(), [&](const SlaveIdentity& slave) {
                                            return slave.name == slaves[position].name;
                                        }) == 1;
        if (named)
            table.insert("slave", slaves[position].name);
        else
            table.insert("slave", static_cast<int64_t>(position));
    }
    writeEventAction(table, event);
    return table;
}

}  // namespace

EventsRead readAction(const ActionFields& fields, const std::vector<SlaveIdentity>& slaves) {
    EventsRead read;
    const std::string* action = field(fields, "action");
    if (action == nullptr || action->empty()) {
        read.error = "the action is missing";
        return read;
    }
    toml::table table;
    // The moment of effect is not known yet; ViewActions::applyAll overwrites the event's time
    // when it applies it.
    table.insert("at_ms", 0);
    // A link action carries no slave, and one given with it is ignored. For the others the
    // position must be a number from 0 up; whether such a slave exists is not checked here.
    if (*action != "link") {
        uint32_t position = 0;
        const std::string* slave = field(fields, "slave");
        if (slave == nullptr || !parseInteger(*slave, position)) {
            read.error = "the slave's position is missing or not a number";
            return read;
        }
        table.insert("slave", static_cast<int64_t>(position));
    }
    // addAction writes its reason straight into the result, so returning it as it stands reports
    // the failure.
    if (!addAction(table, *action, fields, read.error))
        return read;
    return readEventText(tableText(table), slaves, "view");
}

// Keeps the order of the actions and gives an empty text for an empty list. The header is added by
// hand because tableText prints only the keys inside the table.
std::string scenarioText(const std::vector<NetworkEvent>& actions, const std::vector<SlaveIdentity>& slaves) {
    std::string text;
    for (const NetworkEvent& event : actions)
        text += "[[event]]\n" + tableText(eventTable(event, slaves)) + "\n\n";
    return text;
}

}  // namespace vela::sim
