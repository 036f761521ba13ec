// The ANSI code page on Linux: taken as single-byte, so texts step a byte at a time.
#include "vela/platform.h"

namespace vela::platform {

bool isLeadByte(uint8_t) { return false; }

}  // namespace vela::platform
