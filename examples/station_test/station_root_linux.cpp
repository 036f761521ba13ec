// On Linux the library finds C:\ and the registry under the folder that VELA_ROOT
// names: each test gets a fresh temporary folder holding the registry key as a
// folder and the network file.
#include "station_root.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "vela/sim.h"

namespace fs = std::filesystem;

struct StationRoot::Place {
    fs::path folder;
};

StationRoot::StationRoot(const std::string& network) : place_(std::make_unique<Place>()) {
    std::string folder = (fs::temp_directory_path() / "station-test-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary root folder");
    place_->folder = folder;
    fs::create_directories(place_->folder / "registry/HKLM/software/korel");
    fs::create_directories(place_->folder / "C/ARVEN/dce");
    std::ofstream(place_->folder / "C/ARVEN/dce/ethercat.dce") << network;
    setenv("VELA_ROOT", folder.c_str(), 1);
    // The simulator keeps its drives (position, homed, faults) while the network
    // file stays the same; each test starts from fresh ones.
    velasim_forget_devices();
}

StationRoot::~StationRoot() {
    unsetenv("VELA_ROOT");
    std::error_code ignored;
    fs::remove_all(place_->folder, ignored);
}
