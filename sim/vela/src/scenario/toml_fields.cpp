#include "scenario/toml_fields.h"

#include <cmath>
#include <sstream>

namespace vela::sim {

void TomlFields::fail(const toml::source_region& where, const std::string& key, const std::string& what) const {
    std::ostringstream message;
    message << path_ << ':' << where.begin.line << ": " << key << ": " << what;
    throw FileError{message.str()};
}

std::string TomlFields::text(const toml::node& node, const std::string& where) const {
    const auto value = node.value_exact<std::string>();
    if (!value)
        fail(node.source(), where, "expected a string, found " + typeName(node));
    return *value;
}

double TomlFields::number(const toml::node& node, const std::string& where, std::optional<double> lowest) const {
    double value = 0.0;
    if (const auto whole = node.value_exact<int64_t>())
        value = static_cast<double>(*whole);
    else if (const auto real = node.value_exact<double>())
        value = *real;
    else
        fail(node.source(), where, "expected a number, found " + typeName(node));
    if (!std::isfinite(value))
        fail(node.source(), where, "must be a finite number");
    if (lowest && value < *lowest)
        fail(node.source(), where, "must not be below " + std::to_string(static_cast<int64_t>(*lowest)));
    return value;
}

int64_t TomlFields::integer(const toml::node& node, const std::string& where, int64_t lowest, int64_t highest) const {
    const auto value = node.value_exact<int64_t>();
    if (!value)
        fail(node.source(), where, "expected an integer, found " + typeName(node));
    if (*value < lowest || *value > highest)
        fail(node.source(), where, "must lie between " + std::to_string(lowest) + " and " + std::to_string(highest));
    return *value;
}

std::string TomlFields::typeName(const toml::node& node) {
    switch (node.type()) {
    case toml::node_type::table: return "a table";
    case toml::node_type::array: return "an array";
    case toml::node_type::string: return "a string";
    case toml::node_type::integer: return "an integer";
    case toml::node_type::floating_point: return "a floating-point number";
    case toml::node_type::boolean: return "a boolean";
    case toml::node_type::date: return "a date";
    case toml::node_type::time: return "a time";
    case toml::node_type::date_time: return "a date-time";
    case toml::node_type::none: break;
    }
    return "nothing";
}

}  // namespace vela::sim
