// How a slave tells who it is: the name stored in the device, the model's type
// tag and the firmware rule, and how the slaves of a network are counted. The axis library's connect and velactl's discovery
// both identify slaves with these rules, so the two always agree.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vela::identity {

// The variable that holds a slave's name, its three pieces of four bytes each.
inline constexpr const char* kNameVariable = "X_name";
// The longest name a device stores, in bytes.
inline constexpr size_t kMaxNameLength = 12;
// The firmware version words: major, minor, build.
inline constexpr const char* kFirmwareVariable = "ver_mdp_new";

// A connect counts the slaves by reading this variable at position 0, 1, ... in turn.
inline constexpr const char* kVersionVariable = "ver_mdp";
// Pause after each read of the count, and the failed reads in a row at one
// position that end it.
inline constexpr int kCountReadPauseMs = 100;
inline constexpr int kFailedReadsEndingCount = 50;

using NameCode = std::array<double, 3>;
using TagWords = std::array<int32_t, 2>;
using FirmwareWords = std::array<int32_t, 3>;

// The name code of a name: three pieces of four bytes, each the sum of its bytes
// (signed) times 256 to the power of their place.
NameCode nameCode(std::string_view name);

// The name a code carries, up to its first zero byte. Nothing when a piece is not
// a whole number that four signed bytes make (NaN, infinite, fractional, out of
// range): such a code comes from no name.
std::optional<std::string> nameOfCode(const NameCode& code);

// Names are bytes; a device stores whatever a network file or a program gave, and
// names such as "Été" arrive as UTF-8. Text that shows a name keeps a character
// of valid UTF-8 as it is: this is the length of the valid multi-byte UTF-8
// character at `at`, 0 for a byte that starts none (ASCII included).
size_t utf8SequenceLength(std::string_view text, size_t at);

// What a model's device must show to be taken for that model.
struct ModelIdentity {
    int32_t model;            // VelaModel
    const char* tagVariable;  // two 32-bit words read with BusGetWordArray
    const char* tag;          // the first bytes the words must carry
    // Oldest firmware the library can drive (0: the model has no firmware rule),
    // and the one version that stores its display units as reciprocals (0: none).
    int64_t oldestFirmware;
    int64_t reciprocalUnitsFirmware;
};

// Every model's identity, in model code order.
std::span<const ModelIdentity> modelIdentities();
// The identity of a model code; null for a code no model has.
const ModelIdentity* identityOf(int32_t model);

// The tag words laid end to end in little-endian byte order: eight bytes.
std::string tagBytes(const TagWords& words);
// The tag words start with the model's tag.
bool tagMatches(const ModelIdentity& identity, const TagWords& words);
// The firmware number of the version words: major × 100000 + minor × 1000 + build.
int64_t firmwareNumber(const FirmwareWords& words);

// The count of a connect: one read of kVersionVariable per position, each read
// followed by a pause of kCountReadPauseMs, a failed read tried again at the same
// position, until kFailedReadsEndingCount reads in a row fail or `stop` (asked
// before each read) answers true. `read` answers true when the slave at the
// position answered; the versions read are returned in position order.
std::vector<double> countSlaves(const std::function<bool(uint32_t position, double& version)>& read,
                                const std::function<void(int milliseconds)>& pause, const std::function<bool()>& stop);

}  // namespace vela::identity
