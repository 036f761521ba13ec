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
// The models whose variables follow the K5 naming (all but M3).
inline constexpr ModelSet K5Family = K5 | K6 | K5R | RUNE;
inline constexpr ModelSet All = K5Family | M3;
}  // namespace model

struct ModelInfo {
    std::string_view name;  // "K5", as the network file writes it
    ModelSet bit;
    std::string_view tagVariable;  // the word array holding the type tag
    std::string_view tag;          // the type tag text
};

// The five models, in model-code order.
std::span<const ModelInfo> models();
// The model of that name (case-sensitive), or null.
const ModelInfo* findModel(std::string_view name);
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
