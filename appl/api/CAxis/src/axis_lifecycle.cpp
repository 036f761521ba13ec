// Creation and destruction of axis objects.
#include "axis_lifecycle.h"

#include <cstring>

#include "call_lock.h"
#include "process_state.h"

namespace vela {
CAxis* createAxis(ProcessState& state, const char* name, int32_t unitType, int32_t model, int32_t rootFolder) {
    if (name == nullptr || std::strlen(name) > identity::kMaxNameLength)
        return nullptr;
    const ModelRow* row = modelRow(model);
    if (row == nullptr)
        return nullptr;
    CAxis* axis = row->make();
    if (axis == nullptr)
        return nullptr;

    if (state.connectionState != kNotConnected) {
        // The binding of a connected network cannot take a new axis: it is out of
        // date until the next connect, and this axis stays unregistered.
        state.connectionState = kBindingOutOfDate;
    } else {
        try {
            state.axisRegistry.emplace(axis, name);
        } catch (...) {
            delete axis;
            return nullptr;
        }
        std::strncpy(axis->name, name, sizeof axis->name - 1);
        axis->unitType = unitType;
        state.rootFolderChoice = rootFolder;
    }
    // Recorded for every axis, so the model field always agrees with the object's class.
    axis->setRow(*row);
    axis->lastErrorBit = 0;
    axis->alarmBits = {0, 0, 0};
    axis->lastErrorName[0] = '\0';
    return axis;
}

void destroyAxis(ProcessState& state, CAxis* axis) {
    if (axis == nullptr)
        return;
    // A later connect walks the registry: it must never reach a freed axis.
    state.axisRegistry.erase(axis);
    releaseAxis(axis);
}

}  // namespace vela
