// One connection of the axis library: the axes velactl works on, found on the
// network by their names, created with their models and units, and connected
// once. Closed (disconnect, then destroy) when the session ends.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "discovery.h"
#include "output.h"
#include "vela/axis.h"

namespace velactl {

struct GlobalOptions {
    std::string root;
    bool virtualClock = false;
    std::string adapter;
    std::string trace;
    bool json = false;
    int rootFolder = 0;
    std::string model;  // empty: from the device
    std::string unit;   // empty: from the device
};

struct AxisSetup {
    AxisHandle handle = nullptr;
    int32_t model = VELA_MODEL_K5;
    int32_t unit = VELA_UNIT_DEGREE;
    std::optional<SlaveInfo> slave;  // when the network was looked at
};

class Session {
public:
    Session(const GlobalOptions& options, const Output& output, bool progress);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Finds the named axes on the network (unless --model and --unit are both
    // given), creates and connects them. Prints why when it fails.
    bool open(const std::vector<std::string>& axisNames);
    // The slaves of the network, looked for once. Prints why when that fails.
    const std::optional<Discovery>& slaves();

    const AxisSetup& axis(const std::string& name) const { return axes_.at(name); }
    bool progress() const { return progress_; }
    bool virtualClock() const { return options_.virtualClock; }
    const Output& output() const { return output_; }

    // Remembers that velactl set the axis in motion (a move, jog or homing).
    void setInMotion(const std::string& name);
    // Stops every axis velactl set in motion that still moves (or whose motion
    // cannot be read), at the drive's stop deceleration; a stop that cannot be
    // sent is tried again for a second, then said with the axis named. The axes are then no longer in motion.
    void stopWhatMoves();
    // The same for one axis.
    void stopIfMoving(const std::string& name);
    // The names of the axes velactl set in motion that still move.
    std::vector<std::string> stillMoving();
    // Waits on the clock the libraries run on (the virtual one moves on).
    void pause(double milliseconds) const;
    // Disconnects and destroys the axes; the destructor does it too.
    void close();

private:
    bool connect();
    bool checkUnits();
    void listNamesOnNetwork(const std::string& missing);

    GlobalOptions options_;
    const Output& output_;
    bool progress_;
    std::optional<Discovery> discovery_;
    std::map<std::string, AxisSetup> axes_;
    std::vector<std::string> inMotion_;
    bool connected_ = false;
};

}  // namespace velactl
