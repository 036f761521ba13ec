// The test root on Linux: a temporary folder that becomes VELA_ROOT. The
// platform maps C:\ to its folder C and a registry key to a folder under
// registry/<hive>, so the root holds the whole world the library sees.
#include "vela/sim_testing.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "vela/sim.h"

namespace fs = std::filesystem;

namespace vela::testing {

struct TempRoot::Saved {
    std::string previousRoot;
    bool hadPreviousRoot = false;
};

namespace {

std::string networkFolder(int rootChoice) { return rootChoice == 1 ? "C/Vorlin/dce" : "C/ARVEN/dce"; }

std::string keyFolder(const std::string& hive, const std::string& key) {
    std::string path = "registry/" + hive + "/" + key;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

}  // namespace

TempRoot::TempRoot() : saved_(std::make_unique<Saved>()) {
    if (const char* previous = std::getenv("VELA_ROOT")) {
        saved_->previousRoot = previous;
        saved_->hadPreviousRoot = true;
    }
    std::string pattern = (fs::temp_directory_path() / "vela-root-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary root folder");
    path_ = pattern;
    setenv("VELA_ROOT", path_.c_str(), 1);
    addRegistryKey("HKLM", "software\\korel");
    addRegistryKey("HKLM", "software\\ARVEN TEKVANO\\Vorlin");
    // A fresh root has fresh devices. The path of the root is new here anyway, so
    // the simulator would build them anew; forgetting them keeps both systems alike.
    velasim_forget_devices();
}

TempRoot::~TempRoot() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
    if (saved_->hadPreviousRoot)
        setenv("VELA_ROOT", saved_->previousRoot.c_str(), 1);
    else
        unsetenv("VELA_ROOT");
}

void TempRoot::addRegistryKey(const std::string& hive, const std::string& key) {
    fs::create_directories(fs::path(path_) / keyFolder(hive, key));
}

void TempRoot::removeRegistryKey(const std::string& hive, const std::string& key) {
    fs::remove_all(fs::path(path_) / keyFolder(hive, key));
}

std::string TempRoot::registryKeyPlace(const std::string& hive, const std::string& key) const {
    return path_ + "/" + keyFolder(hive, key);
}

void TempRoot::writeNetwork(const std::string& toml, int rootChoice) {
    writeFile(networkFolder(rootChoice) + "/ethercat.dce", toml);
}

void TempRoot::removeNetwork(int rootChoice) { fs::remove(fs::path(networkFile(rootChoice))); }

std::string TempRoot::networkFile(int rootChoice) const {
    return path_ + "/" + networkFolder(rootChoice) + "/ethercat.dce";
}

void TempRoot::writeFile(const std::string& relativePath, const std::string& text) {
    const fs::path file = fs::path(path_) / relativePath;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace vela::testing
