// The network a test runs on, put where the library looks for it while the test
// runs, and taken away after. Where that is differs by system, so each has its
// own source: station_root_linux.cpp and station_root_windows.cpp.
#pragma once

#include <memory>
#include <string>

class StationRoot {
public:
    // Writes `network` (the text of an ethercat.dce) as the network of C:\ARVEN\dce,
    // with the registry key the library checks at connect.
    explicit StationRoot(const std::string& network);
    ~StationRoot();
    StationRoot(const StationRoot&) = delete;
    StationRoot& operator=(const StationRoot&) = delete;

private:
    struct Place;  // what was made or replaced, per system
    std::unique_ptr<Place> place_;
};
