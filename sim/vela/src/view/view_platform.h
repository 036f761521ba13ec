// What the live view asks of the operating system, one file per system
// (view_platform_posix.cpp, view_platform_windows.cpp).
#pragma once

#include <filesystem>
#include <string>

#include <httplib.h>

namespace vela::sim {

// The user's own file for the view's token; empty when the user has no folder for it.
std::filesystem::path viewTokenFile();

struct TokenFileRead {
    bool found = false;
    std::string text;     // the file's first bytes, when found and not refused
    std::string refusal;  // why the file is not used: a link, a folder, another's, open to others
};

// Reads the token file without following a link at its place, and refuses one
// that another user could have planted or can read.
TokenFileRead readOwnerOnly(const std::filesystem::path& file);

// Makes `file` anew (it must not exist, nor a link in its place) so that only the
// user can read it, and writes `text`; `replace` first removes the user's own file
// found there. False with the reason in `failure`.
bool createOwnerOnly(const std::filesystem::path& file, const std::string& text, bool replace, std::string& failure);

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

// Keeps the listening address to this program alone.
void holdAddressAlone(socket_t socket);
// Waits up to `timeoutMs` for `socket` to be readable (or writable): 1 ready, 0 not in time, -1 failed.
int waitForSocket(socket_t socket, bool write, int timeoutMs);
// What one receive or send of up to `size` bytes moved: 0 the other end closed, -1 failed.
long receiveFromSocket(socket_t socket, char* bytes, size_t size);
long sendOnSocket(socket_t socket, const char* bytes, size_t size);
// Ends both directions, so a thread blocked on the socket returns; the socket stays open.
void endSocket(socket_t socket);
// Ends the sending direction only: the client reads the answer to its end.
void endSending(socket_t socket);
void closeSocket(socket_t socket);
// The address at this end (`peer` false) or the other; false when the socket has none.
bool socketAddress(socket_t socket, bool peer, std::string& ip, int& port);

}  // namespace vela::sim
