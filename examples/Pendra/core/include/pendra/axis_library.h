// The 49 functions of the axis library that the console calls, as a table.
//
// The handlers call the library only through this table, so a test can put
// a recording table in front of the real one. Each member has the type and
// calling convention of the export of the same name.
#pragma once

#include "vela/axis.h"

namespace pendra {

struct AxisLibrary {
    decltype(&::VELA_CreateAxis) VELA_CreateAxis = nullptr;
    decltype(&::VELA_DestroyAxis) VELA_DestroyAxis = nullptr;
    decltype(&::VELA_InitialAxis) VELA_InitialAxis = nullptr;
    decltype(&::VELA_GetVersion) VELA_GetVersion = nullptr;
    decltype(&::VELA_ConnectLumabus) VELA_ConnectLumabus = nullptr;
    decltype(&::VELA_Disconnect) VELA_Disconnect = nullptr;
    decltype(&::VELA_GetSlaveAmount) VELA_GetSlaveAmount = nullptr;
    decltype(&::VELA_GetComSuccess) VELA_GetComSuccess = nullptr;
    decltype(&::VELA_GetSlaveID) VELA_GetSlaveID = nullptr;
    decltype(&::VELA_GetAxisName) VELA_GetAxisName = nullptr;
    decltype(&::VELA_GetFeedbackPos) VELA_GetFeedbackPos = nullptr;
    decltype(&::VELA_GetFeedbackVel) VELA_GetFeedbackVel = nullptr;
    decltype(&::VELA_GetVel) VELA_GetVel = nullptr;
    decltype(&::VELA_GetAcc) VELA_GetAcc = nullptr;
    decltype(&::VELA_GetDec) VELA_GetDec = nullptr;
    decltype(&::VELA_GetDecKill) VELA_GetDecKill = nullptr;
    decltype(&::VELA_GetSmoothTime) VELA_GetSmoothTime = nullptr;
    decltype(&::VELA_GetInPosWidth) VELA_GetInPosWidth = nullptr;
    decltype(&::VELA_SetVel) VELA_SetVel = nullptr;
    decltype(&::VELA_SetAcc) VELA_SetAcc = nullptr;
    decltype(&::VELA_SetDec) VELA_SetDec = nullptr;
    decltype(&::VELA_SetDecKill) VELA_SetDecKill = nullptr;
    decltype(&::VELA_SetSmoothTime) VELA_SetSmoothTime = nullptr;
    decltype(&::VELA_SetInPosWidth) VELA_SetInPosWidth = nullptr;
    decltype(&::VELA_ServoOn) VELA_ServoOn = nullptr;
    decltype(&::VELA_ServoOff) VELA_ServoOff = nullptr;
    decltype(&::VELA_MoveAbsolute) VELA_MoveAbsolute = nullptr;
    decltype(&::VELA_MoveRelative) VELA_MoveRelative = nullptr;
    decltype(&::VELA_JogPositive) VELA_JogPositive = nullptr;
    decltype(&::VELA_JogNegative) VELA_JogNegative = nullptr;
    decltype(&::VELA_StopMotion) VELA_StopMotion = nullptr;
    decltype(&::VELA_StartHome) VELA_StartHome = nullptr;
    decltype(&::VELA_SetZero) VELA_SetZero = nullptr;
    decltype(&::VELA_ResetDrive) VELA_ResetDrive = nullptr;
    decltype(&::VELA_EnableSwLimit) VELA_EnableSwLimit = nullptr;
    decltype(&::VELA_DisableSwLimit) VELA_DisableSwLimit = nullptr;
    decltype(&::VELA_IsReady) VELA_IsReady = nullptr;
    decltype(&::VELA_IsHomed) VELA_IsHomed = nullptr;
    decltype(&::VELA_IsStopped) VELA_IsStopped = nullptr;
    decltype(&::VELA_IsMoving) VELA_IsMoving = nullptr;
    decltype(&::VELA_IsError) VELA_IsError = nullptr;
    decltype(&::VELA_IsSwLimitEn) VELA_IsSwLimitEn = nullptr;
    decltype(&::VELA_IsHwLimit) VELA_IsHwLimit = nullptr;
    decltype(&::VELA_IsSwLimit) VELA_IsSwLimit = nullptr;
    decltype(&::VELA_WaitServoReady) VELA_WaitServoReady = nullptr;
    decltype(&::VELA_WaitHomeOver) VELA_WaitHomeOver = nullptr;
    decltype(&::VELA_GetInputStatus) VELA_GetInputStatus = nullptr;
    decltype(&::VELA_GetOutputStatus) VELA_GetOutputStatus = nullptr;
    decltype(&::VELA_GetVar) VELA_GetVar = nullptr;
};

// The table bound to the axis library the program is linked with
// (target pendra_axis_binding; the core itself links no library).
const AxisLibrary& linkedAxisLibrary();

}  // namespace pendra
