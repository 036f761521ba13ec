// Typed values out of the network file's TOML. Every mistake is thrown as one
// message "file:line: key: what", the form of all the file's errors; the slaves'
// reader and the events' reader share these checks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <toml++/toml.h>

namespace vela::sim {

// A mistake in the file, carrying its finished message.
struct FileError {
    std::string message;
};

class TomlFields {
public:
    explicit TomlFields(std::string path) : path_(std::move(path)) {}

    [[noreturn]] void fail(const toml::source_region& where, const std::string& key, const std::string& what) const;

    std::string text(const toml::node& node, const std::string& where) const;
    // A finite number, integer or not; not below `lowest` when one is given.
    double number(const toml::node& node, const std::string& where, std::optional<double> lowest = {}) const;
    int64_t integer(const toml::node& node, const std::string& where, int64_t lowest, int64_t highest) const;

    // "a table", "an integer", … for messages that say what was found instead.
    static std::string typeName(const toml::node& node);

private:
    std::string path_;
};

}  // namespace vela::sim
