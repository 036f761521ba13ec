/**
 * @file axis_results.h
 * @brief Names and one-line meanings of the axis library's result codes, and its
 * device models: their names, how each reports errors, and the error bits.
 *
 * For messages and logs. Header-only, usable from C and C++; it adds no export
 * to the library.
 *
 * @code
 *   int32_t result = VELA_ServoOn(axis);
 *   if (result != VELA_OK)
 *       fprintf(stderr, "servo on: %s (%d): %s\n",
 *               vela_result_name(result), (int)result, vela_result_text(result));
 * @endcode
 */
#ifndef VELA_AXIS_RESULTS_H
#define VELA_AXIS_RESULTS_H

#include <stdint.h>

#include "vela/axis.h"

/** The enumerator's name of a result code ("VELA_ERR_AXIS_NOT_FOUND"), or
 *  "VELA_UNKNOWN_RESULT" for a number the interface does not define. */
static inline const char* vela_result_name(int32_t code) {
    switch (code) {
/* clang-format off */
#define VELA_RESULT(name, number, text) case name: return #name;
/* clang-format on */
#include "vela/axis_result_list.h"
#undef VELA_RESULT
    default: return "VELA_UNKNOWN_RESULT";
    }
}

/** The one-line meaning of a result code, or "unknown result code". */
static inline const char* vela_result_text(int32_t code) {
    switch (code) {
/* clang-format off */
#define VELA_RESULT(name, number, text) case name: return text;
/* clang-format on */
#include "vela/axis_result_list.h"
#undef VELA_RESULT
    default: return "unknown result code";
    }
}

/** How a device model reports its errors (vela/axis_model_list.h). */
enum VelaErrorKind {
    VELA_ERRORS_NONE = 0,        /**< no error reporting: the I/O module */
    VELA_ERRORS_FAULT_TABLE = 1, /**< one drive state per fault, the bits of VELA_GetErrorData() */
    VELA_ERRORS_ALARM_TABLE = 2  /**< one drive state per alarm, the words of VELA_GetErrorDataArray() */
};

/** The bits the error words can report: fault bits 0 to 25 (VELA_GetErrorData()),
 *  alarm positions 0 to 76 (VELA_GetErrorDataArray()). */
enum VelaErrorBits {
    VELA_FAULT_BIT_COUNT = 26, /**< fault bits, the unused 15 and 20 included */
    VELA_ALARM_BIT_COUNT = 77  /**< alarm positions */
};

/** The name of a device model as network files and tools write it ("K5"), or
 *  null for a number that is no model: counting up from 0 until null lists
 *  every model. */
static inline const char* vela_model_name(int32_t model) {
    switch (model) {
/* clang-format off */
#define VELA_MODEL(code, name, errors, axis, homes_servo_off, any_unit, active_low_enable, scale_mm, scale_deg, \
                   tag_variable, tag) case code: return name;
#define VELA_FAULT_BIT(bit, state, text)
#define VELA_ALARM_BIT(position, state)
/* clang-format on */
#include "vela/axis_model_list.h"
#undef VELA_MODEL
#undef VELA_FAULT_BIT
#undef VELA_ALARM_BIT
    default: return 0;
    }
}

/** How the model reports errors (#VelaErrorKind); #VELA_ERRORS_NONE for a number
 *  that is no model. */
static inline int32_t vela_model_errors(int32_t model) {
    switch (model) {
/* clang-format off */
#define VELA_MODEL(code, name, errors, axis, homes_servo_off, any_unit, active_low_enable, scale_mm, scale_deg, \
                   tag_variable, tag) case code: return errors;
#define VELA_FAULT_BIT(bit, state, text)
#define VELA_ALARM_BIT(position, state)
/* clang-format on */
#include "vela/axis_model_list.h"
#undef VELA_MODEL
#undef VELA_FAULT_BIT
#undef VELA_ALARM_BIT
    default: return VELA_ERRORS_NONE;
    }
}

/** 1 when the model drives an axis, 0 for the I/O module and a number that is no model. */
static inline int vela_model_is_axis(int32_t model) {
    switch (model) {
/* clang-format off */
#define VELA_MODEL(code, name, errors, axis, homes_servo_off, any_unit, active_low_enable, scale_mm, scale_deg, \
                   tag_variable, tag) case code: return axis;
#define VELA_FAULT_BIT(bit, state, text)
#define VELA_ALARM_BIT(position, state)
/* clang-format on */
#include "vela/axis_model_list.h"
#undef VELA_MODEL
#undef VELA_FAULT_BIT
#undef VELA_ALARM_BIT
    default: return 0;
    }
}

/** 1 when homing may start with the servo off: the drive switches it on as the
 *  first step of homing (M3); 0 otherwise and for a number that is no model. */
static inline int vela_model_homes_servo_off(int32_t model) {
    switch (model) {
/* clang-format off */
#define VELA_MODEL(code, name, errors, axis, homes_servo_off, any_unit, active_low_enable, scale_mm, scale_deg, \
                   tag_variable, tag) \
    case code: return homes_servo_off;
#define VELA_FAULT_BIT(bit, state, text)
#define VELA_ALARM_BIT(position, state)
/* clang-format on */
#include "vela/axis_model_list.h"
#undef VELA_MODEL
#undef VELA_FAULT_BIT
#undef VELA_ALARM_BIT
    default: return 0;
    }
}

/** 1 when the drive takes either unit whatever its motor; 0 when only the units its
 *  motor type ("X_rotaryType") allows fit, and for a number that is no model. */
static inline int vela_model_takes_any_unit(int32_t model) {
    switch (model) {
/* clang-format off */
#define VELA_MODEL(code, name, errors, axis, homes_servo_off, any_unit, active_low_enable, scale_mm, scale_deg, \
                   tag_variable, tag) \
    case code: return any_unit;
#define VELA_FAULT_BIT(bit, state, text)
#define VELA_ALARM_BIT(position, state)
/* clang-format on */
#include "vela/axis_model_list.h"
#undef VELA_MODEL
#undef VELA_FAULT_BIT
#undef VELA_ALARM_BIT
    default: return 0;
    }
}

/** 1 when the servo is on with the enable input's inversion bit cleared (K5R); 0
 *  otherwise and for a number that is no model. */
static inline int vela_model_active_low_enable(int32_t model) {
    switch (model) {
/* clang-format off */
#define VELA_MODEL(code, name, errors, axis, homes_servo_off, any_unit, active_low_enable, scale_mm, scale_deg, \
                   tag_variable, tag) \
    case code: return active_low_enable;
#define VELA_FAULT_BIT(bit, state, text)
#define VELA_ALARM_BIT(position, state)
/* clang-format on */
#include "vela/axis_model_list.h"
#undef VELA_MODEL
#undef VELA_FAULT_BIT
#undef VELA_ALARM_BIT
    default: return 0;
    }
}

/** The drive variable that holds the scale of the unit (#VelaUnit) on the model:
 *  counts per unit, or the display scale per millimetre or per turn; null for a
 *  number that is no model. */
static inline const char* vela_model_scale_variable(int32_t model, int32_t unit) {
    switch (model) {
/* clang-format off */
#define VELA_MODEL(code, name, errors, axis, homes_servo_off, any_unit, active_low_enable, scale_mm, scale_deg, \
                   tag_variable, tag) \
    case code: return unit == VELA_UNIT_MM ? scale_mm : scale_deg;
#define VELA_FAULT_BIT(bit, state, text)
#define VELA_ALARM_BIT(position, state)
/* clang-format on */
#include "vela/axis_model_list.h"
#undef VELA_MODEL
#undef VELA_FAULT_BIT
#undef VELA_ALARM_BIT
    default: return 0;
    }
}

/** The variable a slave of the model carries its type tag in (two 32-bit words),
 *  or null for a number that is no model. */
static inline const char* vela_model_tag_variable(int32_t model) {
    switch (model) {
/* clang-format off */
#define VELA_MODEL(code, name, errors, axis, homes_servo_off, any_unit, active_low_enable, scale_mm, scale_deg, \
                   tag_variable, tag) \
    case code: return tag_variable;
#define VELA_FAULT_BIT(bit, state, text)
#define VELA_ALARM_BIT(position, state)
/* clang-format on */
#include "vela/axis_model_list.h"
#undef VELA_MODEL
#undef VELA_FAULT_BIT
#undef VELA_ALARM_BIT
    default: return 0;
    }
}

/** The first bytes of the type tag a slave of the model carries ("selva"), or null
 *  for a number that is no model. */
static inline const char* vela_model_tag(int32_t model) {
    switch (model) {
/* clang-format off */
#define VELA_MODEL(code, name, errors, axis, homes_servo_off, any_unit, active_low_enable, scale_mm, scale_deg, \
                   tag_variable, tag) \
    case code: return tag;
#define VELA_FAULT_BIT(bit, state, text)
#define VELA_ALARM_BIT(position, state)
/* clang-format on */
#include "vela/axis_model_list.h"
#undef VELA_MODEL
#undef VELA_FAULT_BIT
#undef VELA_ALARM_BIT
    default: return 0;
    }
}

/** The drive state that fault bit `bit` of VELA_GetErrorData() stands for
 *  ("X_pe"), or null for a bit that carries no fault. */
static inline const char* vela_fault_bit_name(int32_t bit) {
    switch (bit) {
/* clang-format off */
#define VELA_MODEL(code, name, errors, axis, homes_servo_off, any_unit, active_low_enable, scale_mm, scale_deg, \
                   tag_variable, tag)
#define VELA_FAULT_BIT(bit, state, text) case bit: return state;
#define VELA_ALARM_BIT(position, state)
/* clang-format on */
#include "vela/axis_model_list.h"
#undef VELA_MODEL
#undef VELA_FAULT_BIT
#undef VELA_ALARM_BIT
    default: return 0;
    }
}

/** What fault bit `bit` means ("Position error too large"), or null for a bit
 *  that carries no fault. */
static inline const char* vela_fault_bit_text(int32_t bit) {
    switch (bit) {
/* clang-format off */
#define VELA_MODEL(code, name, errors, axis, homes_servo_off, any_unit, active_low_enable, scale_mm, scale_deg, \
                   tag_variable, tag)
#define VELA_FAULT_BIT(bit, state, text) case bit: return text;
#define VELA_ALARM_BIT(position, state)
/* clang-format on */
#include "vela/axis_model_list.h"
#undef VELA_MODEL
#undef VELA_FAULT_BIT
#undef VELA_ALARM_BIT
    default: return 0;
    }
}

/** The M3 alarm state at `position` of VELA_GetErrorDataArray() (bit position % 32
 *  of word position / 32), or null past the last alarm. */
static inline const char* vela_alarm_bit_name(int32_t position) {
    switch (position) {
/* clang-format off */
#define VELA_MODEL(code, name, errors, axis, homes_servo_off, any_unit, active_low_enable, scale_mm, scale_deg, \
                   tag_variable, tag)
#define VELA_FAULT_BIT(bit, state, text)
#define VELA_ALARM_BIT(position, state) case position: return state;
/* clang-format on */
#include "vela/axis_model_list.h"
#undef VELA_MODEL
#undef VELA_FAULT_BIT
#undef VELA_ALARM_BIT
    default: return 0;
    }
}

#endif
