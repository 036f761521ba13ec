// One row per device model: everything the library knows about a model in one
// place. Shared code asks the axis's row instead of testing the model; adding a
// model is its row in vela/axis_model_list.h (name, type tag, capabilities), its
// row here and, when it reports errors in a new way, its class (axis_models.h).
#pragma once

#include <cstdint>

#include "command_sets.h"
#include "model_identity.h"

namespace vela {

class CAxis;
struct MotionNames;

// Drive variables of a position trigger. A null polarity means the drive keeps
// polarity and pulse width to itself.
struct TriggerVariables {
    const char* startPosition;
    const char* endPosition;
    const char* interval;
    const char* enable;
    const char* polarity;
    const char* pulseWidth;
};

// Digital points: a point number becomes a state name with the prefix; a device
// with an output word switches its outputs as bits of that word.
struct IoPoints {
    const char* inputPrefix;
    const char* outputPrefix;
    const char* outputWord;  // null: outputs are states
    int32_t outputWordSize;  // outputs the word carries
};

struct ModelRow {
    int32_t model;  // VelaModel; its name is vela_model_name(model)
    const identity::ModelIdentity& identity;
    const CommandSet& commands;
    const MotionNames& names;
    IoPoints io;
    const TriggerVariables* trigger;  // null: no position trigger
    bool triggerTables;               // the 256 positions and 8 states of the trigger tables
    // Error reporting: the bits of the fault table the model checks (fault-table
    // models); the class's error operations decide the rest.
    uint32_t faultBits;
    CAxis* (*make)();
};

// The row of a model code; null for a code no model has.
const ModelRow* modelRow(int32_t model);

}  // namespace vela
