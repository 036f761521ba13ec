/**
 * @file bus.h
 * @brief The lower bus library: the 26 operations the axis library imports.
 *
 * This is the whole contract between the axis library and the Lumabus network
 * library: the axis library uses nothing else of it. "slave" is the 0-based
 * position of a slave on the network, "handle" the value BusOpenNetwork gave.
 * "ok" results are 0 on success and anything else on failure. On Windows the
 * operations are imported from vela.dll by ordinal (the number after each one).
 */
#ifndef VELA_BUS_H
#define VELA_BUS_H

#include <stdint.h>

/** @cond */
#if defined(_WIN32)
#  define VELA_BUS_CALL __stdcall
#  if defined(VELA_BUS_BUILD)
#    define VELA_BUS_EXPORT __declspec(dllexport)
#  else
#    define VELA_BUS_EXPORT __declspec(dllimport)
#  endif
#else
#  define VELA_BUS_CALL
#  define VELA_BUS_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
#  define VELA_BUS_API(type) extern "C" VELA_BUS_EXPORT type VELA_BUS_CALL
#else
#  define VELA_BUS_API(type) extern VELA_BUS_EXPORT type VELA_BUS_CALL
#endif
/** @endcond */

/** Handle of an open network; 0 is never a valid one. */
typedef uint64_t BusHandle;

/** Result of BusGetState for a state name the drive does not know. */
#define BUS_STATE_UNKNOWN 601

/** (36) Initialises the library; called early in every connect. */
VELA_BUS_API(int32_t) BusInitialise(void);
/** (42) Prepares the library for a network; connect passes 1. */
VELA_BUS_API(int32_t) BusPrepare(int32_t mode);
/** (2) Opens the network described by folder\\file; the handle is used unchecked. */
VELA_BUS_API(BusHandle) BusOpenNetwork(const char* folder, const char* fileName);
/** (115) Selects the network adapter named by adapter, as handed out by BusGetAdapterInfo. ok. */
VELA_BUS_API(int32_t) BusSelectAdapter(const void* adapter, BusHandle handle);
/** (9) Starts the cyclic exchange; connect passes 0,0,4,0,0,0,0,0 and its three communication parameters. */
VELA_BUS_API(int32_t)
BusStartNetwork(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7, int32_t a8,
                int32_t comm1, int32_t comm2, int32_t comm3, BusHandle handle);
/** (3) Applies the first-setting option of a connect. */
VELA_BUS_API(int32_t) BusConnectOption(BusHandle handle);
/** (4) Closes the network; the second argument is 0. */
VELA_BUS_API(int32_t) BusCloseNetwork(BusHandle handle, int32_t mode);
/** (11) Checks the link. ok = link up. */
VELA_BUS_API(int32_t) BusCheckLink(BusHandle handle);
/** (12) Re-establishes the link. */
VELA_BUS_API(int32_t) BusReconnect(BusHandle handle);
/** (21) Writes the first value of a drive variable. ok. */
VELA_BUS_API(int32_t) BusSetVar(const char* name, double value, uint32_t slave, BusHandle handle);
/** (113) As BusSetVar, for long (relative) target values. ok. */
VELA_BUS_API(int32_t) BusSetVarLong(const char* name, double value, uint32_t slave, BusHandle handle);
/** (22) Reads the first value of a drive variable. ok. */
VELA_BUS_API(int32_t) BusGetVar(const char* name, double* value, uint32_t slave, BusHandle handle);
/** (23) Writes count values of a drive variable. ok. */
VELA_BUS_API(int32_t)
BusSetVarArray(const char* name, const double* values, int32_t count, uint32_t slave, BusHandle handle);
/** (24) Reads count values of a drive variable. ok. */
VELA_BUS_API(int32_t) BusGetVarArray(const char* name, double* values, int32_t count, uint32_t slave, BusHandle handle);
/** (26) Reads count values of a drive variable as 32-bit words. ok. */
VELA_BUS_API(int32_t)
BusGetWordArray(const char* name, int32_t* words, int32_t count, uint32_t slave, BusHandle handle);
/** (27) Switches a drive state to 0 or 1. ok. */
VELA_BUS_API(int32_t) BusSetState(uint32_t slave, const char* name, int32_t value, BusHandle handle);
/** (28) Reads a drive state (1 = on). ok; BUS_STATE_UNKNOWN for a name the drive lacks. */
VELA_BUS_API(int32_t) BusGetState(uint32_t slave, const char* name, int32_t* value, BusHandle handle);
/** (29) Starts a drive function in a free task slot; buffer is 200 zeroed bytes. Task number, -1 = failure. */
VELA_BUS_API(int32_t) BusRunFunction(const char* name, char* buffer, uint32_t slave, BusHandle handle);
/** (31) Stops the tasks from firstTask up to (not including) endTask. ok. */
VELA_BUS_API(int32_t) BusKillTask(int32_t firstTask, int32_t endTask, int32_t mode, uint32_t slave, BusHandle handle);
/** (45) Resets the drive; it is unreachable while it restarts. */
VELA_BUS_API(int32_t) BusResetDrive(uint32_t slave, BusHandle handle);
/** (71) Sets the states the network reports by callback. */
VELA_BUS_API(int32_t) BusSetCallbackStates(int64_t states, BusHandle handle);
/** (98) Error code the drive holds for the fault or alarm named by stateName (0 = none). */
VELA_BUS_API(uint32_t) BusGetErrorCode(uint32_t slave, const char* stateName, BusHandle handle);
/** (118) Text of an error code, at most 255 characters and a NUL, into 256 bytes. ok. */
VELA_BUS_API(int32_t) BusGetErrorText(uint32_t slave, uint32_t code, char* text, BusHandle handle);
/** (119) Text of an alarm-log entry, at most 255 characters and a NUL, into 256 bytes. ok. */
VELA_BUS_API(int32_t) BusGetAlarmLogText(uint32_t slave, int32_t entry, char* text, BusHandle handle);
/** (116) Number of network adapters; message (256 bytes) explains a failure. ok. */
VELA_BUS_API(int32_t) BusGetAdapterCount(int32_t* count, char* message);
/** (117) Two texts (250 bytes each) describing adapter index; the first identifies it. ok. */
VELA_BUS_API(int32_t) BusGetAdapterInfo(int32_t index, char* firstText, char* secondText, char* message);

#endif /* VELA_BUS_H */
