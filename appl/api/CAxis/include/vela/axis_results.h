/**
 * @file axis_results.h
 * @brief Names and one-line meanings of the axis library's result codes, and the
 * names of its device models.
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

/** The name of a device model as network files and tools write it ("K5"), or
 *  null for a number that is no model: counting up from 0 until null lists
 *  every model. */
static inline const char* vela_model_name(int32_t model) {
    switch (model) {
    case VELA_MODEL_K5: return "K5";
    case VELA_MODEL_K6: return "K6";
    case VELA_MODEL_K5R: return "K5R";
    case VELA_MODEL_RUNE: return "RUNE";
    case VELA_MODEL_M3: return "M3";
    default: return 0;
    }
}

#endif
