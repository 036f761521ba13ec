// Binds the console's function table to the axis library at load time: the
// program is linked against the library, so a missing export stops it from
// starting, as the console requires.
#include "pendra/axis_library.h"

namespace pendra {

// Supplies the real function table that a CPendraDlg can be constructed with: each member holds
// the address of the global function of the same name, so a handler's call such as
// lib_.VELA_StopMotion(g_axisX) goes straight to the library. Taking the addresses calls nothing
// in the library; no axis exists or is touched until a handler runs.
const AxisLibrary& linkedAxisLibrary() {
    // Filled once, however often the function is called. Designated initializers must follow the
    // order in which AxisLibrary declares its members, so a new function goes at the same position
    // in both lists. An entry left out here still compiles: the member keeps its nullptr default,
    // and the first handler to call through it would call a null pointer.
    static const AxisLibrary library{
        .VELA_CreateAxis = &::VELA_CreateAxis,
        .VELA_DestroyAxis = &::VELA_DestroyAxis,
        .VELA_InitialAxis = &::VELA_InitialAxis,
        .VELA_GetVersion = &::VELA_GetVersion,
        .VELA_ConnectLumabus = &::VELA_ConnectLumabus,
        .VELA_Disconnect = &::VELA_Disconnect,
        .VELA_GetSlaveAmount = &::VELA_GetSlaveAmount,
        .VELA_GetComSuccess = &::VELA_GetComSuccess,
        .VELA_GetSlaveID = &::VELA_GetSlaveID,
        .VELA_GetAxisName = &::VELA_GetAxisName,
        .VELA_GetFeedbackPos = &::VELA_GetFeedbackPos,
        .VELA_GetFeedbackVel = &::VELA_GetFeedbackVel,
        .VELA_GetVel = &::VELA_GetVel,
        .VELA_GetAcc = &::VELA_GetAcc,
        .VELA_GetDec = &::VELA_GetDec,
        .VELA_GetDecKill = &::VELA_GetDecKill,
        .VELA_GetSmoothTime = &::VELA_GetSmoothTime,
        .VELA_GetInPosWidth = &::VELA_GetInPosWidth,
        .VELA_SetVel = &::VELA_SetVel,
        .VELA_SetAcc = &::VELA_SetAcc,
        .VELA_SetDec = &::VELA_SetDec,
        .VELA_SetDecKill = &::VELA_SetDecKill,
        .VELA_SetSmoothTime = &::VELA_SetSmoothTime,
        .VELA_SetInPosWidth = &::VELA_SetInPosWidth,
        .VELA_ServoOn = &::VELA_ServoOn,
        .VELA_ServoOff = &::VELA_ServoOff,
        .VELA_MoveAbsolute = &::VELA_MoveAbsolute,
        .VELA_MoveRelative = &::VELA_MoveRelative,
        .VELA_JogPositive = &::VELA_JogPositive,
        .VELA_JogNegative = &::VELA_JogNegative,
        .VELA_StopMotion = &::VELA_StopMotion,
        .VELA_StartHome = &::VELA_StartHome,
        .VELA_SetZero = &::VELA_SetZero,
        .VELA_ResetDrive = &::VELA_ResetDrive,
        .VELA_EnableSwLimit = &::VELA_EnableSwLimit,
        .VELA_DisableSwLimit = &::VELA_DisableSwLimit,
        .VELA_IsReady = &::VELA_IsReady,
        .VELA_IsHomed = &::VELA_IsHomed,
        .VELA_IsStopped = &::VELA_IsStopped,
        .VELA_IsMoving = &::VELA_IsMoving,
        .VELA_IsError = &::VELA_IsError,
        .VELA_IsSwLimitEn = &::VELA_IsSwLimitEn,
        .VELA_IsHwLimit = &::VELA_IsHwLimit,
        .VELA_IsSwLimit = &::VELA_IsSwLimit,
        .VELA_WaitServoReady = &::VELA_WaitServoReady,
        .VELA_WaitHomeOver = &::VELA_WaitHomeOver,
        .VELA_GetInputStatus = &::VELA_GetInputStatus,
        .VELA_GetOutputStatus = &::VELA_GetOutputStatus,
        .VELA_GetVar = &::VELA_GetVar,
    };
    // The static storage keeps this reference valid after the return, which CPendraDlg relies on:
    // it stores a reference in lib_, not a copy.
    return library;
}

}  // namespace pendra
