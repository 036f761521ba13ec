// Model profiles: what a slave of each model holds before the network file
// adds anything, so that a slave given only a name and a model connects and works.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vela::sim {

struct Slave;

// A set of models, one bit each, for the rows of the default tables.
using ModelSet = unsigned;
namespace model {
inline constexpr ModelSet K5 = 1u << 0;
inline constexpr ModelSet K6 = 1u << 1;
inline constexpr ModelSet K5R = 1u << 2;
inline constexpr ModelSet RUNE = 1u << 3;
inline constexpr ModelSet M3 = 1u << 4;
// The K5 family: the models commanded through input functions, whose variables
// follow the K5 naming (all but M3). The one definition of the family.
inline constexpr ModelSet K5Family = K5 | K6 | K5R | RUNE;
inline constexpr ModelSet All = K5Family | M3;
}  // namespace model

// How a drive is commanded: the K5 family through input functions and its naming,
// M3 through its enable variable, its commands and its own names.
enum class DriveFamily { K5, M3 };
// How a drive reports errors: one state per fault, one state per alarm with a
// summary state and a log, or not at all.
enum class ErrorTable { None, Faults, Alarms };
// The position trigger: none, pulses on a grid of positions, or the grid and the
// tables of positions and states.
enum class TriggerKind { None, Grid, GridAndTables };

// The digital points a device has: names are the prefix and the number from 1.
struct IoPoints {
    std::string_view inputPrefix;
    std::string_view outputPrefix;
    int inputs;
    int outputs;
};
// The servo drives' inputs I1 to I12 and outputs O1 to O5; the I/O module's 32 of each.
inline constexpr IoPoints kDriveIoPoints{"I", "O", 12, 5};
inline constexpr IoPoints kModuleIoPoints{"EI", "EO", 32, 32};

// One row per model: its identity and what its drive can do. The behaviours ask
// the row instead of comparing model names.
struct ModelInfo {
    std::string_view name;  // "K5", as the network file writes it
    ModelSet bit;
    std::string_view tagVariable;  // the word array holding the type tag
    std::string_view tag;          // the type tag text
    DriveFamily family;
    bool axis;             // a servo, a motion and limit inputs; not the I/O module
    bool activeLowEnable;  // the servo is on with the enable input's inversion bit cleared
    ErrorTable errors;
    TriggerKind trigger;
    bool outputWord;  // outputs also as the bits of the word "lumaBus_DO"
    IoPoints io;
};

// The five models, in model-code order.
std::span<const ModelInfo> models();
// The model of that name (case-sensitive), or null.
const ModelInfo* findModel(std::string_view name);
// The row of the slave's model, or null for a model no row has.
const ModelInfo* modelOf(const Slave& slave);
// The slave's drive family; the K5 family for a model no row has.
DriveFamily familyOf(const Slave& slave);
// "K5, K6, K5R, RUNE or M3", for messages.
std::string modelNames();

// One default variable or state for the models in `models`. Rows apply in table
// order, so a later row for the same name overrides an earlier one.
struct DefaultVariable {
    ModelSet models;
    std::string_view name;
    std::vector<double> values;
};
struct DefaultState {
    ModelSet models;
    std::string_view name;
    int32_t value;
};

const std::vector<DefaultVariable>& defaultVariables();
const std::vector<DefaultState>& defaultStates();

// The three values a drive holds in "X_name": the name in pieces of four
// characters, each piece's bytes read as signed 8-bit numbers, little-endian.
std::vector<double> nameCode(std::string_view name);
// A tag text as two 32-bit words, bytes laid little-endian, zero padded.
std::vector<double> tagWords(std::string_view tag);

// Fills the store of a slave whose name and model are set with the model's
// defaults, its "X_name" and its type tag. Unknown models get nothing.
void applyProfile(Slave& slave);

}  // namespace vela::sim
