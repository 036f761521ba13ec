// Exported functions of axis creation and the connection: frame F for the
// functions without a handle, B for the two queries of an axis (frame.h). Each
// hands its operation the library's state. The connect, reconnect and disconnect
// tell the calls sleeping meanwhile that their network is gone (call_lock.h).
#include "axis_lifecycle.h"
#include "call_lock.h"
#include "connection.h"
#include "frame.h"
#include "process_state.h"
#include "vela/axis.h"

using namespace vela;

VELA_API(AxisHandle) VELA_CreateAxis(const char* name, int32_t unitType, int32_t model, int32_t rootFolder) {
    const CallLock lock;
    return toHandle(createAxis(process(), name, unitType, model, rootFolder));
}

VELA_API(void) VELA_DestroyAxis(AxisHandle axis) {
    const CallLock lock;
    destroyAxis(process(), fromHandle(axis));
}

VELA_API(int32_t) VELA_ConnectLumabus(VelaFlag firstSetting) {
    const CallLock lock;
    networkChanged();
    return withoutExceptions(VELA_ERR_NO_SLAVES, [&] { return connectNetwork(process(), nullptr, firstSetting != 0); });
}

VELA_API(int32_t) VELA_ConnectLumabusByNetworkAdapter(const void* adapter) {
    const CallLock lock;
    if (adapter == nullptr)
        return VELA_ERR_BAD_ARGUMENT;
    networkChanged();
    return withoutExceptions(VELA_ERR_NO_SLAVES, [&] { return connectNetwork(process(), adapter, false); });
}

VELA_API(int32_t) VELA_Disconnect(void) {
    const CallLock lock;
    networkChanged();
    return disconnectNetwork(process());
}

VELA_API(int32_t) VELA_Reconnect(int32_t waitMs) {
    const CallLock lock;
    networkChanged();
    return reconnectNetwork(process(), waitMs);
}

// Frame F: the connection first, then the pointer, as the per-axis frames check.
VELA_API(int32_t) VELA_GetSlaveAmount(int32_t* count) {
    const CallLock lock;
    if (!isConnected())
        return VELA_ERR_NOT_CONNECTED;
    if (count == nullptr)
        return VELA_ERR_BAD_ARGUMENT;
    return slaveAmount(process(), count);
}

VELA_API(int32_t) VELA_GetComSuccess(int32_t* state) {
    const CallLock lock;
    const int32_t connectionState = process().connectionState;
    if (state != nullptr)
        *state = connectionState;
    return connectionState;
}

VELA_API(void) VELA_SetComunicationPar(int32_t first, int32_t second, int32_t third) {
    const CallLock lock;
    setCommunicationParams(process(), first, second, third);
}

VELA_API(int32_t) VELA_SetCallBackStates(int32_t states) {
    const CallLock lock;
    return setCallbackStates(process(), states);
}

VELA_API(int32_t) VELA_GetNetworkAdapterInfo(NetworkAdapterList* list) {
    const CallLock lock;
    if (list == nullptr)
        return VELA_ERR_BAD_ARGUMENT;
    return fillAdapterList(list);
}

VELA_API(int32_t) VELA_ClearNetworkAdapterInfo(NetworkAdapterList* list) {
    const CallLock lock;
    if (list == nullptr)
        return VELA_ERR_BAD_ARGUMENT;
    return clearAdapterList(list);
}

VELA_API(int32_t) VELA_GetSlaveID(AxisHandle axis, int32_t* slaveIndex) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis, slaveIndex))
        return refused;
    return slaveIdOf(*fromHandle(axis), slaveIndex);
}

VELA_API(int32_t) VELA_GetAxisName(AxisHandle axis, char* name) {
    const CallLock lock(axis);
    if (const int32_t refused = frameAB(axis, name))
        return refused;
    return axisNameOf(*fromHandle(axis), name);
}
