// What the simulated network tells its user: problems, and the events of the
// diagnostic log (VELA_LOG) that the platform writes for the whole process.
#pragma once

#include <cstdio>
#include <string>

#include "vela/platform.h"

namespace vela::sim {

// A problem the user must hear of even without the log: it goes to the log when
// VELA_LOG is set, else to standard error after "vela: ".
inline void reportProblem(const std::string& text) {
    if (platform::logEnabled())
        platform::logLine("vela", text.c_str());
    else
        std::fprintf(stderr, "vela: %s\n", text.c_str());
}

// A line of the log only, made by makeText() only when the log is on.
template <typename MakeText>
void logEvent(MakeText makeText) {
    if (platform::logEnabled())
        platform::logLine("vela", makeText().c_str());
}

}  // namespace vela::sim
