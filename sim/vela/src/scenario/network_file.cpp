// The network file is TOML; this is the one file that parses it (the parser is
// heavy to compile). Every mistake is reported as "file:line: key: what" and the
// file is then taken as describing no slave at all: half a network would connect
// in ways the user did not write.
#include "scenario/network_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <toml++/toml.h>

#include "drive/model_profiles.h"
#include "scenario/network_file_events.h"
#include "drive/operations.h"
#include "scenario/toml_fields.h"

namespace vela::sim {
namespace {

// Longest name a drive stores: three pieces of four characters.
constexpr size_t kMaxNameLength = 12;

class Reader : TomlFields {
public:
    using TomlFields::TomlFields;

    std::vector<SlaveDescription> read(const toml::table& root) const {
        std::vector<SlaveDescription> slaves;
        for (auto&& [key, node] : root) {
            if (key.str() == "event")
                continue;  // read by readEvents, once the slaves are known
            if (key.str() != "slave")
                fail(key.source(), std::string(key.str()),
                     "unknown key (a network file holds [[slave]] and [[event]] tables)");
            const toml::array* list = node.as_array();
            if (list == nullptr || !list->is_array_of_tables())
                fail(node.source(), "slave", "must be an array of tables, written [[slave]]");
            for (const toml::node& entry : *list)
                slaves.push_back(readSlave(*entry.as_table(), slaves.size()));
        }
        return slaves;
    }

private:
    SlaveDescription readSlave(const toml::table& table, size_t position) const {
        const std::string prefix = "slave[" + std::to_string(position) + "]";
        SlaveDescription slave;
        bool hasModel = false;
        for (auto&& [keyObject, node] : table) {
            const std::string key(keyObject.str());
            const std::string where = prefix + "." + key;
            if (key == "name") {
                slave.name = text(node, where);
                if (slave.name.size() > kMaxNameLength)
                    fail(node.source(), where, "at most 12 characters (a drive stores no more)");
            } else if (key == "model") {
                slave.model = text(node, where);
                if (findModel(slave.model) == nullptr)
                    fail(node.source(), where, "unknown model \"" + slave.model + "\" (expected " + modelNames() + ")");
                hasModel = true;
            } else if (key == "answers") {
                const auto value = node.value_exact<bool>();
                if (!value)
                    fail(node.source(), where, "expected true or false, found " + typeName(node));
                slave.answers = *value;
            } else if (key == "fail_first_reads") {
                slave.failFirstReads =
                    static_cast<int32_t>(integer(node, where, 0, std::numeric_limits<int32_t>::max()));
            } else if (key == "vars") {
                slave.vars = readVars(node, where);
            } else if (key == "states") {
                slave.states = readStates(node, where);
            } else if (key == "fail") {
                slave.failures = readFailures(node, where);
            } else {
                fail(keyObject.source(), where,
                     "unknown key (expected name, model, answers, fail_first_reads, vars, states or fail)");
            }
        }
        if (!hasModel)
            fail(table.source(), prefix + ".model", "missing (expected " + modelNames() + ")");
        return slave;
    }

    std::vector<std::pair<std::string, std::vector<double>>> readVars(const toml::node& node,
                                                                      const std::string& where) const {
        const toml::table& table = tableOf(node, where, "[slave.vars]");
        std::vector<std::pair<std::string, std::vector<double>>> vars;
        for (auto&& [keyObject, value] : table) {
            const std::string key = where + "." + std::string(keyObject.str());
            std::vector<double> values;
            if (const toml::array* list = value.as_array()) {
                if (list->empty())
                    fail(value.source(), key, "needs at least one value");
                for (const toml::node& element : *list)
                    values.push_back(number(element, key));
            } else if (value.is_table()) {
                fail(value.source(), key,
                     "expected a number or an array of numbers, found a table (a variable name "
                     "holding a dot or brackets must be quoted, e.g. \"X_dualloop.all\" = 1)");
            } else {
                values.push_back(number(value, key));
            }
            vars.emplace_back(std::string(keyObject.str()), std::move(values));
        }
        return vars;
    }

    std::vector<std::pair<std::string, int32_t>> readStates(const toml::node& node, const std::string& where) const {
        const toml::table& table = tableOf(node, where, "[slave.states]");
        std::vector<std::pair<std::string, int32_t>> states;
        for (auto&& [keyObject, value] : table) {
            const std::string key = where + "." + std::string(keyObject.str());
            states.emplace_back(std::string(keyObject.str()), integer(value, key, std::numeric_limits<int32_t>::min(),
                                                                      std::numeric_limits<int32_t>::max()));
        }
        return states;
    }

    std::vector<FailureRule> readFailures(const toml::node& node, const std::string& where) const {
        const toml::array* list = node.as_array();
        if (list == nullptr || !list->is_array_of_tables())
            fail(node.source(), where, "must be an array of tables, written [[slave.fail]]");
        std::vector<FailureRule> rules;
        for (size_t i = 0; i < list->size(); ++i) {
            const toml::table& table = *list->get(i)->as_table();
            const std::string prefix = where + "[" + std::to_string(i) + "]";
            FailureRule rule;
            bool hasOp = false;
            for (auto&& [keyObject, value] : table) {
                const std::string key(keyObject.str());
                const std::string at = prefix + "." + key;
                if (key == "op") {
                    rule.op = text(value, at);
                    if (!isSlaveOperation(rule.op))
                        fail(value.source(), at,
                             "\"" + rule.op + "\" is not an operation on a slave (e.g. BusGetVar, BusSetState)");
                    hasOp = true;
                } else if (key == "name") {
                    rule.name = text(value, at);
                } else if (key == "count") {
                    rule.remaining = static_cast<int32_t>(integer(value, at, 1, std::numeric_limits<int32_t>::max()));
                } else {
                    fail(keyObject.source(), at, "unknown key (expected op, name or count)");
                }
            }
            if (!hasOp)
                fail(table.source(), prefix + ".op", "missing (the operation to fail, e.g. \"BusGetVar\")");
            rules.push_back(std::move(rule));
        }
        return rules;
    }

    const toml::table& tableOf(const toml::node& node, const std::string& where, const char* written) const {
        const toml::table* table = node.as_table();
        if (table == nullptr)
            fail(node.source(), where, std::string("must be a table, written ") + written);
        return *table;
    }
};

// The [[event]] tables, checked against the slaves they name.
std::vector<NetworkEvent> readEvents(const toml::table& root, const std::vector<SlaveDescription>& slaves,
                                     const std::string& path) {
    const toml::node* events = root.get("event");
    if (events == nullptr)
        return {};
    std::vector<SlaveIdentity> identities;
    for (const SlaveDescription& slave : slaves)
        identities.push_back({slave.name, slave.model});
    EventsRead read = readEventTables(*events, identities, path);
    if (!read.error.empty())
        throw FileError{read.error};
    return std::move(read.events);
}

}  // namespace

NetworkDescription readNetworkFile(const std::string& path) {
    NetworkDescription description;
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return description;
    std::ifstream in(path, std::ios::binary);
    if (!std::filesystem::is_regular_file(path, error) || !in) {
        description.error = path + ": cannot be read as a network file";
        return description;
    }
    description.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        description.error = path + ": cannot be read as a network file";
        return description;
    }
    try {
        const toml::table root = toml::parse(description.text, path);
        std::vector<SlaveDescription> slaves = Reader(path).read(root);
        description.events = readEvents(root, slaves, path);
        description.slaves = std::move(slaves);
    } catch (const toml::parse_error& parseError) {
        std::ostringstream message;
        message << path << ':' << parseError.source().begin.line << ": syntax: " << parseError.description();
        description.error = message.str();
    } catch (const FileError& fileError) {
        description.error = fileError.message;
    }
    return description;
}

}  // namespace vela::sim
