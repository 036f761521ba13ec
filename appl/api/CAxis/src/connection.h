// Connecting the network and binding the registered axes to their slaves.
#pragma once

#include <array>
#include <cstdint>

#include "axis_object.h"
#include "process_state.h"
#include "vela/axis.h"

namespace vela {

// The operations of the connection; each is handed the library's state by its export.
// The connect procedure; `adapter` is null for a connect without adapter selection.
int32_t connectNetwork(ProcessState& state, const void* adapter, bool firstSetting);
int32_t disconnectNetwork(ProcessState& state);
int32_t reconnectNetwork(const ProcessState& state, int32_t waitMs);
// The queries behind their frames: the count of the last connect, an axis's binding and name.
int32_t slaveAmount(const ProcessState& state, int32_t* count);
int32_t slaveIdOf(const CAxis& axis, int32_t* slaveIndex);
int32_t axisNameOf(const CAxis& axis, char* name);
int32_t setCallbackStates(const ProcessState& state, int32_t states);
void setCommunicationParams(ProcessState& state, int32_t first, int32_t second, int32_t third);
int32_t fillAdapterList(NetworkAdapterList* list);
int32_t clearAdapterList(NetworkAdapterList* list);

}  // namespace vela
