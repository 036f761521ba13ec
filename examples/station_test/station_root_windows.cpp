// On Windows the library reads the real C:\ARVEN\dce\ethercat.dce and checks the
// real registry for the key of the drive configuration tool. The test writes its
// network there and, when no installation has made the key, makes it under
// HKEY_CURRENT_USER (no administrator rights needed); it puts back what was there
// when it ends. Do not run it on a machine whose drives are in use.
#include "station_root.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "vela/sim.h"

namespace fs = std::filesystem;

namespace {

const char* const kToolKey = "software\\korel";
const fs::path kNetworkFile = "C:\\ARVEN\\dce\\ethercat.dce";

// The configuration tool is a 32-bit program: its key lives in the 32-bit view.
bool toolKeyExists(HKEY hive) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(hive, kToolKey, 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

}  // namespace

struct StationRoot::Place {
    std::optional<std::string> replacedNetwork;  // the file's text before the test, if it had one
    bool madeKey = false;
};

StationRoot::StationRoot(const std::string& network) : place_(std::make_unique<Place>()) {
    if (!toolKeyExists(HKEY_LOCAL_MACHINE) && !toolKeyExists(HKEY_CURRENT_USER)) {
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kToolKey, 0, nullptr, 0, KEY_WRITE | KEY_WOW64_32KEY, nullptr, &key,
                            nullptr) != ERROR_SUCCESS)
            throw std::runtime_error("cannot create the registry key HKEY_CURRENT_USER\\software\\korel");
        RegCloseKey(key);
        place_->madeKey = true;
    }
    if (std::ifstream previous{kNetworkFile, std::ios::binary})
        place_->replacedNetwork.emplace(std::istreambuf_iterator<char>(previous), std::istreambuf_iterator<char>());
    fs::create_directories(kNetworkFile.parent_path());
    if (!(std::ofstream(kNetworkFile, std::ios::binary | std::ios::trunc) << network))
        throw std::runtime_error("cannot write " + kNetworkFile.string());
    // The simulator keeps its drives (position, homed, faults) while the network
    // file stays the same, and every test writes the same file: each test starts
    // from fresh ones.
    velasim_forget_devices();
}

StationRoot::~StationRoot() {
    if (place_->replacedNetwork) {
        std::ofstream(kNetworkFile, std::ios::binary | std::ios::trunc) << *place_->replacedNetwork;
    } else {
        std::error_code ignored;
        fs::remove(kNetworkFile, ignored);
    }
    if (place_->madeKey)
        RegDeleteKeyExA(HKEY_CURRENT_USER, kToolKey, KEY_WOW64_32KEY, 0);
}
