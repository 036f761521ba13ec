// The view's actions written as [[event]] tables: the page's request becomes
// one table, checked by the network file's own reader, and the session's
// applied actions become the tables of a network file that replays them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "scenario/network_events.h"

namespace vela::sim {

// The page's fields: "action" (an [[event]] action key), "slave" (a position),
// "name" (fault, alarm or state), "value" (a state's value; "up"/"down",
// "true"/"false", "positive"/"negative"), "log_text".
using ActionFields = std::map<std::string, std::string, std::less<>>;

// The event the fields describe, or the reason it is refused in `error`.
EventsRead readAction(const ActionFields& fields, const std::vector<SlaveIdentity>& slaves);

// The actions as [[event]] tables, in the order they took effect; slaves by
// name where the name is unique, else by position.
std::string scenarioText(const std::vector<NetworkEvent>& actions, const std::vector<SlaveIdentity>& slaves);

}  // namespace vela::sim
