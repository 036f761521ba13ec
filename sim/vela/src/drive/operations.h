// The names of the bus operations, as failure rules, the record and the trace spell them.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace vela::sim {

// Operations that address a slave: failure rules of a slave may name them.
inline constexpr std::array<std::string_view, 14> kSlaveOperations{
    "BusSetVar",       "BusSetVarLong",   "BusGetVar",       "BusSetVarArray",     "BusGetVarArray",
    "BusGetWordArray", "BusSetState",     "BusGetState",     "BusRunFunction",     "BusKillTask",
    "BusResetDrive",   "BusGetErrorCode", "BusGetErrorText", "BusGetAlarmLogText",
};

// Operations of the network or the machine, with no slave.
inline constexpr std::array<std::string_view, 12> kNetworkOperations{
    "BusInitialise",   "BusPrepare",           "BusOpenNetwork",     "BusSelectAdapter",
    "BusStartNetwork", "BusConnectOption",     "BusCloseNetwork",    "BusCheckLink",
    "BusReconnect",    "BusSetCallbackStates", "BusGetAdapterCount", "BusGetAdapterInfo",
};

inline bool isSlaveOperation(std::string_view op) {
    return std::find(kSlaveOperations.begin(), kSlaveOperations.end(), op) != kSlaveOperations.end();
}

inline bool isNetworkOperation(std::string_view op) {
    return std::find(kNetworkOperations.begin(), kNetworkOperations.end(), op) != kNetworkOperations.end();
}

}  // namespace vela::sim
