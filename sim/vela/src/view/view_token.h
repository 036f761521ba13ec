// The access token of the live view. It is kept in a file only the user can
// read, so a page left open finds the program again after a restart.
#pragma once

#include <string>

namespace vela::sim {

// The user's token: read from its file, or made (128 random bits) and stored there.
// Without a folder to keep it in, a fresh token for this run.
std::string viewToken();

}  // namespace vela::sim
