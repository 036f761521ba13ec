// The axis object: one device on the network, bound to its slave at connect.
//
// Only the four error operations differ by model and are virtual; every other
// operation is shared code that picks the drive variable names by `model`.
// Operations are declared here per family and defined in the family's file.
#pragma once

#include <array>
#include <cstdint>

#include "vela/axis.h"

// The exported handle type: every axis object is a VelaAxis.
struct VelaAxis {};

namespace vela {

class CAxis : public VelaAxis {
public:
    CAxis() = default;
    CAxis(const CAxis&) = delete;
    CAxis& operator=(const CAxis&) = delete;
    virtual ~CAxis() = default;

    // --- Error reporting, per model (error_data.cpp) ---
    virtual int32_t GetErrorData(int32_t* bits) = 0;
    virtual int32_t GetErrorDataArray(uint32_t* words) = 0;
    virtual int32_t GetErrorMessage(char* text) = 0;
    virtual int32_t IsError(VelaFlag* error) = 0;

    // --- Unit set-up and parameter read-back at connect (units.cpp) ---
    int32_t InitUnits();
    int32_t InitUnitsM3();
    bool IsDualLoop();
    int32_t LoadMotionParams();
    int32_t LoadMotionParamsM3();

    // --- Drive variables, states and tasks (drive_access.cpp) ---
    // Reads a state; on success sets *value to whether it is exactly 1 and returns 0.
    int32_t GetState(const char* stateName, VelaFlag* value);
    int32_t RunFuncPDL(const char* functionName, int32_t* task);
    int32_t IsTaskRunning(int32_t task, VelaFlag* running);
    int32_t KillTask(int32_t task, int32_t mode);

    // --- Digital inputs and outputs (io_points.cpp) ---
    int32_t GetInputStatus(int32_t input, VelaFlag* on);
    int32_t GetOutputStatus(int32_t output, VelaFlag* on);
    int32_t SetOutput(int32_t output);
    int32_t ClearOutput(int32_t output);
    int32_t ToggleOutput(int32_t output);

    // --- Position trigger, K5R and M3 (trigger.cpp) ---
    int32_t SetTriggerPosition(double start, double end, double interval);
    int32_t SetTriggerInterval(double interval);
    int32_t EnableTrigger(int32_t polarity, int32_t pulseWidth);
    int32_t DisableTrigger();
    int32_t SetTriggerPositionArray(int32_t index, double position);
    int32_t SetTriggerPositionStartIndex(int32_t index);
    int32_t SetTriggerPositionEndIndex(int32_t index);
    int32_t SetTriggerPositionStateArray(int32_t index, int32_t state);

    bool isM3() const { return model == VELA_MODEL_M3; }

    // The record, in this order.
    uint32_t slaveIndex = 0;
    int32_t motorType = 0;
    int32_t unitType = 0;
    int32_t model = 0;
    int32_t firmwareVariant = 0;
    char name[13] = {};
    double vel = 0.0;
    double acc = 0.0;
    double dec = 0.0;
    double decKill = 0.0;
    int32_t smoothTime = 0;
    double inPosWidth = 0.0;
    double swLimit2Pos = 0.0;  // upper software limit, "X_sw2_pos"
    double swLimit1Pos = 0.0;  // lower software limit, "X_sw1_pos"
    VelaFlag swLimitEnabled = 0;
    double posScale = 1.0;     // user units per drive count
    double posScaleInv = 1.0;  // drive counts per user unit
    double velScale = 1.0;     // M3: drive speed unit to user velocity
    double velScaleInv = 1.0;  // M3: user velocity to drive speed unit
    int32_t lastErrorBit = 0;
    char lastErrorName[256] = {};
    std::array<uint32_t, 3> alarmBits{};
};

// Handle conversions at the interface.
inline CAxis* fromHandle(AxisHandle handle) { return static_cast<CAxis*>(handle); }
inline AxisHandle toHandle(CAxis* axis) { return axis; }

// Makes the object of a model's class; null for an unknown model or no memory.
CAxis* makeAxis(int32_t model);

}  // namespace vela
