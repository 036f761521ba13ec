// The behaviours a simulated drive is built from, and the one list that says
// which behaviours a slave gets and in which order the network asks them.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "trace/call_log.h"
#include "drive/slave.h"

namespace vela::sim {

// Where a behaviour writes its trace lines: the simulator's call log, or nothing.
class TraceSink {
public:
    virtual bool tracing() = 0;
    virtual void addMotion(const MotionRecord& motion) = 0;

protected:
    ~TraceSink() = default;
};

// What a behaviour is handed when it is made, so that it reaches for nothing
// global: the sink of its trace lines. Its clock is the nowMs of every hook.
struct DriveContext {
    TraceSink& trace;
};

// Makes a fresh behaviour for a slave, or null when the slave's model lacks it.
using BehaviourFactory = std::unique_ptr<DriveBehaviour> (*)(const Slave& slave, const DriveContext& context);

// The factories, each defined in its behaviour's file.
std::unique_ptr<DriveBehaviour> makeTaskSlots(const Slave& slave, const DriveContext& context);  // drive_tasks.cpp
std::unique_ptr<DriveBehaviour> makeServo(const Slave& slave, const DriveContext& context);      // drive_servo.cpp
std::unique_ptr<DriveBehaviour> makeMotion(const Slave& slave, const DriveContext& context);     // drive_motion.cpp
std::unique_ptr<DriveBehaviour> makeMaintenance(const Slave& slave,
                                                const DriveContext& context);                 // drive_maintenance.cpp
std::unique_ptr<DriveBehaviour> makeFaults(const Slave& slave, const DriveContext& context);  // drive_faults.cpp
std::unique_ptr<DriveBehaviour> makeModuleOutputs(const Slave& slave, const DriveContext& context);  // drive_io.cpp
std::unique_ptr<DriveBehaviour> makePositionTrigger(const Slave& slave,
                                                    const DriveContext& context);  // drive_trigger.cpp

// The behaviours of every simulated drive, in the order the network asks them:
// the first to answer a call (a function, a kill, an error code or text) answers it.
std::span<const BehaviourFactory> driveBehaviours();

// The behaviours `list` gives this slave: one fresh object from each factory that
// accepts its model, in list order.
inline std::vector<std::unique_ptr<DriveBehaviour>> makeBehaviours(const Slave& slave,
                                                                   std::span<const BehaviourFactory> list,
                                                                   const DriveContext& context) {
    std::vector<std::unique_ptr<DriveBehaviour>> behaviours;
    for (const BehaviourFactory factory : list) {
        if (auto behaviour = factory(slave, context))
            behaviours.push_back(std::move(behaviour));
    }
    return behaviours;
}

}  // namespace vela::sim
