// The test root on Windows: the library reads the real C:\ARVEN\dce and
// C:\Vorlin\dce and the real registry, so the root sets those up through the
// file system and the registry API, and saves what it replaces to put it back
// when it goes. Roots of one process nest; processes that use a root must not
// run at the same time on one machine (or wine prefix).
#include "vela/sim_testing.h"

#include <windows.h>

#include <array>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "vela/sim.h"

namespace fs = std::filesystem;

namespace vela::testing {
namespace {

constexpr std::array<const char*, 2> kToolKeys = {"software\\korel", "software\\ARVEN TEKVANO\\Vorlin"};

// The library opens both hives in the 32-bit view, the configuration tool's
// own; a key in the 64-bit view alone must not count, so the root clears both.
struct KeyPlace {
    HKEY hive;
    REGSAM view;
    const char* subKey;
};

std::vector<KeyPlace> everyKeyPlace() {
    std::vector<KeyPlace> places;
    for (HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY})
            for (const char* subKey : kToolKeys)
                places.push_back({hive, view, subKey});
    return places;
}

HKEY hiveNamed(const std::string& hive) {
    if (hive == "HKLM")
        return HKEY_LOCAL_MACHINE;
    if (hive == "HKCU")
        return HKEY_CURRENT_USER;
    throw std::invalid_argument("unknown registry hive \"" + hive + "\" (HKLM or HKCU)");
}

bool keyExists(const KeyPlace& place) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(place.hive, place.subKey, 0, KEY_READ | place.view, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// The tool's keys are markers: present or absent, empty. A key that holds
// subkeys or values belongs to a real installation, and a test must not delete it.
void requireEmptyKey(const KeyPlace& place) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(place.hive, place.subKey, 0, KEY_READ | place.view, &key) != ERROR_SUCCESS)
        return;
    DWORD subKeys = 0;
    DWORD values = 0;
    const LSTATUS status = RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values,
                                            nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || subKeys != 0 || values != 0)
        throw std::runtime_error(std::string("registry key ") + place.subKey +
                                 " holds data; a test root leaves it alone");
}

void createKey(const KeyPlace& place) {
    HKEY key = nullptr;
    const LSTATUS status =
        RegCreateKeyExA(place.hive, place.subKey, 0, nullptr, 0, KEY_WRITE | place.view, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS)
        throw std::runtime_error(std::string("cannot create registry key ") + place.subKey + ": error " +
                                 std::to_string(status));
    RegCloseKey(key);
}

// Deletes an empty key; its parents stay, as an installation leaves them.
bool deleteKey(const KeyPlace& place) {
    const LSTATUS status = RegDeleteKeyExA(place.hive, place.subKey, place.view, 0);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

std::string networkFolder(int rootChoice) { return rootChoice == 1 ? "C:\\Vorlin\\dce" : "C:\\ARVEN\\dce"; }

std::optional<std::string> readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeWholeFile(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush())
        throw std::runtime_error("cannot write " + file.string());
}

// A folder of its own under the temporary folder: the process id and a count
// tell apart the roots of every process and of one process.
fs::path makeOwnFolder() {
    static std::atomic<unsigned> count{0};
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path folder =
            base / ("vela-root-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(count++));
        if (fs::create_directory(folder))
            return folder;
    }
    throw std::runtime_error("cannot make a temporary root folder under " + base.string());
}

}  // namespace

struct TempRoot::Saved {
    // Which of the tool's keys existed, in the order of everyKeyPlace().
    std::vector<bool> keys;
    // Each file under a drive that the root wrote or removed, with its content
    // before (none: it did not exist).
    std::map<fs::path, std::optional<std::string>> files;
    // Folders the root made on a drive, outermost first.
    std::vector<fs::path> folders;

    void keep(const fs::path& file) {
        if (!files.count(file))
            files.emplace(file, readFile(file));
    }

    void makeFolders(const fs::path& folder) {
        if (folder.empty() || fs::exists(folder))
            return;
        makeFolders(folder.parent_path());
        fs::create_directory(folder);
        folders.push_back(folder);
    }
};

TempRoot::TempRoot() : saved_(std::make_unique<Saved>()) {
    const std::vector<KeyPlace> places = everyKeyPlace();
    for (const KeyPlace& place : places)
        requireEmptyKey(place);
    path_ = makeOwnFolder().string();
    for (const KeyPlace& place : places) {
        saved_->keys.push_back(keyExists(place));
        deleteKey(place);
    }
    for (int rootChoice : {0, 1})
        removeNetwork(rootChoice);
    addRegistryKey("HKLM", kToolKeys[0]);
    addRegistryKey("HKLM", kToolKeys[1]);
    // A fresh root has fresh devices. Every root writes its network file at the same
    // path, C:\ARVEN\dce\ethercat.dce, so a root that writes the same text as an
    // earlier one would otherwise reopen the earlier root's devices as they were left
    // (moved, enabled, homed, the link broken).
    velasim_forget_devices();
}

TempRoot::~TempRoot() {
    const std::vector<KeyPlace> places = everyKeyPlace();
    for (size_t i = 0; i < places.size(); ++i) {
        deleteKey(places[i]);
        if (saved_->keys[i]) {
            try {
                createKey(places[i]);
            } catch (const std::exception&) {
                // A destructor cannot report it; the next root starts from its own keys anyway.
            }
        }
    }
    std::error_code ignored;
    for (const auto& [file, content] : saved_->files) {
        if (content)
            std::ofstream(file, std::ios::binary | std::ios::trunc) << *content;
        else
            fs::remove(file, ignored);
    }
    for (auto folder = saved_->folders.rbegin(); folder != saved_->folders.rend(); ++folder)
        fs::remove(*folder, ignored);  // only when empty: another root may have put a file there
    fs::remove_all(path_, ignored);
}

void TempRoot::addRegistryKey(const std::string& hive, const std::string& key) {
    createKey({hiveNamed(hive), KEY_WOW64_32KEY, key.c_str()});
}

void TempRoot::removeRegistryKey(const std::string& hive, const std::string& key) {
    const KeyPlace place{hiveNamed(hive), KEY_WOW64_32KEY, key.c_str()};
    requireEmptyKey(place);
    if (!deleteKey(place))
        throw std::runtime_error("cannot delete registry key " + key);
}

std::string TempRoot::registryKeyPlace(const std::string& hive, const std::string& key) const {
    const std::string hiveName = hiveNamed(hive) == HKEY_LOCAL_MACHINE ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
    return hiveName + "\\" + key + " (32-bit view)";
}

void TempRoot::writeNetwork(const std::string& toml, int rootChoice) {
    writeFile(rootChoice == 1 ? "C/Vorlin/dce/ethercat.dce" : "C/ARVEN/dce/ethercat.dce", toml);
}

void TempRoot::removeNetwork(int rootChoice) {
    const fs::path file = networkFile(rootChoice);
    saved_->keep(file);
    std::error_code ignored;
    fs::remove(file, ignored);
}

std::string TempRoot::networkFile(int rootChoice) const { return networkFolder(rootChoice) + "\\ethercat.dce"; }

void TempRoot::writeFile(const std::string& relativePath, const std::string& text) {
    const bool onDrive = relativePath.size() > 2 && relativePath[1] == '/' &&
                         std::isalpha(static_cast<unsigned char>(relativePath[0])) != 0;
    if (!onDrive) {
        const fs::path file = fs::path(path_) / relativePath;
        fs::create_directories(file.parent_path());
        writeWholeFile(file, text);
        return;
    }
    fs::path onDrivePath(relativePath.substr(2));
    const fs::path file = fs::path(relativePath.substr(0, 1) + ":\\") / onDrivePath.make_preferred();
    saved_->makeFolders(file.parent_path());
    saved_->keep(file);
    writeWholeFile(file, text);
}

}  // namespace vela::testing
