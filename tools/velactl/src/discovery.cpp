#include "discovery.h"

#include <array>
#include <chrono>
#include <cstring>
#include <thread>

#include "vela/axis.h"
#include "vela/axis_results.h"
#include "vela/bus.h"

namespace velactl {
namespace {

// The rules of a connect's count: 500 ms after start, one read of "ver_mdp"
// every 100 ms, ended by 50 failed reads in a row at one position.
constexpr int kStartPauseMs = 500;
constexpr int kReadPauseMs = 100;
constexpr int kFailedReadsToEnd = 50;
constexpr int32_t kCommParams[3] = {200, 200, 6};

struct TagOfModel {
    int32_t model;
    const char* tag;
};
constexpr TagOfModel kTags[] = {{VELA_MODEL_K5, "selva"},
                                {VELA_MODEL_K6, "k6"},
                                {VELA_MODEL_K5R, "K5R"},
                                {VELA_MODEL_RUNE, "RUNE"},
                                {VELA_MODEL_M3, "V8QXT"}};

// On the virtual clock the bus calls move time themselves; sleeping for real would only cost.
void pause(const DiscoveryOptions& options, int milliseconds) {
    if (!options.virtualClock)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// A name code (three numbers of four bytes each, little-endian) back into text.
std::string nameFromCode(const std::array<double, 3>& code) {
    std::string name;
    for (double piece : code) {
        const auto word = static_cast<uint32_t>(static_cast<int64_t>(piece));
        for (int k = 0; k < 4; ++k) {
            const char c = static_cast<char>((word >> (8 * k)) & 0xFFu);
            if (c == '\0')
                return name;
            name += c;
        }
    }
    return name;
}

std::string tagBytes(const std::array<int32_t, 2>& words) {
    std::string bytes;
    for (int32_t word : words)
        for (int k = 0; k < 4; ++k)
            bytes += static_cast<char>((static_cast<uint32_t>(word) >> (8 * k)) & 0xFFu);
    return bytes;
}

std::optional<int32_t> modelOfTag(const std::string& bytes, bool m3Tag) {
    for (const auto& entry : kTags) {
        const bool isM3 = entry.model == VELA_MODEL_M3;
        if (isM3 == m3Tag && bytes.compare(0, std::strlen(entry.tag), entry.tag) == 0)
            return entry.model;
    }
    return std::nullopt;
}

std::string printable(const std::string& bytes) {
    std::string text;
    for (char c : bytes) {
        if (c == '\0')
            break;
        text += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return text;
}

void identify(SlaveInfo& slave, double verMdp, BusHandle handle) {
    const auto position = static_cast<uint32_t>(slave.index);
    std::array<double, 3> code{};
    if (BusGetVarArray("X_name", code.data(), 3, position, handle) == 0)
        slave.name = nameFromCode(code);

    // Drives of the K5 family and the I/O module carry their tag in page 6, the M3 in page 7.
    std::array<int32_t, 2> words{};
    if (BusGetWordArray("page6[16262]", words.data(), 2, position, handle) == 0) {
        slave.tag = printable(tagBytes(words));
        slave.model = modelOfTag(tagBytes(words), false);
    }
    if (!slave.model && BusGetWordArray("page7[8]", words.data(), 2, position, handle) == 0) {
        slave.model = modelOfTag(tagBytes(words), true);
        if (slave.model || slave.tag.empty())
            slave.tag = printable(tagBytes(words));
    }

    slave.firmware = verMdp;
    if (slave.model == VELA_MODEL_M3) {
        std::array<int32_t, 3> version{};
        if (BusGetWordArray("ver_mdp_new", version.data(), 3, position, handle) == 0)
            slave.firmware = version[0] * 100000.0 + version[1] * 1000.0 + version[2];
    }
    double motorType = 0.0;
    if (BusGetVar("X_rotaryType", &motorType, position, handle) == 0 && motorType >= 0.0 && motorType <= 2.0 &&
        motorType == static_cast<int>(motorType))
        slave.motorType = static_cast<int>(motorType);
}

}  // namespace

double countSeconds(int slaves) { return (kStartPauseMs + kReadPauseMs * (slaves + kFailedReadsToEnd)) / 1000.0; }

Discovery discoverSlaves(const DiscoveryOptions& options) {
    Discovery found;
    const char* folder = options.rootFolder == 1 ? "C:\\Vorlin\\dce" : "C:\\ARVEN\\dce";
    BusInitialise();
    BusPrepare(1);
    const BusHandle handle = BusOpenNetwork(folder, "ethercat.dce");
    if (!options.adapter.empty() && BusSelectAdapter(options.adapter.c_str(), handle) != 0) {
        BusCloseNetwork(handle, 0);
        found.error = "the network adapter \"" + options.adapter + "\" was refused";
        return found;
    }
    BusStartNetwork(0, 0, 4, 0, 0, 0, 0, 0, kCommParams[0], kCommParams[1], kCommParams[2], handle);
    pause(options, kStartPauseMs);

    std::vector<double> versions;
    int failedInARow = 0;
    bool lastReadOk = true;
    while (lastReadOk || failedInARow < kFailedReadsToEnd) {
        double version = 0.0;
        lastReadOk = BusGetVar("ver_mdp", &version, static_cast<uint32_t>(versions.size()), handle) == 0;
        if (lastReadOk) {
            versions.push_back(version);
            failedInARow = 0;
        } else {
            ++failedInARow;
        }
        pause(options, kReadPauseMs);
    }
    for (size_t position = 0; position < versions.size(); ++position) {
        SlaveInfo slave;
        slave.index = static_cast<int>(position);
        identify(slave, versions[position], handle);
        found.slaves.push_back(slave);
    }
    BusCloseNetwork(handle, 0);
    return found;
}

const char* modelName(int32_t model) {
    const char* name = vela_model_name(model);
    return name != nullptr ? name : "?";
}

std::vector<std::string> modelNames() {
    std::vector<std::string> names;
    for (int32_t model = 0; vela_model_name(model) != nullptr; ++model)
        names.emplace_back(vela_model_name(model));
    return names;
}

std::optional<int32_t> modelFromName(const std::string& name) {
    for (int32_t model = 0; vela_model_name(model) != nullptr; ++model)
        if (name == vela_model_name(model))
            return model;
    return std::nullopt;
}

const char* motorTypeName(int motorType) {
    switch (motorType) {
    case 0: return "linear";
    case 1: return "rotary";
    case 2: return "screw";
    default: return "?";
    }
}

int32_t unitForMotorType(std::optional<int> motorType) {
    return motorType.value_or(1) == 1 ? VELA_UNIT_DEGREE : VELA_UNIT_MM;
}

const char* unitName(int32_t unit) { return unit == VELA_UNIT_MM ? "mm" : "deg"; }

std::optional<int32_t> unitFromName(const std::string& name) {
    if (name == "deg")
        return VELA_UNIT_DEGREE;
    if (name == "mm")
        return VELA_UNIT_MM;
    return std::nullopt;
}

}  // namespace velactl
