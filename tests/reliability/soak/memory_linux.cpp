#include "memory.h"

#include <malloc.h>
#include <unistd.h>

#include <fstream>

// Present when the program runs under the address sanitizer, whose allocator
// the C library's malloc statistics do not see.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace soak {

Memory measure() {
    Memory memory;
    if (__sanitizer_get_current_allocated_bytes != nullptr)
        memory.heapBytes = static_cast<long long>(__sanitizer_get_current_allocated_bytes());
    else
        memory.heapBytes = static_cast<long long>(mallinfo2().uordblks);
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    long long resident = 0;
    statm >> pages >> resident;
    memory.residentKb = resident * (sysconf(_SC_PAGESIZE) / 1024);
    return memory;
}

}  // namespace soak
