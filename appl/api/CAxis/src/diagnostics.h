// The library's lines in the diagnostic log (VELA_LOG): what a connect did and
// why it failed, naming the file, key, slave or axis concerned. The texts are
// made only while the log is on; with it off the library writes nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model_identity.h"
#include "vela/platform.h"

namespace vela {

// Writes one line made by makeText(), only when the log is on.
template <typename MakeText>
void logEvent(MakeText makeText) {
    if (platform::logEnabled())
        platform::logLine("axis", makeText().c_str());
}

// "connect failed with <code> (<name>): <cause>", only when the log is on.
std::string connectFailureLine(int32_t code, const std::string& cause);

template <typename MakeCause>
void logConnectFailure(int32_t code, MakeCause makeCause) {
    logEvent([&] { return connectFailureLine(code, makeCause()); });
}

// Logs a failed connect with its cause and returns its code, for `return connectFailed(...)`.
template <typename MakeCause>
int32_t connectFailed(int32_t code, MakeCause makeCause) {
    logConnectFailure(code, makeCause);
    return code;
}

// A text in double quotes; characters of valid UTF-8 stay as they are, a quote and
// any other byte outside printable ASCII show as \xNN.
std::string quoted(const std::string& text);
// The name a slave stores, from its name code; "(no name)" for three zeros.
std::string nameOfCode(const identity::NameCode& code);
// Every slave's position and name: `0 "X", 1 "Y"`.
std::string slaveNameList(const std::vector<std::array<double, 3>>& names);
// An integer in decimal. (std::to_string would export its template helpers from the library.)
std::string decimal(int64_t value);
// A number as short as it reads exactly enough for a person ("3", "2.5").
std::string numberText(double value);
// A Windows path, followed by the path of this system in brackets where that differs
// ("C:\ARVEN\dce\ethercat.dce (<root>/C/ARVEN/dce/ethercat.dce)" on Linux).
std::string withMappedPath(const std::string& windowsPath);
// Where the platform looks for a registry key of a hive (Linux: its stand-in folder).
std::string registryKeyPlace(platform::Hive hive, const char* key);
// Why the root folder cannot serve, "" when it can.
std::string rootFolderProblem();

}  // namespace vela
