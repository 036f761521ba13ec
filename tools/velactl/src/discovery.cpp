#include "discovery.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "model_identity.h"
#include "platform_env.h"
#include "vela/axis.h"
#include "vela/axis_results.h"
#include "vela/bus.h"
#include "vela/sim.h"

namespace velactl {
namespace {

namespace identity = vela::identity;

// A connect counts 500 ms after the start; the count itself follows the library's
// rule (vela::identity::countSlaves).
constexpr int kStartPauseMs = 500;
constexpr int32_t kCommParams[3] = {200, 200, 6};

// On the virtual clock the bus calls move time themselves; sleeping for real would only cost.
// The pause is cut short by an interrupt.
void pause(const DiscoveryOptions& options, int milliseconds) {
    constexpr int kSliceMs = 20;
    for (int slept = 0; !options.virtualClock && slept < milliseconds && !interrupted(); slept += kSliceMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(kSliceMs, milliseconds - slept)));
}

std::string printable(const std::string& bytes) {
    std::string text;
    for (char c : bytes) {
        if (c == '\0')
            break;
        // The test holds for signed and unsigned char alike: a byte above 0x7F fails one bound or
        // the other. The bytes A, B, 0x07, C, NUL give "AB?C".
        text += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return text;
}

// The model whose identity the slave shows: each tag variable is read once, in the
// order of the models, and the first model whose tag it carries is the slave's.
// The tag shown is the first one read, or the one that named the model.
void identifyModel(SlaveInfo& slave, uint32_t position, BusHandle handle) {
    std::vector<std::string> variablesRead;
    for (const identity::ModelIdentity& candidate : identity::modelIdentities()) {
        const std::string variable = candidate.tagVariable;
        if (std::find(variablesRead.begin(), variablesRead.end(), variable) != variablesRead.end())
            continue;
        // Recorded before the read, so a variable that fails is not tried again for another model
        // sharing it.
        variablesRead.push_back(variable);
        identity::TagWords words{};
        if (BusGetWordArray(candidate.tagVariable, words.data(), 2, position, handle) != 0)
            continue;
        // One read serves all models with this tag variable, so they are compared together here
        // and the outer loop can skip them later.
        for (const identity::ModelIdentity& model : identity::modelIdentities()) {
            if (model.tagVariable == variable && identity::tagMatches(model, words)) {
                slave.model = model.model;
                break;
            }
        }
        if (slave.model || slave.tag.empty())
            slave.tag = printable(identity::tagBytes(words));
        if (slave.model)
            return;
    }
}

void identify(SlaveInfo& slave, double verMdp, BusHandle handle) {
    const auto position = static_cast<uint32_t>(slave.index);
    identity::NameCode code{};
    if (BusGetVarArray(identity::kNameVariable, code.data(), 3, position, handle) == 0)
        slave.name = identity::nameOfCode(code).value_or("");
    // Must come before the firmware step below, which depends on slave.model.
    identifyModel(slave, position, handle);

    // The version read during the count is the fallback; it stays when the model has no
    // oldestFirmware or when the read of the firmware words fails.
    slave.firmware = verMdp;
    const identity::ModelIdentity* modelIdentity = slave.model ? identity::identityOf(*slave.model) : nullptr;
    if (modelIdentity != nullptr && modelIdentity->oldestFirmware != 0) {
        identity::FirmwareWords version{};
        if (BusGetWordArray(identity::kFirmwareVariable, version.data(), 3, position, handle) == 0)
            slave.firmware = static_cast<double>(identity::firmwareNumber(version));
    }
    double motorType = 0.0;
    // Small whole numbers are exact in a double, so comparing with == is sound. Any other value,
    // such as 1.5, leaves motorType empty rather than being cut to 1.
    if (BusGetVar("X_rotaryType", &motorType, position, handle) == 0 &&
        (motorType == 0.0 || motorType == 1.0 || motorType == 2.0))
        slave.motorType = static_cast<int>(motorType);
}

}  // namespace

double countSeconds(int slaves) {
    return (kStartPauseMs + identity::kCountReadPauseMs * (slaves + identity::kFailedReadsEndingCount)) / 1000.0;
}

Discovery discoverSlaves(const DiscoveryOptions& options) {
    Discovery found;
    const char* folder = options.rootFolder == 1 ? "C:\\Vorlin\\dce" : "C:\\ARVEN\\dce";
    BusInitialise();
    BusPrepare(1);
    const BusHandle handle = BusOpenNetwork(folder, "ethercat.dce");
    // The simulated network names what it refused in its network file.
    const std::string loadError = velasim_last_load_error();
    if (handle == 0 || !loadError.empty()) {
        if (handle != 0)
            BusCloseNetwork(handle, 0);
        found.error = "the network file " + std::string(folder) + "\\ethercat.dce cannot be used: " +
                      (loadError.empty() ? std::string("the bus library did not open it") : loadError);
        return found;
    }
    if (!options.adapter.empty() && BusSelectAdapter(options.adapter.c_str(), handle) != 0) {
        BusCloseNetwork(handle, 0);
        found.error = "the network adapter \"" + options.adapter + "\" was refused";
        return found;
    }
    BusStartNetwork(0, 0, 4, 0, 0, 0, 0, 0, kCommParams[0], kCommParams[1], kCommParams[2], handle);
    pause(options, kStartPauseMs);

    const std::vector<double> versions = identity::countSlaves(
        [&](uint32_t position, double& version) {
            return BusGetVar(identity::kVersionVariable, &version, position, handle) == 0;
        },
        [&](int milliseconds) { pause(options, milliseconds); }, [] { return interrupted(); });
    found.cancelled = interrupted();
    for (size_t position = 0; position < versions.size() && !found.cancelled; ++position) {
        SlaveInfo slave;
        slave.index = static_cast<int>(position);
        identify(slave, versions[position], handle);
        found.slaves.push_back(slave);
    }
    BusCloseNetwork(handle, 0);
    if (versions.empty() && !found.cancelled)
        found.error = "no slave answered on the network";
    return found;
}

const char* modelName(int32_t model) {
    // The null check lets callers print the result directly.
    const char* name = vela_model_name(model);
    return name != nullptr ? name : "?";
}

std::vector<std::string> modelNames() {
    std::vector<std::string> names;
    // Relies on model numbers running from 0 without a gap: the first null ends the list, and a
    // name's index in it is its model number.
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
    // An unknown motor type counts as rotary and gets degrees; 0 and 2 get millimetres.
    return motorType.value_or(1) == 1 ? VELA_UNIT_DEGREE : VELA_UNIT_MM;
}

// Anything other than VELA_UNIT_MM reads as "deg".
const char* unitName(int32_t unit) { return unit == VELA_UNIT_MM ? "mm" : "deg"; }

std::optional<int32_t> unitFromName(const std::string& name) {
    // Matches the spellings unitName returns, case included: "MM" gives no unit.
    if (name == "deg")
        return VELA_UNIT_DEGREE;
    if (name == "mm")
        return VELA_UNIT_MM;
    return std::nullopt;
}

}  // namespace velactl
