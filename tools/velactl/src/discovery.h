// Finding the slaves of a network before the axis library connects: the
// library cannot read a slave that no axis is bound to, so velactl asks the
// lower bus library (vela/bus.h) directly, the way a connect counts and names
// the slaves, and closes the network again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velactl {

struct SlaveInfo {
    int index = 0;
    std::string name;                // the name stored in the device; empty when its code is no name
    std::string tag;                 // the printable bytes of its type tag
    std::optional<int32_t> model;    // VelaModel, when the tag is one of the five
    std::optional<double> firmware;  // M3: from "ver_mdp_new"; others: "ver_mdp"
    std::optional<int> motorType;    // "X_rotaryType": 0 linear, 1 rotary, 2 screw
};

struct DiscoveryOptions {
    int rootFolder = 0;   // 0: C:\ARVEN\dce, 1: C:\Vorlin\dce
    std::string adapter;  // empty: the default adapter
    bool virtualClock = false;
};

struct Discovery {
    std::vector<SlaveInfo> slaves;
    std::string error;       // set when the network could not be opened as asked
    bool cancelled = false;  // an interrupt ended the count: nothing more was read
};

// Counts, names and identifies the slaves; an interrupt (velactl's flag) ends the
// count within one read. On the real clock this takes what a
// connect's count takes: 0.5 s, then 0.1 s per slave and 5 s of failed reads.
Discovery discoverSlaves(const DiscoveryOptions& options);

// Seconds a count of the slaves takes on the real clock.
double countSeconds(int slaves);

// The model's name ("?" for a number that is no model), every model's name, and
// the model of a name.
const char* modelName(int32_t model);
std::vector<std::string> modelNames();
std::optional<int32_t> modelFromName(const std::string& name);
const char* motorTypeName(int motorType);
// The unit a device suggests: degrees for a rotary motor, millimetres otherwise.
int32_t unitForMotorType(std::optional<int> motorType);
const char* unitName(int32_t unit);
std::optional<int32_t> unitFromName(const std::string& name);

}  // namespace velactl
