// Connecting the network: registry check, network start, slave count, name
// matching, model and firmware checks, unit set-up and parameter read-back.
#include "connection.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "axis_object.h"
#include "call_lock.h"
#include "diagnostics.h"
#include "process_state.h"
#include "vela/axis_results.h"
#include "bus_link.h"
#include "vela/platform.h"

namespace vela {
namespace {

using NameEntry = identity::NameCode;

constexpr const char* kNetworkFile = "ethercat.dce";
constexpr uint32_t kStartupWaitMs = 500;

struct RootPlace {
    const char* registryKey;
    const char* folder;  // null: no folder for this choice
};

RootPlace rootPlace(int32_t choice) {
    switch (choice) {
    case 0: return {"software\\korel", "C:\\ARVEN\\dce"};
    case 1: return {"software\\ARVEN TEKVANO\\Vorlin", "C:\\Vorlin\\dce"};
    default: return {"software\\korel", nullptr};
    }
}

bool configurationToolInstalled(const char* key) {
    for (const platform::Hive hive : {platform::Hive::LocalMachine, platform::Hive::CurrentUser}) {
        if (platform::registryKeyExists(hive, key)) {
            logEvent(
                [&] { return "connect: registry key " + quoted(key) + " found at " + registryKeyPlace(hive, key); });
            return true;
        }
    }
    return false;
}

std::string missingKeyCause(const char* key) {
    std::string cause = "registry key " + quoted(key) + " of the drive configuration tool is missing (looked for " +
                        registryKeyPlace(platform::Hive::LocalMachine, key) + " and " +
                        registryKeyPlace(platform::Hive::CurrentUser, key) + ")";
    const std::string rootProblem = rootFolderProblem();
    return rootProblem.empty() ? cause : cause + ": " + rootProblem;
}

// The tag is two 32-bit words laid end to end in little-endian byte order; only its
// first bytes, as many as the model's tag has, are compared.
bool tagMatches(const CAxis& axis, const SlaveLink& slave) {
    const identity::ModelIdentity& expected = axis.row().identity;
    identity::TagWords words{0, 0};
    slave.getWordArray(expected.tagVariable, words.data(), 2);
    const bool matches = identity::tagMatches(expected, words);
    if (!matches) {
        logConnectFailure(VELA_ERR_WRONG_MODEL, [&] {
            const std::string bytes = identity::tagBytes(words);
            const std::string read(bytes.c_str());
            return "slave " + decimal(slave.slave()) + " of axis " + quoted(axis.name) + " (" +
                   vela_model_name(axis.model) + ") reads type tag " + quoted(read) + " from " +
                   quoted(expected.tagVariable) + ", " + quoted(expected.tag) + " expected";
        });
    }
    return matches;
}

int64_t firmwareNumber(const SlaveLink& slave) {
    identity::FirmwareWords words{0, 0, 0};
    slave.getWordArray(identity::kFirmwareVariable, words.data(), 3);
    return identity::firmwareNumber(words);
}

int32_t countSlaves(const NetworkLink& network) {
    // A disconnect or another connect while the count sleeps closed this network:
    // nothing answers any more.
    bool networkGone = false;
    const std::vector<double> versions = identity::countSlaves(
        [&](uint32_t position, double& version) {
            return network.slave(position).getVar(identity::kVersionVariable, &version) == 0;
        },
        [&](int milliseconds) { networkGone = !sleepReleased(static_cast<uint32_t>(milliseconds)); },
        [&] { return networkGone; });
    return networkGone ? 0 : static_cast<int32_t>(versions.size());
}

// Reads every slave's name; false when two slaves carry the same name code.
// The table holds every slave found, however many answered.
bool readSlaveNames(const NetworkLink& network, int32_t slaveCount, std::vector<NameEntry>& names) {
    names.assign(static_cast<size_t>(slaveCount), NameEntry{0.0, 0.0, 0.0});
    for (size_t j = 0; j < names.size(); ++j) {
        network.slave(static_cast<uint32_t>(j)).getVarArray(identity::kNameVariable, names[j].data(), 3);
        for (size_t earlier = 0; earlier < j; ++earlier) {
            if (names[earlier] == names[j]) {
                logConnectFailure(VELA_ERR_DUPLICATE_NAME, [&] {
                    return "slaves " + decimal(earlier) + " and " + decimal(j) + " both carry the name " +
                           nameOfCode(names[j]);
                });
                return false;
            }
        }
    }
    return true;
}

// Binds one registered axis to the slave carrying its name (steps a to h of a connect).
int32_t bindAxis(CAxis& axis, const NetworkLink& network, const std::string& registeredName,
                 const std::vector<NameEntry>& names, double& rotaryType) {
    const NameEntry code = identity::nameCode(registeredName);
    size_t slave = 0;
    while (slave < names.size() && names[slave] != code)
        ++slave;
    if (slave == names.size()) {
        return connectFailed(VELA_ERR_AXIS_NOT_FOUND, [&] {
            return "axis " + quoted(registeredName) + " is on no slave (names found: " + slaveNameList(names) + ")";
        });
    }
    const auto position = static_cast<uint32_t>(slave);
    const SlaveLink link = network.slave(position);
    // With no network open, the checks run but the axis record is left as it was.
    const bool recordBinding = network.hasNetwork();

    if (!tagMatches(axis, link))
        return VELA_ERR_WRONG_MODEL;
    if (recordBinding)
        axis.slaveIndex = position;

    const identity::ModelIdentity& identity = axis.row().identity;
    if (identity.oldestFirmware != 0) {
        const int64_t firmware = firmwareNumber(link);
        const std::string drive = std::string(vela_model_name(axis.model)) + " drive of axis " +
                                  quoted(registeredName) + " on slave " + decimal(position);
        if (firmware < identity.oldestFirmware) {
            return connectFailed(VELA_ERR_FIRMWARE_TOO_OLD, [&] {
                return drive + " has firmware " + decimal(firmware) + " (" + quoted(identity::kFirmwareVariable) +
                       "), " + decimal(identity.oldestFirmware) + " or newer needed";
            });
        }
        logEvent([&] { return "connect: " + drive + " has firmware " + decimal(firmware); });
        if (recordBinding)
            axis.firmwareVariant = firmware == identity.reciprocalUnitsFirmware ? 1 : 2;
    }

    // A failed read keeps the value of the previous axis: the variable is reset once per connect.
    link.getVar("X_rotaryType", &rotaryType);
    if (rotaryType != 0.0 && rotaryType != 1.0 && rotaryType != 2.0) {
        return connectFailed(VELA_ERR_MOTOR_TYPE, [&] {
            return "slave " + decimal(position) + " of axis " + quoted(registeredName) +
                   " reads motor type \"X_rotaryType\" " + numberText(rotaryType) + ", 0, 1 or 2 expected";
        });
    }
    if (recordBinding)
        axis.motorType = static_cast<int32_t>(rotaryType);

    axis.posScale = axis.posScaleInv = axis.velScale = axis.velScaleInv = 1.0;
    // A failed unit set-up leaves the factors it did not reach at 1.0; the axis stays bound.
    const int32_t unitSetUp = axis.commands().setUpUnits(axis, link);
    logEvent([&] {
        std::string line = "connect: axis " + quoted(registeredName) + " bound to slave " + decimal(position) + " (" +
                           vela_model_name(axis.model) + ", motor type " + decimal(axis.motorType) + ")";
        if (unitSetUp != VELA_OK)
            line += std::string(", its unit set-up failed with ") + decimal(unitSetUp) + " (" +
                    vela_result_name(unitSetUp) + ": " + vela_result_text(unitSetUp) + ")";
        return line;
    });
    if (recordBinding)
        axis.commands().loadMotionParams(axis, link);
    return VELA_OK;
}

}  // namespace

int32_t connectNetwork(ProcessState& state, const void* adapter, bool firstSetting) {
    const std::array<int32_t, 3> comm = state.commParams;
    const RootPlace place = rootPlace(state.rootFolderChoice);

    if (!configurationToolInstalled(place.registryKey))
        return connectFailed(VELA_ERR_TOOL_MISSING, [&] { return missingKeyCause(place.registryKey); });

    NetworkLink::prepare();
    if (NetworkLink(state.networkHandle).hasNetwork()) {
        NetworkLink(state.networkHandle).close();
        state.networkHandle = 0;
        state.connectionState = kNotConnected;
    }
    if (place.folder == nullptr) {
        state.networkHandle = 0;
        return connectFailed(VELA_ERR_ROOT_FOLDER, [&] {
            return "the root-folder choice of the axes (last argument of VELA_CreateAxis) is " +
                   decimal(state.rootFolderChoice) + ", neither 0 (C:\\ARVEN\\dce) nor 1 (C:\\Vorlin\\dce)";
        });
    }
    const std::string networkFile = std::string(place.folder) + "\\" + kNetworkFile;
    logEvent([&] { return "connect: opening the network of " + withMappedPath(networkFile); });
    const NetworkLink network = NetworkLink::open(place.folder, kNetworkFile);
    state.networkHandle = network.handle();
    if (adapter != nullptr && network.selectAdapter(adapter) != 0) {
        return connectFailed(VELA_ERR_BAD_ARGUMENT, [&] {
            const auto* text = static_cast<const char*>(adapter);
            return "the bus library rejected the adapter " + quoted(std::string(text, strnlen(text, 250)));
        });
    }
    network.start(comm[0], comm[1], comm[2]);
    if (firstSetting)
        network.connectOption();
    if (!sleepReleased(kStartupWaitMs))
        return VELA_ERR_NO_SLAVES;

    const int32_t slaveCount = countSlaves(network);
    if (slaveCount == 0) {
        return connectFailed(VELA_ERR_NO_SLAVES, [&] {
            return "no slave answered \"ver_mdp\" on the network of " + withMappedPath(networkFile);
        });
    }

    std::vector<NameEntry> names;
    if (!readSlaveNames(network, slaveCount, names))
        return VELA_ERR_DUPLICATE_NAME;
    logEvent([&] { return "connect: " + decimal(slaveCount) + " slave(s) answered: " + slaveNameList(names); });

    double rotaryType = 0.0;
    for (auto& [axis, registeredName] : state.axisRegistry) {
        const int32_t result = bindAxis(*axis, network, registeredName, names, rotaryType);
        if (result != VELA_OK)
            return result;
    }

    state.slaveCount = slaveCount;
    state.connectionState = kConnected;
    logEvent([&] {
        return "connect succeeded: " + decimal(slaveCount) + " slave(s), " + decimal(state.axisRegistry.size()) +
               " axis(es) bound";
    });
    return VELA_OK;
}

int32_t disconnectNetwork(ProcessState& state) {
    const NetworkLink network(state.networkHandle);
    if (!network.hasNetwork())
        return VELA_OK;
    network.close();
    state.networkHandle = 0;
    state.connectionState = kNotConnected;
    state.slaveCount = 0;
    state.axisRegistry.clear();
    return VELA_OK;
}

int32_t reconnectNetwork(const ProcessState& state, int32_t waitMs) {
    const NetworkLink network(state.networkHandle);
    if (!network.hasNetwork())
        return VELA_ERR_NOT_CONNECTED;
    network.reconnect();
    // A negative wait would read as a wait of weeks once made unsigned: it means no wait.
    if (waitMs > 0 && !sleepReleased(static_cast<uint32_t>(waitMs)))
        return VELA_ERR_NOT_CONNECTED;
    return network.checkLink() != 0 ? VELA_ERR_NOT_CONNECTED : VELA_OK;
}

int32_t slaveAmount(const ProcessState& state, int32_t* count) {
    *count = state.slaveCount;
    return VELA_OK;
}

int32_t slaveIdOf(const CAxis& axis, int32_t* slaveIndex) {
    *slaveIndex = static_cast<int32_t>(axis.slaveIndex);
    return VELA_OK;
}

int32_t axisNameOf(const CAxis& axis, char* name) {
    std::memcpy(name, axis.name, std::strlen(axis.name) + 1);
    return VELA_OK;
}

int32_t setCallbackStates(const ProcessState& state, int32_t states) {
    const NetworkLink network(state.networkHandle);
    if (!network.hasNetwork())
        return VELA_ERR_NOT_CONNECTED;
    network.setCallbackStates(int64_t{states});
    return VELA_OK;
}

void setCommunicationParams(ProcessState& state, int32_t first, int32_t second, int32_t third) {
    state.commParams = {first, second, third};
}

int32_t fillAdapterList(NetworkAdapterList* list) {
    int32_t count = 0;
    if (NetworkLink::adapterCount(&count, list->message) != 0)
        return VELA_ERR_ADAPTER_LIST;
    // A negative count is a fault of the lower library: nothing to allocate.
    if (count < 0)
        return VELA_ERR_ADAPTER_LIST;
    auto* entries = new (std::nothrow) NetworkAdapterEntry[static_cast<size_t>(count)]();
    if (entries == nullptr)
        return VELA_ERR_ADAPTER_LIST;
    bool complete = true;
    for (int32_t i = 0; i < count && complete; ++i)
        complete = NetworkLink::adapterInfo(i, entries[i].firstText, entries[i].secondText, list->message) == 0;
    list->entries = entries;
    list->count = count;
    return complete ? VELA_OK : VELA_ERR_ADAPTER_LIST;
}

int32_t clearAdapterList(NetworkAdapterList* list) {
    if (list->entries != nullptr) {
        delete[] list->entries;
        list->entries = nullptr;
        list->count = 0;
        list->message[0] = '\0';
    }
    return VELA_OK;
}

}  // namespace vela
