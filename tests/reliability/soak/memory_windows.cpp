#include "memory.h"

#include <malloc.h>
#include <windows.h>
#include <psapi.h>

namespace soak {

Memory measure() {
    Memory memory;
    // The C runtime's heap, block by block: one msvcrt.dll serves the program,
    // axis.dll and vela.dll, so this is the heap of all three.
    _HEAPINFO entry{};
    entry._pentry = nullptr;
    int status = _HEAPOK;
    while ((status = _heapwalk(&entry)) == _HEAPOK)
        if (entry._useflag == _USEDENTRY)
            memory.heapBytes += static_cast<long long>(entry._size);
    if (status != _HEAPEND)
        memory.heapBytes = 0;  // not walkable: reported as not visible
    PROCESS_MEMORY_COUNTERS counters{};
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters) != 0)
        memory.residentKb = static_cast<long long>(counters.WorkingSetSize / 1024);
    return memory;
}

}  // namespace soak
