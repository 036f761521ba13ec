/**
 * @file sim.h
 * @brief Control interface of the simulated Lumabus network, for tests and tools.
 *
 * The axis library never includes this header: to it the simulator is just the
 * lower bus library (vela/bus.h). Tests and tools use it to look inside the
 * network that BusOpenNetwork loaded, to change it, to inject failures and to
 * read back the calls that went over the bus. Everything here acts on the
 * network opened last; with no network open, calls fail (-1) or return 0 items.
 * Time is the platform clock: with VELA_VIRTUAL_CLOCK=1 it only moves when
 * somebody sleeps or calls velasim_advance_ms, and every bus call costs 0.1 ms.
 */
#ifndef VELA_SIM_H
#define VELA_SIM_H

#include <stddef.h>
#include <stdint.h>

#include "vela/bus.h"

/** @cond */
#ifdef __cplusplus
#  define VELA_SIM_API(type) extern "C" VELA_BUS_EXPORT type VELA_BUS_CALL
#else
#  define VELA_SIM_API(type) extern VELA_BUS_EXPORT type VELA_BUS_CALL
#endif
/** @endcond */

/* --- The network --------------------------------------------------------- */

/** Number of slaves of the open network (answering or not); 0 when none is open. */
VELA_SIM_API(int32_t) velasim_slave_count(void);
/** Handle of the open network, 0 when none is open. */
VELA_SIM_API(BusHandle) velasim_network_handle(void);
/**
 * The message of the last network-file error ("file:line: key: what"), or ""
 * when the last BusOpenNetwork read its file cleanly (or found none).
 */
VELA_SIM_API(const char*) velasim_last_load_error(void);

/**
 * 0: the network link goes down (BusCheckLink and BusReconnect fail, and so does
 * every access of a slave); 1: it is up again. Devices built anew from a network
 * file start with it up. 0 or -1.
 */
VELA_SIM_API(int32_t) velasim_set_link(int32_t up);
/**
 * Forgets the devices kept from the last network file: the next BusOpenNetwork
 * builds every slave anew from its file, as for a changed file, even when the
 * file is unchanged. A network open now keeps its devices until it is closed or
 * replaced. For tests that start afresh where an earlier one wrote the same file.
 */
VELA_SIM_API(void) velasim_forget_devices(void);

/* --- Variables and states (no failure injection, not recorded) ---------- */

/** Sets the first value of a variable, creating it when absent. 0, or -1 for no such slave. */
VELA_SIM_API(int32_t) velasim_set_var(uint32_t slave, const char* name, double value);
/** Sets all values of a variable, creating it when absent. 0 or -1. */
VELA_SIM_API(int32_t) velasim_set_var_array(uint32_t slave, const char* name, const double* values, int32_t count);
/** Reads the first value of a variable, with the drive brought up to the current time. 0, or -1 when absent. */
VELA_SIM_API(int32_t) velasim_get_var(uint32_t slave, const char* name, double* value);
/** Copies up to count values; returns how many the variable has, -1 when absent. */
VELA_SIM_API(int32_t) velasim_get_var_array(uint32_t slave, const char* name, double* values, int32_t count);
/** Sets a state, creating it when absent. 0 or -1. */
VELA_SIM_API(int32_t) velasim_set_state(uint32_t slave, const char* name, int32_t value);
/** Reads a state with the drive brought up to date. 0, or -1 when absent. */
VELA_SIM_API(int32_t) velasim_get_state(uint32_t slave, const char* name, int32_t* value);
/** Removes a variable, so that reading it fails as on a drive that lacks it. 0, or -1 when absent. */
VELA_SIM_API(int32_t) velasim_remove_var(uint32_t slave, const char* name);
/** Removes a state, so that BusGetState answers BUS_STATE_UNKNOWN for it. 0, or -1 when absent. */
VELA_SIM_API(int32_t) velasim_remove_state(uint32_t slave, const char* name);

/* --- Failures -------------------------------------------------------------- */

/**
 * Makes the calls of operation op ("BusSetVar", ...) on slave fail. name limits
 * it to one variable or state (NULL: any name); count is how many calls fail
 * (-1: all from now on). Same rule as a [[slave.fail]] table of the network file.
 */
VELA_SIM_API(int32_t) velasim_fail(uint32_t slave, const char* op, const char* name, int32_t count);
/**
 * Makes the calls of an operation that addresses no slave fail ("BusInitialise",
 * "BusPrepare", "BusOpenNetwork", "BusSelectAdapter", "BusStartNetwork",
 * "BusConnectOption", "BusCloseNetwork", "BusCheckLink", "BusReconnect",
 * "BusSetCallbackStates", "BusGetAdapterCount", "BusGetAdapterInfo"); count as
 * for velasim_fail. These hold across networks until cleared. 0, or -1 for another op.
 */
VELA_SIM_API(int32_t) velasim_fail_operation(const char* op, int32_t count);
/** Makes the n-th bus call from now fail, whatever it is (1 = the next call); 0 disarms. */
VELA_SIM_API(void) velasim_fail_call_number(uint64_t n);
/** Removes every injected failure: of every slave, of the operations, and the armed call number. */
VELA_SIM_API(void) velasim_clear_failures(void);
/** 0: the slave stops answering (every access fails); 1: it answers again. 0 or -1. */
VELA_SIM_API(int32_t) velasim_set_answers(uint32_t slave, int32_t answers);

/* --- Network adapters ---------------------------------------------------- */

/**
 * BusGetAdapterCount reports count (any value, also below 0) instead of the
 * number of adapters; BusGetAdapterInfo still fails for an index past the real ones.
 */
VELA_SIM_API(void) velasim_set_adapter_count(int32_t count);
/** BusGetAdapterCount reports the real number of adapters again. */
VELA_SIM_API(void) velasim_reset_adapters(void);

/* --- Faults and alarms ------------------------------------------------------- */

/**
 * Raises a fault of a K5, K6 or K5R drive, or an alarm of an M3 drive, by its
 * state name ("X_pe", "AL024"): the state goes on; on M3 also "ALM", and the
 * alarm is logged with its own text. Clear-error and reset clear it. 0, or -1
 * for no such slave or a name that is no fault or alarm of its model.
 */
VELA_SIM_API(int32_t) velasim_raise_fault(uint32_t slave, const char* state);
/**
 * Raises an alarm of an M3 drive as velasim_raise_fault does, logging logText
 * (NULL: the alarm's own text); the bus hands out at most 255 characters of it.
 * 0, or -1 for no such slave, a slave of another model or an unknown alarm.
 */
VELA_SIM_API(int32_t) velasim_raise_alarm(uint32_t slave, const char* alarm, const char* logText);

/* --- Timed events ------------------------------------------------------------ */

/**
 * Adds a timed event to the open network, written as the keys of one [[event]]
 * table of the network file, e.g. "at_ms = 8000\nslave = \"Y\"\nraise_alarm = \"AL024\"".
 * at_ms counts from the same moment as the file's events (the BusOpenNetwork that
 * built the devices); an event whose time has passed takes effect at the next bus
 * call. Among events of the same time it comes after those already there.
 * 0, or -1 when no network is open or the event is wrong (velasim_last_event_error
 * says why).
 */
VELA_SIM_API(int32_t) velasim_add_event(const char* event);
/** Why the last velasim_add_event was refused ("velasim_add_event:line: key: what"), "" after a success. */
VELA_SIM_API(const char*) velasim_last_event_error(void);

/* --- Time ------------------------------------------------------------------ */

/**
 * Moves virtual time forward by milliseconds (no effect on the real clock). 0, or
 * -1 for a negative or non-finite amount (NaN, infinity), which leaves the clock as it is.
 */
VELA_SIM_API(int32_t) velasim_advance_ms(double milliseconds);
/** The simulator's current time in milliseconds. */
VELA_SIM_API(double) velasim_now_ms(void);
/**
 * For a program with several threads on virtual time: counts `threads` more
 * threads as sharing the clock. From then on time moves on only once every
 * sharing thread sleeps (in a library wait, say), and then to the earliest
 * wake-up, so the program runs the same way each time. Each sharing thread calls
 * velasim_leave_clock once it will sleep no more; a thread that waits for the
 * others (a join) must have left first, or time stands still. 0, or -1 for a
 * count below 1. While no thread shares it, a sleep moves the clock at once.
 */
VELA_SIM_API(int32_t) velasim_share_clock(int32_t threads);
/** One sharing thread is done with the clock: 0, or -1 when no thread shares it. */
VELA_SIM_API(int32_t) velasim_leave_clock(void);
/**
 * Sleeps as the library's waits do: on virtual time it moves the clock by
 * milliseconds (taking turns with the threads that share it), on the real
 * clock it sleeps. A test's thread that acts "50 ms later" sleeps here.
 */
VELA_SIM_API(void) velasim_sleep_ms(uint32_t milliseconds);

/* --- Recorded calls -------------------------------------------------------- */

/** One bus call as it went over the bus; the fields the call does not have are 0 / NULL. */
typedef struct VelaSimCall {
    double t_ms;          /**< time of the call */
    const char* op;       /**< "BusSetVar", ... */
    int64_t slave;        /**< -1 when the call has no slave */
    const char* name;     /**< variable, state or function name, or NULL */
    double value;         /**< value written or read (BusSetVar, BusGetVar, ...) */
    const double* values; /**< array values written or read, value_count of them */
    int32_t value_count;  /**< number of values */
    int32_t state;        /**< state value written or read */
    int32_t task;         /**< task number of BusRunFunction / BusKillTask */
    int32_t mode;         /**< mode argument of the call */
    uint32_t code;        /**< error code */
    const char* text;     /**< text returned */
    int64_t result;       /**< what the call returned */
} VelaSimCall;

/** Starts (1) or stops (0) recording calls in memory; starting clears the record. */
VELA_SIM_API(void) velasim_record_calls(int32_t on);
/** Number of recorded calls. */
VELA_SIM_API(size_t) velasim_call_count(void);
/** Copies call i; the pointers in it stay valid until the record is cleared. 0, or -1 out of range. */
VELA_SIM_API(int32_t) velasim_call_at(size_t index, VelaSimCall* call);
/** Empties the record. */
VELA_SIM_API(void) velasim_clear_calls(void);
/**
 * Writes the trace lines still held in memory to the VELA_TRACE file now. Lines
 * reach it on their own within 50 ms, when the network closes and when the
 * process ends; a reader in the same process calls this first.
 */
VELA_SIM_API(void) velasim_flush_trace(void);

#endif /* VELA_SIM_H */
