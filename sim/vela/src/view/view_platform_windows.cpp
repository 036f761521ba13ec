#include <winsock2.h>
#include <windows.h>

#include <sddl.h>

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

// "D:P(A;;FA;;;<the user's SID>)": full access for the user alone, nothing inherited
// from the folder, so neither other users nor administrators' groups read it.
std::wstring userOnlyDescriptor() {
    HANDLE rawToken = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &rawToken))
        return {};
    const OwnedHandle token(rawToken);
    DWORD size = 0;
    GetTokenInformation(rawToken, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size == 0 || !GetTokenInformation(rawToken, TokenUser, buffer.data(), size, &size))
        return {};
    wchar_t* rawSid = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &rawSid))
        return {};
    const std::unique_ptr<wchar_t, LocalFreer> sid(rawSid);
    return L"D:P(A;;FA;;;" + std::wstring(sid.get()) + L")";
}

}  // namespace

// The user's local application data, which follows neither a roaming profile nor another user.
std::filesystem::path viewTokenFile() {
    if (const wchar_t* local = _wgetenv(L"LOCALAPPDATA"); local != nullptr && local[0] != L'\0')
        return std::filesystem::path(local) / "vela" / "view-token";
    return {};
}

void storeOwnerOnly(const std::filesystem::path& file, const std::string& token) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    const std::wstring descriptorText = userOnlyDescriptor();
    PSECURITY_DESCRIPTOR rawDescriptor = nullptr;
    if (descriptorText.empty() || !ConvertStringSecurityDescriptorToSecurityDescriptorW(
                                      descriptorText.c_str(), SDDL_REVISION_1, &rawDescriptor, nullptr))
        return;
    const std::unique_ptr<void, LocalFreer> descriptor(rawDescriptor);
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), rawDescriptor, FALSE};
    // A file is given its access rules only when it is made, so an old one goes first.
    DeleteFileW(file.c_str());
    const HANDLE rawFile =
        CreateFileW(file.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (rawFile == INVALID_HANDLE_VALUE)
        return;
    const OwnedHandle handle(rawFile);
    const std::string line = token + "\n";
    DWORD written = 0;
    WriteFile(rawFile, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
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

}  // namespace vela::sim
