// Reading the network file: the slaves in network order, as the file gives them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "scenario/network_events.h"
#include "drive/slave.h"

namespace vela::sim {

struct SlaveDescription {
    std::string name;
    std::string model;
    bool answers = true;
    int32_t failFirstReads = 0;
    std::vector<std::pair<std::string, std::vector<double>>> vars;
    std::vector<std::pair<std::string, int32_t>> states;
    std::vector<FailureRule> failures;
};

struct NetworkDescription {
    std::vector<SlaveDescription> slaves;
    // The [[event]] tables, their slaves resolved to positions, repeats written out.
    std::vector<NetworkEvent> events;
    // "file:line: key: what" when the file is bad; the slaves are then empty.
    std::string error;
    // The file's text as read ("" when there is no file).
    std::string text;
};

// Reads the file at `path` (a path of this system). A file that does not exist
// describes an empty network without error.
NetworkDescription readNetworkFile(const std::string& path);

}  // namespace vela::sim
