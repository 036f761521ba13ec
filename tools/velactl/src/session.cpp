#include "session.h"

#include <algorithm>

#include "progress.h"

namespace velactl {

Session::Session(const GlobalOptions& options, const Output& output, bool progress)
    : options_(options), output_(output), progress_(progress) {}

Session::~Session() {
    if (connected_)
        VELA_Disconnect();
    for (auto& entry : axes_)
        VELA_DestroyAxis(entry.second.handle);
}

const std::optional<Discovery>& Session::slaves() {
    if (discovery_)
        return discovery_;
    DiscoveryOptions discoveryOptions;
    discoveryOptions.rootFolder = options_.rootFolder;
    discoveryOptions.adapter = options_.adapter;
    discoveryOptions.virtualClock = options_.virtualClock;
    {
        Progress shown(progress_, "looking for slaves", countSeconds(2));
        discovery_ = discoverSlaves(discoveryOptions);
    }
    if (!discovery_->error.empty()) {
        output_.error(discovery_->error, Record().add("command", "discover"));
        discovery_.reset();
    }
    return discovery_;
}

void Session::listNamesOnNetwork(const std::string& missing) {
    const auto& found = slaves();
    if (!found)
        return;
    std::string names;
    for (const auto& slave : found->slaves) {
        if (!names.empty())
            names += ", ";
        names += slave.name.empty() ? std::string("(unnamed)") : slave.name;
    }
    Record record;
    record.add("command", "connect").add("axis", missing);
    output_.error("no axis named \"" + missing + "\" on the network; the names on it are: " +
                      (names.empty() ? std::string("none (no slave answered)") : names),
                  record);
}

bool Session::open(const std::vector<std::string>& axisNames) {
    const std::optional<int32_t> givenModel = modelFromName(options_.model);
    const std::optional<int32_t> givenUnit = unitFromName(options_.unit);
    const bool lookAtNetwork = !(givenModel && givenUnit);
    if (lookAtNetwork && !slaves())
        return false;

    for (const std::string& name : axisNames) {
        if (axes_.count(name) != 0)
            continue;
        AxisSetup setup;
        if (lookAtNetwork) {
            const auto& found = discovery_->slaves;
            const auto slave =
                std::find_if(found.begin(), found.end(), [&](const SlaveInfo& s) { return s.name == name; });
            if (slave == found.end()) {
                listNamesOnNetwork(name);
                return false;
            }
            setup.slave = *slave;
            if (!givenModel && !slave->model) {
                std::string models;
                for (const std::string& model : modelNames())
                    models += (models.empty() ? "" : ", ") + model;
                output_.error("slave " + std::to_string(slave->index) + " (\"" + name + "\") has the type tag \"" +
                                  slave->tag + "\", which is none of " + models + ": give --model",
                              Record().add("command", "connect").add("axis", name));
                return false;
            }
        }
        setup.model = givenModel ? *givenModel : *setup.slave->model;
        setup.unit = givenUnit ? *givenUnit : unitForMotorType(setup.slave->motorType);
        setup.handle = VELA_CreateAxis(name.c_str(), setup.unit, setup.model, options_.rootFolder);
        if (setup.handle == nullptr) {
            output_.error("cannot create an axis named \"" + name + "\" (at most 12 characters)",
                          Record().add("command", "connect").add("axis", name));
            return false;
        }
        axes_.emplace(name, setup);
    }
    return axes_.empty() || connect();
}

bool Session::connect() {
    const int expectedSlaves =
        discovery_ ? static_cast<int>(discovery_->slaves.size()) : static_cast<int>(axes_.size());
    int32_t result = VELA_OK;
    {
        Progress shown(progress_, "connecting", countSeconds(expectedSlaves));
        result = options_.adapter.empty() ? VELA_ConnectLumabus(0)
                                          : VELA_ConnectLumabusByNetworkAdapter(options_.adapter.c_str());
    }
    if (result == VELA_OK) {
        connected_ = true;
        return true;
    }
    // A connect may leave a network open; it is closed with the session all the same.
    connected_ = true;
    if (result == VELA_ERR_AXIS_NOT_FOUND && !discovery_) {
        output_.failure("connect", Record().add("command", "connect"), result);
        for (const auto& entry : axes_) {
            const auto& found = slaves();
            if (!found)
                break;
            const bool present = std::any_of(found->slaves.begin(), found->slaves.end(),
                                             [&](const SlaveInfo& s) { return s.name == entry.first; });
            if (!present)
                listNamesOnNetwork(entry.first);
        }
        return false;
    }
    output_.failure("connect", Record().add("command", "connect"), result);
    return false;
}

}  // namespace velactl
