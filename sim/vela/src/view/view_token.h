// The access token of the live view. It is kept in a file only the user can
// read, so a page left open finds the program again after a restart.
#pragma once

#include <string>

namespace vela::sim {

// The user's token: read from its file, or made (128 random bits) and stored there.
// Without a folder to keep it in, a fresh token for this run; the same when the file
// is refused (a link, a folder, another user's, open to others) or cannot be made,
// and then `notice` says so, for the one line the user sees.
std::string viewToken(std::string& notice);

}  // namespace vela::sim
