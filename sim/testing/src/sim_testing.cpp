#include "vela/sim_testing.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "vela/sim.h"

namespace fs = std::filesystem;

namespace vela::testing {
namespace {

std::string networkFolder(int rootChoice) {
    return rootChoice == 1 ? "C/Vorlin/dce" : "C/ARVEN/dce";
}

std::string keyFolder(const std::string& hive, const std::string& key) {
    std::string path = "registry/" + hive + "/" + key;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

}  // namespace

TempRoot::TempRoot() {
    if (const char* previous = std::getenv("VELA_ROOT")) {
        previousRoot_ = previous;
        hadPreviousRoot_ = true;
    }
    std::string pattern = (fs::temp_directory_path() / "vela-root-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary root folder");
    path_ = pattern;
    setenv("VELA_ROOT", path_.c_str(), 1);
    addRegistryKey("HKLM", "software\\korel");
    addRegistryKey("HKLM", "software\\ARVEN TEKVANO\\Vorlin");
}

TempRoot::~TempRoot() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
    if (hadPreviousRoot_)
        setenv("VELA_ROOT", previousRoot_.c_str(), 1);
    else
        unsetenv("VELA_ROOT");
}

void TempRoot::addRegistryKey(const std::string& hive, const std::string& key) {
    fs::create_directories(fs::path(path_) / keyFolder(hive, key));
}

void TempRoot::removeRegistryKey(const std::string& hive, const std::string& key) {
    fs::remove_all(fs::path(path_) / keyFolder(hive, key));
}

void TempRoot::writeNetwork(const std::string& toml, int rootChoice) {
    writeFile(networkFolder(rootChoice) + "/ethercat.dce", toml);
}

void TempRoot::removeNetwork(int rootChoice) {
    fs::remove(fs::path(path_) / networkFolder(rootChoice) / "ethercat.dce");
}

void TempRoot::writeFile(const std::string& relativePath, const std::string& text) {
    const fs::path file = fs::path(path_) / relativePath;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string slaveToml(const std::string& name, const std::string& model, const std::string& extra) {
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
