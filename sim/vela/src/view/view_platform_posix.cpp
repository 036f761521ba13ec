#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "view/view_platform.h"

namespace vela::sim {
namespace {

constexpr size_t kTokenFileBytes = 64;  // a token and its newline, with room to tell a longer text

std::string modeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof(text), "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Why a file at the token's place is not the user's own secret, or "" when it is.
std::string refusalOf(const struct stat& status) {
    if (S_ISDIR(status.st_mode))
        return "is a folder";
    if (!S_ISREG(status.st_mode))
        return "is not a plain file";
    if (status.st_uid != geteuid())
        return "belongs to another user";
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return "is open to other users (mode " + modeText(status.st_mode) + ")";
    return "";
}

}  // namespace

// The per-user folder for run-time files, else the user's cache folder.
std::filesystem::path viewTokenFile() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] != '\0')
        return std::filesystem::path(runtime) / "vela-view-token";
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        return std::filesystem::path(home) / ".cache" / "vela" / "view-token";
    return {};
}

TokenFileRead readOwnerOnly(const std::filesystem::path& file) {
    TokenFileRead read;
    // No following of a link at the file's place; no waiting on a pipe planted there.
    const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            return read;
        read.found = true;
        struct stat status {};
        if (lstat(file.c_str(), &status) == 0 && S_ISLNK(status.st_mode))
            read.refusal = "is a symbolic link";
        else if (lstat(file.c_str(), &status) == 0)
            read.refusal = refusalOf(status);
        if (read.refusal.empty())
            read.refusal = "cannot be read (" + std::string(std::strerror(error)) + ")";
        return read;
    }
    read.found = true;
    struct stat status {};
    if (fstat(fd, &status) != 0)
        read.refusal = "cannot be read (" + std::string(std::strerror(errno)) + ")";
    else
        read.refusal = refusalOf(status);
    if (read.refusal.empty()) {
        char bytes[kTokenFileBytes];
        const ssize_t count = ::read(fd, bytes, sizeof(bytes));
        if (count > 0)
            read.text.assign(bytes, static_cast<size_t>(count));
    }
    close(fd);
    return read;
}

bool createOwnerOnly(const std::filesystem::path& file, const std::string& text, bool replace, std::string& failure) {
    std::error_code error;
    // A folder made here is the user's alone, as the file is.
    if (std::filesystem::create_directories(file.parent_path(), error))
        std::filesystem::permissions(file.parent_path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, error);
    if (replace)
        unlink(file.c_str());  // removes a name, never what a link would point to
    // Made here and now, closed to others from its first moment: whatever another
    // program put at this place in the meantime (a link too) makes the open fail.
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        failure = std::strerror(errno);
        return false;
    }
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (!written)
        failure = std::strerror(errno);
    close(fd);
    if (!written)
        unlink(file.c_str());
    return written;
}

// POSIX sockets need no start.
ViewSockets::ViewSockets() = default;
ViewSockets::~ViewSockets() = default;

void holdAddressAlone(socket_t socket) {
    // Only so that the address of a program that just ended, whose connections linger,
    // binds again; without SO_REUSEPORT, which would let Linux spread the connections
    // over every program of the user on that port.
    const int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
}

int waitForSocket(socket_t socket, bool write, int timeoutMs) {
    pollfd entry{socket, static_cast<short>(write ? POLLOUT : POLLIN), 0};
    int ready = 0;
    do
        ready = poll(&entry, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);
    return ready < 0 ? -1 : ready;
}

long receiveFromSocket(socket_t socket, char* bytes, size_t size) {
    ssize_t count = 0;
    do
        count = recv(socket, bytes, size, 0);
    while (count < 0 && errno == EINTR);
    return static_cast<long>(count);
}

long sendOnSocket(socket_t socket, const char* bytes, size_t size) {
    ssize_t count = 0;
    // A client gone while it is written to is a failed send, not the program's end by SIGPIPE.
    do
        count = send(socket, bytes, size, MSG_NOSIGNAL);
    while (count < 0 && errno == EINTR);
    return static_cast<long>(count);
}

void endSocket(socket_t socket) { shutdown(socket, SHUT_RDWR); }

void endSending(socket_t socket) { shutdown(socket, SHUT_WR); }

void closeSocket(socket_t socket) { close(socket); }

bool socketAddress(socket_t socket, bool peer, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    if ((peer ? getpeername(socket, raw, &length) : getsockname(socket, raw, &length)) != 0)
        return false;
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET6) {
        const auto* six = reinterpret_cast<const sockaddr_in6*>(&address);
        inet_ntop(AF_INET6, &six->sin6_addr, text, sizeof(text));
        port = ntohs(six->sin6_port);
    } else if (address.ss_family == AF_INET) {
        const auto* four = reinterpret_cast<const sockaddr_in*>(&address);
        inet_ntop(AF_INET, &four->sin_addr, text, sizeof(text));
        port = ntohs(four->sin_port);
    } else {
        return false;
    }
    ip = text;
    return true;
}

}  // namespace vela::sim
