// The library's one way to the bus: every one of the 26 operations of vela/bus.h
// is called here and nowhere else. A NetworkLink holds the network's handle, a
// SlaveLink the network and one slave's index, so no operation spells them out.
// Whether a network is open is the NetworkLink's answer alone.
// Results are the lower library's (0 = success).
#pragma once

#include <cstdint>

#include "vela/bus.h"

namespace vela {

class NetworkLink;

class SlaveLink {
public:
    SlaveLink(const NetworkLink& network, uint32_t slave);

    bool hasNetwork() const;
    uint32_t slave() const { return slave_; }

    int32_t getVar(const char* name, double* value) const { return BusGetVar(name, value, slave_, handle_); }
    int32_t setVar(const char* name, double value) const { return BusSetVar(name, value, slave_, handle_); }
    int32_t setVarLong(const char* name, double value) const { return BusSetVarLong(name, value, slave_, handle_); }
    int32_t getVarArray(const char* name, double* values, int32_t count) const {
        return BusGetVarArray(name, values, count, slave_, handle_);
    }
    int32_t setVarArray(const char* name, const double* values, int32_t count) const {
        return BusSetVarArray(name, values, count, slave_, handle_);
    }
    int32_t getWordArray(const char* name, int32_t* words, int32_t count) const {
        return BusGetWordArray(name, words, count, slave_, handle_);
    }
    int32_t getState(const char* name, int32_t* value) const { return BusGetState(slave_, name, value, handle_); }
    int32_t setState(const char* name, int32_t value) const { return BusSetState(slave_, name, value, handle_); }
    int32_t runFunction(const char* name, char* buffer) const { return BusRunFunction(name, buffer, slave_, handle_); }
    int32_t killTasks(int32_t firstTask, int32_t endTask, int32_t mode) const {
        return BusKillTask(firstTask, endTask, mode, slave_, handle_);
    }
    int32_t resetDrive() const { return BusResetDrive(slave_, handle_); }
    uint32_t errorCode(const char* stateName) const { return BusGetErrorCode(slave_, stateName, handle_); }
    int32_t errorText(uint32_t code, char* text) const { return BusGetErrorText(slave_, code, text, handle_); }
    int32_t alarmLogText(int32_t entry, char* text) const { return BusGetAlarmLogText(slave_, entry, text, handle_); }

private:
    BusHandle handle_;
    uint32_t slave_;
};

class NetworkLink {
public:
    explicit NetworkLink(BusHandle handle) : handle_(handle) {}

    // Before a network exists: library set-up, opening, and the adapters.
    static void prepare() {
        BusInitialise();
        BusPrepare(1);
    }
    static NetworkLink open(const char* folder, const char* fileName) {
        return NetworkLink(BusOpenNetwork(folder, fileName));
    }
    static int32_t adapterCount(int32_t* count, char* message) { return BusGetAdapterCount(count, message); }
    static int32_t adapterInfo(int32_t index, char* firstText, char* secondText, char* message) {
        return BusGetAdapterInfo(index, firstText, secondText, message);
    }

    // No network is open: the handle is 0.
    bool hasNetwork() const { return handle_ != 0; }
    BusHandle handle() const { return handle_; }
    SlaveLink slave(uint32_t slave) const { return {*this, slave}; }

    int32_t selectAdapter(const void* adapter) const { return BusSelectAdapter(adapter, handle_); }
    int32_t start(int32_t comm1, int32_t comm2, int32_t comm3) const {
        return BusStartNetwork(0, 0, 4, 0, 0, 0, 0, 0, comm1, comm2, comm3, handle_);
    }
    int32_t connectOption() const { return BusConnectOption(handle_); }
    int32_t close() const { return BusCloseNetwork(handle_, 0); }
    int32_t checkLink() const { return BusCheckLink(handle_); }
    int32_t reconnect() const { return BusReconnect(handle_); }
    int32_t setCallbackStates(int64_t states) const { return BusSetCallbackStates(states, handle_); }

private:
    BusHandle handle_;
};

inline SlaveLink::SlaveLink(const NetworkLink& network, uint32_t slave) : handle_(network.handle()), slave_(slave) {}
inline bool SlaveLink::hasNetwork() const { return NetworkLink(handle_).hasNetwork(); }

}  // namespace vela
