// Test support over the simulated network: a private root folder per test and
// the recorded bus calls as plain C++ values.
#pragma once

#include <cstdint>
#include <memory>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vela::testing {

// A fresh root for one test: the registry keys of the configuration tool in
// HKLM and nothing else, no network files. Roots nest; the state before a root
// comes back when it goes.
//
// Linux: a temporary folder that becomes VELA_ROOT, holding the stand-ins for
// C:\ and the registry. Windows: the real C:\ARVEN\dce and C:\Vorlin\dce and
// the real registry (HKLM in its 32-bit view, HKCU), where the library looks;
// what was there is saved and put back. On both, path() is a temporary folder
// of the root's own for other files (traces and the like), and the simulator
// forgets the devices it kept from earlier network files, so the first open in
// the root builds them from the root's file even when an earlier root wrote the
// same text at the same path.
class TempRoot {
public:
    TempRoot();
    ~TempRoot();
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;

    const std::string& path() const { return path_; }

    // The registry key of the configuration tool: "software\korel" or
    // "software\ARVEN TEKVANO\Vorlin", in hive "HKLM" or "HKCU".
    void addRegistryKey(const std::string& hive, const std::string& key);
    void removeRegistryKey(const std::string& hive, const std::string& key);
    // Where the library reads such a key, in the form its connect log names the place.
    std::string registryKeyPlace(const std::string& hive, const std::string& key) const;

    // Writes ethercat.dce into the folder of root choice 0 (C:\ARVEN\dce) or 1 (C:\Vorlin\dce).
    void writeNetwork(const std::string& toml, int rootChoice = 0);
    void removeNetwork(int rootChoice = 0);
    // The network file of a root choice as the simulator opens and names it.
    std::string networkFile(int rootChoice = 0) const;
    // Any file under the root, by a path relative to it; a first folder of one
    // letter is that drive ("C/ARVEN/dce/x" is C:\ARVEN\dce\x).
    void writeFile(const std::string& relativePath, const std::string& text);

private:
    std::string path_;
    struct Saved;  // what the root replaced, per operating system
    std::unique_ptr<Saved> saved_;
};

// A [[slave]] table of a network file, with extra lines (e.g. "[slave.vars]\nX_acc = 5").
std::string slaveToml(const std::string& name, const std::string& model, const std::string& extra = "");

// One recorded bus call, copied out of the simulator's record.
struct Call {
    double tMs = 0;
    std::string op;
    int64_t slave = -1;
    std::string action;  // a timed event's action (trace lines with op "event")
    std::string name;
    double value = 0;
    std::vector<double> values;
    int32_t state = 0;
    int32_t task = 0;
    int32_t mode = 0;
    uint32_t code = 0;
    std::string text;
    int64_t result = 0;
    // A drive's motion line ("op":"motion"): its numbers by key (position, velocity,
    // target, vel_max, acc, dec, smooth_ms, offset, held) and its phases as
    // duration, acceleration pairs written one after the other.
    std::map<std::string, double> motion;
    std::vector<double> phases;
};

// Starts recording (clearing the record); stops when it goes.
class CallRecorder {
public:
    CallRecorder();
    ~CallRecorder();
    CallRecorder(const CallRecorder&) = delete;
    CallRecorder& operator=(const CallRecorder&) = delete;

    std::vector<Call> calls() const;
    // Calls of one operation, and of those only the ones naming `name` when given.
    std::vector<Call> calls(std::string_view op, std::string_view name = {}) const;
    // "op name" of each call, e.g. "BusSetVar X_vel_max", for checking an order.
    std::vector<std::string> sequence() const;
    void clear();
};

// One line of a VELA_TRACE file, parsed: the call, and the keys in the order
// the line gives them (absent fields keep their defaults in `call`).
struct TraceLine {
    Call call;
    std::vector<std::string> keys;
};

// Parses one trace line; throws std::runtime_error when it is not a JSON object
// of the trace's fields (numbers, strings, an array of numbers, null).
TraceLine parseTraceLine(const std::string& line);
// Every line of a trace file, parsed; an absent file has none.
std::vector<TraceLine> readTrace(const std::string& path);

}  // namespace vela::testing
