// The axis object: one device on the network, bound to its slave at connect.
//
// Only the four error operations differ by class and are virtual; every other
// operation is shared code that asks the axis's model row (model_rows.h).
// Operations are declared here per family and defined in the family's file.
#pragma once

#include <array>
#include <cstdint>

#include "bus_link.h"
#include "model_rows.h"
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
    virtual int32_t GetErrorData(const SlaveLink& link, int32_t* bits) = 0;
    virtual int32_t GetErrorDataArray(const SlaveLink& link, uint32_t* words) = 0;
    virtual int32_t GetErrorMessage(const SlaveLink& link, char* text) = 0;
    virtual int32_t IsError(const SlaveLink& link, VelaFlag* error) = 0;

    // --- Drive variables, states and tasks (drive_access.cpp) ---
    int32_t SetVar(const SlaveLink& link, const char* variableName, double value);
    int32_t GetVar(const SlaveLink& link, const char* variableName, double* value);
    int32_t SetVarArray(const SlaveLink& link, const char* variableName, const double* values, int32_t count);
    int32_t GetVarArray(const SlaveLink& link, const char* variableName, double* values, int32_t count);
    int32_t SetState(const SlaveLink& link, const char* stateName, VelaFlag value);
    // Reads a state; on success sets *value to whether it is exactly 1 and returns 0.
    int32_t GetState(const SlaveLink& link, const char* stateName, VelaFlag* value);
    int32_t RunFuncPDL(const SlaveLink& link, const char* functionName, int32_t* task);
    int32_t IsTaskRunning(const SlaveLink& link, int32_t task, VelaFlag* running);
    int32_t KillTask(const SlaveLink& link, int32_t task, int32_t mode);

    // --- Digital inputs and outputs (io_points.cpp) ---
    int32_t GetInputStatus(const SlaveLink& link, int32_t input, VelaFlag* on);
    int32_t GetOutputStatus(const SlaveLink& link, int32_t output, VelaFlag* on);
    int32_t SetOutput(const SlaveLink& link, int32_t output);
    int32_t ClearOutput(const SlaveLink& link, int32_t output);
    int32_t ToggleOutput(const SlaveLink& link, int32_t output);

    // --- Position trigger, K5R and M3 (trigger.cpp) ---
    int32_t SetTriggerPosition(const SlaveLink& link, double start, double end, double interval);
    int32_t SetTriggerInterval(const SlaveLink& link, double interval);
    int32_t EnableTrigger(const SlaveLink& link, int32_t polarity, int32_t pulseWidth);
    int32_t DisableTrigger(const SlaveLink& link);
    int32_t SetTriggerPositionArray(const SlaveLink& link, int32_t index, double position);
    int32_t SetTriggerPositionStartIndex(const SlaveLink& link, int32_t index);
    int32_t SetTriggerPositionEndIndex(const SlaveLink& link, int32_t index);
    int32_t SetTriggerPositionStateArray(const SlaveLink& link, int32_t index, int32_t state);

    // --- Motion parameters, commands, status and waits (motion_params.cpp, commands.cpp,
    //     status.cpp, waits.cpp). The export's frame has checked the connection. ---
    // Setters store the magnitude in the record before the drive write: 0 or 21.
    int32_t SetVel(const SlaveLink& link, double velocity);
    int32_t SetAcc(const SlaveLink& link, double acceleration);
    int32_t SetDec(const SlaveLink& link, double deceleration);
    int32_t SetDecKill(const SlaveLink& link, double decKill);
    int32_t SetSmoothTime(const SlaveLink& link, int32_t milliseconds);
    int32_t SetInPosWidth(const SlaveLink& link, double width);
    int32_t SetSwLimitPos(const SlaveLink& link, double upper, double lower);
    // Rewrites the three ramp rates from the stored velocity and accelerations
    // (command sets whose ramps follow the velocity).
    int32_t PushRampTimes(const SlaveLink& link);
    // What of a move's velocity, acceleration and deceleration (0: the stored one)
    // would give the drive a value beyond its 32-bit range, as the setters would
    // write it: "velocity", "acceleration", "deceleration", or nullptr when all fit.
    const char* MoveParameterBeyondDrive(double velocity, double acceleration, double deceleration) const;
    // What of them the drive would hold as 0 (below half of its unit), so that the
    // motion would never end; *lowest is then the lowest usable value in the axis's unit.
    const char* MoveParameterHeldAsZero(double velocity, double acceleration, double deceleration,
                                        double* lowest) const;
    int32_t SetSwLimitEnabled(const SlaveLink& link, bool enabled);
    int32_t InitialAxis(const SlaveLink& link, double velocity, double acceleration, double deceleration,
                        double decKill, int32_t smoothTime, double inPosWidth, double swLimitUpper,
                        double swLimitLower);
    // Getters answer from the record; the drive is not read.
    int32_t GetVel(double* velocity) const;
    int32_t GetAcc(double* acceleration) const;
    int32_t GetDec(double* deceleration) const;
    int32_t GetDecKill(double* killDeceleration) const;
    int32_t GetSmoothTime(int32_t* milliseconds) const;
    int32_t GetInPosWidth(double* width) const;
    int32_t GetSwLimitPos(double* upper, double* lower) const;

    int32_t ServoOn(const SlaveLink& link);
    int32_t ServoOff(const SlaveLink& link);
    int32_t MoveAbsolute(const SlaveLink& link, double position, double velocity, double acceleration,
                         double deceleration);
    int32_t MoveRelative(const SlaveLink& link, double distance, double velocity, double acceleration,
                         double deceleration);
    // direction: +1 or -1; the sign of speed is ignored.
    int32_t Jog(const SlaveLink& link, double speed, int direction);
    int32_t StopMotion(const SlaveLink& link);
    int32_t StartHome(const SlaveLink& link);
    int32_t SetZero(const SlaveLink& link);
    int32_t SendRAMtoFlash(const SlaveLink& link);
    int32_t ResetDrive(const SlaveLink& link);
    int32_t ClearError(const SlaveLink& link);

    int32_t GetFeedbackPos(const SlaveLink& link, double* position);
    int32_t GetFeedbackVel(const SlaveLink& link, double* velocity);
    int32_t IsReady(const SlaveLink& link, VelaFlag* ready);
    int32_t IsDriveReady(const SlaveLink& link, VelaFlag* ready);
    int32_t IsHomed(const SlaveLink& link, VelaFlag* homed);
    int32_t IsStopped(const SlaveLink& link, VelaFlag* stopped);
    int32_t IsMoving(const SlaveLink& link, VelaFlag* moving);
    int32_t IsSwLimitEn(VelaFlag* enabled) const;
    int32_t IsHwLimit(const SlaveLink& link, VelaFlag* negative, VelaFlag* positive);
    int32_t IsSwLimit(const SlaveLink& link, VelaFlag* lower, VelaFlag* upper);

    int32_t WaitServoReady(const SlaveLink& link, uint32_t timeoutMs);
    int32_t WaitHomeOver(const SlaveLink& link, uint32_t timeoutMs);
    int32_t WaitMoveOver(const SlaveLink& link, uint32_t timeoutMs);

    const ModelRow& row() const { return *modelRow_; }
    const CommandSet& commands() const { return modelRow_->commands; }
    void setRow(const ModelRow& row) {
        modelRow_ = &row;
        model = row.model;
    }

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

    // Calls on this axis in progress, and a VELA_DestroyAxis that waits for them
    // to return (call_lock.h); both under the library's lock.
    int32_t callsInProgress = 0;
    bool destroyPending = false;

private:
    const ModelRow* modelRow_ = nullptr;
};

// Handle conversions at the interface.
inline CAxis* fromHandle(AxisHandle handle) { return static_cast<CAxis*>(handle); }
inline AxisHandle toHandle(CAxis* axis) { return axis; }

}  // namespace vela
