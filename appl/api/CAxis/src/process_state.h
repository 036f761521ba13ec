// Process-wide state of the library: one instance from load to unload.
//
// Only the exports read it (their frames, frame.h): they hand each operation its
// axis and the link to its slave, or this state itself to the operations of the
// connection. Every export holds the library's lock (call_lock.h) while it
// reads or changes it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "vela/bus.h"
#include "vela/version.h"

namespace vela {

class CAxis;

enum ConnectionStates : int32_t {
    kNotConnected = 0,
    kConnected = 1,
    // An axis was created while not disconnected: bindings are out of date until the next connect.
    kBindingOutOfDate = 2,
};

struct ProcessState {
    int32_t connectionState = kNotConnected;
    BusHandle networkHandle = 0;
    int32_t slaveCount = 0;
    // Axes created while not connected, each with its own copy of its name, ordered by
    // address. Not owning: VELA_DestroyAxis removes an axis's entry when it frees it.
    // While connected it holds exactly the axes that the connect bound: entries are
    // added only while not connected, and only a disconnect empties it.
    std::map<CAxis*, std::string, std::less<>> axisRegistry;
    int32_t rootFolderChoice = 0;
    std::array<int32_t, 3> commParams{200, 200, 6};
    std::string versionString = VELA_VERSION_STRING;
};

ProcessState& process();

inline bool isConnected() { return process().connectionState == kConnected; }

// Connected, and the axis is one that this connect bound to its slave. An axis created
// while connected, or before the last disconnect, has no slave of its own: its slave
// index would address another drive.
inline bool isBound(const CAxis& axis) { return isConnected() && process().axisRegistry.contains(&axis); }

// The millisecond clock of the timed operations: performance counter × 1000 / frequency,
// or 0 when the frequency cannot be read.
double millisecondsNow();

}  // namespace vela
