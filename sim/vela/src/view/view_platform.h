// What the live view asks of the operating system, one file per system
// (view_platform_posix.cpp, view_platform_windows.cpp).
#pragma once

#include <filesystem>
#include <string>

namespace vela::sim {

// The user's own file for the view's token; empty when the user has no folder for it.
std::filesystem::path viewTokenFile();

// Writes `token` to `file` (made anew) so that only the user can read it. When the
// file cannot be made so nothing is written, and the token lasts this run only.
void storeOwnerOnly(const std::filesystem::path& file, const std::string& token);

// The system's sockets, ready for as long as one is held.
class ViewSockets {
public:
    ViewSockets();
    ~ViewSockets();
    ViewSockets(const ViewSockets&) = delete;
    ViewSockets& operator=(const ViewSockets&) = delete;

private:
    [[maybe_unused]] bool started_ = false;  // what the end must undo (Windows)
};

}  // namespace vela::sim
