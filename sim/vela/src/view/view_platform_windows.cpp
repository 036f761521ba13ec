#include <winsock2.h>
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#include <ws2tcpip.h>

#include <cstdlib>
#include <memory>
#include <system_error>
#include <vector>

#include "view/view_platform.h"

namespace vela::sim {
namespace {

struct LocalFreer {
    void operator()(void* memory) const { LocalFree(memory); }
};
struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

// The SID of the user running the program, in its binary form; empty when unknown.
std::vector<unsigned char> userSid() {
    HANDLE rawToken = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &rawToken))
        return {};
    const OwnedHandle token(rawToken);
    DWORD size = 0;
    GetTokenInformation(rawToken, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size == 0 || !GetTokenInformation(rawToken, TokenUser, buffer.data(), size, &size))
        return {};
    const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    const auto* bytes = static_cast<const unsigned char*>(sid);
    return std::vector<unsigned char>(bytes, bytes + GetLengthSid(sid));
}

// "D:P(A;;FA;;;<the user's SID>)": full access for the user alone, nothing inherited
// from the folder, so neither other users nor administrators' groups read it.
std::wstring userOnlyDescriptor() {
    std::vector<unsigned char> sid = userSid();
    wchar_t* rawText = nullptr;
    if (sid.empty() || !ConvertSidToStringSidW(sid.data(), &rawText))
        return {};
    const std::unique_ptr<wchar_t, LocalFreer> text(rawText);
    return L"D:P(A;;FA;;;" + std::wstring(text.get()) + L")";
}

// Whether the open file's owner is the user running the program.
bool ownedByUser(HANDLE file) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR rawDescriptor = nullptr;
    if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &rawDescriptor) != ERROR_SUCCESS)
        return false;
    const std::unique_ptr<void, LocalFreer> descriptor(rawDescriptor);
    std::vector<unsigned char> user = userSid();
    return !user.empty() && owner != nullptr && EqualSid(owner, user.data());
}

}  // namespace

// The user's local application data, which follows neither a roaming profile nor another user.
std::filesystem::path viewTokenFile() {
    if (const wchar_t* local = _wgetenv(L"LOCALAPPDATA"); local != nullptr && local[0] != L'\0')
        return std::filesystem::path(local) / "vela" / "view-token";
    return {};
}

TokenFileRead readOwnerOnly(const std::filesystem::path& file) {
    TokenFileRead read;
    // A reparse point (a link or a junction) is opened as itself, not followed; a
    // folder opens too, to be told apart.
    const HANDLE rawFile =
        CreateFileW(file.c_str(), GENERIC_READ | READ_CONTROL, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (rawFile == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return read;
        read.found = true;
        read.refusal = "cannot be read (error " + std::to_string(error) + ")";
        return read;
    }
    const OwnedHandle handle(rawFile);
    read.found = true;
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(rawFile, &information))
        read.refusal = "cannot be read (error " + std::to_string(GetLastError()) + ")";
    else if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        read.refusal = "is a link (a reparse point)";
    else if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        read.refusal = "is a folder";
    else if (!ownedByUser(rawFile))
        read.refusal = "belongs to another user";
    if (!read.refusal.empty())
        return read;
    char bytes[64];
    DWORD count = 0;
    if (ReadFile(rawFile, bytes, sizeof(bytes), &count, nullptr))
        read.text.assign(bytes, count);
    return read;
}

bool createOwnerOnly(const std::filesystem::path& file, const std::string& text, bool replace, std::string& failure) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    const std::wstring descriptorText = userOnlyDescriptor();
    PSECURITY_DESCRIPTOR rawDescriptor = nullptr;
    if (descriptorText.empty() || !ConvertStringSecurityDescriptorToSecurityDescriptorW(
                                      descriptorText.c_str(), SDDL_REVISION_1, &rawDescriptor, nullptr)) {
        failure = "no access list for the user alone";
        return false;
    }
    const std::unique_ptr<void, LocalFreer> descriptor(rawDescriptor);
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), rawDescriptor, FALSE};
    // A file is given its access rules only when it is made, so the user's old one goes first.
    if (replace)
        DeleteFileW(file.c_str());
    // CREATE_NEW fails on anything already there, a reparse point too.
    const HANDLE rawFile = CreateFileW(file.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (rawFile == INVALID_HANDLE_VALUE) {
        failure = "error " + std::to_string(GetLastError());
        return false;
    }
    const OwnedHandle handle(rawFile);
    DWORD written = 0;
    if (!WriteFile(rawFile, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size()) {
        failure = "error " + std::to_string(GetLastError());
        return false;
    }
    return true;
}

// Winsock counts its users: the view's own start keeps it up for the view's whole
// life, whatever order the program's start and end run the HTTP library's own in.
ViewSockets::ViewSockets() {
    WSADATA data;
    started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

ViewSockets::~ViewSockets() {
    if (started_)
        WSACleanup();
}

void holdAddressAlone(socket_t socket) {
    // Without it Windows would hand the address to a later program asking for it.
    const int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof(yes));
}

int waitForSocket(socket_t socket, bool write, int timeoutMs) {
    WSAPOLLFD entry{socket, static_cast<SHORT>(write ? POLLOUT : POLLIN), 0};
    const int ready = WSAPoll(&entry, 1, timeoutMs);
    return ready == SOCKET_ERROR ? -1 : ready;
}

long receiveFromSocket(socket_t socket, char* bytes, size_t size) {
    const int count = recv(socket, bytes, static_cast<int>(size), 0);
    return count == SOCKET_ERROR ? -1 : count;
}

long sendOnSocket(socket_t socket, const char* bytes, size_t size) {
    const int count = send(socket, bytes, static_cast<int>(size), 0);
    return count == SOCKET_ERROR ? -1 : count;
}

void endSocket(socket_t socket) { shutdown(socket, SD_BOTH); }

void endSending(socket_t socket) { shutdown(socket, SD_SEND); }

void closeSocket(socket_t socket) { closesocket(socket); }

bool socketAddress(socket_t socket, bool peer, std::string& ip, int& port) {
    sockaddr_storage address{};
    int length = sizeof(address);
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    if ((peer ? getpeername(socket, raw, &length) : getsockname(socket, raw, &length)) != 0)
        return false;
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET6) {
        auto* six = reinterpret_cast<sockaddr_in6*>(&address);
        inet_ntop(AF_INET6, &six->sin6_addr, text, sizeof(text));
        port = ntohs(six->sin6_port);
    } else if (address.ss_family == AF_INET) {
        auto* four = reinterpret_cast<sockaddr_in*>(&address);
        inet_ntop(AF_INET, &four->sin_addr, text, sizeof(text));
        port = ntohs(four->sin_port);
    } else {
        return false;
    }
    ip = text;
    return true;
}

}  // namespace vela::sim
