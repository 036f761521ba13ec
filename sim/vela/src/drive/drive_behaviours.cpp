// The one list of drive behaviours. A new behaviour is one line here, placed
// where it must answer: the network asks the behaviours in this order, both to
// bring a drive up to the current time and to answer a call.
#include "drive/drive_behaviours.h"

#include <array>

namespace vela::sim {

std::span<const BehaviourFactory> driveBehaviours() {
    static constexpr std::array<BehaviourFactory, 7> kList{
        // First: it hands out the task slots and tells the others of started functions.
        makeTaskSlots,
        // Before the motion, which stops when the servo lets go.
        makeServo,
        // After the servo (its ready states decide whether the axis may move).
        makeMotion,
        // Save to flash, reset and clear-error, which the fault behaviour hears of.
        makeMaintenance,
        // Error codes, error texts and the alarm log (K5 family and M3).
        makeFaults,
        // The output word of the RUNE module.
        makeModuleOutputs,
        // After the motion, whose update moves "X_enc_pos": the trigger counts the positions passed.
        makePositionTrigger,
    };
    return kList;
}

}  // namespace vela::sim
