// The slave's store helpers and the registry of drive behaviours.
#include "slave.h"

#include <algorithm>

namespace vela::sim {

double Slave::var(std::string_view varName, double fallback) const {
    const auto found = vars.find(varName);
    // An entry that holds no values gives the fallback too, since front() on an empty vector is
    // undefined; hasVar still answers true for such an entry.
    if (found == vars.end() || found->second.empty())
        return fallback;
    return found->second.front();
}

void Slave::setVar(std::string_view varName, double value) {
    auto found = vars.find(varName);
    if (found == vars.end()) {
        vars.emplace(std::string(varName), std::vector<double>{value});
        return;
    }
    // Only the first value is replaced: writing 5 over {1, 2, 3} leaves {5, 2, 3}.
    if (found->second.empty())
        found->second.push_back(value);
    else
        found->second.front() = value;
}

int32_t Slave::state(std::string_view stateName, int32_t fallback) const {
    const auto found = states.find(stateName);
    return found == states.end() ? fallback : found->second;
}

void Slave::setState(std::string_view stateName, int32_t value) {
    auto found = states.find(stateName);
    if (found == states.end())
        states.emplace(std::string(stateName), value);
    else
        found->second = value;
}

bool Slave::hasVar(std::string_view varName) const { return vars.find(varName) != vars.end(); }

bool Slave::hasState(std::string_view stateName) const {
    return states.find(stateName) != states.end();
}

namespace {

struct RegisteredBehaviour {
    int order;
    BehaviourFactory factory;
};

// A function-local table: registrations run during static initialisation of
// other files, in an order the language does not fix.
std::vector<RegisteredBehaviour>& registeredBehaviours() {
    static std::vector<RegisteredBehaviour> registered;
    return registered;
}

}  // namespace

// Inserts in front of the first entry with a greater order, so the table is sorted after each
// registration. With orders 10, 20, 20 in it, a new 10 goes to the second place and a new 20 to
// the end.
BehaviourRegistration::BehaviourRegistration(int order, BehaviourFactory factory) {
    auto& registered = registeredBehaviours();
    // Stable by order: behaviours of equal order keep their registration order.
    const auto place = std::upper_bound(
        registered.begin(), registered.end(), order,
        [](int newOrder, const RegisteredBehaviour& entry) { return newOrder < entry.order; });
    registered.insert(place, RegisteredBehaviour{order, std::move(factory)});
}

// Runs the factories afresh for this slave, which then owns its own behaviour objects. A call
// during static initialisation would miss the registrations that have not run yet.
std::vector<std::unique_ptr<DriveBehaviour>> makeBehaviours(const Slave& slave) {
    std::vector<std::unique_ptr<DriveBehaviour>> behaviours;
    for (const RegisteredBehaviour& entry : registeredBehaviours()) {
        // A factory that returns null leaves its behaviour out, so the list holds no null pointers
        // and its users can call hooks without a check.
        if (auto behaviour = entry.factory(slave))
            behaviours.push_back(std::move(behaviour));
    }
    return behaviours;
}

}  // namespace vela::sim
