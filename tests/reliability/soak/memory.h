// The soak run's memory gauge, one source file per operating system.
#pragma once

namespace soak {

struct Memory {
    long long heapBytes = 0;   // the C runtime's heap in use; 0 when it cannot be seen
    long long residentKb = 0;  // resident size (Linux) or working set (Windows)
};

Memory measure();

}  // namespace soak
