/*
 * Builds network file text for tests and turns the simulator's call record into values a test can
 * keep. The recorder has no fields: the record lives in the simulator, and each query copies it
 * afresh through calls(), on which the filtered list and the sequence are built. A list taken
 * earlier therefore does not grow with later calls.
 */
#include "vela/sim_testing.h"

#include "vela/sim.h"

namespace vela::testing {

std::string slaveToml(const std::string& name, const std::string& model, const std::string& extra) {
    // The extra lines follow the model line, so plain keys in them still belong to this slave's
    // table until they open a table of their own.
    return "[[slave]]\nname = \"" + name + "\"\nmodel = \"" + model + "\"\n" + extra + "\n";
}

CallRecorder::CallRecorder() { velasim_record_calls(1); }

CallRecorder::~CallRecorder() { velasim_record_calls(0); }

std::vector<Call> CallRecorder::calls() const {
    std::vector<Call> result;
    const size_t count = velasim_call_count();
    result.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        VelaSimCall raw{};
        if (velasim_call_at(i, &raw) != 0)
            break;
        Call call;
        call.tMs = raw.t_ms;
        // A std::string must not be built from a null pointer, so absent texts become empty ones.
        // The action, motion and phases fields are not filled here.
        call.op = raw.op != nullptr ? raw.op : "";
        call.slave = raw.slave;
        call.name = raw.name != nullptr ? raw.name : "";
        call.value = raw.value;
        if (raw.values != nullptr)
            call.values.assign(raw.values, raw.values + raw.value_count);
        call.state = raw.state;
        call.task = raw.task;
        call.mode = raw.mode;
        call.code = raw.code;
        call.text = raw.text != nullptr ? raw.text : "";
        call.result = raw.result;
        result.push_back(std::move(call));
    }
    return result;
}

std::vector<Call> CallRecorder::calls(std::string_view op, std::string_view name) const {
    std::vector<Call> result;
    for (Call& call : calls())
        if (call.op == op && (name.empty() || call.name == name))
            result.push_back(std::move(call));
    return result;
}

std::vector<std::string> CallRecorder::sequence() const {
    std::vector<std::string> result;
    for (const Call& call : calls())
        result.push_back(call.name.empty() ? call.op : call.op + " " + call.name);
    return result;
}

void CallRecorder::clear() { velasim_clear_calls(); }

}  // namespace vela::testing
