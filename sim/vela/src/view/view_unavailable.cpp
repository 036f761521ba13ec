// The simulator built without an HTTP library (the Windows cross-build): a
// VELA_SIM_VIEW setting is answered with why no view comes up.
#include <cstdio>
#include <cstdlib>

#include "diagnostics.h"

namespace vela::sim {
namespace {

class ViewAtLoad {
public:
    ViewAtLoad() {
        const char* setting = std::getenv("VELA_SIM_VIEW");
        if (setting != nullptr && setting[0] != '\0')
            reportProblem(
                "VELA_SIM_VIEW is set, but this build of the simulator has no live view "
                "(it was built without cpp-httplib)");
    }
};

const ViewAtLoad viewAtLoad;

}  // namespace
}  // namespace vela::sim
