// Connecting the network and binding the registered axes to their slaves.
#pragma once

#include <array>
#include <cstdint>

#include "axis_object.h"
#include "vela/axis.h"

namespace vela {

// The connect procedure; `adapter` is null for a connect without adapter selection.
int32_t connectNetwork(const void* adapter, bool firstSetting);
int32_t disconnectNetwork();
int32_t reconnectNetwork(int32_t waitMs);
// The queries behind their frames: the count of the last connect, an axis's binding and name.
int32_t slaveAmount(int32_t* count);
int32_t slaveIdOf(const CAxis& axis, int32_t* slaveIndex);
int32_t axisNameOf(const CAxis& axis, char* name);
int32_t setCallbackStates(int32_t states);
void setCommunicationParams(int32_t first, int32_t second, int32_t third);
int32_t fillAdapterList(NetworkAdapterList* list);
int32_t clearAdapterList(NetworkAdapterList* list);

}  // namespace vela
