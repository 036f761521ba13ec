// Reading the [[event]] tables of the network file (see network_events.h).
// Kept apart from the reading of the slaves: the events name slaves, so they are
// read once the slaves are known.
#pragma once

#include <string>
#include <vector>
#include <toml++/toml.h>

#include "scenario/network_events.h"
#include "scenario/network_file.h"

namespace vela::sim {

// The events of the file's `event` key, each checked against the slave it names;
// an event keeps its repeats (every_ms, count) with it. A mistake gives "file:line: key: what"
// in `error` and no events.
EventsRead readEventTables(const toml::node& events, const std::vector<SlaveIdentity>& slaves, const std::string& path);

// The event's action and its value as the keys of an [[event]] table ("raise_alarm",
// and "log_text" when it has one), as the file's reader reads them back.
void writeEventAction(toml::table& table, const NetworkEvent& event);

}  // namespace vela::sim
