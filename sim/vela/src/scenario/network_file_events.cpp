// The [[event]] tables: when (at_ms, every_ms, count), on which slave, and one
// action. Every mistake names the place, the key and what is wrong, like the rest
// of the network file.
#include "scenario/network_file_events.h"

#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <string_view>

#include "drive/drive_faults.h"
#include "scenario/toml_fields.h"

namespace vela::sim {
namespace {

// More repeats than a rehearsal needs would only fill memory.
constexpr int64_t kMaxRepeats = 100000;

class EventReader;

// One row per action of a timed event: its key (as the network file, the trace
// and the view's scenario write it), whether it belongs to the whole network
// instead of a slave, how its value is read from an [[event]] table (one event,
// or one per variable or state), and how an event's value is written back.
struct ActionRow {
    EventAction action;
    std::string_view key;
    bool wholeNetwork;
    std::vector<NetworkEvent> (EventReader::*read)(const toml::node& node, const std::string& where,
                                                   const SlaveIdentity* slave, NetworkEvent event) const;
    void (*write)(toml::table& table, const NetworkEvent& event);
};

const ActionRow* findAction(std::string_view key);

// "raise_fault, raise_alarm, ... or hit_limit", for messages.
std::string actionKeys();

class EventReader : TomlFields {
public:
    EventReader(const std::vector<SlaveIdentity>& slaves, std::string path, size_t existing = 0)
        : TomlFields(std::move(path)), slaves_(slaves), existing_(existing) {}

    std::vector<NetworkEvent> readAll(const toml::node& node) {
        const toml::array* list = node.as_array();
        if (list == nullptr || !list->is_array_of_tables())
            fail(node.source(), "event", "must be an array of tables, written [[event]]");
        std::vector<NetworkEvent> events;
        for (size_t i = 0; i < list->size(); ++i)
            read(*list->get(i)->as_table(), "event[" + std::to_string(i) + "]", events);
        return events;
    }

    // One event's keys; appends its events (one per variable or state of a table of
    // values), each with its repeats.
    void read(const toml::table& table, const std::string& prefix, std::vector<NetworkEvent>& out) {
        std::optional<double> atMs;
        std::optional<double> everyMs;
        std::optional<int64_t> count;
        const toml::node* slaveNode = nullptr;
        const toml::node* logTextNode = nullptr;
        const toml::node* actionNode = nullptr;
        std::string actionKey;
        for (auto&& [keyObject, node] : table) {
            const std::string key(keyObject.str());
            const std::string where = prefix + "." + key;
            if (key == "at_ms") {
                atMs = number(node, where, 0.0);
            } else if (key == "every_ms") {
                everyMs = number(node, where, 0.0);
                if (*everyMs <= 0.0)
                    fail(node.source(), where, "must be above 0");
            } else if (key == "count") {
                count = integer(node, where, 1, kMaxRepeats);
            } else if (key == "slave") {
                slaveNode = &node;
            } else if (key == "log_text") {
                logTextNode = &node;
            } else if (findAction(key) != nullptr) {
                if (actionNode != nullptr)
                    fail(keyObject.source(), where, "one action per event (this one already has " + actionKey + ")");
                actionNode = &node;
                actionKey = key;
            } else {
                fail(keyObject.source(), where,
                     "unknown key (expected at_ms, slave, every_ms, count, log_text or one action: " + actionKeys() +
                         ")");
            }
        }
        if (!atMs)
            fail(table.source(), prefix + ".at_ms", "missing (milliseconds after the network was opened)");
        if (actionNode == nullptr)
            fail(table.source(), prefix, "no action (expected one of " + actionKeys() + ")");
        if (everyMs.has_value() != count.has_value())
            fail(table.source(), prefix + (everyMs ? ".count" : ".every_ms"),
                 "every_ms and count repeat an event together: give both or neither");

        NetworkEvent event;
        event.atMs = *atMs;
        const SlaveIdentity* slave = nullptr;
        const ActionRow& row = *findAction(actionKey);
        if (row.wholeNetwork) {
            if (slaveNode != nullptr)
                fail(slaveNode->source(), prefix + ".slave", "the link belongs to the whole network: give no slave");
        } else {
            if (slaveNode == nullptr)
                fail(table.source(), prefix + ".slave", "missing (a slave's name or position)");
            event.slave = resolveSlave(*slaveNode, prefix + ".slave");
            slave = &slaves_[*event.slave];
        }
        if (logTextNode != nullptr) {
            if (row.action != EventAction::RaiseAlarm)
                fail(logTextNode->source(), prefix + ".log_text", "only a raise_alarm has a log text");
            event.logText = text(*logTextNode, prefix + ".log_text");
        }
        event.action = row.action;
        std::vector<NetworkEvent> actions = (this->*row.read)(*actionNode, prefix + "." + actionKey, slave, event);
        const int64_t repeats = count.value_or(1);
        // Every repeat counts, as the schedule hands them out one by one.
        const size_t entries = static_cast<size_t>(repeats) * actions.size();
        if (existing_ + expanded_ + entries > kMaxEventEntries)
            fail(count ? table.get("count")->source() : table.source(), prefix + (count ? ".count" : ""),
                 "the events of one network expand to at most " + std::to_string(kMaxEventEntries) +
                     " entries (repeats written out, one per variable or state); this one makes " +
                     std::to_string(entries) + " more after " + std::to_string(existing_ + expanded_));
        expanded_ += entries;
        for (NetworkEvent& action : actions) {
            action.everyMs = everyMs.value_or(0.0);
            action.count = repeats;
            out.push_back(std::move(action));
        }
    }

    // The readers of the action rows: the action's own value, checked against the slave's model.
    std::vector<NetworkEvent> readFault(const toml::node& node, const std::string& where, const SlaveIdentity* slave,
                                        NetworkEvent event) const {
        event.name = text(node, where);
        const ModelInfo* info = findModel(slave->model);
        const bool alarms = info != nullptr && info->errors == ErrorTable::Alarms;
        if (event.action == EventAction::RaiseAlarm && !alarms)
            fail(node.source(), where,
                 "alarms belong to M3 drives; this slave is a " + slave->model + " (use raise_fault)");
        if (!isFaultOf(slave->model, event.name))
            fail(node.source(), where,
                 "\"" + event.name + "\" is no " + (alarms ? "alarm" : "fault") + " of a " + slave->model + " drive");
        return {event};
    }

    std::vector<NetworkEvent> readClearFaults(const toml::node& node, const std::string& where, const SlaveIdentity*,
                                              NetworkEvent event) const {
        if (node.value_exact<bool>() != true)
            fail(node.source(), where, "expected true (there is nothing else to say)");
        return {event};
    }

    std::vector<NetworkEvent> readLink(const toml::node& node, const std::string& where, const SlaveIdentity*,
                                       NetworkEvent event) const {
        const std::string value = text(node, where);
        if (value != "down" && value != "up")
            fail(node.source(), where, "expected \"down\" or \"up\", found \"" + value + "\"");
        event.value = value == "up" ? 1 : 0;
        return {event};
    }

    std::vector<NetworkEvent> readAnswers(const toml::node& node, const std::string& where, const SlaveIdentity*,
                                          NetworkEvent event) const {
        const auto value = node.value_exact<bool>();
        if (!value)
            fail(node.source(), where, "expected true or false, found " + typeName(node));
        event.value = *value ? 1 : 0;
        return {event};
    }

    std::vector<NetworkEvent> readHitLimit(const toml::node& node, const std::string& where, const SlaveIdentity* slave,
                                           NetworkEvent event) const {
        const std::string value = text(node, where);
        if (value != "positive" && value != "negative")
            fail(node.source(), where, "expected \"positive\" or \"negative\", found \"" + value + "\"");
        if (const ModelInfo* info = findModel(slave->model); info != nullptr && !info->axis)
            fail(node.source(), where, "an I/O module (RUNE) has no axis and no limit inputs");
        event.value = value == "positive" ? 1 : 0;
        return {event};
    }

    // set_var and set_state: one event per variable or state of the table.
    std::vector<NetworkEvent> readValues(const toml::node& node, const std::string& where, const SlaveIdentity*,
                                         NetworkEvent event) const {
        const bool vars = event.action == EventAction::SetVar;
        const std::string key(actionName(event.action));
        const toml::table* table = node.as_table();
        if (table == nullptr)
            fail(node.source(), where, "must be a table, e.g. " + key + " = { X_acc = 5 }");
        if (table->empty())
            fail(node.source(), where, "names no " + std::string(vars ? "variable" : "state"));
        std::vector<NetworkEvent> events;
        for (auto&& [nameObject, value] : *table) {
            const std::string at = where + "." + std::string(nameObject.str());
            NetworkEvent entry = event;
            entry.name = std::string(nameObject.str());
            if (vars)
                entry.values = numbers(value, at);
            else
                entry.value = static_cast<int32_t>(
                    integer(value, at, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
            events.push_back(std::move(entry));
        }
        return events;
    }

private:
    uint32_t resolveSlave(const toml::node& node, const std::string& where) const {
        if (const auto position = node.value_exact<int64_t>()) {
            if (*position < 0 || static_cast<size_t>(*position) >= slaves_.size())
                fail(node.source(), where,
                     "no slave at position " + std::to_string(*position) + " (the file has " +
                         std::to_string(slaves_.size()) + ")");
            return static_cast<uint32_t>(*position);
        }
        const auto name = node.value_exact<std::string>();
        if (!name)
            fail(node.source(), where, "expected a slave's name or position, found " + typeName(node));
        std::optional<uint32_t> found;
        for (size_t i = 0; i < slaves_.size(); ++i) {
            if (slaves_[i].name != *name)
                continue;
            if (found)
                fail(node.source(), where, "two slaves are named \"" + *name + "\": give the position instead");
            found = static_cast<uint32_t>(i);
        }
        if (!found)
            fail(node.source(), where, "no slave is named \"" + *name + "\"");
        return *found;
    }

    std::vector<double> numbers(const toml::node& node, const std::string& where) const {
        const toml::array* list = node.as_array();
        if (list == nullptr)
            return {number(node, where)};
        if (list->empty())
            fail(node.source(), where, "needs at least one value");
        std::vector<double> values;
        for (const toml::node& element : *list)
            values.push_back(number(element, where));
        return values;
    }

    const std::vector<SlaveIdentity>& slaves_;
    size_t existing_;
    size_t expanded_ = 0;  // entries (every repeat) of the events read so far
};

void writeName(toml::table& table, const NetworkEvent& event) { table.insert(actionName(event.action), event.name); }

void writeAlarm(toml::table& table, const NetworkEvent& event) {
    table.insert("raise_alarm", event.name);
    if (event.logText)
        table.insert("log_text", *event.logText);
}

void writeClearFaults(toml::table& table, const NetworkEvent&) { table.insert("clear_faults", true); }

void writeLink(toml::table& table, const NetworkEvent& event) {
    table.insert("link", event.value != 0 ? "up" : "down");
}

void writeAnswers(toml::table& table, const NetworkEvent& event) { table.insert("answers", event.value != 0); }

void writeVars(toml::table& table, const NetworkEvent& event) {
    toml::array values;
    for (const double value : event.values)
        values.push_back(value);
    toml::table vars{{event.name, std::move(values)}};
    vars.is_inline(true);
    table.insert("set_var", std::move(vars));
}

void writeStates(toml::table& table, const NetworkEvent& event) {
    toml::table states{{event.name, static_cast<int64_t>(event.value)}};
    states.is_inline(true);
    table.insert("set_state", std::move(states));
}

void writeHitLimit(toml::table& table, const NetworkEvent& event) {
    table.insert("hit_limit", event.value != 0 ? "positive" : "negative");
}

constexpr ActionRow kActions[] = {
    {EventAction::RaiseFault, "raise_fault", false, &EventReader::readFault, writeName},
    {EventAction::RaiseAlarm, "raise_alarm", false, &EventReader::readFault, writeAlarm},
    {EventAction::ClearFaults, "clear_faults", false, &EventReader::readClearFaults, writeClearFaults},
    {EventAction::Link, "link", true, &EventReader::readLink, writeLink},
    {EventAction::Answers, "answers", false, &EventReader::readAnswers, writeAnswers},
    {EventAction::SetVar, "set_var", false, &EventReader::readValues, writeVars},
    {EventAction::SetState, "set_state", false, &EventReader::readValues, writeStates},
    {EventAction::HitLimit, "hit_limit", false, &EventReader::readHitLimit, writeHitLimit},
};

const ActionRow* findAction(std::string_view key) {
    for (const ActionRow& row : kActions)
        if (row.key == key)
            return &row;
    return nullptr;
}

std::string actionKeys() {
    std::string keys;
    for (size_t i = 0; i < std::size(kActions); ++i) {
        if (i > 0)
            keys += i + 1 == std::size(kActions) ? " or " : ", ";
        keys += kActions[i].key;
    }
    return keys;
}

const ActionRow& rowOf(EventAction action) {
    for (const ActionRow& row : kActions)
        if (row.action == action)
            return row;
    return kActions[0];  // every action has its row
}

}  // namespace

std::string_view actionName(EventAction action) { return rowOf(action).key; }

void writeEventAction(toml::table& table, const NetworkEvent& event) { rowOf(event.action).write(table, event); }

EventsRead readEventTables(const toml::node& events, const std::vector<SlaveIdentity>& slaves,
                           const std::string& path) {
    EventsRead read;
    try {
        read.events = EventReader(slaves, path).readAll(events);
    } catch (const FileError& error) {
        read.events.clear();
        read.error = error.message;
    }
    return read;
}

EventsRead readEventText(const std::string& text, const std::vector<SlaveIdentity>& slaves, const std::string& where,
                         size_t existing) {
    EventsRead read;
    try {
        const toml::table table = toml::parse(text, where);
        EventReader(slaves, where, existing).read(table, "event", read.events);
    } catch (const toml::parse_error& parseError) {
        std::ostringstream message;
        message << where << ':' << parseError.source().begin.line << ": syntax: " << parseError.description();
        read.error = message.str();
    } catch (const FileError& error) {
        read.events.clear();
        read.error = error.message;
    }
    return read;
}

}  // namespace vela::sim
