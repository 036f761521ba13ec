#include "model_identity.h"

#include <cmath>
#include <cstring>

#include "vela/axis.h"

namespace vela::identity {
namespace {

// The models with a firmware rule: on the M3 the oldest firmware the library
// drives is also the one version that stores its display units as reciprocals.
struct FirmwareRule {
    int32_t model;
    int64_t oldestFirmware;
    int64_t reciprocalUnitsFirmware;
};
constexpr FirmwareRule kFirmwareRules[] = {{VELA_MODEL_M3, 102512, 102512}};

constexpr FirmwareRule firmwareRule(int32_t model) {
    for (const FirmwareRule& rule : kFirmwareRules)
        if (rule.model == model)
            return rule;
    return {model, 0, 0};
}

// The tags come from the public model table: what a slave shows is what tools read too.
constexpr ModelIdentity kIdentities[] = {
#define VELA_MODEL(code, name, errors, axis, homes_servo_off, any_unit, active_low_enable, scale_mm, scale_deg, \
                   tag_variable, tag)                                                                           \
  {code, tag_variable, tag, firmwareRule(code).oldestFirmware, firmwareRule(code).reciprocalUnitsFirmware},
#define VELA_FAULT_BIT(bit, state, text)
#define VELA_ALARM_BIT(position, state)
#include "vela/axis_model_list.h"
#undef VELA_MODEL
#undef VELA_FAULT_BIT
#undef VELA_ALARM_BIT
};

// A piece holds at most four bytes: its value lies strictly within ±2^32.
constexpr double kPieceRange = 4294967296.0;

}  // namespace

NameCode nameCode(std::string_view name) {
    NameCode code{0.0, 0.0, 0.0};
    for (size_t piece = 0; piece < code.size(); ++piece) {
        double value = 0.0;
        double weight = 1.0;
        // Bytes past the twelfth are ignored; missing ones count as zero, which nameOfCode takes
        // as the end. "k6" gives 107 + 54 × 256 = 13931 in the first piece.
        for (size_t place = 0; place < 4 && piece * 4 + place < name.size(); ++place) {
            value += static_cast<signed char>(name[piece * 4 + place]) * weight;
            weight *= 256.0;
        }
        code[piece] = value;
    }
    return code;
}

std::optional<std::string> nameOfCode(const NameCode& code) {
    std::string name;
    bool ended = false;
    for (const double piece : code) {
        // NaN fails both comparisons, so the negated test refuses it too. This must precede the
        // cast, which is undefined for a double outside int64_t.
        if (!(piece > -kPieceRange && piece < kPieceRange) || piece != std::trunc(piece))
            return std::nullopt;
        // The bytes are signed digits of base 256: each place takes the remainder in
        // -128..127, and what is left after four places must be nothing.
        auto rest = static_cast<int64_t>(piece);
        for (int place = 0; place < 4; ++place) {
            const auto byte = static_cast<signed char>(static_cast<uint8_t>(rest & 0xFF));
            // Taking off the signed byte makes the division exact and carries into the next place:
            // 200 gives byte -56 and rest 1.
            rest = (rest - byte) / 256;
            ended = ended || byte == 0;
            if (!ended)
                name += static_cast<char>(byte);
        }
        if (rest != 0)
            return std::nullopt;
    }
    return name;
}

size_t utf8SequenceLength(std::string_view text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length = 0;
    uint32_t point = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07u;
    } else {
        return 0;
    }
    // Needs `at` below text.size(); a character cut off by the end of the text counts as invalid.
    if (text.size() - at < length)
        return 0;
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0u) != 0x80u)
            return 0;
        point = point << 6 | (next & 0x3Fu);
    }
    // Overlong forms, surrogates and points beyond U+10FFFF are no characters.
    const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // C3 A9 gives 3 << 6 | 0x29 = 0xE9 and passes; E0 80 80 gives 0, below 0x800, and fails.
    if (point < smallest[length] || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF)
        return 0;
    return length;
}

std::span<const ModelIdentity> modelIdentities() { return kIdentities; }

const ModelIdentity* identityOf(int32_t model) {
    for (const ModelIdentity& identity : kIdentities)
        if (identity.model == model)
            return &identity;
    return nullptr;
}

std::string tagBytes(const TagWords& words) {
    std::string bytes;
    for (const int32_t word : words)
        for (int place = 0; place < 4; ++place)
            bytes += static_cast<char>((static_cast<uint32_t>(word) >> (8 * place)) & 0xFFu);
    return bytes;
}

bool tagMatches(const ModelIdentity& identity, const TagWords& words) {
    // Bytes after the tag are ignored.
    return tagBytes(words).compare(0, std::strlen(identity.tag), identity.tag) == 0;
}

int64_t firmwareNumber(const FirmwareWords& words) {
    // Widening before multiplying avoids 32-bit overflow. Words 1, 2, 512 give 102512.
    return int64_t{words[0]} * 100000 + int64_t{words[1]} * 1000 + words[2];
}

std::vector<double> countSlaves(const std::function<bool(uint32_t position, double& version)>& read,
                                const std::function<void(int milliseconds)>& pause, const std::function<bool()>& stop) {
    std::vector<double> versions;
    int failedInARow = 0;
    while (failedInARow < kFailedReadsEndingCount && !stop()) {
        double version = 0.0;
        if (read(static_cast<uint32_t>(versions.size()), version)) {
            versions.push_back(version);
            failedInARow = 0;
        } else {
            ++failedInARow;
        }
        pause(kCountReadPauseMs);
    }
    return versions;
}

}  // namespace vela::identity
