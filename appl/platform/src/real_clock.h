// The operating system's own clock, one implementation per platform. The shared
// clock (clock.cpp) answers from virtual time instead when the process runs on it.
#pragma once

#include <cstdint>

namespace vela::platform::real_clock {

// True when VELA_VIRTUAL_CLOCK=1 is in the process environment.
bool virtualTimeRequested();

uint32_t tickCountMs();
int64_t counter();
int64_t frequency();
double nowMs();
void sleepMs(uint32_t milliseconds);

}  // namespace vela::platform::real_clock
