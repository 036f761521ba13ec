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
    int32_t SetVar(const char* variableName, double value);
    int32_t GetVar(const char* variableName, double* value);
    int32_t SetVarArray(const char* variableName, const double* values, int32_t count);
    int32_t GetVarArray(const char* variableName, double* values, int32_t count);
    int32_t SetState(const char* stateName, VelaFlag value);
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

    // --- Motion parameters, commands, status and waits (motion_params.cpp, commands.cpp,
    //     status.cpp, waits.cpp). The export's frame has checked the connection. ---
    // Setters store the magnitude in the record before the drive write: 0 or 21.
    int32_t SetVel(double velocity);
    int32_t SetAcc(double acceleration);
    int32_t SetDec(double deceleration);
    int32_t SetDecKill(double decKill);
    int32_t SetSmoothTime(int32_t milliseconds);
    int32_t SetInPosWidth(double width);
    int32_t SetSwLimitPos(double upper, double lower);
    // M3: rewrites the three ramp times from the stored velocity and accelerations.
    int32_t PushRampTimesM3();
    // What of a move's velocity, acceleration and deceleration (0: the stored one)
    // would give the drive a value beyond its 32-bit range, as the setters would
    // write it: "velocity", "acceleration", "deceleration", or nullptr when all fit.
    const char* MoveParameterBeyondDrive(double velocity, double acceleration, double deceleration) const;
    // What of them the drive would hold as 0 (below half of its unit), so that the
    // motion would never end; *lowest is then the lowest usable value in the axis's unit.
    const char* MoveParameterHeldAsZero(double velocity, double acceleration, double deceleration,
                                        double* lowest) const;
    int32_t SetSwLimitEnabled(bool enabled);
    int32_t InitialAxis(double velocity, double acceleration, double deceleration, double decKill, int32_t smoothTime,
                        double inPosWidth, double swLimitUpper, double swLimitLower);
    // Getters answer from the record; the drive is not read.
    int32_t GetVel(double* velocity) const;
    int32_t GetAcc(double* acceleration) const;
    int32_t GetDec(double* deceleration) const;
    int32_t GetDecKill(double* killDeceleration) const;
    int32_t GetSmoothTime(int32_t* milliseconds) const;
    int32_t GetInPosWidth(double* width) const;
    int32_t GetSwLimitPos(double* upper, double* lower) const;

    int32_t ServoOn();
    int32_t ServoOff();
    // Servo on or off through the inversion bit of the enable input (all models but M3).
    int32_t SwitchEnableInput(bool on);
    // M3: enables the drive and waits up to 3000 ms for "S_RDY".
    int32_t EnableAndWaitReadyM3();
    int32_t MoveAbsolute(double position, double velocity, double acceleration, double deceleration);
    int32_t MoveRelative(double distance, double velocity, double acceleration, double deceleration);
    // direction: +1 or -1; the sign of speed is ignored.
    int32_t Jog(double speed, int direction);
    int32_t StopMotion();
    int32_t StartHome();
    int32_t SetZero();
    int32_t SendRAMtoFlash();
    int32_t ResetDrive();
    int32_t ClearError();

    int32_t GetFeedbackPos(double* position);
    int32_t GetFeedbackVel(double* velocity);
    int32_t IsReady(VelaFlag* ready);
    int32_t IsDriveReady(VelaFlag* ready);
    int32_t IsHomed(VelaFlag* homed);
    int32_t IsStopped(VelaFlag* stopped);
    int32_t IsMoving(VelaFlag* moving);
    int32_t IsSwLimitEn(VelaFlag* enabled) const;
    int32_t IsHwLimit(VelaFlag* negative, VelaFlag* positive);
    int32_t IsSwLimit(VelaFlag* lower, VelaFlag* upper);

    int32_t WaitServoReady(uint32_t timeoutMs);
    int32_t WaitHomeOver(uint32_t timeoutMs);
    int32_t WaitMoveOver(uint32_t timeoutMs);

    const ModelRow& row() const { return *modelRow_; }
    // The way to this axis's slave on the open network (process_state.cpp).
    SlaveLink link() const;
    bool usesM3CommandSet() const { return modelRow_->commandSet == CommandSet::M3; }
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

private:
    const ModelRow* modelRow_ = nullptr;
};

// Handle conversions at the interface.
inline CAxis* fromHandle(AxisHandle handle) { return static_cast<CAxis*>(handle); }
inline AxisHandle toHandle(CAxis* axis) { return axis; }

}  // namespace vela
