#include "session.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "connect_log.h"
#include "platform_env.h"
#include "progress.h"
#include "vela/axis_results.h"
#include "vela/sim.h"

namespace velactl {
namespace {
constexpr int kStopRetries = 10;
constexpr double kStopRetryPauseMs = 100.0;
}  // namespace

Session::Session(const GlobalOptions& options, const Output& output, bool progress)
    : options_(options), output_(output), progress_(progress) {}

Session::~Session() { close(); }

// Can be called again without harm, as the destructor does after an explicit close: the flag is
// down and the axes are gone by then. inMotion_ has to be cleared along with axes_, because its
// names are looked up there with at(), which throws for an unknown name.
void Session::close() {
    if (connected_)
        VELA_Disconnect();
    connected_ = false;
    for (auto& entry : axes_)
        VELA_DestroyAxis(entry.second.handle);
    axes_.clear();
    inMotion_.clear();
}

// Takes only names that open() has put into axes_. Each is listed once, so an axis moved several
// times gets one stop.
void Session::setInMotion(const std::string& name) {
    if (std::find(inMotion_.begin(), inMotion_.end(), name) == inMotion_.end())
        inMotion_.push_back(name);
}

void Session::pause(double milliseconds) const {
    if (options_.virtualClock)
        velasim_advance_ms(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(milliseconds));
}

void Session::stopIfMoving(const std::string& name) {
    const auto entry = std::find(inMotion_.begin(), inMotion_.end(), name);
    if (entry == inMotion_.end())
        return;
    inMotion_.erase(entry);
    const AxisHandle axis = axes_.at(name).handle;
    VelaFlag moving = 1;
    // An axis whose state cannot be read may still move: it is stopped all the same.
    if (VELA_IsMoving(axis, &moving) == VELA_OK && moving == 0)
        return;
    // A stop that cannot be sent (a short loss of the link) is tried again for a while.
    int32_t result = VELA_StopMotion(axis);
    for (int tries = 0; result == VELA_ERR_VAR_WRITE && tries < kStopRetries; ++tries) {
        pause(kStopRetryPauseMs);
        result = VELA_StopMotion(axis);
    }
    if (result != VELA_OK)
        output_.failure("stop " + name + ": the stop could not be sent, " + name + " may still move",
                        Record().add("command", "stop").add("axis", name), result);
}

void Session::stopWhatMoves() {
    const std::vector<std::string> names = inMotion_;
    for (const std::string& name : names)
        stopIfMoving(name);
}

std::vector<std::string> Session::stillMoving() {
    std::vector<std::string> moving;
    for (const std::string& name : inMotion_) {
        VelaFlag on = 0;
        // An axis whose state cannot be read is left out, just like one that stands still.
        if (VELA_IsMoving(axes_.at(name).handle, &on) == VELA_OK && on != 0)
            moving.push_back(name);
    }
    return moving;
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
    if (discovery_->cancelled) {
        discovery_.reset();
        return discovery_;
    }
    if (!discovery_->error.empty()) {
        output_.error(discovery_->error, Record().add("command", "discover"));
        discovery_.reset();
    }
    return discovery_;
}

void Session::listNamesOnNetwork(const std::string& missing) {
    // If the search fails, slaves() has already printed why.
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
    // Nothing is sent after an interrupt: neither the connect nor the command.
    if (interrupted())
        return false;
    return axes_.empty() || connect();
}

bool Session::connect() {
    const int expectedSlaves =
        discovery_ ? static_cast<int>(discovery_->slaves.size()) : static_cast<int>(axes_.size());
    int32_t result = VELA_OK;
    std::string cause;
    {
        Progress shown(progress_, "connecting", countSeconds(expectedSlaves));
        ConnectLog log;
        result = options_.adapter.empty() ? VELA_ConnectLumabus(0)
                                          : VELA_ConnectLumabusByNetworkAdapter(options_.adapter.c_str());
        cause = log.finish();
    }
    if (interrupted()) {
        connected_ = true;  // closed with the session
        return false;
    }
    if (result == VELA_OK) {
        connected_ = true;
        return checkUnits();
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
    output_.failure("connect", Record().add("command", "connect"), result, cause);
    return false;
}

// A unit given with --unit that the motor cannot take leaves the library's unit
// set-up undone (the connect does not pass that on), and every position and
// speed would be wrong: velactl stops there. Some models take either unit.
bool Session::checkUnits() {
    if (options_.unit.empty())
        return true;
    for (const auto& [name, setup] : axes_) {
        if (vela_model_takes_any_unit(setup.model) != 0)
            continue;
        double motor = 0.0;
        if (VELA_GetVar(setup.handle, "X_rotaryType", &motor) != VELA_OK)
            continue;
        const int motorType = static_cast<int>(motor == 0.0 || motor == 1.0 || motor == 2.0 ? motor : -1.0);
        const bool fits =
            setup.unit == VELA_UNIT_DEGREE ? (motorType == 1 || motorType == 2) : (motorType == 0 || motorType == 2);
        if (!fits) {
            output_.error("the unit set-up of " + name + " failed: unit " + unitName(setup.unit) +
                              " does not fit its " + motorTypeName(motorType) + " motor (X_rotaryType " +
                              displayNumber(motor) + "); give --unit " +
                              (setup.unit == VELA_UNIT_DEGREE ? "mm" : "deg") + " or leave it out",
                          Record().add("command", "connect").add("axis", name));
            return false;
        }
    }
    return true;
}

}  // namespace velactl
