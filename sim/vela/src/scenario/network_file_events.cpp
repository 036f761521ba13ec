// The [[event]] tables: when (at_ms, every_ms, count), on which slave, and one
// action. Every mistake names the place, the key and what is wrong, like the rest
// of the network file.
#include "scenario/network_file_events.h"

#include <limits>
#include <optional>
#include <sstream>

#include "drive/drive_faults.h"
#include "scenario/toml_fields.h"

namespace vela::sim {
namespace {

// More repeats than a rehearsal needs would only fill memory.
constexpr int64_t kMaxRepeats = 100000;

constexpr const char* kActions =
    "raise_fault, raise_alarm, clear_faults, link, answers, set_var, set_state or hit_limit";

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
            } else if (isAction(key)) {
                if (actionNode != nullptr)
                    fail(keyObject.source(), where, "one action per event (this one already has " + actionKey + ")");
                actionNode = &node;
                actionKey = key;
            } else {
                fail(keyObject.source(), where,
                     std::string("unknown key (expected at_ms, slave, every_ms, count, log_text or one action: ") +
                         kActions + ")");
            }
        }
        if (!atMs)
            fail(table.source(), prefix + ".at_ms", "missing (milliseconds after the network was opened)");
        if (actionNode == nullptr)
            fail(table.source(), prefix, std::string("no action (expected one of ") + kActions + ")");
        if (everyMs.has_value() != count.has_value())
            fail(table.source(), prefix + (everyMs ? ".count" : ".every_ms"),
                 "every_ms and count repeat an event together: give both or neither");

        NetworkEvent event;
        event.atMs = *atMs;
        const SlaveIdentity* slave = nullptr;
        if (actionKey == "link") {
            if (slaveNode != nullptr)
                fail(slaveNode->source(), prefix + ".slave", "the link belongs to the whole network: give no slave");
        } else {
            if (slaveNode == nullptr)
                fail(table.source(), prefix + ".slave", "missing (a slave's name or position)");
            event.slave = resolveSlave(*slaveNode, prefix + ".slave");
            slave = &slaves_[*event.slave];
        }
        if (logTextNode != nullptr) {
            if (actionKey != "raise_alarm")
                fail(logTextNode->source(), prefix + ".log_text", "only a raise_alarm has a log text");
            event.logText = text(*logTextNode, prefix + ".log_text");
        }
        std::vector<NetworkEvent> actions = readAction(*actionNode, prefix + "." + actionKey, actionKey, slave, event);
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

private:
    static bool isAction(const std::string& key) {
        return key == "raise_fault" || key == "raise_alarm" || key == "clear_faults" || key == "link" ||
               key == "answers" || key == "set_var" || key == "set_state" || key == "hit_limit";
    }

    // The action's own value, checked against the slave's model; one event per
    // variable or state for set_var and set_state.
    std::vector<NetworkEvent> readAction(const toml::node& node, const std::string& where, const std::string& key,
                                         const SlaveIdentity* slave, NetworkEvent event) const {
        if (key == "raise_fault" || key == "raise_alarm") {
            event.action = key == "raise_fault" ? EventAction::RaiseFault : EventAction::RaiseAlarm;
            event.name = text(node, where);
            const ModelInfo* info = findModel(slave->model);
            const bool alarms = info != nullptr && info->errors == ErrorTable::Alarms;
            if (key == "raise_alarm" && !alarms)
                fail(node.source(), where,
                     "alarms belong to M3 drives; this slave is a " + slave->model + " (use raise_fault)");
            if (!isFaultOf(slave->model, event.name))
                fail(node.source(), where,
                     "\"" + event.name + "\" is no " + (alarms ? "alarm" : "fault") + " of a " + slave->model +
                         " drive");
            return {event};
        }
        if (key == "clear_faults") {
            if (node.value_exact<bool>() != true)
                fail(node.source(), where, "expected true (there is nothing else to say)");
            event.action = EventAction::ClearFaults;
            return {event};
        }
        if (key == "link") {
            const std::string value = text(node, where);
            if (value != "down" && value != "up")
                fail(node.source(), where, "expected \"down\" or \"up\", found \"" + value + "\"");
            event.action = EventAction::Link;
            event.value = value == "up" ? 1 : 0;
            return {event};
        }
        if (key == "answers") {
            const auto value = node.value_exact<bool>();
            if (!value)
                fail(node.source(), where, "expected true or false, found " + typeName(node));
            event.action = EventAction::Answers;
            event.value = *value ? 1 : 0;
            return {event};
        }
        if (key == "hit_limit") {
            const std::string value = text(node, where);
            if (value != "positive" && value != "negative")
                fail(node.source(), where, "expected \"positive\" or \"negative\", found \"" + value + "\"");
            if (const ModelInfo* info = findModel(slave->model); info != nullptr && !info->axis)
                fail(node.source(), where, "an I/O module (RUNE) has no axis and no limit inputs");
            event.action = EventAction::HitLimit;
            event.value = value == "positive" ? 1 : 0;
            return {event};
        }
        const toml::table* table = node.as_table();
        if (table == nullptr)
            fail(node.source(), where, "must be a table, e.g. " + key + " = { X_acc = 5 }");
        if (table->empty())
            fail(node.source(), where, "names no " + std::string(key == "set_var" ? "variable" : "state"));
        std::vector<NetworkEvent> events;
        for (auto&& [nameObject, value] : *table) {
            const std::string at = where + "." + std::string(nameObject.str());
            NetworkEvent entry = event;
            entry.name = std::string(nameObject.str());
            if (key == "set_var") {
                entry.action = EventAction::SetVar;
                entry.values = numbers(value, at);
            } else {
                entry.action = EventAction::SetState;
                entry.value = static_cast<int32_t>(
                    integer(value, at, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
            }
            events.push_back(std::move(entry));
        }
        return events;
    }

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

}  // namespace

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
