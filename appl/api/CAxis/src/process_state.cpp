#include "process_state.h"

#include "axis_object.h"
#include "vela/platform.h"

namespace vela {

ProcessState& process() {
    static ProcessState state;
    return state;
}

double millisecondsNow() {
    const int64_t frequency = platform::performanceFrequency();
    if (frequency <= 0)
        return 0.0;
    return static_cast<double>(platform::performanceCounter()) * 1000.0 / static_cast<double>(frequency);
}

}  // namespace vela
